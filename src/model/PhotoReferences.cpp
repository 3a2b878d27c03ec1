/*
 * Sorts photo references into web addresses, local paths and storage paths by their text alone,
 * without touching disk or network. The sanitize functions build on these tests to let only the
 * cloud forms through, and parseCloudPhotoList applies them to a joined list. Local lists take
 * another route: they are written as JSON and read back unfiltered, with a fallback that splits
 * older joined lists and mends the local paths cut by the split.
 */
#include "model/PhotoReferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcPhotoReferences, "vorda.model.photos")

namespace {

// A local path cut at a separator it held in a list of an earlier version: what follows the separator
// in "C:/Users/ana/OneDrive - Acme, Inc/Documents/..." is no reference of its own, and no bucket path of
// six parts whose fourth names the kind of photo.
bool continuesLocalPath(const QString& previous, const QString& piece)
{
    // Only a piece after a local path can continue it. An empty piece, a web address or another
    // local path starts an entry of its own.
    if (!isLocalFilePath(previous) || piece.isEmpty() || isHttpUrl(piece) || isLocalFilePath(piece))
        return false;
    // The leading space matters: " Inc/Documents/p.jpg" contains "/" and would otherwise pass as a
    // storage path.
    if (piece.front().isSpace() || !isStoragePath(piece))
        return true;
    static const QSet<QString> assetTypes{QStringLiteral("fixture_photo"), QStringLiteral("fixture_lamp"),
        QStringLiteral("pole_photo"), QStringLiteral("pole_lamp"), QStringLiteral("fixture"),
        QStringLiteral("pole"), QStringLiteral("panel")};
    const QStringList parts = piece.split(QLatin1Char('/'));
    // True means the piece is glued to the path before it. "Inc/Documents/p.jpg" has three parts
    // and is glued, while "a/b/c/pole_photo/d/e.jpg" has six with a known fourth and stands alone.
    return parts.size() != 6 || parts.contains(QString()) || !assetTypes.contains(parts.at(3));
}

} // namespace

bool isHttpUrl(const QString& text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

bool isLocalFilePath(const QString& text)
{
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("\\\\"))
        || text.startsWith(QLatin1String("file://")))
        return true;
    // The drive test below reads the first three characters, so a shorter text has to leave here.
    if (text.size() < 3)
        return false;
    const QChar drive = text.at(0);
    const bool asciiLetter = (drive >= QLatin1Char('A') && drive <= QLatin1Char('Z'))
        || (drive >= QLatin1Char('a') && drive <= QLatin1Char('z'));
    return asciiLetter && text.at(1) == QLatin1Char(':')
        && (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

bool isStoragePath(const QString& text)
{
    return !isHttpUrl(text) && !isLocalFilePath(text) && text.contains(QLatin1Char('/'))
        && !text.contains(QLatin1Char('\\')) && !text.contains(photoListSeparator);
}

std::optional<QString> sanitizePhotoReference(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (isHttpUrl(trimmed) || isStoragePath(trimmed))
        return trimmed;
    qCInfo(lcPhotoReferences).noquote()
        << "[Photos] Left out of a cloud row, no storage path or web address:" << trimmed;
    return std::nullopt;
}

QStringList sanitizePhotoReferences(const QStringList& references)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& reference : references) {
        const std::optional<QString> cleaned = sanitizePhotoReference(reference);
        // Repeats are compared after trimming, so "a/b.jpg" and " a/b.jpg " count as one.
        if (!cleaned || seen.contains(*cleaned))
            continue;
        seen.insert(*cleaned);
        kept.append(*cleaned);
    }
    return kept;
}

QStringList parseCloudPhotoList(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    return sanitizePhotoReferences(text->split(photoListSeparator));
}

QString encodeLocalPhotoList(const QStringList& references)
{
    // Empty text stands for the empty list instead of "[]"; decodeLocalPhotoList reads either as
    // no photos.
    if (references.isEmpty())
        return {};
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(references)).toJson(QJsonDocument::Compact));
}

QStringList decodeLocalPhotoList(const QString& text, QChar legacySeparator)
{
    if (text.isEmpty())
        return {};
    // No list of an earlier version begins with "[": its first entry is a path or a web address.
    if (text.startsWith(QLatin1Char('['))) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isArray()) {
            QStringList references;
            bool allText = true;
            for (const QJsonValue& value : document.array()) {
                allText = allText && value.isString();
                references.append(value.toString());
            }
            // An array holding anything but texts is not taken as a list; like text that fails to
            // parse, it falls through to the split below.
            if (allText)
                return references;
        }
    }
    QStringList references;
    for (const QString& piece : text.split(legacySeparator)) {
        // The joined entry still begins like a local path, so further pieces can be added to it:
        // with ",", "C:/a,b,c.jpg" is cut into three pieces and comes back as one. The separator
        // is put back because the split removed it.
        if (!references.isEmpty() && continuesLocalPath(references.constLast(), piece))
            references.last() += legacySeparator + piece;
        else
            references.append(piece);
    }
    return references;
}

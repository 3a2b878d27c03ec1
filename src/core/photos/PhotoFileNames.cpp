#include "core/photos/PhotoFileNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr qsizetype kMaxNamePart = 30;

bool keptCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSpace()
        || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

} // namespace

QString sanitizeFileNamePart(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A letter outside the basic plane (many CJK ideographs) is a word character too.
            const char32_t ucs4 = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isLetterOrNumber(ucs4)) {
                kept.append(c);
                kept.append(text.at(i + 1));
            }
            ++i;
            continue;
        }
        if (keptCharacter(c))
            kept.append(c);
    }
    static const QRegularExpression spaces(
        QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    kept.replace(spaces, QStringLiteral("_"));
    kept = kept.trimmed();
    if (kept.size() > kMaxNamePart) {
        kept.truncate(kMaxNamePart);
        // Never leave half of a surrogate pair at the end of a file name.
        if (kept.back().isHighSurrogate())
            kept.chop(1);
    }
    return kept.isEmpty() ? QStringLiteral("Unnamed") : kept;
}

QString auditPhotoFileName(const QString& auditName, const QString& areaName, const QString& roomName,
    const QString& kind, int index, qint64 epochMillis)
{
    return QStringLiteral("%1_%2_%3_%4_%5_%6.jpg")
        .arg(sanitizeFileNamePart(auditName), sanitizeFileNamePart(areaName), sanitizeFileNamePart(roomName),
            sanitizeFileNamePart(kind), QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')),
            QString::number(epochMillis));
}

QString polePhotoFileName(qint64 epochMillis)
{
    return QStringLiteral("pole_%1.jpg").arg(epochMillis);
}

bool hasTimestampedPhotoName(const QString& path)
{
    static const QRegularExpression stamped(QStringLiteral("_\\d{13}\\."));
    return stamped.match(QFileInfo(path).fileName()).hasMatch();
}

bool isValidPhotoFile(const QString& path)
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp")};
    const QFileInfo info(path);
    return extensions.contains(info.suffix().toLower()) && info.isFile() && info.size() > 0;
}

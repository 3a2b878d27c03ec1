/*
 * Turns free text into file and folder names that keep within a length limit. Each text is first
 * filtered by sanitizeFileNamePart, then trimmed by shortenedParts to the room that is left, then
 * joined with its neighbours. The folder functions work from the outside in: the audit part is
 * fitted first and the area part gets what remains. An answer of none means that the length could
 * not be met. Nothing here writes to disk, and no state is kept between calls beyond compiled
 * patterns and constants.
 */
#include "core/photos/PhotoFileNames.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// Counted in UTF-16 units, so a letter outside the basic plane uses two of the 30.
constexpr qsizetype kMaxNamePart = 30;
const QString kRootName = QStringLiteral("VORDA Audits");

// Dots and slashes are dropped, so typed text cannot add a folder level or an extension. Combining
// marks stay because scripts such as Devanagari write vowels with them.
bool keptCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSpace()
        || c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

// Never leaves half of a surrogate pair at the end of a file name.
void cutTo(QString& part, qsizetype length)
{
    if (part.size() <= length)
        return;
    part.truncate(length);
    // With a length of 30, a pair that starts at index 29 is split by the cut; its first half goes
    // too and 29 units remain.
    if (!part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1);
}

// A cut can leave a device name ("CONSTRUCTION" cut to "CON"): its last letter becomes "_", so the
// length stays within what was measured.
void renameIfCutToDevice(QString& part)
{
    if (isReservedWindowsName(part))
        part.back() = QLatin1Char('_');
}

// Cuts the longest part by one character until all fit into budget together; none when a part would have
// to lose its last character.
std::optional<QStringList> shortenedParts(QStringList parts, qsizetype budget)
{
    auto total = [&parts] {
        qsizetype sum = 0;
        for (const QString& part : parts)
            sum += part.size();
        return sum;
    };
    // Parts of 10, 6 and 4 with a budget of 15: the first drops to 6, then, as the earlier of two
    // equals, to 5, giving 5, 6 and 4. Long names thus give way before short ones.
    while (total() > budget) {
        QString* longest = &parts.first();
        for (QString& part : parts) {
            if (part.size() > longest->size())
                longest = &part;
        }
        // When the longest part is down to one unit there is nothing left to take, which is also
        // how a zero or negative budget ends.
        if (longest->size() <= 1)
            return std::nullopt;
        cutTo(*longest, longest->size() - 1);
    }
    // Done after the last cut, since a device name can appear at an intermediate length; even
    // "CON_" can be cut back to "CON".
    for (QString& part : parts)
        renameIfCutToDevice(part);
    return parts;
}

QString photoRoot(const QString& documents)
{
    return documents + QLatin1Char('/') + kRootName;
}

// The longest audit part: half of what the deepest folder leaves after the root and its two separators.
qsizetype auditPartLimit(const QString& documents)
{
    // With a Documents path of 170 characters the root takes 183, so 213 - 183 - 2 leaves 28 and
    // the audit part may have 14. A very long path makes this negative, which auditPart answers
    // with none.
    const qsizetype left = kMaxPhotoFolderLength - photoRoot(documents).size() - 2;
    return std::min(kMaxNamePart, left / 2);
}

std::optional<QString> auditPart(const QString& documents, const QString& auditName)
{
    const qsizetype limit = auditPartLimit(documents);
    if (limit < 1)
        return std::nullopt;
    std::optional<QStringList> fitted = shortenedParts({sanitizeFileNamePart(auditName)}, limit);
    return fitted ? std::optional<QString>(fitted->first()) : std::nullopt;
}

} // namespace

bool isReservedWindowsName(const QString& fileName)
{
    // Windows ignores what follows the first dot, and trailing spaces before it.
    QString base = fileName.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    // The anchors make the whole base count: "CON" and "com1" match, "CONSOLE" and "COM10" do not.
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|(COM|LPT)[0-9\\x{00B9}\\x{00B2}\\x{00B3}])$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(base).hasMatch();
}

std::optional<QString> photoAuditFolderPath(const QString& documents, const QString& auditName)
{
    const std::optional<QString> audit = auditPart(documents, auditName);
    if (!audit)
        return std::nullopt;
    return photoRoot(documents) + QLatin1Char('/') + *audit;
}

std::optional<QString> photoAreaFolderPath(
    const QString& documents, const QString& auditName, const QString& areaName)
{
    const std::optional<QString> auditFolder = photoAuditFolderPath(documents, auditName);
    if (!auditFolder)
        return std::nullopt;
    // The area gets all that the fitted audit part left over, less one separator, so a short audit
    // name gives the area more room.
    const qsizetype left = kMaxPhotoFolderLength - auditFolder->size() - 1;
    if (left < 1)
        return std::nullopt;
    std::optional<QStringList> area = shortenedParts({sanitizeFileNamePart(areaName)}, left);
    if (!area)
        return std::nullopt;
    return *auditFolder + QLatin1Char('/') + area->first();
}

// The order matters: unwanted characters go before white space is joined, so "Bldg. 4 / East"
// becomes "Bldg_4_East" with single underscores.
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
            // Steps over the second half whether or not the pair was kept; otherwise it would be
            // looked at again as a lone character.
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
    cutTo(kept, kMaxNamePart);
    // Checked after the cut, on the final text. A reserved name here has at most four characters,
    // so the added "_" cannot pass the limit.
    if (isReservedWindowsName(kept))
        kept.append(QLatin1Char('_'));
    return kept.isEmpty() ? QStringLiteral("Unnamed") : kept;
}

QString auditPhotoFileName(const QString& auditName, const QString& areaName, const QString& roomName,
    const QString& kind, int index, qint64 epochMillis)
{
    // The result can be dereferenced because four sanitised parts are far below this limit, so no
    // shortening takes place.
    return *auditPhotoFileName(
        auditName, areaName, roomName, kind, index, epochMillis, std::numeric_limits<qsizetype>::max());
}

std::optional<QString> auditPhotoFileName(const QString& auditName, const QString& areaName,
    const QString& roomName, const QString& kind, int index, qint64 epochMillis, qsizetype maxLength)
{
    // The tail is measured first and never shortened, so index and time survive. Index 7 at
    // 1700000000000 gives "_007_1700000000000.jpg", 22 characters; a limit of 45 then leaves 20
    // for the four text parts.
    const QString tail
        = QStringLiteral("_%1_%2.jpg")
              .arg(QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')), QString::number(epochMillis));
    const QStringList sanitized{sanitizeFileNamePart(auditName), sanitizeFileNamePart(areaName),
        sanitizeFileNamePart(roomName), sanitizeFileNamePart(kind)};
    // Three "_" join the four text parts.
    const std::optional<QStringList> parts = shortenedParts(sanitized, maxLength - tail.size() - 3);
    if (!parts)
        return std::nullopt;
    return parts->join(QLatin1Char('_')) + tail;
}

// PhotoFiles::ownedLocalPath recognises pole photos by this form, so the two must change together.
QString polePhotoFileName(qint64 epochMillis)
{
    return QStringLiteral("pole_%1.jpg").arg(epochMillis);
}

bool hasTimestampedPhotoName(const QString& path)
{
    // Only the file name is searched, so digits in a folder name do not count, and a run of 14
    // digits does not match.
    static const QRegularExpression stamped(QStringLiteral("_\\d{13}\\."));
    return stamped.match(QFileInfo(path).fileName()).hasMatch();
}

bool isValidPhotoFile(const QString& path)
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp")};
    const QFileInfo info(path);
    // The extension is tested first, so other files are turned away without asking the disk. The
    // contents are not read.
    return extensions.contains(info.suffix().toLower()) && info.isFile() && info.size() > 0;
}

/*
 * Judges photo references by splitting them into path segments and testing each one, and uses that
 * verdict to clean the photo columns of a cloud row. keepCompanyPhotos walks the row and asks
 * allows about each reference, which sends web addresses to allowsUrl and the rest to
 * allowsStoragePath. With a company prefix set, allowsUrl reduces an address to its decoded
 * storage path and ends in allowsStoragePath too, so both forms meet the same folder rule.
 */
#include "model/PhotoOrigin.h"

#include <algorithm>

#include "model/CloudRowLimits.h"
#include "model/PhotoReferences.h"

namespace {

bool isSafeSegment(const QString& segment)
{
    // The empty test also refuses a leading, trailing or doubled "/", since splitting "a//b" gives
    // "a", "" and "b".
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")
        || segment.startsWith(QLatin1Char('~')) || segment.contains(QLatin1Char('\\')))
        return false;
    // An encoded slash would be one path to us and another to a server that decodes it.
    return !segment.contains(QLatin1String("%2f"), Qt::CaseInsensitive)
        && !segment.contains(QLatin1String("%5c"), Qt::CaseInsensitive);
}

bool segmentsAreSafe(const QStringList& segments)
{
    for (const QString& segment : segments)
        if (!isSafeSegment(segment))
            return false;
    return true;
}

} // namespace

bool PhotoOrigin::allowsStoragePath(const QString& path) const
{
    if (companyPrefix.isEmpty() || !isStoragePath(path))
        return false;
    const QStringList segments = path.split(QLatin1Char('/'));
    // The whole first segment is compared, not a text prefix: with the prefix "acme", "acme/p.jpg"
    // passes and "acme2/p.jpg" does not.
    return segments.size() > 1 && segments.first() == companyPrefix && segmentsAreSafe(segments);
}

bool PhotoOrigin::allowsUrl(const QUrl& url) const
{
    if (!url.isValid() || !backend.isValid() || bucket.isEmpty() || !url.userInfo().isEmpty())
        return false;
    // port(-1) gives -1 when no port is written, so an address that spells out ":443" does not
    // match a backend that leaves it out.
    if (url.scheme() != backend.scheme() || url.host().compare(backend.host(), Qt::CaseInsensitive) != 0
        || url.port(-1) != backend.port(-1))
        return false;
    // Public and signed object addresses: <backend path>/storage/v1/object/<public|sign>/<bucket>/<path>.
    const QString encoded = url.path(QUrl::FullyEncoded);
    QString base = backend.path(QUrl::FullyEncoded);
    // A backend path of "/" becomes empty here, so the joined prefix does not start with "//".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString objects = base + QStringLiteral("/storage/v1/object/");
    if (!encoded.startsWith(objects))
        return false;
    QStringList rest = encoded.mid(objects.size()).split(QLatin1Char('/'));
    // At least three parts are needed: the access kind, the bucket and one path segment.
    // "public/photos/acme/p.jpg" gives four, and the last two go on as the path.
    if (rest.size() < 3 || (rest.at(0) != QLatin1String("public") && rest.at(0) != QLatin1String("sign"))
        || QUrl::fromPercentEncoding(rest.at(1).toUtf8()) != bucket)
        return false;
    rest = rest.mid(2);
    // Checked before decoding, because a decoded "%2f" would look like an ordinary separator
    // afterwards. The decoded segments are checked again below: "a%252fb" passes here but decodes
    // to "a%2fb", which is refused.
    if (!segmentsAreSafe(rest))
        return false;
    QStringList decoded;
    for (const QString& segment : std::as_const(rest))
        decoded.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    if (companyPrefix.isEmpty())
        return segmentsAreSafe(decoded);
    return allowsStoragePath(decoded.join(QLatin1Char('/')));
}

bool PhotoOrigin::allows(const QString& reference) const
{
    const QString trimmed = reference.trimmed();
    if (isHttpUrl(trimmed))
        return allowsUrl(QUrl(trimmed, QUrl::StrictMode));
    return allowsStoragePath(trimmed);
}

QStringList keepCompanyPhotos(QJsonObject& row, const PhotoOrigin& origin)
{
    QStringList changed;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString key = it.key();
        const bool single = key.endsWith(QLatin1String("_photo_url"));
        if (!(single || key.endsWith(QLatin1String("photo_urls"))) || !it.value().isString())
            continue;
        const QString text = it.value().toString();
        if (single) {
            if (text.size() > CloudRowLimits::maxPhotoReferenceChars || text.trimmed().isEmpty()
                || origin.allows(text))
                continue;
            // Assigning null keeps the key in the row, so the iterator stays valid and the column
            // reads as having no photo.
            it.value() = QJsonValue::Null;
            changed.append(key);
            continue;
        }
        // The length bound allows each entry its longest reference plus one separator, and is
        // tested before the text is split.
        if (text.isEmpty()
            || text.size() > CloudRowLimits::maxPhotos * (CloudRowLimits::maxPhotoReferenceChars + 1))
            continue;
        const QStringList entries = text.split(photoListSeparator);
        if (entries.size() > CloudRowLimits::maxPhotos)
            continue;
        const bool oversized = std::any_of(entries.cbegin(), entries.cend(),
            [](const QString& entry) { return entry.size() > CloudRowLimits::maxPhotoReferenceChars; });
        if (oversized)
            continue;
        QStringList kept;
        bool dropped = false;
        for (const QString& entry : entries) {
            // Blank pieces are the reader's to drop; only references that name something are judged.
            if (entry.trimmed().isEmpty() || origin.allows(entry))
                kept.append(entry);
            else
                dropped = true;
        }
        // A list that lost nothing keeps its text untouched. Otherwise the kept entries are joined
        // as they came, untrimmed: "a||b" without "b" becomes "a|", and a list that lost
        // everything becomes empty text.
        if (dropped) {
            it.value() = kept.join(photoListSeparator);
            changed.append(key);
        }
    }
    return changed;
}

/*
 * Decides whether a file can be taken in as a photo, going by its first bytes and not its name.
 * checkPhotoSource runs its tests in a fixed order and answers with the first that fails; the last
 * hands the opening bytes to photoContentType.
 */
#include "core/photos/PhotoSourceCheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace {

Error problem(const char* code, const QString& message, const QString& path)
{
    return Error{QString::fromLatin1(code), message, path};
}

} // namespace

std::optional<QString> photoContentType(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    // Bytes 4 to 7 of a RIFF file hold its length, so the format name is at 8.
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    // The first four bytes are the box size, then come "ftyp" and the main brand.
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp") {
        // HEIC and HEIF pictures: the brands of still images in the ISO media container.
        static const QByteArray brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
        const QByteArray brand = head.mid(8, 4);
        for (const QByteArray& known : brands) {
            if (brand == known)
                return QStringLiteral("image/heic");
        }
    }
    return std::nullopt;
}

std::optional<Error> checkPhotoSource(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return problem("photo_missing", QStringLiteral("The photo file could not be found."), path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return problem("photo_unreadable", QStringLiteral("The photo file could not be read."), path);
    // A file of exactly maxBytes is accepted.
    if (file.size() > maxBytes) {
        return problem("photo_too_large",
            QStringLiteral("The photo is too large: at most %1 MB can be added.")
                .arg(maxBytes / (1024 * 1024)),
            path);
    }
    // An empty file yields no bytes and is refused here as not an image.
    if (!photoContentType(file.read(16))) {
        return problem("photo_not_image",
            QStringLiteral("This file is not a photo. Choose a JPEG, PNG, HEIC or WebP image."), path);
    }
    return std::nullopt;
}

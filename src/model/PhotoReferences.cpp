#include "model/PhotoReferences.h"

#include <QSet>

bool isHttpUrl(const QString& text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

bool isLocalFilePath(const QString& text)
{
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("file://")))
        return true;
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
    return !isHttpUrl(text) && !isLocalFilePath(text) && text.contains(QLatin1Char('/'));
}

std::optional<QString> sanitizePhotoReference(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (isHttpUrl(trimmed))
        return trimmed;
    if (isLocalFilePath(trimmed) || !trimmed.contains(QLatin1Char('/')))
        return std::nullopt;
    return trimmed;
}

QStringList sanitizePhotoReferences(const QStringList& references)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& reference : references) {
        const std::optional<QString> cleaned = sanitizePhotoReference(reference);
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

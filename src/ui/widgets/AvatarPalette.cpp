#include "ui/widgets/AvatarPalette.h"

#include <QStringList>

#include <array>

#include "model/DisplayText.h"

namespace AvatarPalette {

namespace {
const std::array<QRgb, 5> kPalette{0xFF4CAF50, 0xFF64B5F6, 0xFFFFA726, 0xFFE89830, 0xFFD4A45A};

// A whole code point, so that a name starting with a character outside the basic plane keeps it.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length);
}
} // namespace

std::uint32_t stableNameHash(const QString& name)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

QColor avatarColor(const QString& name)
{
    return QColor::fromRgba(kPalette.at(stableNameHash(name) % kPalette.size()));
}

QString bubbleLetter(const QString& userName)
{
    const QStringList pieces = displayText(userName).split(QLatin1Char(' '));
    QString initials;
    for (qsizetype i = 0; i < pieces.size() && i < 2; ++i) {
        initials += firstCharacter(pieces.at(i));
    }
    const QString letter = firstCharacter(initials.toUpper());
    return letter.isEmpty() ? QStringLiteral("?") : letter;
}

QString initialLetter(const QString& name)
{
    // A name that starts with a control character is drawn by what follows it; a leading blank stays,
    // as the creator header takes the very first character.
    QString shown = displayText(name);
    while (shown.startsWith(QChar(0xFFFD)))
        shown.remove(0, 1);
    const QString letter = firstCharacter(shown).toUpper();
    return letter.isEmpty() ? QStringLiteral("?") : firstCharacter(letter);
}

} // namespace AvatarPalette

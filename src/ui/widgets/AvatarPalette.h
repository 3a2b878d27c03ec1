#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// Colours and letters of the people shown on audit cards (viewers, creators).
namespace AvatarPalette {

// FNV-1a over the UTF-8 bytes: the same name must get the same colour in every run, which Qt's
// per-process seeded qHash does not give.
std::uint32_t stableNameHash(const QString& name);

// One of the five avatar colours, picked by the name's stable hash.
QColor avatarColor(const QString& name);

// The letter of a viewer bubble: the initials of the first two blank-separated pieces, first one kept.
QString bubbleLetter(const QString& userName);

// The first character of the name upper-cased, "?" for an empty name.
QString initialLetter(const QString& name);

} // namespace AvatarPalette

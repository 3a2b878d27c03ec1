#pragma once

// The three font families of the compiled-in files: QFont(AppFonts::sans), QFont(AppFonts::mono), and
// AppFonts::icon for the bold icon set, whose glyphs are addressed by code point:
// AppFonts::iconText(0xE4A6) is the trash icon. The program's fonts ask for the names the files declare;
// the short names "NotoSans", "JetBrainsMono" and "PhosphorBold" are supplied too, as aliases. A font
// asked for by an alias, a family the font database does not know, makes it sort the system's fonts
// for fallbacks at once, several million instructions a family on the first screen; by its own name
// that happens only when a text needs a glyph the face does not have.

#include <QFont>
#include <QString>

namespace AppFonts {

inline const QString sans = QStringLiteral("Noto Sans");
inline const QString mono = QStringLiteral("JetBrains Mono");
inline const QString icon = QStringLiteral("Phosphor-Bold");

// Loads the files and maps the aliases onto the families. Safe to call again.
// Returns false when a file could not be loaded. The first call starts the system font database,
// which costs about as much as showing an empty window, so the root view makes it once its loading
// page (which shows no text) has been drawn.
bool registerFonts();

QString iconText(char32_t codePoint);

// A family at a pixel size and weight (400, 500, 600, 700).
QFont sansFont(int pixelSize, int weight = 400);
QFont monoFont(int pixelSize, int weight = 400);
QFont iconFont(int pixelSize);

} // namespace AppFonts

#pragma once

// The three font families, registered under these exact names from the compiled-in files:
//   QFont(AppFonts::sans), QFont(AppFonts::mono), and AppFonts::icon for the bold icon set, whose
//   glyphs are addressed by code point: AppFonts::iconText(0xE4A6) is the trash icon.

#include <QFont>
#include <QString>

namespace AppFonts {

inline const QString sans = QStringLiteral("NotoSans");
inline const QString mono = QStringLiteral("JetBrainsMono");
inline const QString icon = QStringLiteral("PhosphorBold");

// Loads the files and maps the three names onto the families they declare. Safe to call again.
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

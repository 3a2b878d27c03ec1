/*
 * Registers the compiled-in font files with Qt once and makes fonts from their family names.
 * registerFonts() also adds substitutions, so that a short alias resolves to the family a file
 * declares. The font makers do not check whether that has happened: they only name a family, so
 * registration has to come before text is laid out with it.
 */
#include "ui/theme/AppFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QResource>

Q_LOGGING_CATEGORY(lcFonts, "vorda.fonts")

namespace AppFonts {

bool registerFonts()
{
    static bool registered = false;
    static bool ok = true;
    // A later call returns the first result, failure included; nothing is loaded twice or tried
    // again.
    if (registered) {
        return ok;
    }
    registered = true;
    struct FontFile
    {
        const char* path;
        const QString& name;
        const char* alias;
    };
    const FontFile files[] = {
        {":/fonts/NotoSans-Regular.ttf", sans, "NotoSans"},
        {":/fonts/NotoSans-Italic.ttf", sans, "NotoSans"},
        {":/fonts/NotoSans-Bold.ttf", sans, "NotoSans"},
        {":/fonts/JetBrainsMono-Regular.ttf", mono, "JetBrainsMono"},
        {":/fonts/JetBrainsMono-Bold.ttf", mono, "JetBrainsMono"},
        {":/fonts/Phosphor-Bold.ttf", icon, "PhosphorBold"},
    };
    for (const FontFile& file : files) {
        // The files are stored uncompressed (they barely shrink), so the font database can use the
        // program's own copy instead of reading each one into memory.
        const QResource resource(QString::fromLatin1(file.path));
        // fromRawData() does not copy: the array points into the resource, which must stay
        // registered while the font is in use.
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
        // A missing or empty file gives -1 and so takes the same path as one Qt rejects; the
        // remaining files are still tried.
        const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) {
            qCWarning(lcFonts) << "Font file could not be loaded:" << file.path;
            ok = false;
            continue;
        }
        // Should a file declare another family than the program's name, the name maps onto it.
        for (const QString& declared : QFontDatabase::applicationFontFamilies(id)) {
            for (const QString& name : {file.name, QString::fromLatin1(file.alias)}) {
                // A name equal to the declared family needs no mapping. The three Noto Sans files
                // share one alias, and the contains() test keeps it from being added three times.
                if (declared != name && !QFont::substitutes(name).contains(declared)) {
                    QFont::insertSubstitution(name, declared);
                }
            }
        }
    }
    return ok;
}

QString iconText(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

namespace {
QFont sizedFont(const QString& family, int pixelSize, int weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}
} // namespace

QFont sansFont(int pixelSize, int weight)
{
    return sizedFont(sans, pixelSize, weight);
}

QFont monoFont(int pixelSize, int weight)
{
    return sizedFont(mono, pixelSize, weight);
}

QFont iconFont(int pixelSize)
{
    return sizedFont(icon, pixelSize, 400);
}

} // namespace AppFonts

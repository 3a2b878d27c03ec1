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
    if (registered) {
        return ok;
    }
    registered = true;
    struct FontFile
    {
        const char* path;
        const QString& name;
    };
    const FontFile files[] = {
        {":/fonts/NotoSans-Regular.ttf", sans},
        {":/fonts/NotoSans-Italic.ttf", sans},
        {":/fonts/NotoSans-Bold.ttf", sans},
        {":/fonts/JetBrainsMono-Regular.ttf", mono},
        {":/fonts/JetBrainsMono-Bold.ttf", mono},
        {":/fonts/Phosphor-Bold.ttf", icon},
    };
    for (const FontFile& file : files) {
        // The files are stored uncompressed (they barely shrink), so the font database can use the
        // program's own copy instead of reading each one into memory.
        const QResource resource(QString::fromLatin1(file.path));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
        const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) {
            qCWarning(lcFonts) << "Font file could not be loaded:" << file.path;
            ok = false;
            continue;
        }
        // The files declare "Noto Sans", "JetBrains Mono" and "Phosphor-Bold"; the program asks for
        // its own names, so each maps onto the declared family.
        for (const QString& declared : QFontDatabase::applicationFontFamilies(id)) {
            if (declared != file.name && !QFont::substitutes(file.name).contains(declared)) {
                QFont::insertSubstitution(file.name, declared);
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

/*
 * Writes small files for photo tests and returns their paths; a failed write ends the test
 * program.
 */
#include "support/photos/PhotoSamples.h"

#include <QDir>
#include <QFile>

namespace {

QString write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write the test photo");
    }
    return path;
}

} // namespace

QString writeSampleJpeg(const QString& folder, const QString& name)
{
    // The name is part of the content, so different names give different bytes: "a.jpg" makes 4 +
    // 5 + 64 = 73.
    return write(folder, name, QByteArray("\xFF\xD8\xFF\xE0", 4) + name.toUtf8() + QByteArray(64, 'j'));
}

QString writeNotAnImage(const QString& folder, const QString& name)
{
    return write(folder, name, QByteArrayLiteral("just some notes, not a picture"));
}

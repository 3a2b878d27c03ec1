#pragma once

#include <QString>

// Files for the photo intake of the tests: one that passes (the first bytes of a JPEG) and one that the
// intake refuses (text under an image name).
QString writeSampleJpeg(const QString& folder, const QString& name);
QString writeNotAnImage(const QString& folder, const QString& name);

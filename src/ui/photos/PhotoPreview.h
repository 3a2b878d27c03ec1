#pragma once

#include <QCoroTask>
#include <QString>

#include "ui/photos/PhotoTile.h"

class QWidget;

// One photo fitted whole into the window (less 32 px across and 100 px down) over a dark barrier, with a
// round close button in its top right corner; Escape or a tap on the barrier closes it too.
QCoro::Task<> showPhotoPreview(QWidget* from, PhotoTile::Services services, QString reference);

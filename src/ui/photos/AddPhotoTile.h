#pragma once

#include "ui/widgets/TintedBox.h"

// The square "Add" tile that starts a photo row or stands where a label photo will be.
class AddPhotoTile : public TintedBox
{
    Q_OBJECT

public:
    AddPhotoTile(int size, const QString& accessibleName, QWidget* parent);
};

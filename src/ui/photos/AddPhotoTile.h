#pragma once

#include <functional>

#include "ui/widgets/TintedBox.h"

class PhosphorIcon;
class PlainLabel;
class PressScaleButton;

// The square "Add" tile that starts a photo row or stands where a label photo will be.
class AddPhotoTile : public TintedBox
{
    Q_OBJECT

public:
    AddPhotoTile(int size, const QString& accessibleName, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Dimmed while disabled (a read-only form), as the theme dims other disabled controls.
    void applyColors();

    PhosphorIcon* m_icon;
    PlainLabel* m_label;
};

// The tile inside a PressScaleButton, shrinking while it is pressed (the fixture editor's "Add" tiles): the
// button takes the focus, the taps and the name given, and is returned.
PressScaleButton* makePressScaledAddPhotoTile(int size, const QString& accessibleName,
    const QString& objectName, std::function<void()> onTap, QWidget* parent);

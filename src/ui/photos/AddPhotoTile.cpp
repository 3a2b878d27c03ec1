/*
 * Draws a square tile with a camera icon above the word "Add", and offers it wrapped in a button
 * that shrinks when pressed. The constructor builds the icon and label once; applyColors then
 * recolours them, the border and the background whenever the enabled state changes.
 */
#include "ui/photos/AddPhotoTile.h"

#include <QEvent>
#include <QVBoxLayout>

#include "ui/theme/AppColors.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/widgets/PhosphorIcon.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/PressScaleButton.h"

AddPhotoTile::AddPhotoTile(int size, const QString& accessibleName, QWidget* parent)
    : TintedBox(QColor(AppColors::background), QColor(AppColors::border), 8, parent)
{
    setTappable(true);
    setAccessibleName(accessibleName);
    setBorderWidth(1);
    setFixedSize(size, size);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Tiles from 96 pixels up use the larger set: spacing 6, icon 28, text 12. A tile of 72 gets
    // 2, 20 and 10.
    column->setSpacing(size >= 96 ? 6 : 2);
    column->addStretch(1);
    m_icon = new PhosphorIcon(AppIcons::camera, size >= 96 ? 28 : 20, AppColors::textSecondary, this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_label = new PlainLabel(QStringLiteral("Add"),
        AppTextStyles::meta().withSize(size >= 96 ? 12 : 10).withColor(AppColors::textSecondary), this);
    m_label->setAlignment(Qt::AlignCenter);
    column->addWidget(m_label);
    column->addStretch(1);
    // Has to come last, since it uses both m_icon and m_label.
    applyColors();
}

void AddPhotoTile::changeEvent(QEvent* event)
{
    // Qt also sends this event when a parent is enabled or disabled, so the tile follows its form.
    if (event->type() == QEvent::EnabledChange)
        applyColors();
    TintedBox::changeEvent(event);
}

void AddPhotoTile::applyColors()
{
    const bool enabled = isEnabled();
    setColors(QColor(AppColors::background), QColor(enabled ? AppColors::border : AppColors::divider));
    const QRgb text = enabled ? AppColors::textSecondary : AppColors::textHint;
    m_icon->setColor(text);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(text));
    m_label->setPalette(palette);
}

PressScaleButton* makePressScaledAddPhotoTile(int size, const QString& accessibleName,
    const QString& objectName, std::function<void()> onTap, QWidget* parent)
{
    auto* tile = new AddPhotoTile(size, accessibleName, parent);
    // The button is the one stop and the one target; the tile only draws.
    tile->setTappable(false);
    auto* button = new PressScaleButton(tile, std::move(onTap), parent);
    // The name goes on the button, so a lookup by objectName finds the part that takes the taps.
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(size, size);
    return button;
}

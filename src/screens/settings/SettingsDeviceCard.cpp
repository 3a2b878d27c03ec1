/*
 * Shows two read-only rows, the device's id and its tag, each with an icon, a caption and a value
 * that is cut to fit the card. The constructor lays the rows out once with empty values and keeps
 * their value labels; render then fills these and can be called again whenever the settings
 * change. Without settings both rows read "Unknown".
 */
#include "screens/settings/SettingsDeviceCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/settings/UserSettings.h"
#include "screens/settings/SettingsParts.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// Hands back the value label, still empty, so that the caller can fill it later; the row's layout
// goes to the column and its widgets to the parent.
PlainLabel* addRow(
    QVBoxLayout* column, char32_t icon, const QString& label, const QString& name, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(makeGlyphLabel(icon, 18, QColor(AppColors::gold), parent));
    row->addWidget(makePlainLabel(label, AppFonts::sansFont(14), QColor(AppColors::textSecondary), parent));
    row->addSpacing(8);
    PlainLabel* value = makePlainLabel({}, AppFonts::monoFont(13), QColor(AppColors::textPrimary), parent, 1);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignored keeps the text's own width out of the layout: a long id takes the room the stretch
    // leaves instead of widening the card.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    column->addLayout(row);
    return value;
}

} // namespace

SettingsDeviceCard::SettingsDeviceCard(QWidget* parent)
    : TintedBox(AppColors::card, AppColors::border, 12, parent)
{
    setObjectName(QStringLiteral("settings_device_card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    m_deviceId = addRow(
        column, AppIcons::desktop, QStringLiteral("Device ID"), QStringLiteral("settings_device_id"), this);
    column->addWidget(SettingsParts::divider(this));
    m_deviceTag = addRow(column, AppIcons::fingerprint, QStringLiteral("Unique Identifier"),
        QStringLiteral("settings_device_tag"), this);
}

void SettingsDeviceCard::render(const std::optional<UserSettings>& settings)
{
    const QString unknown = QStringLiteral("Unknown");
    m_deviceId->setText(settings ? settings->deviceId : unknown);
    m_deviceTag->setText(settings ? settings->deviceTag() : unknown);
    // The tooltips give what a narrow card cuts off; the tag holds the user's name as the portal gave it.
    m_deviceId->setToolTip(plainToolTip(m_deviceId->fullText()));
    m_deviceTag->setToolTip(plainToolTip(m_deviceTag->fullText()));
}

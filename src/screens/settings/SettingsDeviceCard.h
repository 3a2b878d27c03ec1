#pragma once

// DEVICE INFORMATION: this installation's id and the tag its cloud rows carry.

#include <optional>

#include "ui/widgets/TintedBox.h"

struct UserSettings;
class PlainLabel;

class SettingsDeviceCard : public TintedBox
{
    Q_OBJECT

public:
    explicit SettingsDeviceCard(QWidget* parent);

    void render(const std::optional<UserSettings>& settings);

private:
    PlainLabel* m_deviceId;
    PlainLabel* m_deviceTag;
};

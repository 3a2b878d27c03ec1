#pragma once

// DEVICE INFORMATION: this installation's id and the tag its cloud rows carry.

#include <optional>

#include "ui/widgets/TintedBox.h"

struct AppSettings;
class PlainLabel;

class SettingsDeviceCard : public TintedBox
{
    Q_OBJECT

public:
    explicit SettingsDeviceCard(QWidget* parent);

    void render(const std::optional<AppSettings>& settings);

private:
    PlainLabel* m_deviceId;
    PlainLabel* m_deviceTag;
};

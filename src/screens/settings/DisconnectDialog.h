#pragma once

// Asks before the device leaves its company (`DisconnectDialog`): "Disconnect?" over the company's name.
//   auto asking = confirmDisconnect(this, settings.companyName);
//   if (co_await asking) { ... }
// True only for "Disconnect"; "Cancel", Escape and a tap beside the dialog give false.

#include <QCoroTask>
#include <QWidget>

#include <optional>

class DisconnectDialog : public QWidget
{
    Q_OBJECT

public:
    explicit DisconnectDialog(const std::optional<QString>& companyName, QWidget* parent = nullptr);
};

QCoro::Task<bool> confirmDisconnect(QWidget* from, std::optional<QString> companyName);

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The audit last opened from the home screen, remembered across runs for the continue card.
struct LastOpenedAudit
{
    QString id;
    QString name; // the name when it was opened; the card shows this one
    bool isCloud = false;

    static constexpr const char* kPreferencesKey = "last_opened_audit";

    // JSON object text with the keys in the order id, name, isCloud.
    QByteArray toJsonText() const;
    // None for anything that is not such an object with the three keys of the right types.
    static std::optional<LastOpenedAudit> fromJsonText(const QByteArray& text);

    bool operator==(const LastOpenedAudit&) const = default;
};

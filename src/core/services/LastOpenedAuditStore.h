#pragma once

#include <memory>
#include <optional>

#include "core/records/LastOpenedAudit.h"

class QSettings;

// Remembers, in the preferences store, the audit last opened from the home screen; and, for this run
// only, whether the continue card was put away.
class LastOpenedAuditStore
{
public:
    // The application's default preferences.
    LastOpenedAuditStore();
    explicit LastOpenedAuditStore(std::unique_ptr<QSettings> preferences);
    ~LastOpenedAuditStore();
    LastOpenedAuditStore(const LastOpenedAuditStore&) = delete;
    LastOpenedAuditStore& operator=(const LastOpenedAuditStore&) = delete;

    // None when nothing is stored or the stored text does not decode; a bad value stays stored.
    std::optional<LastOpenedAudit> read() const;
    void save(const LastOpenedAudit& audit);
    void clear();

    bool continueCardDismissed() const { return m_continueCardDismissed; }
    void setContinueCardDismissed() { m_continueCardDismissed = true; }

private:
    std::unique_ptr<QSettings> m_preferences;
    bool m_continueCardDismissed = false;
};

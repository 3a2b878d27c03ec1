/*
 * Keeps one audit as JSON text under a single preferences key: saving overwrites it, clearing
 * removes it, and reading decodes it. Both writing calls sync at once instead of leaving the write
 * to QSettings' own delayed flush.
 */
#include "core/services/LastOpenedAuditStore.h"

#include <QSettings>

#include "core/settings/AppLocations.h"

LastOpenedAuditStore::LastOpenedAuditStore()
    : m_preferences(appPreferences())
{ }

// A null argument selects the application's preferences, as the default constructor does.
LastOpenedAuditStore::LastOpenedAuditStore(std::unique_ptr<QSettings> preferences)
    : m_preferences(preferences ? std::move(preferences) : appPreferences())
{ }

LastOpenedAuditStore::~LastOpenedAuditStore() = default;

std::optional<LastOpenedAudit> LastOpenedAuditStore::read() const
{
    const QVariant stored = m_preferences->value(QLatin1String(LastOpenedAudit::kPreferencesKey));
    if (!stored.isValid()) {
        return std::nullopt;
    }
    return LastOpenedAudit::fromJsonText(stored.toString().toUtf8());
}

void LastOpenedAuditStore::save(const LastOpenedAudit& audit)
{
    m_preferences->setValue(
        QLatin1String(LastOpenedAudit::kPreferencesKey), QString::fromUtf8(audit.toJsonText()));
    m_preferences->sync();
}

void LastOpenedAuditStore::clear()
{
    m_preferences->remove(QLatin1String(LastOpenedAudit::kPreferencesKey));
    m_preferences->sync();
}

/*
 * Keeps a single audit as JSON text under one preferences key, so each save replaces the one
 * before.
 */
#include "core/state/LastOpenedAuditStore.h"

#include <QSettings>

LastOpenedAuditStore::LastOpenedAuditStore()
    : m_preferences(std::make_unique<QSettings>())
{ }

// A null handle falls back to a default QSettings, which finds its storage by the application and
// organisation names set at that moment.
LastOpenedAuditStore::LastOpenedAuditStore(std::unique_ptr<QSettings> preferences)
    : m_preferences(preferences ? std::move(preferences) : std::make_unique<QSettings>())
{ }

LastOpenedAuditStore::~LastOpenedAuditStore() = default;

std::optional<LastOpenedAudit> LastOpenedAuditStore::read() const
{
    const QVariant stored = m_preferences->value(QLatin1String(LastOpenedAudit::kPreferencesKey));
    // A key never saved, or removed by clear, ends here without any parsing.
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

#include "core/state/LastOpenedAuditStore.h"

#include <QSettings>

LastOpenedAuditStore::LastOpenedAuditStore()
    : m_preferences(std::make_unique<QSettings>())
{ }

LastOpenedAuditStore::LastOpenedAuditStore(std::unique_ptr<QSettings> preferences)
    : m_preferences(preferences ? std::move(preferences) : std::make_unique<QSettings>())
{ }

LastOpenedAuditStore::~LastOpenedAuditStore() = default;

QCoro::Task<std::optional<LastOpenedAudit>> LastOpenedAuditStore::read()
{
    const QVariant stored = m_preferences->value(QLatin1String(LastOpenedAudit::kPreferencesKey));
    if (!stored.isValid()) {
        co_return std::nullopt;
    }
    co_return LastOpenedAudit::fromJsonText(stored.toString().toUtf8());
}

QCoro::Task<> LastOpenedAuditStore::save(LastOpenedAudit audit)
{
    m_preferences->setValue(
        QLatin1String(LastOpenedAudit::kPreferencesKey), QString::fromUtf8(audit.toJsonText()));
    m_preferences->sync();
    co_return;
}

QCoro::Task<> LastOpenedAuditStore::clear()
{
    m_preferences->remove(QLatin1String(LastOpenedAudit::kPreferencesKey));
    m_preferences->sync();
    co_return;
}

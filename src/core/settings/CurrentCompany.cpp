#include "core/settings/CurrentCompany.h"

#include <exception>
#include <tuple>

#include "core/settings/AppSettings.h"
#include "core/settings/SettingsStore.h"

CurrentCompany::CurrentCompany(QObject* parent)
    : QObject(parent)
{ }

void CurrentCompany::follow(SettingsStore& store)
{
    QObject::disconnect(m_following);
    // The store's signal carries the user's side only: the company is taken from what it saved.
    m_following
        = connect(&store, &SettingsStore::settingsChanged, this, [this, &store] { apply(store.load()); });
    try {
        apply(store.load());
    } catch (const std::exception&) {
        // Stored text that is not a settings object names no company; the next save names one.
        clear();
    }
}

void CurrentCompany::apply(const AppSettings& settings)
{
    const bool configured = settings.isConfigured();
    const bool demo = settings.isDemoCompany();
    // The demo company has no cloud tables: nothing of demo mode may name a schema to a backend.
    const bool cloud = configured && settings.companySchema && !demo;
    const std::optional<QString> schema = cloud ? settings.companySchema : std::nullopt;
    const std::optional<QString> companyId = cloud ? settings.companyId : std::nullopt;
    const auto next
        = std::tie(schema, companyId, settings.companyCode, settings.companyName, configured, demo);
    if (std::tie(m_schema, m_companyId, m_code, m_name, m_configured, m_demo) == next)
        return;
    std::tie(m_schema, m_companyId, m_code, m_name, m_configured, m_demo) = next;
    Q_EMIT changed();
}

std::optional<CloudScope> CurrentCompany::scope() const
{
    if (!m_schema || !m_companyId)
        return std::nullopt;
    return CloudScope{*m_companyId, *m_schema};
}

void CurrentCompany::setSchema(const std::optional<QString>& schema)
{
    if (schema == m_schema)
        return;
    m_schema = schema;
    Q_EMIT changed();
}

void CurrentCompany::setCompanyId(const std::optional<QString>& companyId)
{
    if (companyId == m_companyId)
        return;
    m_companyId = companyId;
    Q_EMIT changed();
}

void CurrentCompany::clear()
{
    if (!m_schema && !m_companyId && !m_code && !m_name && !m_configured && !m_demo)
        return;
    m_schema.reset();
    m_companyId.reset();
    m_code.reset();
    m_name.reset();
    m_configured = false;
    m_demo = false;
    Q_EMIT changed();
}

QString CurrentCompany::cloudTablePrefix() const
{
    return m_schema ? *m_schema + QLatin1Char('_') : QString();
}

#include "core/settings/CurrentCompany.h"

CurrentCompany::CurrentCompany(QObject* parent)
    : QObject(parent)
{ }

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
    if (!m_schema && !m_companyId)
        return;
    m_schema.reset();
    m_companyId.reset();
    Q_EMIT changed();
}

QString CurrentCompany::cloudTablePrefix() const
{
    return m_schema ? *m_schema + QLatin1Char('_') : QString();
}

#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The schema and company id of the signed-in company: one object per application, made by the
// container and handed to whatever reads it. The bootstrap and the login paths set it, disconnect clears
// it; the cloud table prefix, presence, the owner checks and the photo paths read it.
class CurrentCompany : public QObject
{
    Q_OBJECT

public:
    explicit CurrentCompany(QObject* parent = nullptr);

    std::optional<QString> schema() const { return m_schema; }
    std::optional<QString> companyId() const { return m_companyId; }
    void setSchema(const std::optional<QString>& schema);
    void setCompanyId(const std::optional<QString>& companyId);
    void clear();

    // The schema followed by "_", or empty text when no schema is set.
    QString cloudTablePrefix() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_schema;
    std::optional<QString> m_companyId;
};

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <optional>

#include "core/settings/CloudScope.h"

struct AppSettings;
class SettingsStore;

// The signed-in company: one object per application, made by the container and handed to whatever
// reads it. It follows the saved settings, so a sign-in, a switch to another company, demo mode and a
// sign-out reach every reader from here; nothing keeps a copy of its own. The template tables, the
// sync engine and the photo pass, live sessions and the photo tiles read it.
class CurrentCompany : public QObject
{
    Q_OBJECT

public:
    explicit CurrentCompany(QObject* parent = nullptr);

    // Takes the company of the store's settings now and again after every save.
    void follow(SettingsStore& store);
    void apply(const AppSettings& settings);

    // Schema and id name a cloud company only: both are empty in demo mode and before a sign-in.
    std::optional<QString> schema() const { return m_schema; }
    std::optional<QString> companyId() const { return m_companyId; }
    std::optional<QString> code() const { return m_code; }
    std::optional<QString> name() const { return m_name; }
    // Code, schema and e-mail saved: the cloud features run at all.
    bool isConfigured() const { return m_configured; }
    bool isDemo() const { return m_demo; }
    // The company's cloud tables when id and schema are both known; none otherwise.
    std::optional<CloudScope> scope() const;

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
    std::optional<QString> m_code;
    std::optional<QString> m_name;
    bool m_configured = false;
    bool m_demo = false;
    QMetaObject::Connection m_following;
};

#pragma once

#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/controllers/TemplateLibraryController.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/TemplateRepository.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "support/BackendStandIn.h"
#include "support/services/FakeTemplateLibraryChannel.h"

// The template library of audit "audit-1" over a real database and settings store, and the real cloud
// client signed in to the stand-in as one user of company "acme": Ann, an admin, or Ben, a member.
// The templates channel is the fake one unless a test brings its own.
class TemplateLibraryFixture
{
public:
    enum class User { ann, ben, nobody };

    TemplateLibraryFixture();
    bool started() const { return m_started; }

    // Signs the client in and configures the settings for the user; nobody leaves the device unconfigured.
    bool signIn(User user);
    std::shared_ptr<TemplateLibraryController> makeController(TemplateLibraryController::Options options = {},
        std::shared_ptr<TemplateLibraryChannel> channel = {});

    QString addLocalPole(const QString& name, const Pole& pole);
    QString addLocalFixture(const QString& name, const Fixture& fixture);
    // A global row as a teammate's upload leaves it; createdAt orders the list.
    void addGlobalPole(const QString& id, const QString& name, const Pole& pole,
        const std::optional<QString>& createdById,
        const QString& createdAt = QStringLiteral("2026-12-01T08:00:00Z"));
    QJsonArray globalPoles() const { return standIn.rows(QStringLiteral("acme_pole_templates")); }
    QJsonArray globalFixtures() const { return standIn.rows(QStringLiteral("acme_fixture_templates")); }

    BackendStandIn standIn;
    QString companyId;
    BackendStandIn::User ann;
    BackendStandIn::User ben;
    QTemporaryDir dir;
    DatabaseService database;
    SettingsStore settings;
    CurrentCompany company;
    std::shared_ptr<SupabaseClient> client;
    std::shared_ptr<SupabaseAuditCloudClient> cloud;
    std::shared_ptr<TemplateRepository> templates;
    std::shared_ptr<FakeTemplateLibraryChannel> channel = std::make_shared<FakeTemplateLibraryChannel>();

private:
    QString m_email;
    bool m_started = false;
};

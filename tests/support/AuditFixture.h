#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "core/database/DatabaseService.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "model/Area.h"
#include "model/Project.h"
#include "support/FakeAuditCloudClient.h"

// A real local database on a temporary folder with the repositories over it, and one audit seeded the
// way an auditor leaves it: an interior area with fixtures, an exterior area with poles and a panel.
class AuditFixture
{
public:
    AuditFixture();

    // Signs the settings in to a company as Dana on device dev1 (device tag "Dana_dev1").
    void signIn();

    Project seedAudit(AuditStatus status = AuditStatus::inProgress);
    Area addArea(const QString& projectId, const QString& name, AreaType type,
        const std::optional<QString>& floor = {});
    void addFixtures(const QString& areaId, int quantity);
    void addPoles(const QString& areaId, int quantity);
    // The sync entries as "table:operation:record", oldest first.
    QStringList syncEntries();
    // The seeded audit's cloud row as the cloud holds it (changed first, if asked), and no local change
    // waiting to be pushed.
    void putAuditInTheCloud(const std::function<void(Project&)>& change = {});
    void clearQueue();

    // The ways a live session on the seeded audit starts or not: bool columns "signedIn", "cloudRefuses"
    // and "started".
    static void addLiveSessionStartRows();
    // The seeded audit in the cloud as a live session's start finds it: the company's tables out of reach
    // unless `signedIn`, and the cloud refusing its next call if `cloudRefuses`.
    void readyLiveSessionStart(bool signedIn, bool cloudRefuses);

    QTemporaryDir dir;
    DatabaseService database;
    SyncQueue queue;
    // The company's cloud tables, as the audit repository reaches them.
    std::shared_ptr<FakeAuditCloudClient> cloud = std::make_shared<FakeAuditCloudClient>();
    std::shared_ptr<AreaRepository> areas;
    std::shared_ptr<ProjectRepository> projects;
    FixtureRepository fixtures;
    PoleRepository poles;
    SettingsStore settings;
    // Follows the settings, as the application's one holder does.
    CurrentCompany company;

    QString interiorId;
    QString exteriorId;
    QString panelId;
};

#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include "core/providers/ProviderContainer.h"
#include "support/AuditFixture.h"

class FakeLiveSyncService;
class FakePresenceService;
class FakeSyncEngine;
class PhotoFiles;
class PhotoUploadQueue;

// The services an audit's controllers and screens stand on, without a window: AuditFixture's database
// and repositories signed in as Dana (its audit seeded unless asked not to), fakes of live sync, presence
// and the sync engine (writing down what they were asked in the log given, if any), the photo upload
// queue, and the photo files under a Documents folder of the fixture's temporary folder.
struct AuditServices
{
    // Signed in with the audit seeded, signed in with nothing stored, or signed out: a test that signs in
    // with settings of its own, or starts the application without a company.
    enum class Start { seededAudit, signedIn, signedOut };

    explicit AuditServices(Start start, QStringList* log = nullptr);
    explicit AuditServices(bool seedAudit = true, QStringList* log = nullptr)
        : AuditServices(seedAudit ? Start::seededAudit : Start::signedIn, log)
    { }
    ~AuditServices();
    AuditServices(const AuditServices&) = delete;
    AuditServices& operator=(const AuditServices&) = delete;

    std::unique_ptr<AuditFixture> fx;
    std::shared_ptr<FakeLiveSyncService> live;
    std::shared_ptr<FakePresenceService> presence;
    std::shared_ptr<FakeSyncEngine> engine;
    std::shared_ptr<PhotoUploadQueue> photos;
    std::shared_ptr<PhotoFiles> files;

    QString documentsFolder() const;
    // These services behind the providers: the database, settings, current company, cloud tables,
    // repositories, live sync, presence, sync engine, photo queue and photo files. A test adds its own
    // after them; the last one given for a provider is the one used.
    std::vector<ProviderOverride> providerOverrides() const;
};

// For a test class whose tests name the services' parts as members of their own (m_fx, m_live, ...):
// pointAt() aims those names at the services of the test now running.
struct AuditServiceMembers
{
    AuditFixture* m_fx = nullptr;
    FakeLiveSyncService* m_live = nullptr;
    FakePresenceService* m_presence = nullptr;
    FakeSyncEngine* m_engine = nullptr;
    PhotoUploadQueue* m_photos = nullptr;

    void pointAt(const AuditServices& services);
    void putAuditInTheCloud(const std::function<void(Project&)>& change = {}) const
    {
        m_fx->putAuditInTheCloud(change);
    }
    void clearQueue() const { m_fx->clearQueue(); }
};

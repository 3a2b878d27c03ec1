/*
 * Sets up the fixture, the fakes and the photo services, and hands them out as provider overrides.
 * The queue and the photo files are made after the fixture because they use its database and
 * folder, and they are released before it.
 */
#include "support/services/AuditServices.h"

#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"

AuditServices::AuditServices(Start start, QStringList* log)
    : fx(std::make_unique<AuditFixture>())
    , live(std::make_shared<FakeLiveSyncService>())
    , presence(std::make_shared<FakePresenceService>())
    , engine(std::make_shared<FakeSyncEngine>())
{
    if (start != Start::signedOut)
        fx->signIn();
    if (start == Start::seededAudit)
        fx->seedAudit();
    photos = std::make_shared<PhotoUploadQueue>(fx->database);
    files = std::make_shared<PhotoFiles>(PhotoFiles::Options{.documentsFolder = documentsFolder()});
    // Both fakes write to the same list, so it shows the order of calls across them.
    live->log = log;
    engine->log = log;
}

AuditServices::~AuditServices()
{
    // The queue writes to the fixture's database.
    files.reset();
    // Drops only this reference: a provider container that still holds the queue keeps it alive,
    // so it must be gone before the fixture is.
    photos.reset();
    fx.reset();
}

QString AuditServices::documentsFolder() const
{
    return fx->dir.filePath(QStringLiteral("Documents"));
}

std::vector<ProviderOverride> AuditServices::providerOverrides() const
{
    // The database, settings and company are passed as plain pointers into the fixture, so a
    // container made from these must not outlive it.
    return {
        localDbProvider.overrideWithValue(&fx->database),
        settingsStoreProvider.overrideWithValue(&fx->settings),
        currentCompanyProvider.overrideWithValue(&fx->company),
        auditCloudClientProvider.overrideWithValue(std::shared_ptr<AuditCloudClient>(fx->cloud)),
        areaRepositoryProvider.overrideWithValue(fx->areas),
        projectRepositoryProvider.overrideWithValue(fx->projects),
        liveSyncProvider.overrideWithValue(live),
        presenceServiceProvider.overrideWithValue(std::static_pointer_cast<PresenceService>(presence)),
        syncEngineProvider.overrideWithValue(engine),
        photoUploadQueueProvider.overrideWithValue(photos),
        photoFilesProvider.overrideWithValue(files),
    };
}

void AuditServiceMembers::pointAt(const AuditServices& services)
{
    // These pointers own nothing and dangle once the services are destroyed, so call this again
    // for each new set.
    m_fx = services.fx.get();
    m_live = services.live.get();
    m_presence = services.presence.get();
    m_engine = services.engine.get();
    m_photos = services.photos.get();
}

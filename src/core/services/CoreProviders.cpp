/*
 * Wires up the local data layer: the queue is built on the database, and the repositories on the
 * queue, the cloud client or the database. The store and the database must be overridden before
 * they are read, while the client and the connectivity monitor default to null pointers.
 * Repositories hold plain references and pointers, so their shared_ptr deleters capture the shared
 * owners of what they use.
 */
#include "core/services/CoreProviders.h"

#include <exception>
#include <stdexcept>

#include "core/database/DatabaseService.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/AuditCloudClient.h"
#include "core/services/ConnectivityMonitor.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"

namespace {

constexpr auto AD = ProviderLifetime::AutoDispose;

// A repository that holds a reference to its queue keeps the queue's owner alive with it.
template <typename R> std::shared_ptr<R> holdingQueue(std::shared_ptr<SyncQueue> queue)
{
    // The repository sees only a reference, so the deleter's copy of the pointer is what keeps the
    // queue alive. It is let go only after the repository is deleted, which lets the destructor
    // still use the queue.
    auto* repository = new R(*queue);
    return std::shared_ptr<R>(repository, [queue](R* r) { delete r; });
}

} // namespace

// Throwing makes a missing override show at the first read, instead of handing out a null pointer
// that callers would dereference.
const Provider<SettingsStore*> settingsStoreProvider("settingsStoreProvider", AD,
    [](Ref&) -> SettingsStore* { throw std::logic_error("no settings store: the composition supplies it"); });

const Provider<DatabaseService*> localDbProvider("localDbProvider", AD,
    [](Ref&) -> DatabaseService* { throw std::logic_error("no database: the composition supplies it"); });

const Provider<CurrentCompany*> currentCompanyProvider(
    "currentCompanyProvider", ProviderLifetime::Kept, [](Ref& ref) -> CurrentCompany* {
        auto* company = new CurrentCompany();
        // The provider hands out a raw pointer, so the container has to delete the company.
        // Cleanup is registered before follow(), which may fail because reading the store can
        // throw.
        ref.onDispose([company] { delete company; });
        try {
            company->follow(*ref.read(settingsStoreProvider));
        } catch (const std::exception&) {
            // A container without a settings store (a screen shown on its own) has no company signed in.
        }
        return company;
    });

// The queue refers to the database without owning it, so the database must outlive each queue and
// each repository holding one.
const Provider<std::shared_ptr<SyncQueue>> syncQueueProvider("syncQueueProvider", AD,
    [](Ref& ref) { return std::make_shared<SyncQueue>(*ref.watch(localDbProvider)); });

const Provider<std::shared_ptr<AuditCloudClient>> auditCloudClientProvider("auditCloudClientProvider",
    ProviderLifetime::Kept, [](Ref&) { return std::shared_ptr<AuditCloudClient>(); });

// The client goes in as a raw pointer, null when none is supplied. Capturing both shared pointers
// in the deleter keeps the queue and the client alive as long as the repository.
const Provider<std::shared_ptr<ProjectRepository>> projectRepositoryProvider(
    "projectRepositoryProvider", AD, [](Ref& ref) {
        auto queue = ref.watch(syncQueueProvider);
        auto cloud = ref.watch(auditCloudClientProvider);
        auto* repository = new ProjectRepository(*queue, cloud.get());
        return std::shared_ptr<ProjectRepository>(
            repository, [queue, cloud](ProjectRepository* r) { delete r; });
    });

const Provider<std::shared_ptr<AreaRepository>> areaRepositoryProvider(
    "areaRepositoryProvider", AD, [](Ref& ref) {
        // The client is watched but not passed on: this repository is built from the queue alone,
        // and the watch only makes the provider depend on the client's.
        ref.watch(auditCloudClientProvider);
        return holdingQueue<AreaRepository>(ref.watch(syncQueueProvider));
    });

const Provider<std::shared_ptr<PoleRepository>> poleRepositoryProvider(
    "poleRepositoryProvider", AD, [](Ref& ref) {
        ref.watch(auditCloudClientProvider);
        return holdingQueue<PoleRepository>(ref.watch(syncQueueProvider));
    });

const Provider<std::shared_ptr<FixtureRepository>> fixtureRepositoryProvider(
    "fixtureRepositoryProvider", AD, [](Ref& ref) {
        ref.watch(auditCloudClientProvider);
        return holdingQueue<FixtureRepository>(ref.watch(syncQueueProvider));
    });

const Provider<std::shared_ptr<PoleFloodRepository>> poleFloodRepositoryProvider(
    "poleFloodRepositoryProvider", AD, [](Ref& ref) {
        ref.watch(auditCloudClientProvider);
        return holdingQueue<PoleFloodRepository>(ref.watch(syncQueueProvider));
    });

// Outlives the repositories, which come and go with the screens that hold them.
const Provider<std::shared_ptr<TemplateRepository::LastRead>> lastCompanyTemplatesProvider(
    "lastCompanyTemplatesProvider", ProviderLifetime::Kept,
    [](Ref&) { return std::make_shared<TemplateRepository::LastRead>(); });

// Works on the database directly, without the queue. The deleter holds the client alone; the
// database and the company are borrowed and must outlive the repository. The shared LastRead is
// passed in, so a repository made later gets the same object as the one before it.
const Provider<std::shared_ptr<TemplateRepository>> templateRepositoryProvider(
    "templateRepositoryProvider", AD, [](Ref& ref) {
        auto cloud = ref.watch(auditCloudClientProvider);
        auto* repository = new TemplateRepository(*ref.read(localDbProvider), cloud.get(),
            *ref.watch(currentCompanyProvider), ref.read(lastCompanyTemplatesProvider));
        return std::shared_ptr<TemplateRepository>(repository, [cloud](TemplateRepository* r) { delete r; });
    });

// The default is a null pointer, so readers must test it before asking for connectivity.
const Provider<std::shared_ptr<ConnectivityMonitor>> connectivityMonitorProvider(
    "connectivityMonitorProvider", ProviderLifetime::Kept,
    [](Ref&) { return std::shared_ptr<ConnectivityMonitor>(); });

// One device's sync engine in a process of its own, so that a test can kill it in the middle of a run.
//
//   sync_child --data DIR --url URL --anon-key KEY --email EMAIL --password PASSWORD
//
// DIR holds the device's database (databases/, legacy/) and its settings (prefs.ini), as the audit
// fixture of the tests lays them out. It signs in to the backend, runs the engine with its photo pass
// until the sync queue is empty, prints "drained" and exits 0; it exits 1 when it cannot sign in or the
// queue does not drain in 50 runs.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTextStream>

#include <memory>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/CloudSyncEngine.h"
#include "cloud/sync/PhotoSync.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/SyncQueue.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "support/BackendTestClient.h"

namespace {

QCoro::Task<int> drain(CloudSyncEngine& engine, SyncQueue& queue)
{
    for (int run = 0; run < 50; ++run) {
        QCoro::Task<bool> once = engine.syncNow();
        co_await once;
        if (queue.pendingCount() == 0)
            co_return 0;
    }
    co_return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("The device's folder."), QStringLiteral("dir"));
    const QCommandLineOption urlOption(
        QStringLiteral("url"), QStringLiteral("The backend."), QStringLiteral("url"));
    const QCommandLineOption keyOption(
        QStringLiteral("anon-key"), QStringLiteral("Its public key."), QStringLiteral("key"));
    const QCommandLineOption emailOption(
        QStringLiteral("email"), QStringLiteral("Sign-in e-mail."), QStringLiteral("email"));
    const QCommandLineOption passwordOption(
        QStringLiteral("password"), QStringLiteral("Sign-in password."), QStringLiteral("password"));
    parser.addOptions({dataOption, urlOption, keyOption, emailOption, passwordOption});
    parser.process(app);

    const QDir data(parser.value(dataOption));
    DatabaseService database(DatabaseService::Options{
        data.filePath(QStringLiteral("databases")), data.filePath(QStringLiteral("legacy"))});
    SettingsStore settings(
        std::make_unique<QSettings>(data.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
    auto queue = std::make_shared<SyncQueue>(database);
    auto photos = std::make_shared<PhotoUploadQueue>(database);

    auto created = SupabaseClient::create(
        BackendConfig{parser.value(urlOption), parser.value(keyOption)}, fastBackendOptions());
    if (!created.ok()) {
        QTextStream(stderr) << "sync_child: no backend client" << Qt::endl;
        return 1;
    }
    std::shared_ptr<SupabaseClient> client = std::move(created).value();
    if (!QCoro::waitFor(
            client->auth().signInWithPassword(parser.value(emailOption), parser.value(passwordOption)))
             .ok()) {
        QTextStream(stderr) << "sync_child: sign-in refused" << Qt::endl;
        return 1;
    }
    const auto source = [client] { return client; };
    auto cloud
        = std::make_shared<SupabaseAuditCloudClient>(SupabaseAuditCloudClient::SilentRefresh{}, source);
    CurrentCompany company;
    company.follow(settings);
    auto photoPass = std::make_shared<PhotoSync>(photos, &settings, &company, nullptr, source);
    CloudSyncEngine::Options options;
    options.photoPass = [photoPass] { return photoPass->processQueue(); };
    CloudSyncEngine engine(queue, &settings, &company, cloud, nullptr, std::move(options));

    const int outcome = QCoro::waitFor(drain(engine, *queue));
    if (outcome == 0)
        QTextStream(stdout) << "drained" << Qt::endl;
    return outcome;
}

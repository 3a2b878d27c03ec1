#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include "app/AppBootstrap.h"
#include "app/AppComposition.h"
#include "core/database/DatabaseService.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/CoreProviders.h"
#include "support/model/ModelSamples.h"

// The engine on its own: the application's composition and start-up, then a local write read back, in a
// process that links no widget library (this executable links only the layers below the user interface).
class TestHeadlessEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAndKeepsALocalWriteWithoutWidgets()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("app_config.json"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Nothing listens there: a device without a company never calls the backend at start.
        file.write("{\"supabaseUrl\":\"http://127.0.0.1:1\",\"supabaseAnonKey\":\"anon\"}");
        file.close();

        std::vector<ProviderOverride> overrides = applicationOverrides();
        overrides.push_back(appConfigLocationsProvider.overrideWithValue(QStringList{config}));
        ProviderContainer providers(std::move(overrides));

        const std::shared_ptr<AppReadiness> readiness = providers.read(appReadyProvider);
        readiness->start();
        QTRY_VERIFY_WITH_TIMEOUT(readiness->state() != AppReadiness::State::loading, 5000);
        QCOMPARE(readiness->state(), AppReadiness::State::ready);
        QCOMPARE(readiness->result()->value(), true);

        const Project audit = samples::fullProject();
        providers.read(projectRepositoryProvider)->createProject(audit);
        const std::optional<Project> stored = providers.read(localDbProvider)->projectById(audit.id);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->name, audit.name);
    }
};

QTEST_GUILESS_MAIN(TestHeadlessEngine)
#include "tst_headlessengine.moc"

/*
 * Builds the application's provider container over a temporary database and settings file, puts a
 * counting fake in place of the photo pass, and feeds the upload queue. The run count is polled,
 * so a pass may start from the event loop after enqueue has returned. Three enqueues with two
 * distinct file paths must give two runs.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppComposition.h"
#include "core/database/DatabaseService.h"
#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/ServiceProviders.h"
#include "core/settings/SettingsStore.h"
#include "support/services/FakePhotoPass.h"

// As the application is composed: a photo entering the upload queue starts a photo pass at once, and
// a photo already queued starts none.
class TestPhotoPassOnEnqueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queuedPhotoStartsAPass()
    {
        QTemporaryDir dir;
        CompositionParts parts;
        parts.database = std::make_shared<DatabaseService>(DatabaseService::Options{
            dir.filePath(QStringLiteral("db")), dir.filePath(QStringLiteral("old"))});
        parts.settings = std::make_shared<SettingsStore>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        auto pass = std::make_shared<FakePhotoPass>();
        std::vector<ProviderOverride> overrides = applicationOverrides(parts);
        overrides.push_back(photoPassProvider.overrideWithValue(std::shared_ptr<PhotoPass>(pass)));
        ProviderContainer providers(std::move(overrides));

        auto queue = providers.read(photoUploadQueueProvider);
        queue->enqueue("area-1", "pole-1", "pole", dir.filePath("pole.jpg"), "audit-1");
        QTRY_COMPARE(pass->runs, 1);
        queue->enqueue("area-1", "pole-1", "pole", dir.filePath("pole.jpg"), "audit-1");
        queue->enqueue("area-1", "pole-1", "pole", dir.filePath("other.jpg"), "audit-1");
        QTRY_COMPARE(pass->runs, 2);
        // The poll above ends as soon as the count reaches 2, so a pass started for the repeated
        // photo could still be on its way. The extra 50 ms lets it show up as a third run.
        QTest::qWait(50);
        QCOMPARE(pass->runs, 2);
    }
};

QTEST_GUILESS_MAIN(TestPhotoPassOnEnqueue)
#include "tst_photopassonenqueue.moc"

#include <QSignalSpy>
#include <QtTest>

#include "core/controllers/SyncStatusSectionController.h"
#include "core/services/SyncController.h"
#include "core/tasks/Detached.h"
#include "support/AuditFixture.h"
#include "support/TestLog.h"
#include "support/services/FakeConnectivityMonitor.h"
#include "support/services/FakePhotoPass.h"
#include "support/services/FakeSyncEngine.h"

using Button = SyncStatusSectionController::Button;

// The sync status section's state against a real queue and settings file, with the engine, the photo
// pass and connectivity as fakes: what "Sync Now" runs and in which order, and what the section shows
// while and after it runs.
class TestSyncStatusSectionController : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuditFixture> m_fixture;
    std::shared_ptr<FakeSyncEngine> m_engine;
    std::shared_ptr<FakeConnectivityMonitor> m_connectivity;
    std::shared_ptr<FakePhotoPass> m_photos;
    QStringList m_log;

    std::unique_ptr<SyncStatusSectionController> makeState()
    {
        std::shared_ptr<SyncQueue> queue(std::shared_ptr<SyncQueue>(), &m_fixture->queue);
        auto controller = std::make_shared<SyncController>(queue, m_engine);
        SyncStatusSectionController::Options options;
        options.settle = std::chrono::milliseconds(60);
        options.justSyncedFor = std::chrono::milliseconds(150);
        return std::make_unique<SyncStatusSectionController>(
            SyncStatusSectionController::Deps{
                controller, m_engine, m_connectivity, &m_fixture->settings, m_photos},
            options);
    }

    static void press(SyncStatusSectionController& state)
    {
        runDetached(state.syncNow(), lcTest, "[Test] Sync Now failed:");
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<AuditFixture>();
        m_fixture->signIn();
        m_engine = std::make_shared<FakeSyncEngine>();
        m_connectivity = std::make_shared<FakeConnectivityMonitor>();
        m_photos = std::make_shared<FakePhotoPass>();
        m_log.clear();
        m_engine->log = &m_log;
        m_photos->log = &m_log;
    }

    // The run, then a second photo pass, then a pause, then the settings and the count read again;
    // the button says so along the way and returns to "Sync Now" after a while.
    void syncNowRunsThenPhotoPassThenReloads()
    {
        m_fixture->seedAudit();
        auto state = makeState();
        QVERIFY(state->pendingCount() > 0);
        QVERIFY(!state->lastSyncAt());
        const QDateTime syncedAt(QDate(2026, 3, 5), QTime(14, 7));
        m_engine->runTime = std::chrono::milliseconds(20);
        m_engine->onRun = [this, syncedAt] {
            AppSettings s = m_fixture->settings.load();
            s.lastSyncAt = syncedAt;
            m_fixture->settings.save(s);
            for (const SyncQueueEntry& entry : m_fixture->queue.pending())
                m_fixture->queue.remove(entry.id);
        };

        press(*state);
        QTRY_COMPARE(state->button(), Button::syncing);
        QVERIFY(state->isSyncing());
        QTRY_COMPARE(m_photos->runs, 1);
        // Read back only after the pause.
        QVERIFY(state->pendingCount() > 0);
        QTRY_COMPARE(state->button(), Button::synced);
        QCOMPARE(m_log, QStringList({"syncEngine.syncNow", "photoPass.processQueue"}));
        QCOMPARE(state->pendingCount(), 0);
        QCOMPARE(state->lastSyncAt(), std::optional<QDateTime>(syncedAt));
        QVERIFY(!state->isSyncing());
        QVERIFY(state->justSynced());
        QTRY_COMPARE(state->button(), Button::syncNow);
        QCOMPARE(m_connectivity->checks, 1);
        QVERIFY(!state->errorMessage());
    }

    void offlineSyncNowOnlySaysNoConnection()
    {
        m_connectivity->setOnline(false);
        auto state = makeState();
        QSignalSpy said(state.get(), &SyncStatusSectionController::errorMessageChanged);
        press(*state);
        QTRY_COMPARE(said.count(), 1);
        QCOMPARE(state->errorMessage(), std::optional<QString>("No internet connection"));
        QCOMPARE(said.at(0).at(0).value<std::optional<QString>>(),
            std::optional<QString>("No internet connection"));
        QTest::qWait(100);
        QCOMPARE(m_engine->runs, 0);
        QCOMPARE(m_photos->runs, 0);
        QCOMPARE(state->button(), Button::syncNow);

        // Back online the message goes by itself, and the next press runs.
        m_connectivity->setOnline(true);
        Q_EMIT m_connectivity->connectivityChanged(m_connectivity->answer);
        QCOMPARE(state->errorMessage(), std::nullopt);
        QCOMPARE(said.count(), 2);
        press(*state);
        QTRY_COMPARE(state->button(), Button::synced);
        QCOMPARE(m_engine->runs, 1);
    }

    // A second press while the connectivity check or the run is still going starts nothing; a press
    // while "Synced" shows starts the next run.
    void doublePressStartsOneRun()
    {
        m_connectivity->delay = std::chrono::milliseconds(30);
        m_engine->runTime = std::chrono::milliseconds(30);
        auto state = makeState();
        press(*state);
        press(*state);
        QTRY_COMPARE(state->button(), Button::syncing);
        press(*state);
        QTRY_COMPARE(state->button(), Button::synced);
        QCOMPARE(m_engine->runs, 1);
        QCOMPARE(m_photos->runs, 1);
        QCOMPARE(m_connectivity->checks, 1);

        press(*state);
        QTRY_COMPARE(state->button(), Button::syncing);
        QTRY_COMPARE(state->button(), Button::synced);
        QCOMPARE(m_engine->runs, 2);
    }

    // The engine's published status replaces the shown one after the current frame. A pass that ran by
    // itself (no Sync Now) changes the queue and the time of the last sync too: once it ends the section
    // shows the count and time of then, not those it opened with.
    void publishedStatusReplacesShownAndAPassOfItsOwnIsCounted()
    {
        auto state = makeState();
        QCOMPARE(state->status(), SyncStatus::idle);
        m_fixture->seedAudit();
        QSignalSpy changed(state.get(), &SyncStatusSectionController::changed);
        Q_EMIT m_engine->statusStream(SyncStatus::syncing);
        QCOMPARE(state->status(), SyncStatus::idle);
        QTRY_COMPARE(state->status(), SyncStatus::syncing);
        QCOMPARE(state->pendingCount(), 0);
        QCOMPARE(changed.count(), 1);
        Q_EMIT m_engine->statusStream(SyncStatus::syncing);
        QTest::qWait(0);
        QCOMPARE(changed.count(), 1);

        Q_EMIT m_engine->statusStream(SyncStatus::offline);
        QTRY_COMPARE(state->status(), SyncStatus::offline);
        QCOMPARE(state->pendingCount(), int(m_fixture->queue.pending().size()));
        QVERIFY(state->pendingCount() > 0);
        const QDateTime syncedAt(QDate(2026, 3, 5), QTime(14, 7));
        AppSettings s = m_fixture->settings.load();
        s.lastSyncAt = syncedAt;
        m_fixture->settings.save(s);
        QCOMPARE(state->lastSyncAt(), std::optional<QDateTime>(syncedAt));
    }

    // The list is the engine's, as it changes; Clear empties it and leaves the status.
    void errorsFollowTheEngineAndClear()
    {
        m_engine->current = SyncStatus::error;
        m_engine->failures = {SyncError::of(
            "Failed to sync upsert", Error{{}, "boom", {}}, QString("poles"), QString("p-1"), {})};
        auto state = makeState();
        QVERIFY(state->showsErrorCard());
        m_engine->failures.append(SyncError::of("Sync failed", Error{{}, "no schema", {}}, {}, {}, {}));
        Q_EMIT m_engine->errorsChanged();
        QTRY_COMPARE(state->errors().size(), 2);
        state->clearErrors();
        QVERIFY(m_engine->failures.isEmpty());
        QVERIFY(state->errors().isEmpty());
        QCOMPARE(state->status(), SyncStatus::error);
        QVERIFY(!state->showsErrorCard());
    }

    // The button never sticks at "Syncing..." because the extra photo pass failed; the failure is logged.
    void failingPhotoPassEndsTheRun()
    {
        LogCapture logs;
        m_photos->failure = QString("no schema");
        auto state = makeState();
        press(*state);
        QTRY_COMPARE(state->button(), Button::synced);
        QVERIFY(logs.contains("[SyncStatus] Photo pass failed: no schema"));
    }

    // A screen closed during a run: the run ends without touching the state that is gone.
    void stateGoneDuringRun()
    {
        m_engine->runTime = std::chrono::milliseconds(30);
        auto state = makeState();
        press(*state);
        QTRY_COMPARE(state->button(), Button::syncing);
        state.reset();
        QTest::qWait(150);
        QCOMPARE(m_engine->runs, 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncStatusSectionController)
#include "tst_syncstatussectioncontroller.moc"

#include <QCoroTask>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

#include <algorithm>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/RealtimeChange.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/live/CloudPresenceService.h"
#include "cloud/live/LiveChannels.h"
#include "cloud/live/LiveSyncCoordinator.h"
#include "cloud/sync/PhotoSync.h"
#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/FaultInjector.h"
#include "core/records/ProjectDetailState.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSessionService.h"
#include "core/services/LiveSyncService.h"
#include "core/services/PresenceService.h"
#include "core/services/ServiceProviders.h"
#include "core/services/SyncEngine.h"
#include "core/settings/SettingsStore.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"
#include "support/LiveTeam.h"
#include "support/TestLog.h"

namespace {

QStringList idsOf(const QList<Pole>& poles)
{
    QStringList ids;
    for (const Pole& pole : poles)
        ids << pole.id;
    return ids;
}

} // namespace

// Two installations of the company on one backend stand-in, each composed as the application is: Ann
// owns an audit, Bob has it open from the team list.
class TestLiveSync : public QObject, LiveTeam
{
    Q_OBJECT

private:
    // Bob enters Ann's audit and its parking lot, as his audit and area screens do.
    void bobOpensTheLot()
    {
        QVERIFY(bobEntersTheLot());
        QVERIFY(m_bob->database().areaById(m_lot.id));
    }

    // Another audit of Ann's, pushed: an audit event for every device of the company.
    QString annCreatesAnAudit(const QString& name)
    {
        Project audit;
        audit.name = name;
        audit.deviceId = m_ann->deviceTag();
        audit.creatorName = QStringLiteral("Ann");
        audit.creatorUserId = m_audit.creatorUserId;
        m_ann->saveProject(audit);
        [&] { QVERIFY(m_ann->push()); }();
        return audit.id;
    }

    Pole annSavesAPole(const QString& spaceName, int quantity = 1)
    {
        Pole pole;
        pole.areaId = m_lot.id;
        pole.spaceName = spaceName;
        pole.quantity = quantity;
        m_ann->savePole(pole);
        [&] { QVERIFY(m_ann->push()); }();
        return pole;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() { QVERIFY(startTeam()); }

    void cleanup() { stopTeam(); }

    void poleSavedOnOneAppearsOnTheOthersOpenArea()
    {
        bobOpensTheLot();
        auto live = m_bob->live();
        QSignalSpy poles(&live->areaDetailSync(), &AreaDetailLiveSync::polesStream);
        QSignalSpy counts(&live->areasSync(), &AreasLiveSync::poleCountsStream);
        const Pole pole = annSavesAPole(QStringLiteral("P-1"), 3);
        QTRY_VERIFY(!poles.isEmpty());
        QCOMPARE(idsOf(poles.last().at(0).value<QList<Pole>>()), QStringList{pole.id});
        // Written before it was published: the area screen of a local audit reads it from there.
        QCOMPARE(m_bob->database().poleById(pole.id)->spaceName, QStringLiteral("P-1"));
        QTRY_VERIFY(!counts.isEmpty());
        using Counts = QHash<QString, int>;
        QCOMPARE(counts.last().at(0).value<Counts>().value(m_lot.id), 3);
        // Live rows make no sync entries on the device that receives them.
        QCOMPARE(m_bob->providers().read(syncQueueProvider)->pendingCount(), 0);
    }

    // A read of the lot's poles that began before Ann's pole came by the channel, and answers after it,
    // set the lot's total from the rows of before: the total summed from the open lot's newer rows stays.
    void aKeptAreasTotalOutlivesALateReadOfItsRows()
    {
        bobOpensTheLot();
        auto live = m_bob->live();
        QTRY_COMPARE(live->areasSync().poleCounts().value(m_lot.id, -1), 0);
        m_standIn->holdRequestsWhen([](const BackendStandIn::RecordedRequest& request) {
            return request.method == "GET" && request.path.endsWith(QLatin1String("/acme_poles"))
                && request.query.contains(QLatin1String("select=quantity"));
        });
        auto syncing = live->syncAll();
        QTRY_VERIFY(m_standIn->heldRequestCount() > 0);
        annSavesAPole(QStringLiteral("P-1"), 3);
        QTRY_COMPARE(live->areaDetailSync().poles().size(), 1);
        QTRY_COMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
        QSignalSpy counts(&live->areasSync(), &AreasLiveSync::poleCountsStream);
        m_standIn->resume();
        QVERIFY(QCoro::waitFor(std::move(syncing)).ok());
        using Counts = QHash<QString, int>;
        for (const QList<QVariant>& published : counts)
            QCOMPARE(published.at(0).value<Counts>().value(m_lot.id), 3);
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
    }

    // The owner's lot has left the cloud's list of her audit (here it moved to another audit) and stays
    // on her device; a read of its open rows that began before then, and answers after, finds none of
    // them: the lot's total stays the one this device holds.
    void aKeptAreasTotalIsTheDevicesWhenItsOpenRowsAreRead()
    {
        const Pole pole = annSavesAPole(QStringLiteral("P-1"), 3);
        auto live = m_ann->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        QVERIFY(QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id)).ok());
        RealtimeChannel* data = m_ann->client().realtime().channel(QStringLiteral("acme_data_") + m_audit.id);
        QTRY_COMPARE(data->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
        m_standIn->holdRequestsWhen([](const BackendStandIn::RecordedRequest& request) {
            return request.method == "GET" && request.path.endsWith(QLatin1String("/acme_poles"))
                && QUrlQuery(request.query).hasQueryItem(QStringLiteral("id"));
        });
        QVERIFY(QCoro::waitFor(
            m_ann->client().table(QStringLiteral("acme_poles")).eq(QStringLiteral("id"), pole.id).remove())
                    .ok());
        QTRY_COMPARE(m_standIn->heldRequestCount(), 1);
        const QString other = annCreatesAnAudit(QStringLiteral("Other"));
        m_standIn->tables().setValue(
            QStringLiteral("acme_areas"), m_lot.id, QStringLiteral("project_id"), other);
        QVERIFY(QCoro::waitFor(live->syncAll()).ok());
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);

        QSignalSpy counts(&live->areasSync(), &AreasLiveSync::poleCountsStream);
        m_standIn->resume();
        // The held answer came long before this pass's reads.
        QVERIFY(QCoro::waitFor(live->syncAll()).ok());
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
        QList<int> totals;
        for (const QList<QVariant>& args : std::as_const(counts))
            totals << args.at(0).value<QHash<QString, int>>().value(m_lot.id, -1);
        QCOMPARE(totals, QList<int>());
    }

    // A total whose read fails keeps the value it had, whether every total was read again (a pass) or
    // only the area a change message named; the next read that answers brings the cloud's.
    void aTotalWhoseReadFailsKeepsItsValue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("byMessage");
        QTest::newRow("poles, every total read") << QStringLiteral("acme_poles") << false;
        QTest::newRow("poles, the named area's total read") << QStringLiteral("acme_poles") << true;
        QTest::newRow("fixtures, every total read") << QStringLiteral("acme_fixtures") << false;
        QTest::newRow("fixtures, the named area's total read") << QStringLiteral("acme_fixtures") << true;
    }

    void aTotalWhoseReadFailsKeepsItsValue()
    {
        QFETCH(QString, table);
        QFETCH(bool, byMessage);
        const bool poles = table == QLatin1String("acme_poles");
        QString rowId;
        if (poles) {
            rowId = annSavesAPole(QStringLiteral("P-1"), 3).id;
        } else {
            const Fixture fixture{.areaId = m_lot.id, .roomName = QStringLiteral("Lobby"), .quantity = 3};
            m_ann->saveFixture(fixture);
            QVERIFY(m_ann->push());
            rowId = fixture.id;
        }
        // The audit alone, so that the total is read and not summed from an open area's rows.
        auto live = m_bob->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        RealtimeChannel* data = m_bob->client().realtime().channel(QStringLiteral("acme_data_") + m_audit.id);
        QTRY_COMPARE(data->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        const auto total = [&] {
            const AreasLiveSync& areas = live->areasSync();
            return (poles ? areas.poleCounts() : areas.fixtureCounts()).value(m_lot.id, -1);
        };
        QCOMPARE(total(), 3);
        QSignalSpy published(&live->areasSync(),
            poles ? &AreasLiveSync::poleCountsStream : &AreasLiveSync::fixtureCountsStream);

        m_standIn->tables().setValue(table, rowId, QStringLiteral("quantity"), 5);
        const QString path = QStringLiteral("/rest/v1/") + table;
        m_standIn->failNextRequests(1, 500, {}, path);
        if (byMessage) {
            const int before = m_standIn->requestCount(path);
            m_standIn->publishChange(
                {table, QStringLiteral("UPDATE"), m_standIn->row(table, rowId).value(), {}, {}});
            QTRY_VERIFY(m_standIn->requestCount(path) > before);
        } else {
            QCoro::waitFor(live->syncAll());
        }
        QCOMPARE(total(), 3);
        // The refused read's answer came long before this pass's reads of the audit, its areas and totals.
        QVERIFY(QCoro::waitFor(live->syncAll()).ok());
        QCOMPARE(total(), 5);
        QList<int> totals;
        for (const QList<QVariant>& args : std::as_const(published))
            totals << args.at(0).value<QHash<QString, int>>().value(m_lot.id, -1);
        QCOMPARE(totals, QList<int>{5});
    }

    // Another device's floods come into the local rows and the open area is told; a flood edited here
    // and not yet sent is left alone.
    void floodsOfAnotherDeviceReachTheOpenArea()
    {
        bobOpensTheLot();
        const Pole pole = annSavesAPole(QStringLiteral("P-1"));
        QTRY_VERIFY(m_bob->database().poleById(pole.id));
        QSignalSpy poles(&m_bob->live()->areaDetailSync(), &AreaDetailLiveSync::polesStream);
        const auto wattsOnBob = [&] {
            QList<double> watts;
            for (const PoleFlood& flood : m_bob->database().floodsOfPole(pole.id))
                watts.append(flood.wattage.value_or(0));
            return watts;
        };

        PoleFlood flood{.poleId = pole.id, .wattage = 150};
        m_ann->saveFlood(flood);
        QVERIFY(m_ann->push());
        QTRY_COMPARE(wattsOnBob(), QList<double>{150});
        QTRY_VERIFY(!poles.isEmpty());

        flood = flood.copyWith();
        flood.wattage = 200;
        m_ann->saveFlood(flood);
        QVERIFY(m_ann->push());
        QTRY_COMPARE(wattsOnBob(), QList<double>{200});

        m_ann->deleteFlood(flood.id);
        QVERIFY(m_ann->push());
        QTRY_VERIFY(wattsOnBob().isEmpty());

        PoleFlood second{.poleId = pole.id, .wattage = 100};
        m_ann->saveFlood(second);
        QVERIFY(m_ann->push());
        QTRY_COMPARE(wattsOnBob(), QList<double>{100});
        PoleFlood bobs = *m_bob->database().poleFloodById(second.id);
        bobs.notes = QStringLiteral("Bob's");
        m_bob->saveFlood(bobs.copyWith());
        second = second.copyWith();
        second.wattage = 400;
        m_ann->saveFlood(second);
        Pole renamed = pole.copyWith();
        renamed.spaceName = QStringLiteral("P-1 North");
        m_ann->savePole(renamed);
        QVERIFY(m_ann->push());
        QTRY_COMPARE(m_bob->database().poleById(pole.id)->spaceName, QStringLiteral("P-1 North"));
        QCOMPARE(wattsOnBob(), QList<double>{100});
        QCOMPARE(m_bob->database().poleFloodById(second.id)->notes, QStringLiteral("Bob's"));
    }

    // A whole re-read of the area brings the floods too: one changed while Bob was not listening must
    // not wait for its pole's next change.
    void floodsMissedMeanwhileComeWithTheWholeRead_data()
    {
        QTest::addColumn<QString>("missedBy");
        QTest::newRow("entering the area") << QStringLiteral("entering");
        QTest::newRow("rejoin after the socket dropped") << QStringLiteral("rejoin");
        QTest::newRow("a burst of more poles than are read one by one") << QStringLiteral("burst");
    }

    void floodsMissedMeanwhileComeWithTheWholeRead()
    {
        QFETCH(QString, missedBy);
        const Pole pole = annSavesAPole(QStringLiteral("P-1"));
        PoleFlood flood{.poleId = pole.id, .wattage = 150};
        m_ann->saveFlood(flood);
        QVERIFY(m_ann->push());
        const auto wattsOnBob = [&] {
            QList<double> watts;
            for (const PoleFlood& stored : m_bob->database().floodsOfPole(pole.id))
                watts.append(stored.wattage.value_or(0));
            return watts;
        };
        bobOpensTheLot();
        // Entering the area and the data channel's join each read it whole; the newer read stands for
        // the older one, floods included, and may still be on its way when the entry returns.
        QTRY_COMPARE(wattsOnBob(), QList<double>{150});
        if (missedBy == QLatin1String("entering"))
            return;

        flood = flood.copyWith();
        flood.wattage = 200;
        m_ann->saveFlood(flood);
        if (missedBy == QLatin1String("rejoin")) {
            m_standIn->refuseNextJoins(3);
            m_standIn->dropWebSockets();
            QTRY_VERIFY(!m_bob->client().realtime().isConnected());
        } else {
            for (int i = 0; i < 17; ++i)
                m_ann->savePole(Pole{.areaId = m_lot.id, .spaceName = QStringLiteral("B-%1").arg(i)});
        }
        QVERIFY(m_ann->push());
        QTRY_COMPARE(wattsOnBob(), QList<double>{200});
    }

    void pendingLocalChangeIsNeitherOverwrittenNorRemoved()
    {
        bobOpensTheLot();
        const Pole kept = annSavesAPole(QStringLiteral("P-1"));
        const Pole removed = annSavesAPole(QStringLiteral("P-2"));
        QTRY_VERIFY(m_bob->database().poleById(removed.id));
        // Bob edits both; nothing of it has reached the cloud yet.
        Pole mine = *m_bob->database().poleById(kept.id);
        mine.spaceName = QStringLiteral("Bob's P-1");
        m_bob->savePole(mine.copyWith());
        Pole alsoMine = *m_bob->database().poleById(removed.id);
        alsoMine.spaceName = QStringLiteral("Bob's P-2");
        m_bob->savePole(alsoMine.copyWith());

        QSignalSpy poles(&m_bob->live()->areaDetailSync(), &AreaDetailLiveSync::polesStream);
        Pole theirs = kept.copyWith();
        theirs.spaceName = QStringLiteral("Ann's P-1");
        m_ann->savePole(theirs);
        QVERIFY(m_ann->push());
        QVERIFY(QCoro::waitFor(
            m_ann->client().table(QStringLiteral("acme_poles")).eq(QStringLiteral("id"), removed.id).remove())
                    .ok());
        // Published once the deletion is in: the cloud's list, while the local rows stay Bob's.
        QTRY_VERIFY(!poles.isEmpty() && poles.last().at(0).value<QList<Pole>>().size() == 1);
        QCOMPARE(m_bob->database().poleById(kept.id)->spaceName, QStringLiteral("Bob's P-1"));
        QCOMPARE(m_bob->database().poleById(removed.id)->spaceName, QStringLiteral("Bob's P-2"));
    }

    // Bob's pole reaches the cloud before its photos do. The echo of his own push must not take the
    // photos out of his local pole: the photo pass links them into the cloud row only, and his next
    // edit, made before any read brings the links back, would push the pole without them for good.
    void photosStillWaitingOutliveTheEchoOfTheirPole()
    {
        // Bob edits Ann's audit, which his pushes reach only while her session is open.
        QVERIFY(QCoro::waitFor(m_ann->providers().read(liveSessionServiceProvider)->start(m_audit.id)));
        bobOpensTheLot();
        QTemporaryDir photoDir;
        auto photoFile = [&](const QString& name) {
            QFile file(photoDir.filePath(name));
            [&] { QVERIFY(file.open(QIODevice::WriteOnly)); }();
            file.write("jpegdata");
            return file.fileName();
        };
        const QString single = photoFile(QStringLiteral("pole_1.jpg"));
        const QString listed = photoFile(QStringLiteral("pole_2.jpg"));
        Pole pole;
        pole.areaId = m_lot.id;
        pole.spaceName = QStringLiteral("P-1");
        pole.polePhotoUrl = single;
        pole.photoUrls = {listed};
        m_bob->savePole(pole);
        auto photos = std::make_shared<PhotoUploadQueue>(m_bob->database());
        photos->enqueue(m_lot.id, pole.id, QStringLiteral("pole_photo"), single, m_audit.id);
        photos->enqueue(m_lot.id, pole.id, QStringLiteral("pole"), listed, m_audit.id);
        QVERIFY(m_bob->push());

        auto live = m_bob->live();
        QTRY_VERIFY(idsOf(live->areaDetailSync().poles()).contains(pole.id));
        QCOMPARE(m_bob->database().poleById(pole.id)->polePhotoUrl, single);
        QCOMPARE(m_bob->database().poleById(pole.id)->photoUrls, QStringList{listed});

        // Bob walks on: no live read of the lot brings the links back before his next edit.
        live->leaveArea();
        live->leaveProject();
        std::shared_ptr<SupabaseClient> client(&m_bob->client(), [](SupabaseClient*) {});
        PhotoSync pass(photos, &m_bob->settings(), m_bob->providers().read(currentCompanyProvider), nullptr,
            [client] { return client; });
        QCOMPARE(QCoro::waitFor(pass.processQueue()), 2);

        Pole edited = *m_bob->database().poleById(pole.id);
        edited.notes = QStringLiteral("base cracked");
        m_bob->savePole(edited.copyWith());
        // The engine's push: it sends uploaded photos as their storage paths.
        QVERIFY(QCoro::waitFor(m_bob->providers().read(syncEngineProvider)->syncNow()));
        auto reading = m_ann->client()
                           .table(QStringLiteral("acme_poles"))
                           .eq(QStringLiteral("id"), pole.id)
                           .fetchFirst();
        const QJsonObject row = QCoro::waitFor(std::move(reading)).value().value_or(QJsonObject{});
        const QString stored = QStringLiteral("acme/%1/%2/").arg(m_audit.id, m_lot.id);
        QCOMPARE(row.value(QStringLiteral("notes")).toString(), QStringLiteral("base cracked"));
        QCOMPARE(row.value(QStringLiteral("pole_photo_url")).toString(),
            stored + QStringLiteral("pole_photo/") + pole.id + QStringLiteral("/pole_1.jpg"));
        QCOMPARE(row.value(QStringLiteral("photo_urls")).toString(),
            stored + QStringLiteral("pole/") + pole.id + QStringLiteral("/pole_2.jpg"));
    }

    void poleTheCloudNoLongerHasIsRemovedLocally()
    {
        bobOpensTheLot();
        const Pole pole = annSavesAPole(QStringLiteral("P-1"));
        QTRY_VERIFY(m_bob->database().poleById(pole.id));
        QVERIFY(QCoro::waitFor(
            m_ann->client().table(QStringLiteral("acme_poles")).eq(QStringLiteral("id"), pole.id).remove())
                    .ok());
        QTRY_VERIFY(!m_bob->database().poleById(pole.id));
    }

    // A read that finds no row of the owner's own audit may be a read gone wrong: her records stay
    // until a delete of hers, are still listed, and she is told once; the copy of a team audit that
    // another device mirrors goes.
    void ownersAuditTheCloudDoesNotFindStaysOnHerDevice()
    {
        const Pole pole = annSavesAPole(QStringLiteral("P-1"), 3);
        bobOpensTheLot();
        auto live = m_ann->live();
        QSignalSpy told(live.get(), &LiveSyncService::recordsKept);
        QCoro::waitFor(live->enterProject(m_audit.id));
        QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id));
        QCOMPARE(live->areasSync().areas().size(), 1);
        const QList<QPair<QString, QString>> rows{{QStringLiteral("acme_poles"), pole.id},
            {QStringLiteral("acme_areas"), m_lot.id}, {QStringLiteral("acme_projects"), m_audit.id}};
        for (const auto& [table, id] : rows)
            QVERIFY(QCoro::waitFor(m_ann->client().table(table).eq(QStringLiteral("id"), id).remove()).ok());

        QCoro::waitFor(live->syncAll());
        QVERIFY(m_ann->database().projectById(m_audit.id));
        QVERIFY(m_ann->database().areaById(m_lot.id));
        QVERIFY(m_ann->database().poleById(pole.id));
        // Still in her audit's list, with the poles this device holds.
        QCOMPARE(live->areasSync().areas().size(), 1);
        QCOMPARE(live->areasSync().areas().first().id, m_lot.id);
        QTRY_COMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
        // The audit, the area and the pole, each told once however often the reads find nothing.
        const auto toldOf = [&told] {
            int sum = 0;
            for (const QList<QVariant>& notice : told)
                sum += notice.first().toInt();
            return sum;
        };
        QTRY_COMPARE(toldOf(), 3);
        QCoro::waitFor(live->syncAll());
        QTest::qWait(100);
        QCOMPARE(toldOf(), 3);

        QSignalSpy bobTold(m_bob->live().get(), &LiveSyncService::recordsKept);
        QCoro::waitFor(m_bob->live()->syncAll());
        QVERIFY(!m_bob->database().poleById(pole.id));
        QVERIFY(!m_bob->database().areaById(m_lot.id));
        QTest::qWait(100);
        QVERIFY(bobTold.isEmpty());
    }

    // A read of the totals that began while the cloud still had the owner's area, and answers after a
    // later read found it gone and kept it, summed rows of before: the kept area's total stays what her
    // device holds.
    void aKeptAreasTotalOutlivesAReadBegunBeforeItWasKept()
    {
        const Pole pole = annSavesAPole(QStringLiteral("P-1"), 3);
        auto live = m_ann->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        QTRY_COMPARE(dataChannel(*m_ann)->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id, -1), 3);
        // Changed without a message, so that the late answer differs from what the device holds.
        m_standIn->tables().setValue(QStringLiteral("acme_poles"), pole.id, QStringLiteral("quantity"), 7);
        m_standIn->holdRequestsWhen([](const BackendStandIn::RecordedRequest& request) {
            return request.method == "GET" && request.path.endsWith(QLatin1String("/acme_poles"))
                && request.query.contains(QLatin1String("select=quantity"));
        });
        auto early = live->syncAll();
        QTRY_COMPARE(m_standIn->heldRequestCount(), 1);
        // The cloud sends no message of a deleted area: the next pass finds it gone.
        QVERIFY(QCoro::waitFor(
            m_ann->client().table(QStringLiteral("acme_areas")).eq(QStringLiteral("id"), m_lot.id).remove())
                    .ok());
        QCoro::waitFor(live->syncAll());
        QCOMPARE(live->areasSync().areas().size(), 1);
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
        m_standIn->resume();
        QCoro::waitFor(std::move(early));
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
    }

    // With the owner's area open, a read of its pole's row that began before a read of the area list
    // found the area gone and kept it answers after: the pole leaves the open area's list, which is the
    // cloud's, and the kept area's total stays what her device holds.
    void aKeptAreasTotalIsNotTakenFromTheOpenAreasList()
    {
        const Pole pole = annSavesAPole(QStringLiteral("P-1"), 3);
        auto live = m_ann->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        QVERIFY(QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id)).ok());
        QTRY_COMPARE(dataChannel(*m_ann)->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id, -1), 3);
        const auto remove = [&](const QString& table, const QString& id) {
            return QCoro::waitFor(m_ann->client().table(table).eq(QStringLiteral("id"), id).remove()).ok();
        };
        // The lot goes without a message; one about another area of the audit has the list read again.
        QJsonObject other = m_standIn->row(QStringLiteral("acme_areas"), m_lot.id).value();
        other.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        QVERIFY(remove(QStringLiteral("acme_areas"), m_lot.id));
        m_standIn->holdRequestsWhen([](const BackendStandIn::RecordedRequest& request) {
            return request.method == "GET" && request.path.endsWith(QLatin1String("/acme_poles"))
                && request.query.contains(QLatin1String("id=eq."));
        });
        QVERIFY(remove(QStringLiteral("acme_poles"), pole.id));
        QTRY_COMPARE(m_standIn->heldRequestCount(), 1);
        QSignalSpy listed(&live->areasSync(), &AreasLiveSync::areasStream);
        m_standIn->publishChange({QStringLiteral("acme_areas"), QStringLiteral("UPDATE"), other, {}, {}});
        QTRY_VERIFY(!listed.isEmpty());
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);

        m_standIn->resume();
        QTRY_VERIFY(live->areaDetailSync().poles().isEmpty());
        QVERIFY(live->areaDetailSync().area());
        QVERIFY(m_ann->database().poleById(pole.id));
        QCOMPARE(live->areasSync().poleCounts().value(m_lot.id), 3);
    }

    // A change that arrives while a sheet or dialog is open is written at once and shown when it closes:
    // the screens beneath would otherwise keep the old rows until the next change.
    void pausedChangesAreWrittenAndShownOnResume()
    {
        bobOpensTheLot();
        auto live = m_bob->live();
        QSignalSpy poles(&live->areaDetailSync(), &AreaDetailLiveSync::polesStream);
        QSignalSpy areas(&live->areaDetailSync(), &AreaDetailLiveSync::areaStream);
        live->pause();
        const Pole pole = annSavesAPole(QStringLiteral("P-1"));
        QTRY_VERIFY(m_bob->database().poleById(pole.id));
        QTRY_COMPARE(live->areaDetailSync().poles().size(), 1);
        QTest::qWait(100);
        QVERIFY(poles.isEmpty());
        live->resume();
        QCOMPARE(poles.size(), 1);
        QCOMPARE(areas.size(), 1);
        // Nothing held back: a pause and resume publish nothing.
        live->pause();
        live->resume();
        QCOMPARE(poles.size(), 1);
        // The next change that differs is published as it comes.
        annSavesAPole(QStringLiteral("P-2"));
        QTRY_COMPARE(poles.size(), 2);
    }

    void noChangeIsLostWhileTheSocketIsDown()
    {
        bobOpensTheLot();
        auto live = m_bob->live();
        // Rejoins are refused for a while, so that Ann's pole is saved while Bob hears nothing.
        m_standIn->refuseNextJoins(3);
        m_standIn->dropWebSockets();
        QTRY_VERIFY(!m_bob->client().realtime().isConnected());
        const Pole pole = annSavesAPole(QStringLiteral("P-1"));
        QTRY_VERIFY(m_bob->database().poleById(pole.id));
        QTRY_COMPARE(idsOf(live->areaDetailSync().poles()), QStringList{pole.id});
    }

    void eventsOfOtherAuditsReachOnlyTheTeamList()
    {
        bobOpensTheLot();
        auto live = m_bob->live();
        QCoro::waitFor(live->startTeamAudits());
        QCOMPARE(live->teamAudits().size(), 1);
        QSignalSpy poles(&live->areaDetailSync(), &AreaDetailLiveSync::polesStream);
        QSignalSpy team(live.get(), &LiveSyncService::teamAuditsStream);

        // Another audit of Ann's, with an area and a pole of its own.
        Project other;
        other.name = QStringLiteral("Other site");
        other.deviceId = m_ann->deviceTag();
        other.creatorName = QStringLiteral("Ann");
        other.creatorUserId = m_audit.creatorUserId;
        m_ann->saveProject(other);
        const Area otherArea{
            .projectId = other.id, .name = QStringLiteral("Yard"), .areaType = AreaType::exterior};
        m_ann->saveArea(otherArea);
        Pole stray;
        stray.areaId = otherArea.id;
        m_ann->savePole(stray);
        QVERIFY(m_ann->push());
        QTRY_COMPARE(live->teamAudits().size(), 2);
        QVERIFY(!team.isEmpty());
        QTest::qWait(100);
        QVERIFY(poles.isEmpty());
        QVERIFY(!m_bob->database().poleById(stray.id));
    }

    // At a start the backend client has no session until the silent re-login answers. The team list's
    // reads, the feed's and the home's, wait for it (they would only be refused), and the list is read
    // once it has started.
    void theTeamListIsReadOnceTheSessionHasStarted()
    {
        QCoro::waitFor(m_bob->client().auth().signOut(AuthClient::SignOutScope::Local));
        QVERIFY(!m_bob->client().auth().currentSession());
        const qsizetype before = m_standIn->requests().size();
        const auto auditReads = [&] {
            int reads = 0;
            for (qsizetype i = before; i < m_standIn->requests().size(); ++i)
                reads += m_standIn->requests().at(i).method == "GET"
                    && m_standIn->requests().at(i).path == QLatin1String("/rest/v1/acme_projects");
            return reads;
        };
        LogCapture log;
        auto live = m_bob->live();
        QSignalSpy team(live.get(), &LiveSyncService::teamAuditsStream);
        QVERIFY(QCoro::waitFor(live->startTeamAudits()).ok());
        QCoro::waitFor(m_bob->providers().notifier(cloudAuditsProvider).load());
        RealtimeChannel* projects
            = m_bob->client().realtime().channel(QStringLiteral("acme_projects_realtime"));
        QVERIFY(projects);
        QTRY_COMPARE(projects->state(), RealtimeChannel::State::Joined);
        QTest::qWait(300); // the read after the join, had it gone out
        QCOMPARE(auditReads(), 0);
        QVERIFY(live->teamAudits().isEmpty());
        QVERIFY(!m_bob->providers().read(cloudAuditsProvider).isLoading);

        // The silent re-login answers.
        QVERIFY(QCoro::waitFor(
            m_bob->client().auth().signInWithPassword(QStringLiteral("bob@acme.test"), QStringLiteral("pw")))
                    .ok());
        QTRY_COMPARE(live->teamAudits().size(), 1);
        QCOMPARE(live->teamAudits().first().id, m_audit.id);
        QCOMPARE(team.size(), 1);
        const QStringList refused = log.messages().filter(QStringLiteral("permission denied"));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    }

    void channelNamesAndTheEventsInOrder()
    {
        auto live = m_bob->live();
        QCoro::waitFor(live->enterProject(m_audit.id));
        QCoro::waitFor(live->startTeamAudits());
        QStringList names;
        for (RealtimeChannel* channel : m_bob->client().realtime().channels())
            names << channel->name();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("acme_data_") + m_audit.id, "acme_projects_realtime"}));
        // A second area of the same audit keeps the data channel; leaving the audit leaves it.
        RealtimeChannel* data = m_bob->client().realtime().channels().first();
        QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id));
        QVERIFY(m_bob->client().realtime().channels().contains(data));
        live->leaveProject();
        QTRY_COMPARE(m_bob->client().realtime().channels().size(), 1);
        QCOMPARE(
            m_bob->client().realtime().channels().first()->name(), QStringLiteral("acme_projects_realtime"));
    }

    void presenceShowsBoth()
    {
        auto annPresence = m_ann->providers().read(presenceServiceProvider);
        auto bobPresence = m_bob->providers().read(presenceServiceProvider);
        QCoro::waitFor(annPresence->start());
        QCoro::waitFor(bobPresence->start());
        QCoro::waitFor(bobPresence->setCurrentProject(m_audit.id));
        auto online = [](const std::shared_ptr<PresenceService>& presence) {
            QStringList seen;
            for (const Collaborator& c : presence->collaborationState().onlineUsers)
                seen << c.userName + u'@' + c.projectId.value_or(QStringLiteral("-"));
            seen.sort();
            return seen;
        };
        QTRY_COMPARE(online(annPresence), (QStringList{"Ann@-", QStringLiteral("Bob@") + m_audit.id}));
        QTRY_COMPARE(online(bobPresence), (QStringList{"Ann@-", QStringLiteral("Bob@") + m_audit.id}));
        QVERIFY(annPresence->collaborationState().isConnected);

        // Bob leaves the audit: the owner sees him without it.
        QCoro::waitFor(bobPresence->setCurrentProject(std::nullopt));
        QTRY_COMPARE(online(annPresence), (QStringList{"Ann@-", "Bob@-"}));
        // The company's audit events reach presence over the projects channel too.
        m_ann->saveProject(m_audit.copyWith({.name = QStringLiteral("Renamed")}));
        QVERIFY(m_ann->push());
        // Presence's own joins and leaves are events too and may come later than the audit's.
        const auto toldOfTheRename = [&] {
            const QList<CollaborationEvent> events = bobPresence->collaborationState().recentEvents;
            return std::any_of(events.cbegin(), events.cend(), [this](const CollaborationEvent& event) {
                return event.type == CollaborationEventType::auditUpdated && event.projectId == m_audit.id;
            });
        };
        QTRY_VERIFY(toldOfTheRename());

        // Presence's channels; the team feed joins the same projects topic instead of a second one.
        QCoro::waitFor(m_bob->live()->startTeamAudits());
        QStringList names;
        for (RealtimeChannel* channel : m_bob->client().realtime().channels())
            names << channel->name();
        names.sort();
        QCOMPARE(names, (QStringList{"acme_presence", "acme_projects_realtime"}));
    }

    void sessionStartedByTheOwnerLetsTheOtherEditAndEndingItPullsTheirWork()
    {
        auto live = m_bob->live();
        QCoro::waitFor(live->startTeamAudits());
        bobOpensTheLot();
        const AppSettings bob = m_bob->settings().load();
        auto bobMayEdit = [&] {
            const auto audit = live->projectSync().project();
            return audit && projectCanEdit(*audit, bob.deviceTag(), bob.companyUserId);
        };
        QVERIFY(!bobMayEdit());
        // Only the owner opens a session, whoever asks.
        QVERIFY(!QCoro::waitFor(m_bob->providers().read(liveSessionServiceProvider)->start(m_audit.id)));

        auto annSessions = m_ann->providers().read(liveSessionServiceProvider);
        QVERIFY(QCoro::waitFor(annSessions->start(m_audit.id)));
        QTRY_VERIFY(bobMayEdit());

        Pole bobsPole;
        bobsPole.areaId = m_lot.id;
        bobsPole.spaceName = QStringLiteral("Bob's");
        m_bob->savePole(bobsPole);
        QVERIFY(m_bob->push());
        QVERIFY(QCoro::waitFor(annSessions->end(m_audit.id)).ended);
        QCOMPARE(m_ann->database().poleById(bobsPole.id)->spaceName, QStringLiteral("Bob's"));
        QVERIFY(!m_ann->database().projectById(m_audit.id)->isCollaborationActive);
        QTRY_VERIFY(!bobMayEdit());
    }

    void accessChangeAppliesAtOnce()
    {
        auto presence = m_bob->providers().read(presenceServiceProvider);
        const QString bobUser = *m_bob->settings().load().companyUserId;
        QCoro::waitFor(presence->subscribeAccessChanges(bobUser));
        QSignalSpy access(presence.get(), &PresenceService::accessibleProjectIdsStream);
        // The join reads the grants as they stand: none yet.
        RealtimeChannel* channel
            = m_bob->client().realtime().channel(QStringLiteral("user_access_") + bobUser);
        QTRY_COMPARE(channel->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(access.size(), 1);
        QCOMPARE(access.first().at(0).value<QSet<QString>>(), QSet<QString>{});
        auto grant = m_ann->client()
                         .table(QStringLiteral("user_project_access"))
                         .upsert(QJsonObject{
                             {"id", "g1"}, {"company_user_id", bobUser}, {"project_id", m_audit.id}});
        QVERIFY2(QCoro::waitFor(std::move(grant)).ok(), "the owner grants Bob the audit");
        QTRY_COMPARE(access.size(), 2);
        QCOMPARE(access.last().at(0).value<QSet<QString>>(), QSet<QString>{m_audit.id});
    }

    // A change made after the first read of a list and before its channel has joined reaches the list
    // all the same: the server delivers only what happens once a channel listens.
    void changeBeforeTheFirstJoinIsNotMissed_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("the open area's poles") << "poles";
        QTest::newRow("the team audits") << "team audits";
        QTest::newRow("the audits granted") << "grants";
    }
    void changeBeforeTheFirstJoinIsNotMissed()
    {
        QFETCH(QString, list);
        auto live = m_bob->live();
        auto presence = m_bob->providers().read(presenceServiceProvider);
        const QString bobUser = *m_bob->settings().load().companyUserId;
        QSignalSpy access(presence.get(), &PresenceService::accessibleProjectIdsStream);
        m_standIn->holdJoins();
        if (list == "poles") {
            QCoro::waitFor(live->enterProject(m_audit.id));
            QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id));
            QVERIFY(m_bob->database().areaById(m_lot.id));
        } else if (list == "team audits") {
            QCoro::waitFor(live->startTeamAudits());
            QCOMPARE(live->teamAudits().size(), 1);
        } else {
            QCoro::waitFor(presence->subscribeAccessChanges(bobUser));
        }
        QCOMPARE(m_bob->client().realtime().channels().size(), 1);
        QCOMPARE(m_bob->client().realtime().channels().first()->state(), RealtimeChannel::State::Joining);

        Pole pole;
        Project other;
        if (list == "poles") {
            pole = annSavesAPole(QStringLiteral("P-1"));
        } else if (list == "team audits") {
            other.name = QStringLiteral("Other site");
            other.deviceId = m_ann->deviceTag();
            other.creatorName = QStringLiteral("Ann");
            other.creatorUserId = m_audit.creatorUserId;
            m_ann->saveProject(other);
            QVERIFY(m_ann->push());
        } else {
            auto grant = m_ann->client()
                             .table(QStringLiteral("user_project_access"))
                             .upsert(QJsonObject{
                                 {"id", "g1"}, {"company_user_id", bobUser}, {"project_id", m_audit.id}});
            QVERIFY(QCoro::waitFor(std::move(grant)).ok());
        }
        m_standIn->releaseJoins();
        QTRY_COMPARE(m_bob->client().realtime().channels().first()->state(), RealtimeChannel::State::Joined);

        if (list == "poles") {
            QTRY_COMPARE(idsOf(live->areaDetailSync().poles()), QStringList{pole.id});
            QVERIFY(m_bob->database().poleById(pole.id));
        } else if (list == "team audits") {
            QTRY_COMPARE(live->teamAudits().size(), 2);
            QCOMPARE(live->teamAudits().first().id, other.id);
        } else {
            QTRY_VERIFY(!access.isEmpty());
            QCOMPARE(access.last().at(0).value<QSet<QString>>(), QSet<QString>{m_audit.id});
        }
    }

    // Syncing from the first read of what is open to the end of the last one; a failed read is no sync.
    void statusFollowsTheReads()
    {
        auto live = m_bob->live();
        QCOMPARE(live->status(), LiveSyncStatus::idle);
        QSignalSpy status(live.get(), &LiveSyncService::statusStream);
        auto seen = [&status] {
            QList<LiveSyncStatus> out;
            for (const QList<QVariant>& args : std::as_const(status))
                out << args.at(0).value<LiveSyncStatus>();
            status.clear();
            return out;
        };
        using S = LiveSyncStatus;
        QCoro::waitFor(live->enterProject(m_audit.id));
        // The channel's join reads the audit again, in the same stretch of syncing or in one more.
        RealtimeChannel* data = dataChannel(*m_bob);
        QTRY_COMPARE(data->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), S::synced);
        const QList<S> entered = seen();
        QVERIFY(entered == (QList<S>{S::syncing, S::synced})
            || entered == (QList<S>{S::syncing, S::synced, S::syncing, S::synced}));

        // Two reads that overlap are one stretch of syncing.
        auto area = live->enterArea(m_audit.id, m_lot.id);
        auto all = live->syncAll();
        QCoro::waitFor(std::move(area));
        QCOMPARE(live->status(), S::syncing);
        QCoro::waitFor(std::move(all));
        QCOMPARE(seen(), (QList<S>{S::syncing, S::synced}));

        m_standIn->failNextRequests(1, 500, {}, QStringLiteral("/rest/v1/acme_projects"));
        const Result<std::monostate> failed = QCoro::waitFor(live->syncAll());
        QVERIFY(!failed);
        QCOMPARE(failed.error().httpStatus, 500);
        QCOMPARE(seen(), (QList<S>{S::syncing, S::idle}));
        QCoro::waitFor(live->syncAll());
        QCOMPARE(seen(), (QList<S>{S::syncing, S::synced}));
    }

    // Whichever read of a pass fails, the pass answers it and the status says no sync; the same pass
    // later succeeds.
    void aReadThatFailsFailsItsPass_data()
    {
        QTest::addColumn<bool>("area");
        QTest::addColumn<QString>("table");
        QTest::newRow("entering the audit, the audit unread") << false << QStringLiteral("acme_projects");
        QTest::newRow("entering the audit, its areas unread") << false << QStringLiteral("acme_areas");
        QTest::newRow("entering the area, its poles unread") << true << QStringLiteral("acme_poles");
        QTest::newRow("entering the area, its floods unread") << true << QStringLiteral("acme_pole_floods");
    }

    void aReadThatFailsFailsItsPass()
    {
        QFETCH(bool, area);
        QFETCH(QString, table);
        annSavesAPole(QStringLiteral("P-1"));
        auto live = m_bob->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        RealtimeChannel* data = dataChannel(*m_bob);
        QTRY_COMPARE(data->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        const auto pass = [&] {
            return QCoro::waitFor(
                area ? live->enterArea(m_audit.id, m_lot.id) : live->enterProject(m_audit.id));
        };
        m_standIn->failNextRequests(1, 500, {}, QStringLiteral("/rest/v1/") + table);
        const Result<std::monostate> failed = pass();
        QVERIFY(!failed);
        QCOMPARE(failed.error().kind, Error::Kind::Rest);
        QCOMPARE(failed.error().httpStatus, 500);
        QCOMPARE(live->status(), LiveSyncStatus::idle);
        QVERIFY(pass().ok());
        QCOMPARE(live->status(), LiveSyncStatus::synced);
    }

    // A cloud change whose local write fails on this device is written by the next read: the handler
    // takes a row for known only once it is stored. Swept over every database statement of the pass;
    // the cloud changes without a message, so that only the passes here read it.
    void writeThatFailsHereIsTriedAgain_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("areaOpen");
        QTest::newRow("the audit") << QStringLiteral("acme_projects") << false;
        QTest::newRow("an area of the audit") << QStringLiteral("acme_areas") << false;
        QTest::newRow("the open area") << QStringLiteral("acme_areas") << true;
    }

    void writeThatFailsHereIsTriedAgain()
    {
        QFETCH(QString, table);
        QFETCH(bool, areaOpen);
        const bool audit = table == QLatin1String("acme_projects");
        const QString id = audit ? m_audit.id : m_lot.id;
        auto live = m_bob->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        if (areaOpen)
            QVERIFY(QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id)).ok());
        RealtimeChannel* data = dataChannel(*m_bob);
        QTRY_COMPARE(data->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        // With the area open, only its handler reads: the areas handler would write the area too.
        const auto pass = [&] {
            return QCoro::waitFor(areaOpen ? live->enterArea(m_audit.id, m_lot.id) : live->syncAll());
        };
        const auto storedName = [&]() -> QString {
            if (audit)
                return m_bob->database().projectById(id)->name;
            return m_bob->database().areaById(id)->name;
        };
        for (int failAt = 0;; ++failAt) {
            const QString name = QStringLiteral("Renamed %1").arg(failAt);
            m_standIn->tables().setValue(table, id, QStringLiteral("name"), name);
            m_standIn->tables().setValue(table, id, QStringLiteral("updated_at"),
                QDateTime::currentDateTimeUtc().addSecs(failAt + 1).toString(Qt::ISODateWithMs));
            FaultInjector faults(failAt);
            m_bob->database().database().setFaultInjector(&faults);
            const Result<std::monostate> failing = pass();
            m_bob->database().database().setFaultInjector(nullptr);
            QCOMPARE(failing.ok(), !faults.hit());
            if (!faults.hit()) {
                QCOMPARE(storedName(), name);
                break;
            }
            QVERIFY(pass().ok());
            QVERIFY2(storedName() == name, qPrintable(QStringLiteral("failing statement %1").arg(failAt)));
        }
    }

    // A new area whose local write fails here is written again by the first message about its rows, and
    // the total that message changed is read: its poles are not dropped until the next pass. Swept over
    // every database statement of the pass that read it; the cloud gets the area without a message, so
    // that only the passes here read it, and loses it the same way after each round. The pole is a
    // teammate's, sent as the cloud sends it.
    void rowsOfANewAreaWhoseWriteFailedAreCounted()
    {
        auto live = m_bob->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        QTRY_COMPARE(dataChannel(*m_bob)->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        for (int failAt = 0;; ++failAt) {
            const Area yard{.projectId = m_audit.id,
                .name = QStringLiteral("Yard %1").arg(failAt),
                .areaType = AreaType::exterior};
            m_standIn->tables().insertRow(QStringLiteral("acme_areas"), yard.toCloudRow(m_ann->deviceTag()));
            FaultInjector faults(failAt);
            m_bob->database().database().setFaultInjector(&faults);
            const Result<std::monostate> failing = QCoro::waitFor(live->syncAll());
            m_bob->database().database().setFaultInjector(nullptr);
            QCOMPARE(failing.ok(), !faults.hit());
            if (!faults.hit()) {
                QVERIFY(m_bob->database().areaById(yard.id));
                break;
            }
            Pole pole{.areaId = yard.id, .spaceName = QStringLiteral("Y-1")};
            pole.quantity = 2;
            const QJsonObject row = pole.toCloudRow(m_ann->deviceTag());
            m_standIn->tables().insertRow(QStringLiteral("acme_poles"), row);
            m_standIn->publishChange({QStringLiteral("acme_poles"), QStringLiteral("INSERT"), row, {}, {}});
            QTRY_COMPARE_WITH_TIMEOUT(live->areasSync().poleCounts().value(yard.id, -1), 2, 3000);
            QVERIFY2(m_bob->database().areaById(yard.id),
                qPrintable(QStringLiteral("failing statement %1").arg(failAt)));
            // The yard leaves the audit: the next pass removes it here, and the round after starts alike.
            m_standIn->tables().setValue(QStringLiteral("acme_areas"), yard.id, QStringLiteral("project_id"),
                QStringLiteral("elsewhere"));
            QVERIFY(QCoro::waitFor(live->syncAll()).ok());
            QVERIFY(!m_bob->database().areaById(yard.id));
        }
    }

    // The owner keeps her lot after the cloud lost it, and has it open; a pole a teammate saves in it
    // (it is pending nowhere on her device) lands there at once, as the open area's next read would
    // land it, and the lot's total, the device's, counts it.
    void aTeammatesRowInAKeptOpenAreaLands()
    {
        QVERIFY(bobEntersTheLot());
        annSavesAPole(QStringLiteral("P-1"), 3);
        auto live = m_ann->live();
        QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
        QVERIFY(QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id)).ok());
        QTRY_COMPARE(dataChannel(*m_ann)->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        // The cloud sends no message of a deleted area: the next pass finds it gone, and she keeps it.
        QVERIFY(QCoro::waitFor(
            m_ann->client().table(QStringLiteral("acme_areas")).eq(QStringLiteral("id"), m_lot.id).remove())
                    .ok());
        QVERIFY(QCoro::waitFor(live->syncAll()).ok());
        QCOMPARE(live->areasSync().areas().size(), 1);
        QVERIFY(m_ann->database().areaById(m_lot.id));

        Pole bobs{.areaId = m_lot.id, .spaceName = QStringLiteral("B-1")};
        bobs.quantity = 4;
        m_bob->savePole(bobs);
        QVERIFY(m_bob->push());
        QTRY_VERIFY(m_ann->database().poleById(bobs.id));
        QTRY_VERIFY(idsOf(live->areaDetailSync().poles()).contains(bobs.id));
        QTRY_COMPARE(live->areasSync().poleCounts().value(m_lot.id), 7);
    }

    // A read that a message or a join asked for and that fails is logged once, by the handler that knows
    // which list it was, not again by the queue or the pass that ran it.
    void aFailedReadAMessageAskedForIsLoggedOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("areaOpen");
        QTest::addColumn<bool>("rejoin");
        QTest::newRow("an area's message, the audit's areas")
            << QStringLiteral("acme_areas") << false << false;
        QTest::newRow("a pole's message, the open area's row")
            << QStringLiteral("acme_poles") << true << false;
        QTest::newRow("an audit's message, the team list")
            << QStringLiteral("acme_projects") << false << false;
        QTest::newRow("a join again, the audit's areas") << QStringLiteral("acme_areas") << false << true;
    }

    void aFailedReadAMessageAskedForIsLoggedOnce()
    {
        QFETCH(QString, table);
        QFETCH(bool, areaOpen);
        QFETCH(bool, rejoin);
        const bool team = table == QLatin1String("acme_projects");
        const Pole pole = annSavesAPole(QStringLiteral("P-1"));
        auto live = m_bob->live();
        if (team) {
            QVERIFY(QCoro::waitFor(live->startTeamAudits()).ok());
        } else {
            QVERIFY(QCoro::waitFor(live->enterProject(m_audit.id)).ok());
            if (areaOpen)
                QVERIFY(QCoro::waitFor(live->enterArea(m_audit.id, m_lot.id)).ok());
            QTRY_COMPARE(dataChannel(*m_bob)->state(), RealtimeChannel::State::Joined);
            QTRY_COMPARE(live->status(), LiveSyncStatus::synced);
        }
        QTest::qWait(600); // the lanes of the reads of entering are quiet again
        const QString id = team ? m_audit.id : areaOpen ? pole.id : m_lot.id;
        const QJsonObject row = m_standIn->row(table, id).value();

        LogCapture log;
        m_standIn->failNextRequests(1, 500, {}, QStringLiteral("/rest/v1/") + table);
        // A channel that joins again reads everything it serves.
        if (rejoin)
            m_standIn->dropWebSockets();
        else
            m_standIn->publishChange({table, QStringLiteral("UPDATE"), row, {}, {}});
        const auto failures = [&] { return log.messages().filter(table + QLatin1Char(':')); };
        QTRY_VERIFY(!failures().isEmpty());
        QTest::qWait(300); // a second report of it would be made by now
        QVERIFY2(failures().size() == 1, qPrintable(failures().join(QLatin1Char('\n'))));
    }

    // Presence and the team feed listen on one projects topic, whichever of them comes first and while
    // the other's join is under way: the audits saved meanwhile and after reach both the presence event
    // list and the team list.
    void teamFeedAndPresenceShareTheProjectsTopic_data()
    {
        QTest::addColumn<bool>("presenceFirst");
        QTest::newRow("presence joined, then the team feed") << true;
        QTest::newRow("the team feed joining, then presence") << false;
    }

    void teamFeedAndPresenceShareTheProjectsTopic()
    {
        QFETCH(bool, presenceFirst);
        auto live = m_bob->live();
        auto presence = m_bob->providers().read(presenceServiceProvider);
        // The open audit's channel has opened Bob's socket: every later join goes out at once.
        QCoro::waitFor(live->enterProject(m_audit.id));
        RealtimeChannel* data = dataChannel(*m_bob);
        QTRY_COMPARE(data->state(), RealtimeChannel::State::Joined);
        if (presenceFirst) {
            QCoro::waitFor(presence->start());
            m_standIn->holdJoins();
            QCoro::waitFor(live->startTeamAudits());
        } else {
            // The team feed's join is still under way when presence adds its listener to the topic.
            m_standIn->holdJoins();
            auto feed = live->startTeamAudits();
            auto starting = presence->start();
            m_standIn->releaseJoins();
            QCoro::waitFor(std::move(feed));
            QCoro::waitFor(std::move(starting));
        }
        const QString first = annCreatesAnAudit(QStringLiteral("First"));
        m_standIn->releaseJoins();
        RealtimeChannel* projects
            = m_bob->client().realtime().channel(QStringLiteral("acme_projects_realtime"));
        QTRY_COMPARE(projects->state(), RealtimeChannel::State::Joined);
        const QString second = annCreatesAnAudit(QStringLiteral("Second"));

        auto logged = [&] {
            QStringList audits;
            for (const CollaborationEvent& event : presence->collaborationState().recentEvents)
                if (event.type == CollaborationEventType::auditCreated)
                    audits << event.projectId;
            return audits;
        };
        QTRY_COMPARE(logged(), (QStringList{second, first}));
        QTRY_COMPARE(live->teamAudits().size(), 3);
        QCOMPARE(projects->state(), RealtimeChannel::State::Joined);
    }

    // Leaving an audit and opening it again at once: the new data channel joins while the old one's
    // leave is still under way, and the audit's changes reach the screen.
    void auditOpenedAgainAtOnceStaysLive()
    {
        auto live = m_bob->live();
        QCoro::waitFor(live->enterProject(m_audit.id));
        const QString name = QStringLiteral("acme_data_") + m_audit.id;
        QTRY_COMPARE(m_bob->client().realtime().channel(name)->state(), RealtimeChannel::State::Joined);
        live->leaveProject();
        QCoro::waitFor(live->enterProject(m_audit.id));
        QTRY_COMPARE(m_bob->client().realtime().channels().size(), 1);
        QTRY_COMPARE(m_bob->client().realtime().channel(name)->state(), RealtimeChannel::State::Joined);

        QSignalSpy areas(&live->areasSync(), &AreasLiveSync::areasStream);
        const Area hall{
            .projectId = m_audit.id, .name = QStringLiteral("Hall"), .areaType = AreaType::interior};
        m_ann->saveArea(hall);
        QVERIFY(m_ann->push());
        QTRY_VERIFY(!areas.isEmpty());
        QCOMPARE(areas.last().at(0).value<QList<Area>>().size(), 2);
    }

    // A login that finds another device of the user renames this one (" - " and the platform) once
    // presence and the team feed may have started: a new name of the same user is no company change.
    void renamedDeviceStaysOnlineAndLive_data()
    {
        QTest::addColumn<bool>("whilePresenceJoins");
        QTest::newRow("renamed while presence joins") << true;
        QTest::newRow("renamed once the team feed runs") << false;
    }

    void renamedDeviceStaysOnlineAndLive()
    {
        QFETCH(bool, whilePresenceJoins);
        auto live = m_bob->live();
        auto bobPresence = m_bob->providers().read(presenceServiceProvider);
        auto annPresence = m_ann->providers().read(presenceServiceProvider);
        QCoro::waitFor(annPresence->start());
        auto rename = [&] {
            AppSettings renamed = m_bob->settings().load();
            renamed.userName = QStringLiteral("Bob - Windows");
            m_bob->settings().save(renamed);
        };
        auto starting = bobPresence->start();
        if (whilePresenceJoins)
            rename();
        QCoro::waitFor(std::move(starting));
        QCoro::waitFor(live->startTeamAudits());
        if (!whilePresenceJoins)
            rename();

        auto online = [](const std::shared_ptr<PresenceService>& presence) {
            QStringList seen;
            for (const Collaborator& c : presence->collaborationState().onlineUsers)
                seen << c.userName;
            seen.sort();
            return seen;
        };
        QTRY_COMPARE(online(annPresence), (QStringList{"Ann", "Bob - Windows"}));
        QTRY_COMPARE(online(bobPresence), (QStringList{"Ann", "Bob - Windows"}));

        const QString other = annCreatesAnAudit(QStringLiteral("Other site"));
        QTRY_COMPARE(live->teamAudits().size(), 2);
        QTRY_VERIFY(bobPresence->collaborationState().lastEvent.has_value());
        QCOMPARE(bobPresence->collaborationState().lastEvent->projectId, other);
    }

    // Bob adds an area offline during Ann's session, which queues the audit's row with the area; Ann
    // ends the session before Bob is back. His push brings the area, and leaves the session closed.
    // Bob's change queued during Ann's session reaches the engine after she ended it: pushed then, it would
    // sit in the cloud row but never in Ann's copy, which took the team's work when the session closed.
    // It stays queued and on Bob's device, he is told why, and it goes in Ann's next session.
    void queuedPushOfATeamMemberWaitsForTheNextSession()
    {
        auto annSessions = m_ann->providers().read(liveSessionServiceProvider);
        QVERIFY(QCoro::waitFor(annSessions->start(m_audit.id)));
        QVERIFY(m_ann->push());
        auto live = m_bob->live();
        QCoro::waitFor(live->enterProject(m_audit.id));
        QTRY_VERIFY(live->projectSync().project() && live->projectSync().project()->isCollaborationActive);
        const Area hall{
            .projectId = m_audit.id, .name = QStringLiteral("Hall"), .areaType = AreaType::interior};
        m_bob->providers().read(areaRepositoryProvider)->createArea(hall);
        auto bobsQueue = m_bob->providers().read(syncQueueProvider);
        QVERIFY(bobsQueue->hasPendingEntry(QStringLiteral("projects"), m_audit.id));

        QVERIFY(QCoro::waitFor(annSessions->end(m_audit.id)).ended);
        QVERIFY(m_ann->push());
        auto bobsEngine = m_bob->providers().read(syncEngineProvider);
        QVERIFY(!QCoro::waitFor(bobsEngine->syncNow()));
        QVERIFY(bobsQueue->hasPendingEntry(QStringLiteral("areas"), hall.id));
        QVERIFY(m_bob->database().areaById(hall.id));
        QVERIFY(!bobsEngine->errors().isEmpty());
        QCOMPARE(bobsEngine->errors().first().detail,
            QStringLiteral("Collaboration must be active to make changes. Ask Ann to start a live session."));

        auto cloudRow = [&](const QString& table, const QString& id) {
            auto reading = m_ann->client()
                               .table(QStringLiteral("acme_") + table)
                               .eq(QStringLiteral("id"), id)
                               .fetchFirst();
            return QCoro::waitFor(std::move(reading)).value().value_or(QJsonObject{});
        };
        const QJsonObject audit = cloudRow(QStringLiteral("projects"), m_audit.id);
        QCOMPARE(audit.value(QStringLiteral("is_collaboration_active")), QJsonValue(false));
        QCOMPARE(audit.value(QStringLiteral("active_collaboration_id")), QJsonValue(QJsonValue::Null));
        QVERIFY(cloudRow(QStringLiteral("areas"), hall.id).isEmpty());

        QVERIFY(QCoro::waitFor(annSessions->start(m_audit.id)));
        QVERIFY(QCoro::waitFor(bobsEngine->syncNow()));
        QCOMPARE(bobsQueue->pendingCount(), 0);
        QVERIFY(QCoro::waitFor(annSessions->end(m_audit.id)).ended);
        QCOMPARE(m_ann->database().areaById(hall.id)->name, hall.name);
    }

    // Ann renames a pole and Bob sets its quantity while the backend is stopped; once it answers again
    // both changes are in the cloud and on both devices, with the lot open on each.
    void twoDevicesChangingOnePoleApartKeepBothChanges()
    {
        auto annSessions = m_ann->providers().read(liveSessionServiceProvider);
        QVERIFY(QCoro::waitFor(annSessions->start(m_audit.id)));
        auto annsEngine = m_ann->providers().read(syncEngineProvider);
        auto bobsEngine = m_bob->providers().read(syncEngineProvider);
        Pole pole;
        pole.areaId = m_lot.id;
        pole.spaceName = QStringLiteral("P-1");
        m_ann->savePole(pole);
        QVERIFY(QCoro::waitFor(annsEngine->syncNow()));
        QCoro::waitFor(m_ann->live()->enterProject(m_audit.id));
        QCoro::waitFor(m_ann->live()->enterArea(m_audit.id, m_lot.id));
        bobOpensTheLot();
        QTRY_VERIFY(m_bob->database().poleById(pole.id));

        m_standIn->pause();
        Pole renamed = *m_ann->database().poleById(pole.id);
        renamed.spaceName = QStringLiteral("P-1 North");
        m_ann->savePole(renamed);
        Pole counted = *m_bob->database().poleById(pole.id);
        counted.quantity = 3;
        m_bob->savePole(counted);
        QCoro::Task<bool> annsRun = annsEngine->syncNow();
        QTest::qWait(100);
        m_standIn->resume();
        QVERIFY(QCoro::waitFor(std::move(annsRun)));
        QVERIFY(QCoro::waitFor(bobsEngine->syncNow()));

        const auto cloud = m_standIn->row(QStringLiteral("acme_poles"), pole.id);
        QCOMPARE(cloud->value(QStringLiteral("space_name")).toString(), QStringLiteral("P-1 North"));
        QCOMPARE(cloud->value(QStringLiteral("quantity")).toInt(), 3);
        for (LiveDevice* device : {m_ann.get(), m_bob.get()}) {
            QTRY_COMPARE(device->database().poleById(pole.id)->quantity, 3);
            QTRY_COMPARE(device->database().poleById(pole.id)->spaceName, QStringLiteral("P-1 North"));
        }
        for (const SyncError& error : bobsEngine->errors())
            QVERIFY2(error.recordId != pole.id, qPrintable(error.detail));
    }

    // Whatever ends the signed-in company or user, live sync and presence leave everything of it: the
    // team list, the status, the channels and the online list.
    void companyChangeResetsLiveSync_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another company") << "company";
        QTest::newRow("another user of the company") << "user";
        QTest::newRow("demo mode") << "demo";
        QTest::newRow("signed out") << "signed out";
    }

    void companyChangeResetsLiveSync()
    {
        QFETCH(QString, change);
        auto live = m_bob->live();
        auto presence = std::static_pointer_cast<CloudPresenceService>(
            m_bob->providers().read(presenceServiceProvider));
        QCoro::waitFor(presence->start());
        QCoro::waitFor(live->startTeamAudits());
        QCOMPARE(live->teamAudits().size(), 1);
        QTRY_VERIFY(!presence->collaborationState().onlineUsers.isEmpty());
        QSignalSpy team(live.get(), &LiveSyncService::teamAuditsStream);

        AppSettings next = m_bob->settings().load();
        if (change == QLatin1String("company")) {
            next.companyId = QStringLiteral("another-company");
            next.companySchema = QStringLiteral("other");
        } else if (change == QLatin1String("user")) {
            next.companyUserId = QStringLiteral("another-user");
        } else if (change == QLatin1String("demo")) {
            setDemoCompanyPrefix(QStringLiteral("demo-"));
            next.companyId = QStringLiteral("demo-company-1");
        } else {
            next = AppSettings{};
            next.deviceId = m_bob->settings().deviceId();
        }
        m_bob->settings().save(next);
        setDemoCompanyPrefix(std::nullopt);
        QCOMPARE(team.size(), 1);
        QVERIFY(team.first().at(0).value<QList<CloudAudit>>().isEmpty());
        QVERIFY(live->teamAudits().isEmpty());
        QCOMPARE(live->status(), LiveSyncStatus::idle);
        QVERIFY(!presence->isStarted());
        QVERIFY(presence->collaborationState().onlineUsers.isEmpty());
        QTRY_VERIFY(m_bob->client().realtime().channels().isEmpty());
    }
};

QTEST_MAIN(TestLiveSync)
#include "tst_livesync.moc"

/*
 * Checks how changes from the cloud are merged into a local database that may hold unsent edits of
 * its own. Before each test a seeded audit is stored and its sync queue emptied, so later entries
 * come from the test's own edits. Tests edit through the repositories, which queue an entry, hand
 * cloud copies or removals to the writer, and read the result back from the database. A second
 * queue, for photo uploads, decides which local photos survive a cloud copy or a deletion. Where
 * the amount of writing matters, commits and changed rows are counted as well.
 */
#include <QCoroTask>
#include <QtTest>

#include <variant>

#include "core/database/DatabaseService.h"
#include "core/repositories/LiveSyncLocalWriter.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/settings/CloudScope.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "support/AuditFixture.h"
#include "support/DatabaseWrites.h"

namespace {

// The photo field an asset type links into, a single photo being a list of at most one.
using PhotoField = std::variant<std::optional<QString>*, QStringList*>;

// The result points into the record passed in, so it is valid only while that record lives. An
// asset type that matches neither single photo falls through to the list.
PhotoField fieldOf(Pole& pole, const QString& assetType)
{
    if (assetType == "pole_photo")
        return &pole.polePhotoUrl;
    if (assetType == "pole_lamp")
        return &pole.lampPhotoUrl;
    return &pole.photoUrls;
}

PhotoField fieldOf(Fixture& fixture, const QString& assetType)
{
    if (assetType == "fixture_photo")
        return &fixture.fixturePhotoUrl;
    if (assetType == "fixture_lamp")
        return &fixture.lampPhotoUrl;
    return &fixture.photoUrls;
}

// An area has just the one photo list, so the asset type plays no part.
PhotoField fieldOf(Area& area, const QString&)
{
    return &area.panelPhotoUrls;
}

// Takes the record by value because fieldOf needs a modifiable one. The pointer refers to this
// local copy, so the photos are returned as a list of their own. A single photo that is not set
// gives an empty list, the same as a list without photos, which lets one expected value serve both
// kinds of field.
template <typename Record> QStringList photosIn(Record record, const QString& assetType)
{
    const PhotoField field = fieldOf(record, assetType);
    if (const auto* list = std::get_if<QStringList*>(&field))
        return **list;
    const std::optional<QString>& single = *std::get<std::optional<QString>*>(field);
    return single ? QStringList{*single} : QStringList{};
}

// The counterpart of photosIn. A single-photo field takes the first entry and ignores the rest,
// and an empty list clears it. The caller's record stays as it was, since the change is made to
// the copy.
template <typename Record>
Record withPhotos(Record record, const QString& assetType, const QStringList& photos)
{
    const PhotoField field = fieldOf(record, assetType);
    if (auto* const* list = std::get_if<QStringList*>(&field))
        **list = photos;
    else
        *std::get<std::optional<QString>*>(field)
            = photos.isEmpty() ? std::nullopt : std::optional(photos.first());
    return record;
}

} // namespace

// The live writer over a real database: what another device's rows may and may not do to this one's.
class TestLiveSyncLocalWriter : public QObject
{
    Q_OBJECT

private:
    // Replaced for each test, so no rows or queue entries carry over from one to the next.
    std::unique_ptr<AuditFixture> m_local;
    // Declared after m_local, so it is destroyed before the database it works on.
    std::unique_ptr<LiveSyncLocalWriter> m_writer;
    // The seeded project, kept for its id and as the source of its cloud row.
    Project m_audit;

    // Everything seeded has reached the cloud: no entry waits.
    void forgetQueue()
    {
        for (const auto& entry : m_local->queue.pending())
            m_local->queue.remove(entry.id);
        // A failed comparison returns from this helper only; the calling test still runs on,
        // though it is marked as failed.
        QCOMPARE(m_local->queue.pendingCount(), 0);
    }

    // Needs an area with at least one pole, as first() may not be called on an empty list.
    Pole firstPoleOf(const QString& areaId) { return m_local->database.polesOfArea(areaId).first(); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The queue is
    // emptied after seeding because the seeded records would otherwise count as waiting, and the
    // writer would refuse the cloud copies.
    void init()
    {
        m_local = std::make_unique<AuditFixture>();
        m_local->signIn();
        m_audit = m_local->seedAudit();
        forgetQueue();
        // The database is looked up through m_local at each call, so the writer holds no reference
        // to a particular AuditFixture.
        m_writer = std::make_unique<LiveSyncLocalWriter>(
            [this]() -> DatabaseService& { return m_local->database; });
    }

    // The area has no entry in the queue and takes the cloud's name. The pole was edited here and
    // its entry still waits, so both an upsert and a removal are refused and the local name stays.
    void upsertKeepsPendingRowsAndOverwritesOthersInPlace()
    {
        const Area exterior = *m_local->database.areaById(m_local->exteriorId);
        // Counted before the upsert, so that poles lost along with the area would show as a
        // smaller number afterwards.
        const int poles = m_local->database.polesOfArea(exterior.id).size();
        Area renamed = exterior.copyWith({.name = QStringLiteral("Renamed in the cloud")});
        QVERIFY(m_writer->upsertArea(renamed));
        QCOMPARE(m_local->database.areaById(exterior.id)->name, QStringLiteral("Renamed in the cloud"));
        // In place: a replace would have deleted the area's poles through the foreign key.
        QCOMPARE(m_local->database.polesOfArea(exterior.id).size(), poles);

        Pole pole = firstPoleOf(exterior.id);
        pole.spaceName = QStringLiteral("mine");
        // Going through the repository is what queues the entry; the two refusals below depend on
        // it.
        m_local->poles.updatePole(pole);
        Pole theirs = pole;
        theirs.spaceName = QStringLiteral("theirs");
        QVERIFY(!m_writer->upsertPole(theirs));
        QVERIFY(!m_writer->removePoleIfNotPending(pole.id));
        QCOMPARE(m_local->database.poleById(pole.id)->spaceName, QStringLiteral("mine"));
    }

    // The writer reports false for a pole whose area is not stored, and leaves no row behind. A
    // caller can therefore tell a skipped row from a written one by the result.
    void rowWithoutItsParentIsSkipped()
    {
        Pole orphan;
        orphan.areaId = QStringLiteral("no-such-area");
        QVERIFY(!m_writer->upsertPole(orphan));
        QVERIFY(!m_local->database.poleById(orphan.id));
    }

    // The two kinds of dependents fare differently: a flood is deleted with its pole, while a
    // fixture stays and only loses its poleId. The fixture is taken from the interior area and the
    // pole from the exterior one, so the link is cleared across areas too.
    void removedPoleTakesItsFloodsAndFreesItsFixtures()
    {
        const Pole pole = firstPoleOf(m_local->exteriorId);
        PoleFloodRepository floods(m_local->queue);
        floods.insertFlood(PoleFlood{.poleId = pole.id});
        Fixture assigned = m_local->database.fixturesOfArea(m_local->interiorId).first();
        assigned.poleId = pole.id;
        m_local->fixtures.updateFixture(assigned);
        // The flood and the fixture were just written locally. Their entries are dropped so that
        // waiting changes play no part in the removal.
        forgetQueue();

        QVERIFY(m_writer->removePoleIfNotPending(pole.id));
        QVERIFY(!m_local->database.poleById(pole.id));
        QVERIFY(m_local->database.floodsOfPole(pole.id).isEmpty());
        const auto freed = m_local->database.fixtureById(assigned.id);
        QVERIFY(freed);
        QVERIFY(!freed->poleId);
    }

    // A fetched list of an area against the stored one: a changed, a new and a vanished pole are written
    // in one commit, whatever else the area holds; a pole whose change waits keeps its row; the
    // unchanged ones are not touched. Without `upsertChanged` only the reconcile runs.
    void listOfAnAreaWritesItsDifferencesInOneCommit()
    {
        // No id is given, so the forty rows rely on each new Pole getting an id of its own.
        for (int i = 0; i < 40; ++i)
            m_local->poles.insertPole(
                Pole{.areaId = m_local->exteriorId, .spaceName = QStringLiteral("P-%1").arg(i)});
        forgetQueue();
        QList<Pole> fetched = m_local->database.polesOfArea(m_local->exteriorId);
        // Forty inserted poles plus at least one seeded, which also guarantees that the positions
        // used below exist.
        QVERIFY(fetched.size() > 40);
        // Taken out of the fetched list but still stored, which is how a pole deleted in the cloud
        // looks to the writer.
        const Pole vanished = fetched.takeLast();
        // The copy carries a time one minute ahead, later than that of the row stored a moment
        // ago.
        Pole changed = fetched.at(3).copyWith(QDateTime::currentDateTimeUtc().addSecs(60));
        changed.spaceName = QStringLiteral("Changed in the cloud");
        fetched[3] = changed;
        Pole mine = fetched.at(5);
        mine.spaceName = QStringLiteral("mine");
        // Only the local edit goes through the repository and is queued. The competing version
        // goes into the fetched list with a later time still, so the test shows that a waiting
        // change wins even over a newer copy.
        m_local->poles.updatePole(mine);
        Pole theirs = mine.copyWith(QDateTime::currentDateTimeUtc().addSecs(120));
        theirs.spaceName = QStringLiteral("theirs");
        fetched[5] = theirs;
        Pole added;
        added.areaId = m_local->exteriorId;
        added.spaceName = QStringLiteral("New in the cloud");
        // Prepended last, because the positions 3 and 5 above refer to the list before it. From
        // here on the added pole is at 0, the changed one at 4 and the contested one at 6.
        fetched.prepend(added);

        // Created after the setup, so the forty inserts and the local edit are not in its counts.
        DatabaseWrites writes(m_local->database.database());
        const auto result = m_writer->writePolesOfArea(m_local->exteriorId, fetched, true, true);
        QCOMPARE(writes.commits(), 1);
        // One insert for the added pole, one update for the changed one and one delete for the
        // vanished one. The contested pole adds nothing.
        QCOMPARE(writes.rowsWritten(QStringLiteral("poles")), 3);
        // The order matters to the comparison: ids come in the order of the fetched list, where
        // the added pole stands before the changed one.
        QCOMPARE(result.written, (QStringList{added.id, changed.id}));
        QCOMPARE(result.removed, QStringList{vanished.id});
        QCOMPARE(m_local->database.poleById(changed.id)->spaceName, changed.spaceName);
        QVERIFY(m_local->database.poleById(added.id));
        QVERIFY(!m_local->database.poleById(vanished.id));
        QCOMPARE(m_local->database.poleById(mine.id)->spaceName, QStringLiteral("mine"));

        // The same list once more. The first call has already stored the differences, and the
        // contested pole is refused again, so no pole row is written.
        writes.clear();
        const auto again = m_writer->writePolesOfArea(m_local->exteriorId, fetched, true, true);
        QVERIFY(again.written.isEmpty() && again.removed.isEmpty());
        QCOMPARE(writes.rowsWritten(QStringLiteral("poles")), 0);

        // Takes out the pole added above, which is stored by now and so counts as vanished. The
        // new first entry gets a later time, a difference that would be written if upserts were
        // on. With them off, the removal is carried out and that newer copy is left alone.
        fetched.removeFirst();
        Pole unpublished = fetched.at(0).copyWith(QDateTime::currentDateTimeUtc().addSecs(180));
        fetched[0] = unpublished;
        const auto reconciled = m_writer->writePolesOfArea(m_local->exteriorId, fetched, false, true);
        QCOMPARE(reconciled.removed, QStringList{added.id});
        QVERIFY(reconciled.written.isEmpty());
    }

    // The rows a change message names, read one by one: a changed, a new and a vanished pole in one
    // commit, an unchanged one untouched, one whose change waits here kept, whatever else the area holds.
    void namedRowsWriteTheirDifferencesInOneCommit()
    {
        for (int i = 0; i < 40; ++i)
            m_local->poles.insertPole(
                Pole{.areaId = m_local->exteriorId, .spaceName = QStringLiteral("P-%1").arg(i)});
        forgetQueue();
        // A snapshot from before the local edit. The poles at 3, 4, 5 and 6 each play a different
        // part, so no case disturbs another.
        const QList<Pole> stored = m_local->database.polesOfArea(m_local->exteriorId);
        Pole changed = stored.at(3).copyWith(QDateTime::currentDateTimeUtc().addSecs(60));
        changed.spaceName = QStringLiteral("Changed in the cloud");
        const Pole unchanged = stored.at(4);
        Pole mine = stored.at(5);
        mine.spaceName = QStringLiteral("mine");
        m_local->poles.updatePole(mine);
        Pole theirs = mine.copyWith(QDateTime::currentDateTimeUtc().addSecs(120));
        theirs.spaceName = QStringLiteral("theirs");
        Pole added;
        added.areaId = m_local->exteriorId;
        added.spaceName = QStringLiteral("New in the cloud");
        const QString vanished = stored.at(6).id;
        // An id with no row here. It must neither fail the call nor appear among the removed ones.
        const QString neverHere = QStringLiteral("not-stored-here");

        DatabaseWrites writes(m_local->database.database());
        const auto result
            = m_writer->writePoleRows({changed, unchanged, theirs, added}, {vanished, neverHere});
        QCOMPARE(writes.commits(), 1);
        // The changed, the added and the vanished pole. The unchanged one is given as stored and
        // the contested one is refused, so neither is counted.
        QCOMPARE(writes.rowsWritten(QStringLiteral("poles")), 3);
        QCOMPARE(result.written, (QStringList{changed.id, added.id}));
        QCOMPARE(result.removed, QStringList{vanished});
        QCOMPARE(m_local->database.poleById(changed.id)->spaceName, changed.spaceName);
        QVERIFY(m_local->database.poleById(added.id));
        QVERIFY(!m_local->database.poleById(vanished));
        QCOMPARE(m_local->database.poleById(mine.id)->spaceName, QStringLiteral("mine"));

        writes.clear();
        // The stored rows now equal the named ones and the vanished pole is already gone. Without
        // a difference there is no commit at all, not even an empty one.
        const auto again = m_writer->writePoleRows({changed, unchanged, added}, {vanished});
        QVERIFY(again.written.isEmpty() && again.removed.isEmpty());
        QCOMPARE(writes.commits(), 0);
    }

    // A delete of a parent would take along the children that wait in the queue.
    void parentWithAPendingChildIsNotDeleted()
    {
        Pole pole = firstPoleOf(m_local->exteriorId);
        // A copy without new content is enough: the update queues an entry all the same.
        m_local->poles.updatePole(pole.copyWith());
        QVERIFY(!m_writer->deleteAreaIfNotPending(m_local->exteriorId));
        QVERIFY(!m_writer->deleteProjectIfNotPending(m_audit.id));
        QVERIFY(m_local->database.poleById(pole.id));

        // The interior area has nothing waiting and goes.
        QVERIFY(m_writer->deleteAreaIfNotPending(m_local->interiorId));
        QVERIFY(!m_local->database.areaById(m_local->interiorId));
    }

    // A cloud copy replaces a local record when the live writer takes another device's change or the echo
    // of this device's push, and when the pull at a session's end takes the team's work. A photo of the
    // record still in the upload queue is in no cloud copy, a cloud row carrying no local files: it stays
    // in the local record until its link is in the cloud row; the copy's own photos come along.
    void cloudCopyKeepsThePhotosStillWaitingForTheirUpload_data()
    {
        // Each row names the path taken, the field, the state of the upload, the photos in the
        // cloud copy and those expected in the local record afterwards. An empty state means that
        // the photo has no entry in the upload queue, so nothing protects it and the cloud copy
        // wins.
        QTest::addColumn<bool>("pull");
        QTest::addColumn<QString>("assetType");
        QTest::addColumn<QString>("queued");
        QTest::addColumn<QStringList>("cloud");
        QTest::addColumn<QStringList>("kept");
        const QString mine = "/photos/mine.jpg";
        // The same path the test sets as the cloud URL of its upload. The two must agree, as the
        // writer can recognise the local photo in the cloud list only by this path.
        const QString uploaded = "acme/up/mine.jpg";
        const QString theirs = "acme/other/theirs.jpg";
        // Both paths get the same twelve cases, since they must treat waiting photos alike. The
        // prefix keeps the row names distinct.
        for (const bool pull : {false, true}) {
            const char* by = pull ? "pull" : "live";
            // Returns a pointer because a lambda with a deduced return type would drop the
            // reference and try to copy the row. Qt Test owns the row, so the pointer stays good
            // after the call.
            auto row = [&](const char* name) { return &QTest::addRow("%s: %s", by, name); };
            *row("pole photo to upload") << pull << "pole_photo"
                                         << "to upload" << QStringList{} << QStringList{mine};
            *row("pole lamp uploaded, not linked") << pull << "pole_lamp"
                                                   << "uploaded" << QStringList{} << QStringList{mine};
            *row("pole photo linked") << pull << "pole_photo"
                                      << "linked" << QStringList{uploaded} << QStringList{uploaded};
            *row("pole photo without a queue row") << pull << "pole_photo"
                                                   << "" << QStringList{} << QStringList{};
            // Its link will put it in the cloud row too.
            *row("pole photo replaced on another device")
                << pull << "pole_photo"
                << "to upload" << QStringList{theirs} << QStringList{mine};
            *row("pole list beside another's")
                << pull << "pole"
                << "to upload" << QStringList{theirs} << QStringList{theirs, mine};
            *row("pole list with its upload linked, not yet marked")
                << pull << "pole"
                << "uploaded" << QStringList{uploaded} << QStringList{uploaded};
            *row("fixture photo to upload") << pull << "fixture_photo"
                                            << "to upload" << QStringList{} << QStringList{mine};
            *row("fixture lamp uploaded, not linked") << pull << "fixture_lamp"
                                                      << "uploaded" << QStringList{} << QStringList{mine};
            *row("fixture list beside another's")
                << pull << "fixture"
                << "to upload" << QStringList{theirs} << QStringList{theirs, mine};
            *row("panel beside another's") << pull << "panel"
                                           << "to upload" << QStringList{theirs} << QStringList{theirs, mine};
            *row("panel linked") << pull << "panel"
                                 << "linked" << QStringList{uploaded} << QStringList{uploaded};
        }
    }

    // Stores a record with a local photo, brings its upload to the wanted state, takes over a
    // cloud copy on one of the two paths and compares the photos left in the record.
    void cloudCopyKeepsThePhotosStillWaitingForTheirUpload()
    {
        QFETCH(bool, pull);
        QFETCH(QString, assetType);
        QFETCH(QString, queued);
        QFETCH(QStringList, cloud);
        QFETCH(QStringList, kept);
        const QString mine = "/photos/mine.jpg";
        PhotoUploadQueue photos(m_local->database);
        // Walks the upload through its states in order: enqueued, then given a cloud URL, then
        // marked as linked. A linked entry has passed through both earlier steps; an uploaded one
        // stops before the last.
        auto queue = [&](const QString& areaId, const QString& assetId) {
            if (queued.isEmpty())
                return;
            photos.enqueue(areaId, assetId, assetType, mine, m_audit.id);
            // The entry just added is the last one pending, which gives the id for the next steps.
            const qint64 id = photos.pending().last().id;
            if (queued != "to upload")
                photos.setCloudUrl(id, QStringLiteral("acme/up/mine.jpg"));
            if (queued == "linked")
                photos.markLinked(id);
        };
        const QString tag = QStringLiteral("Ann_dev2");
        // The rows the pull will read. They are filled in for both paths, but the live writer gets
        // its copy directly and was given nothing but the database.
        auto& tables = m_local->cloud->tables;
        tables["acme_projects"] = {m_audit.toCloudRow(tag, QStringLiteral("Dana"), QStringLiteral("cu-1"))};
        const Area exterior = *m_local->database.areaById(m_local->exteriorId);
        const Area interior = *m_local->database.areaById(m_local->interiorId);

        // Per kind of record: the live write of its copy, and the field as stored afterwards.
        std::function<bool()> writeLive;
        std::function<QStringList()> storedPhotos;
        if (assetType.startsWith("pole")) {
            // The local record holds the waiting photo before the copy arrives. The other two
            // branches follow the same steps for a fixture and an area.
            const Pole pole = withPhotos(firstPoleOf(exterior.id), assetType, {mine});
            m_local->poles.updatePole(pole);
            queue(exterior.id, pole.id);
            // Sent through the cloud row and back, so the copy holds only what such a row can
            // carry. Its photos are those of the cloud column, not the local one.
            const Pole copy = Pole::fromJson(withPhotos(pole, assetType, cloud).toCloudRow(tag));
            // A pulled pole needs its area, so the parent's row is supplied with it.
            tables["acme_areas"] = {exterior.toCloudRow(tag)};
            tables["acme_poles"] = {copy.toCloudRow(tag)};
            writeLive = [=, this] { return m_writer->upsertPole(copy); };
            storedPhotos = [=, this] { return photosIn(*m_local->database.poleById(pole.id), assetType); };
        } else if (assetType.startsWith("fixture")) {
            const Fixture fixture
                = withPhotos(m_local->database.fixturesOfArea(interior.id).first(), assetType, {mine});
            m_local->fixtures.updateFixture(fixture);
            queue(interior.id, fixture.id);
            const Fixture copy = Fixture::fromJson(withPhotos(fixture, assetType, cloud).toCloudRow(tag));
            tables["acme_areas"] = {interior.toCloudRow(tag)};
            tables["acme_fixtures"] = {copy.toCloudRow(tag)};
            writeLive = [=, this] { return m_writer->upsertFixture(copy); };
            storedPhotos
                = [=, this] { return photosIn(*m_local->database.fixtureById(fixture.id), assetType); };
        } else {
            const Area panel = withPhotos(*m_local->database.areaById(m_local->panelId), assetType, {mine});
            m_local->areas->saveArea(panel);
            // For a panel the area is itself the owner of the photo, so its id serves as both area
            // and asset.
            queue(panel.id, panel.id);
            const Area copy = Area::fromJson(withPhotos(panel, assetType, cloud).toCloudRow(tag));
            tables["acme_areas"] = {copy.toCloudRow(tag)};
            writeLive = [=, this] { return m_writer->upsertArea(copy); };
            storedPhotos = [=, this] { return photosIn(*m_local->database.areaById(panel.id), assetType); };
        }
        // Saving the record queued a change, and a waiting change would make the writer refuse the
        // copy. The photo uploads are in a queue of their own and keep waiting.
        forgetQueue();
        if (pull) {
            const CloudScope scope{QStringLiteral("company-1"), QStringLiteral("acme")};
            // waitFor runs an event loop until the coroutine is done. The test expects a result
            // that converts to false.
            QVERIFY(!QCoro::waitFor(m_local->projects->pullAuditFromCloud(scope, m_audit.id)));
        } else {
            QVERIFY(writeLive());
        }
        // Order counts here: the photos of the cloud copy come first and the waiting one is
        // appended.
        QCOMPARE(storedPhotos(), kept);
        // Taking the copy over leaves nothing to send.
        QCOMPARE(m_local->queue.pendingCount(), 0);
    }

    // A deleted record takes its queued photos along, deleted here or on another device: uploaded later,
    // they would go to the bucket and then be read for a cloud row to link into, on every pass for good.
    void removedRecordsTakeTheirQueuedPhotos_data()
    {
        // The last column holds the photos that must still be queued afterwards. The pole is in
        // the exterior area and the fixture in the interior one, so deleting the exterior area
        // leaves the fixture's photo, while deleting the audit leaves none.
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left");
        for (const bool here : {true, false}) {
            const char* by = here ? "here" : "on another device";
            QTest::addRow("pole %s", by) << here << "pole" << QStringList{"/photos/fixture.jpg"};
            QTest::addRow("fixture %s", by) << here << "fixture" << QStringList{"/photos/pole.jpg"};
            QTest::addRow("area of the pole %s", by) << here << "area" << QStringList{"/photos/fixture.jpg"};
            QTest::addRow("audit %s", by) << here << "audit" << QStringList{};
        }
    }

    // Queues one photo for a pole and one for a fixture, deletes a record by the local or the
    // cloud path, and compares the photos still queued.
    void removedRecordsTakeTheirQueuedPhotos()
    {
        QFETCH(bool, here);
        QFETCH(QString, removed);
        QFETCH(QStringList, left);
        const Pole pole = firstPoleOf(m_local->exteriorId);
        const Fixture fixture = m_local->database.fixturesOfArea(m_local->interiorId).first();
        PhotoUploadQueue photos(m_local->database);
        photos.enqueue(m_local->exteriorId, pole.id, "pole", "/photos/pole.jpg", m_audit.id);
        photos.enqueue(m_local->interiorId, fixture.id, "fixture", "/photos/fixture.jpg", m_audit.id);
        // One still to upload, one uploaded and waiting for its cloud row.
        photos.setCloudUrl(photos.pending().last().id, QStringLiteral("acme/x/fixture.jpg"));

        // Stays true for a local delete, which sets nothing here. The writer's methods replace it
        // with their answer; they should accept, since the sync queue has been empty since init
        // and a queued photo alone does not hold a record back.
        bool taken = true;
        if (removed == "pole") {
            if (here)
                m_local->poles.deletePole(pole.id);
            else
                taken = m_writer->removePoleIfNotPending(pole.id);
        } else if (removed == "fixture") {
            if (here)
                m_local->fixtures.deleteFixture(fixture.id);
            else
                taken = m_writer->deleteFixtureIfNotPending(fixture.id);
        } else if (removed == "area") {
            if (here)
                m_local->areas->deleteArea(m_local->exteriorId);
            else
                taken = m_writer->deleteAreaIfNotPending(m_local->exteriorId);
        } else {
            if (here)
                m_local->projects->deleteProject(m_audit.id);
            else
                taken = m_writer->deleteProjectIfNotPending(m_audit.id);
        }
        QVERIFY(taken);
        QStringList queued;
        for (const PhotoUploadEntry& entry : photos.pending())
            queued << entry.localPath;
        // Compared as a whole list, so a photo dropped from a record that was kept fails the test
        // just as one left behind does.
        QCOMPARE(queued, left);
    }
};

QTEST_MAIN(TestLiveSyncLocalWriter)
#include "tst_livesynclocalwriter.moc"

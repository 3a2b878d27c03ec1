#include <QCoroTask>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/RealtimeChange.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/live/LiveChannels.h"
#include "model/EnumTable.h"
#include "support/BackendStandIn.h"
#include "support/BackendTestClient.h"

Q_DECLARE_METATYPE(CollaborationEvent)

namespace {

// Builds a change as it would arrive from the server. An insert or update passes its row as
// record; a delete passes an empty record and the key as oldRecord.
RealtimeChange change(RealtimeChange::Type type, const QString& table, const QJsonObject& record,
    const QJsonObject& oldRecord = {})
{
    RealtimeChange c;
    c.type = type;
    c.table = table;
    c.record = record;
    c.oldRecord = oldRecord;
    return c;
}

} // namespace

// The live-sync channels: their names and filters on the stand-in, the events they make of changes, and
// the changes they drop.
class TestLiveChannels : public QObject
{
    Q_OBJECT

private:
    const CloudScope m_scope{QStringLiteral("company-1"), QStringLiteral("acme")};

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Seven writes give six events, because the area of p2 is filtered out. The expected order is
    // that of the writes, even though the audit events come through one channel and the others
    // through another.
    void dataChannelEventsInOrder()
    {
        BackendStandIn standIn;
        QVERIFY(standIn.start());
        const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        standIn.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
        auto client = makeStandInClient(standIn);
        QVERIFY(QCoro::waitFor(
            client->auth().signInWithPassword(QStringLiteral("ann@acme.test"), QStringLiteral("pw")))
                    .ok());
        // The client is handed over as a function that returns it, so LiveChannels can be built
        // before there is one; a later test relies on that.
        LiveChannels channels([client] { return client; });
        QList<CollaborationEvent> events;
        connect(
            &channels, &LiveChannels::events, this, [&events](const CollaborationEvent& e) { events << e; });
        QVERIFY(QCoro::waitFor(channels.subscribeProjectData(m_scope, QStringLiteral("p1"))).ok());
        QVERIFY(QCoro::waitFor(channels.subscribeProjectChanges(m_scope)).ok());
        // A write made before both have joined would never be heard.
        QCOMPARE(client->realtime().channels().size(), 2);
        for (RealtimeChannel* channel : client->realtime().channels())
            QTRY_COMPARE(channel->state(), RealtimeChannel::State::Joined);

        // A failing QVERIFY in a lambda leaves only the lambda. The test is marked as failed but
        // goes on with the next write.
        auto write = [&](const QString& table, const QJsonObject& row) {
            QVERIFY(QCoro::waitFor(client->table(QStringLiteral("acme_") + table).upsert(row)).ok());
        };
        write(QStringLiteral("projects"), {{"id", "p1"}, {"name", "Site"}});
        write(QStringLiteral("areas"), {{"id", "a1"}, {"project_id", "p1"}, {"name", "Lot"}});
        write(QStringLiteral("areas"), {{"id", "a9"}, {"project_id", "p2"}, {"name", "Another audit's"}});
        write(QStringLiteral("poles"), {{"id", "x1"}, {"area_id", "a1"}});
        // Area a7 was never written, and a fixture has no project_id to filter by. The event still
        // arrives and is labelled p1, the project the channel was opened for, so a receiver can't
        // take that label as proof that the row belongs to the project.
        write(QStringLiteral("fixtures"), {{"id", "f1"}, {"area_id", "a7"}});
        write(QStringLiteral("projects"), {{"id", "p1"}, {"name", "Site renamed"}});
        QVERIFY(QCoro::waitFor(client->table(QStringLiteral("acme_poles"))
                                   .eq(QStringLiteral("id"), QStringLiteral("x1"))
                                   .remove())
                    .ok());

        QTRY_COMPARE(events.size(), 6);
        QStringList seen;
        // Each event becomes type:project:id, for example areaChanged:p1:a1, so one comparison
        // covers kind, project, row and order.
        for (const CollaborationEvent& e : events)
            seen << enumName(e.type) + u':' + e.projectId + u':'
                    + e.data.value(QStringLiteral("id")).toString();
        QCOMPARE(seen,
            (QStringList{"auditCreated:p1:p1", "areaChanged:p1:a1", "poleChanged:p1:x1",
                "fixtureChanged:p1:f1", "auditUpdated:p1:p1", "poleChanged:p1:x1"}));
        // The delete carries the old row, its key.
        QCOMPARE(events.last().data, (QJsonObject{{"id", "x1"}}));

        // Leaving stops the data events; the projects channel stays.
        QCoro::waitFor(channels.leaveProjectData());
        // The pole is written before the project. If the left channel still delivered, its event
        // would be among those counted below, where only the one for p3 is expected.
        write(QStringLiteral("poles"), {{"id", "x2"}, {"area_id", "a1"}});
        write(QStringLiteral("projects"), {{"id", "p3"}, {"name", "New"}});
        QTRY_COMPARE(events.size(), 7);
        QTest::qWait(100);
        QCOMPARE(events.size(), 7);
        QCOMPARE(events.last().type, CollaborationEventType::auditCreated);
    }

    void changesThatAreNotReadableRowsAreDropped_data()
    {
        // A change is kept when its table is exactly the prefix plus the expected name and its id
        // is a string. Anything else gives an empty result, with no error to handle.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a pole") << "acme_poles" << QJsonObject{{"id", "x1"}, {"area_id", "a1"}} << true;
        QTest::newRow("a pole without its area") << "acme_poles" << QJsonObject{{"id", "x1"}} << true;
        QTest::newRow("another company's table") << "other_poles" << QJsonObject{{"id", "x1"}} << false;
        QTest::newRow("another table") << "acme_fixtures" << QJsonObject{{"id", "x1"}} << false;
        QTest::newRow("no id") << "acme_poles" << QJsonObject{{"area_id", "a1"}} << false;
        QTest::newRow("an id that is a number") << "acme_poles" << QJsonObject{{"id", 7}} << false;
        // area_id may be absent, as in the second row, but when present it has to be a string; the
        // number 3 drops the whole change.
        QTest::newRow("an area id that is a number")
            << "acme_poles" << QJsonObject{{"id", "x1"}, {"area_id", 3}} << false;
    }

    void changesThatAreNotReadableRowsAreDropped()
    {
        QFETCH(QString, table);
        QFETCH(QJsonObject, record);
        QFETCH(bool, kept);
        const auto event = LiveChannels::dataEventFromChange(m_scope, QStringLiteral("p1"),
            CollaborationEventType::poleChanged, QStringLiteral("poles"),
            change(RealtimeChange::Type::Update, table, record));
        QCOMPARE(event.has_value(), kept);
    }

    // A flood's change is named by its pole; a delete with the key alone keeps the flood's id to look
    // its pole up by.
    void floodChangesNameTheirPole()
    {
        using T = RealtimeChange::Type;
        // Goes through the same conversion as a pole row and with the same event type; only the
        // table name makes it a flood.
        const auto eventOf = [&](T type, const QJsonObject& record, const QJsonObject& old) {
            return LiveChannels::dataEventFromChange(m_scope, QStringLiteral("p1"),
                CollaborationEventType::poleChanged, QStringLiteral("pole_floods"),
                change(type, "acme_pole_floods", record, old));
        };
        // The ids are moved: the event's id becomes pole1, taken from pole_id, and the flood's own
        // f1 goes to flood_id.
        const auto updated = eventOf(T::Update, {{"id", "f1"}, {"pole_id", "pole1"}}, {});
        QCOMPARE(updated->data.value("id").toString(), QStringLiteral("pole1"));
        QCOMPARE(updated->data.value("flood_id").toString(), QStringLiteral("f1"));
        const auto deleted = eventOf(T::Delete, {}, {{"id", "f1"}});
        // With no pole_id in the key the pole is unknown, so id is left out. Filling in f1 would
        // make a receiver look for a pole with a flood's id.
        QVERIFY(!deleted->data.contains("id"));
        QCOMPARE(deleted->data.value("flood_id").toString(), QStringLiteral("f1"));
    }

    void auditEvents()
    {
        using T = RealtimeChange::Type;
        const QJsonObject row{{"id", "p1"}, {"name", "Site"}};
        QCOMPARE(LiveChannels::auditEventFromChange(change(T::Insert, "acme_projects", row))->type,
            CollaborationEventType::auditCreated);
        QCOMPARE(LiveChannels::auditEventFromChange(change(T::Update, "acme_projects", row))->type,
            CollaborationEventType::auditUpdated);
        // A delete has an empty record, so the project id is taken from oldRecord.
        const auto deleted
            = LiveChannels::auditEventFromChange(change(T::Delete, "acme_projects", {}, {{"id", "p1"}}));
        QCOMPARE(deleted->type, CollaborationEventType::auditDeleted);
        QCOMPARE(deleted->projectId, QStringLiteral("p1"));
        // An id that is a number and a row without an id both give no event, the same rule as for
        // the data changes.
        QVERIFY(!LiveChannels::auditEventFromChange(change(T::Update, "acme_projects", {{"id", 12}})));
        QVERIFY(!LiveChannels::auditEventFromChange(change(T::Update, "acme_projects", {{"name", "x"}})));
    }

    // Before the backend client exists: a refusal the caller can read, and nothing held that a later
    // subscription would take for joined.
    void subscriptionsWithoutAClientAreRefused()
    {
        BackendStandIn standIn;
        QVERIFY(standIn.start());
        std::shared_ptr<SupabaseClient> made;
        // Captures by reference, so the client assigned to made further down is seen by this same
        // object. A copy would stay null.
        LiveChannels channels([&made] { return made; });
        const BackendStatus data
            = QCoro::waitFor(channels.subscribeProjectData(m_scope, QStringLiteral("p1")));
        const BackendStatus projects = QCoro::waitFor(channels.subscribeProjectChanges(m_scope));
        for (const BackendStatus& status : {data, projects}) {
            QVERIFY(!status);
            QCOMPARE(status.error().kind, Error::Kind::Usage);
            QCOMPARE(status.error().message, QString::fromUtf8(kBackendNotInitializedMessage));
        }
        // A refused subscription must not leave its project behind, or the next one for p1 could
        // be taken for already held.
        QVERIFY(!channels.dataProjectId());

        made = makeStandInClient(standIn);
        QVERIFY(QCoro::waitFor(channels.subscribeProjectData(m_scope, QStringLiteral("p1"))).ok());
        QVERIFY(QCoro::waitFor(channels.subscribeProjectChanges(m_scope)).ok());
        // Exactly two channels, one for each successful call: the refused attempts have added
        // none.
        QCOMPARE(made->realtime().channels().size(), 2);
    }

    // The data channel's name ends in the project id, so each project has its own, while the
    // projects channel has one name for the whole company. Clients meet on a channel only if they
    // build the same name.
    void namesOfTheChannels()
    {
        QCOMPARE(
            LiveChannels::dataChannelName(m_scope, QStringLiteral("p1")), QStringLiteral("acme_data_p1"));
        QCOMPARE(LiveChannels::projectsChannelName(m_scope), QStringLiteral("acme_projects_realtime"));
    }
};

QTEST_MAIN(TestLiveChannels)
#include "tst_livechannels.moc"

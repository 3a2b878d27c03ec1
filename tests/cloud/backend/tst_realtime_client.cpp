#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/PresenceState.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "support/BackendStandIn.h"
#include "support/BackendTestClient.h"

namespace {

// Collects what a channel listener receives.
struct Received
{
    QList<RealtimeChange> changes;
    void operator()(const RealtimeChange& change) { changes.append(change); }
};

// Flattens the presence of all keys into one sorted list, so a comparison doesn't depend on who
// joined first. Duplicates stay in: if a second track() by Ann added a meta instead of replacing
// hers, the list would read ann, ann, bob.
QStringList presenceUsers(const RealtimeChannel& channel)
{
    QStringList users;
    for (const auto& metas : channel.presenceState())
        for (const QJsonObject& meta : metas)
            users.append(meta.value(QStringLiteral("user_id")).toString());
    users.sort();
    return users;
}

} // namespace

// Realtime channels of our client against the stand-in's realtime service, with one and two clients.
class TestRealtimeClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BackendStandIn> m_standIn;
    std::shared_ptr<SupabaseClient> m_ann;
    std::shared_ptr<SupabaseClient> m_bob;
    // Presence channels are opened without any filter, so nothing is ever connected to this; it
    // just satisfies the parameter of subscribedChannel().
    Received m_unused;

    // Yields null when the sign-in fails. QVERIFY can't be used here because it returns without a
    // value, so init() checks both pointers instead.
    std::shared_ptr<SupabaseClient> signedInClient(const QString& email)
    {
        auto client = makeStandInClient(*m_standIn);
        auto session = QCoro::waitFor(client->auth().signInWithPassword(email, QStringLiteral("pw")));
        return session.ok() ? client : nullptr;
    }

    // Waits for a status that is still to come: the spy starts empty here, so one emitted before
    // the call is not seen. Call it right after the step that triggers the status, without running
    // the event loop in between. Statuses other than the wanted one are passed over.
    static bool waitForStatus(RealtimeChannel* channel, RealtimeChannel::Status wanted)
    {
        QSignalSpy spy(channel, &RealtimeChannel::statusChanged);
        for (int round = 0; round < 50; ++round) {
            for (const auto& arguments : spy)
                if (arguments.at(0).value<RealtimeChannel::Status>() == wanted)
                    return true;
            // What was looked at above is dropped, so the second loop sees just what arrives
            // during the wait.
            spy.clear();
            // Silence is tolerated in rounds 0 to 30 and ends the search from round 31 on. Without
            // any signal that makes 32 waits of 100 ms, about 3.2 seconds; with signals still
            // arriving, the search can use all 50 rounds.
            if (!spy.wait(100) && round > 30)
                break;
            for (const auto& arguments : spy)
                if (arguments.at(0).value<RealtimeChannel::Status>() == wanted)
                    return true;
        }
        return false;
    }

    // Connects one listener per filter, subscribes and returns the channel once it is joined. The
    // very first status has to be Subscribed; another one, or none within three seconds, gives
    // null, so tests that expect an error first subscribe by themselves. The lambdas keep the raw
    // pointer, so received must live for as long as changes can arrive.
    RealtimeChannel* subscribedChannel(SupabaseClient& client, const QString& name,
        const QList<PostgresChangesFilter>& filters, Received* received,
        const RealtimeChannelOptions& options = {})
    {
        RealtimeChannel* channel = client.realtime().channel(name, options);
        for (const auto& filter : filters)
            connect(channel->listenToPostgresChanges(filter, this), &PostgresChangesListener::changed, this,
                [received](const RealtimeChange& change) { (*received)(change); });
        // Watching starts before subscribe(), so that first() really is the first status of this
        // join.
        QSignalSpy status(channel, &RealtimeChannel::statusChanged);
        channel->subscribe();
        if (!status.wait(3000)
            || status.first().at(0).value<RealtimeChannel::Status>() != RealtimeChannel::Status::Subscribed)
            return nullptr;
        return channel;
    }

    RealtimeChannel* presenceChannel(SupabaseClient& client, const QString& name)
    {
        RealtimeChannelOptions options;
        options.presenceEnabled = true;
        return subscribedChannel(client, name, {}, &m_unused, options);
    }

    // A row of the company's projects table written by Ann: one change for every channel listening.
    bool annWritesAProject(const QString& id)
    {
        // An upsert turns into an insert for a new id and an update for a known one. Tests that
        // count changes therefore pass a fresh id, such as p1 and then p2.
        auto writing
            = m_ann->table(QStringLiteral("acme_projects")).upsert(QJsonObject{{"id", id}, {"name", "A"}});
        return QCoro::waitFor(std::move(writing)).ok();
    }

    // Without a filter the listener gets the changes of the whole table; a filter such as
    // project_id=eq.p1 is evaluated by the server.
    static PostgresChangesFilter on(const QString& table, const QString& filter = {})
    {
        PostgresChangesFilter f;
        f.table = table;
        f.filter = filter;
        return f;
    }

private Q_SLOTS:
    // Moves the QStandardPaths locations to test directories, so that nothing stored through them
    // lands among the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Users, rows and connections start anew for each test, so ids such as p1 can be used again.
    // When a check fails here, Qt Test skips the test function, which may thus use m_ann and m_bob
    // without a null check.
    void init()
    {
        m_standIn = std::make_unique<BackendStandIn>();
        QVERIFY(m_standIn->start());
        const QString company = m_standIn->addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        m_standIn->addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
        m_standIn->addUser(QStringLiteral("bob@acme.test"), QStringLiteral("pw"), company);
        m_ann = signedInClient(QStringLiteral("ann@acme.test"));
        m_bob = signedInClient(QStringLiteral("bob@acme.test"));
        QVERIFY(m_ann && m_bob);
    }

    // The clients go first, while the server they are connected to still exists. A test may
    // already have reset m_ann; resetting an empty pointer does nothing.
    void cleanup()
    {
        m_ann.reset();
        m_bob.reset();
        m_standIn.reset();
    }

    void changesReachTheOtherClientsChannel()
    {
        Received received;
        // One channel carries two listeners, a filtered one for areas and an unfiltered one for
        // poles, and both append to the same list. That makes the order of arrival across the
        // tables visible.
        RealtimeChannel* channel = subscribedChannel(*m_bob, QStringLiteral("acme_data_p1"),
            {on(QStringLiteral("acme_areas"), QStringLiteral("project_id=eq.p1")),
                on(QStringLiteral("acme_poles"))},
            &received);
        QVERIFY(channel);
        QCOMPARE(channel->topic(), QStringLiteral("realtime:acme_data_p1"));

        auto areas = m_ann->table(QStringLiteral("acme_areas"));
        QVERIFY(
            QCoro::waitFor(areas.upsert(QJsonObject{{"id", "a1"}, {"project_id", "p1"}, {"name", "Lobby"}}))
                .ok());
        // Another audit's area is filtered out by the server; poles arrive unfiltered.
        QVERIFY(
            QCoro::waitFor(areas.upsert(QJsonObject{{"id", "a2"}, {"project_id", "p2"}, {"name", "Other"}}))
                .ok());
        QVERIFY(QCoro::waitFor(m_ann->table(QStringLiteral("acme_poles"))
                                   .upsert(QJsonObject{{"id", "x1"}, {"area_id", "a9"}, {"quantity", 2}}))
                    .ok());
        // The row sent has no project_id, yet this update is expected to pass the project_id=eq.p1
        // filter: the columns left out of an upsert keep their stored values.
        QVERIFY(QCoro::waitFor(areas.upsert(QJsonObject{{"id", "a1"}, {"name", "Main lobby"}})).ok());
        QVERIFY(QCoro::waitFor(m_ann->table(QStringLiteral("acme_areas"))
                                   .eq(QStringLiteral("id"), QStringLiteral("a1"))
                                   .remove())
                    .ok());
        // Of the five writes three arrive: the insert of a1, the pole x1 and the update of a1.
        // Area a2 belongs to p2, and the delete of a1 has no project_id to match.
        QTRY_COMPARE(received.changes.size(), 3);

        // This reference and the one to the update below point into the list, and an append may
        // move its elements. Both are last read before qWait() lets further changes in.
        const RealtimeChange& insert = received.changes.at(0);
        QCOMPARE(insert.type, RealtimeChange::Type::Insert);
        QCOMPARE(insert.table, QStringLiteral("acme_areas"));
        QCOMPARE(insert.record.value(QStringLiteral("name")).toString(), QStringLiteral("Lobby"));
        QCOMPARE(received.changes.at(1).table, QStringLiteral("acme_poles"));
        QCOMPARE(received.changes.at(1).record.value(QStringLiteral("quantity")).toInt(), 2);
        const RealtimeChange& update = received.changes.at(2);
        QCOMPARE(update.type, RealtimeChange::Type::Update);
        QCOMPARE(update.record.value(QStringLiteral("name")).toString(), QStringLiteral("Main lobby"));
        QCOMPARE(update.oldRecord, (QJsonObject{{"id", "a1"}}));
        // A delete carries only the key, so a filter on project_id does not match it.
        QTest::qWait(50);
        QCOMPARE(received.changes.size(), 3);
    }

    // Here the listener has no filter, so the delete does come through, unlike the delete of the
    // filtered area in the test above.
    void deleteCarriesTheOldKey()
    {
        Received received;
        QVERIFY(subscribedChannel(*m_bob, QStringLiteral("acme_projects_realtime"),
            {on(QStringLiteral("acme_projects"))}, &received));
        auto projects = m_ann->table(QStringLiteral("acme_projects"));
        QVERIFY(QCoro::waitFor(projects.upsert(QJsonObject{{"id", "p1"}, {"name", "A"}})).ok());
        QVERIFY(QCoro::waitFor(m_ann->table(QStringLiteral("acme_projects"))
                                   .eq(QStringLiteral("id"), QStringLiteral("p1"))
                                   .remove())
                    .ok());
        QTRY_COMPARE(received.changes.size(), 2);
        QCOMPARE(received.changes.at(1).type, RealtimeChange::Type::Delete);
        // The deleted row is found in oldRecord alone; a handler that reads the id from record
        // would get nothing.
        QVERIFY(received.changes.at(1).record.isEmpty());
        QCOMPARE(received.changes.at(1).oldRecord, (QJsonObject{{"id", "p1"}}));
    }

    // Two holders share a channel: the one that lets go hears nothing more, the other goes on hearing.
    void releasingOneHolderKeepsTheOtherListening()
    {
        Received kept, released;
        RealtimeChannel* channel = subscribedChannel(
            *m_bob, QStringLiteral("acme_projects_realtime"), {on(QStringLiteral("acme_projects"))}, &kept);
        QVERIFY(channel);
        // A holder is the QObject passed to listenToPostgresChanges(), and its listeners are later
        // removed by that same pointer. A separate object is needed here because the first
        // listener is held by the test itself.
        auto leaving = std::make_unique<QObject>();
        connect(channel->listenToPostgresChanges(on(QStringLiteral("acme_projects")), leaving.get()),
            &PostgresChangesListener::changed, leaving.get(),
            [&released](const RealtimeChange& c) { released(c); });
        // Adding a listener to a joined channel brings a further Subscribed status. The write must
        // wait for it, or the new listener could miss the change.
        QVERIFY(waitForStatus(channel, RealtimeChannel::Status::Subscribed));
        QVERIFY(annWritesAProject(QStringLiteral("p1")));
        QTRY_COMPARE(released.changes.size(), 1);
        QTRY_COMPARE(kept.changes.size(), 1);

        // The result is true here, where the test's own listener stays behind, and false for the
        // last holder below, when no listener is left.
        QVERIFY(channel->removePostgresChanges(leaving.get()));
        QVERIFY(annWritesAProject(QStringLiteral("p2")));
        QTRY_COMPARE(kept.changes.size(), 2);
        // The second change has reached the channel by now, since kept counts 2, while released
        // stays at the 1 from before it let go.
        QCOMPARE(released.changes.size(), 1);
        // The holder's going is no fault either.
        leaving.reset();
        QVERIFY(!channel->removePostgresChanges(this));
    }

    void sameNameSharesOneJoinedTopic()
    {
        Received liveSync, presence;
        RealtimeChannel* first = subscribedChannel(*m_bob, QStringLiteral("acme_projects_realtime"),
            {on(QStringLiteral("acme_projects"))}, &liveSync);
        QVERIFY(first);
        // Asking for a name that is in use returns the existing channel, so both listeners sit on
        // one topic and a single write reaches each of them once.
        RealtimeChannel* second = m_bob->realtime().channel(QStringLiteral("acme_projects_realtime"));
        QCOMPARE(second, first);
        connect(second->listenToPostgresChanges(on(QStringLiteral("acme_projects")), this),
            &PostgresChangesListener::changed, this, [&presence](const RealtimeChange& c) { presence(c); });
        QVERIFY(waitForStatus(second, RealtimeChannel::Status::Subscribed));
        QVERIFY(QCoro::waitFor(
            m_ann->table(QStringLiteral("acme_projects")).upsert(QJsonObject{{"id", "p1"}, {"name", "A"}}))
                    .ok());
        QTRY_COMPARE(liveSync.changes.size(), 1);
        QTRY_COMPARE(presence.changes.size(), 1);

        // Left, a channel of that name is a new one.
        QCoro::waitFor(m_bob->realtime().removeChannel(first));
        // After the removal the first pointer is not used again; the name is free, and the next
        // request for it makes a new channel.
        QTRY_VERIFY(m_bob->realtime().channels().isEmpty());

        // So is one asked for while the leave is under way: it joins once the old one has gone.
        Received again;
        // liveSync is used again just to fill the parameter. Its count was checked before and is
        // not looked at from here on.
        RealtimeChannel* leaving = subscribedChannel(*m_bob, QStringLiteral("acme_projects_realtime"),
            {on(QStringLiteral("acme_projects"))}, &liveSync);
        QVERIFY(leaving);
        // A QCoro task starts running when it is called, so the leave is already under way here
        // although it is awaited further down. The lines in between depend on that.
        auto removing = m_bob->realtime().removeChannel(leaving);
        RealtimeChannel* next = m_bob->realtime().channel(QStringLiteral("acme_projects_realtime"));
        QVERIFY(next != leaving);
        connect(next->listenToPostgresChanges(on(QStringLiteral("acme_projects")), this),
            &PostgresChangesListener::changed, this, [&again](const RealtimeChange& c) { again(c); });
        // Subscribing now, with the old channel of the same topic still leaving, is the case under
        // test: the new join must neither be lost nor be ended by the old leave.
        next->subscribe();
        QCoro::waitFor(std::move(removing));
        // The old channel has to be gone from the list and the new one to be its sole entry before
        // the joined state is checked.
        QTRY_COMPARE(m_bob->realtime().channels(), QList<RealtimeChannel*>{next});
        QTRY_COMPARE(next->state(), RealtimeChannel::State::Joined);
        QVERIFY(annWritesAProject(QStringLiteral("p2")));
        QTRY_COMPARE(again.changes.size(), 1);
    }

    // The second holder of a shared channel may come while the first one's join is still to be sent or
    // already on its way: the server learns of both listeners either way, and both hear every change.
    void secondListenerDuringTheJoin_data()
    {
        // In the first row Bob has no channel yet and hence no open socket, so the join can't be
        // sent at once. In the second the socket is open and the server holds the join back.
        QTest::addColumn<bool>("joinUnderWay");
        QTest::newRow("before the socket is open") << false;
        QTest::newRow("while the join is on its way") << true;
    }

    void secondListenerDuringTheJoin()
    {
        QFETCH(bool, joinUnderWay);
        if (joinUnderWay) {
            // Another channel has opened the socket, so the join goes out at once and waits there.
            QVERIFY(presenceChannel(*m_bob, QStringLiteral("acme_presence")));
            // Joins are held only after the presence channel has joined. Held earlier, that
            // channel's own join would get no answer and presenceChannel() would return null after
            // three seconds.
            m_standIn->holdJoins();
        }
        Received liveSync, presence;
        RealtimeChannel* channel = m_bob->realtime().channel(QStringLiteral("acme_projects_realtime"));
        connect(channel->listenToPostgresChanges(on(QStringLiteral("acme_projects")), this),
            &PostgresChangesListener::changed, this, [&liveSync](const RealtimeChange& c) { liveSync(c); });
        channel->subscribe();
        // The state changes within subscribe() itself, in both rows, so the second listener below
        // is certain to arrive during the join.
        QCOMPARE(channel->state(), RealtimeChannel::State::Joining);
        RealtimeChannel* second = m_bob->realtime().channel(QStringLiteral("acme_projects_realtime"));
        QCOMPARE(second, channel);
        connect(second->listenToPostgresChanges(on(QStringLiteral("acme_projects")), this),
            &PostgresChangesListener::changed, this, [&presence](const RealtimeChange& c) { presence(c); });
        // A second subscribe() on a channel that is still joining is allowed; each holder can call
        // it without knowing of the other.
        second->subscribe();
        // Called in both rows; in the first one no join was held.
        m_standIn->releaseJoins();

        QTRY_COMPARE(channel->state(), RealtimeChannel::State::Joined);
        QVERIFY(annWritesAProject(QStringLiteral("p1")));
        QTRY_COMPARE(liveSync.changes.size(), 1);
        QTRY_COMPARE(presence.changes.size(), 1);
        // Checked again after the changes, so that the late listener has not cost the channel its
        // join.
        QCOMPARE(channel->state(), RealtimeChannel::State::Joined);
    }

    void droppedSocketRejoinsItsChannels()
    {
        Received received;
        RealtimeChannel* channel = subscribedChannel(*m_bob, QStringLiteral("acme_projects_realtime"),
            {on(QStringLiteral("acme_projects"))}, &received);
        QVERIFY(channel);
        // Starts after the first join, so first() is the reaction to the dropped socket and not
        // the initial Subscribed.
        QSignalSpy status(channel, &RealtimeChannel::statusChanged);
        m_standIn->dropWebSockets();
        // The loss must be noticed before the state is polled. Otherwise the next line could pass
        // at once on the Joined left over from before the drop.
        QTRY_VERIFY(!m_bob->realtime().isConnected());
        QTRY_COMPARE(channel->state(), RealtimeChannel::State::Joined);
        QVERIFY(status.count() >= 2); // the error, then subscribed again
        QCOMPARE(
            status.first().at(0).value<RealtimeChannel::Status>(), RealtimeChannel::Status::ChannelError);
        QCOMPARE(status.last().at(0).value<RealtimeChannel::Status>(), RealtimeChannel::Status::Subscribed);

        QVERIFY(QCoro::waitFor(
            m_ann->table(QStringLiteral("acme_projects")).upsert(QJsonObject{{"id", "p1"}, {"name", "A"}}))
                    .ok());
        // The listener was connected once, before the drop, and still gets the change: the rejoin
        // keeps the channel object and its listeners.
        QTRY_COMPARE(received.changes.size(), 1);
    }

    // The backend is out of reach for several attempts in a row (a server restart, no signal on site);
    // the client keeps trying and joins once the server is back.
    void reconnectOutlastsAServerThatIsDown()
    {
        BackendStandIn::Options standInOptions;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            standInOptions.port = probe.serverPort();
        }
        auto down = SupabaseClient::create(
            BackendConfig{
                QStringLiteral("http://127.0.0.1:%1").arg(standInOptions.port), standInOptions.anonKey},
            fastBackendOptions());
        QVERIFY(down);
        auto client = std::move(down).value();
        RealtimeChannel* channel = client->realtime().channel(QStringLiteral("acme_presence"));
        channel->subscribe();
        QTest::qWait(400); // several refused attempts
        QVERIFY(!client->realtime().isConnected());

        BackendStandIn standIn(standInOptions);
        QVERIFY(standIn.start());
        // Three seconds is less than the five that QTRY_VERIFY allows by default, so the pauses
        // between attempts must not have grown beyond that during the outage.
        QTRY_VERIFY_WITH_TIMEOUT(client->realtime().isConnected(), 3000);
        QTRY_COMPARE(channel->state(), RealtimeChannel::State::Joined);
    }

    // A server (or something in between) that takes the connection and never answers the handshake
    // is given up after the time-out and tried again, as any other failed attempt.
    void unansweredHandshakeIsRetried()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The accepted sockets are kept but never read or answered. They are children of the
        // server and are deleted with it.
        QList<QTcpSocket*> taken;
        connect(
            &silent, &QTcpServer::newConnection, this, [&] { taken.append(silent.nextPendingConnection()); });
        SupabaseClientOptions options = fastBackendOptions();
        // Short enough for two attempts to fit into the three seconds allowed below: the first is
        // given up after half a second, then the second follows.
        options.realtime.connectTimeout = std::chrono::milliseconds(500);
        auto created = SupabaseClient::create(
            BackendConfig{
                QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), QStringLiteral("key")},
            options);
        QVERIFY(created);
        auto client = std::move(created).value();
        client->realtime().channel(QStringLiteral("acme_presence"))->subscribe();
        QTRY_COMPARE(taken.size(), 1);
        // The server neither answers nor closes, so a second connection can only come from the
        // client giving up the first.
        QTRY_VERIFY_WITH_TIMEOUT(taken.size() >= 2, 3000);
        // An accepted TCP connection doesn't count as connected; that takes the answered
        // handshake.
        QVERIFY(!client->realtime().isConnected());
    }

    void refusedJoinIsRetried()
    {
        // Just the next join is refused, so the second attempt succeeds. The test calls
        // subscribe() once, which leaves the retry to the client.
        m_standIn->refuseNextJoins(1);
        RealtimeChannel* channel = m_bob->realtime().channel(QStringLiteral("acme_presence"));
        QSignalSpy status(channel, &RealtimeChannel::statusChanged);
        channel->subscribe();
        QTRY_VERIFY(status.count() >= 2);
        QCOMPARE(status.at(0).at(0).value<RealtimeChannel::Status>(), RealtimeChannel::Status::ChannelError);
        // The second argument of the signal carries the reason, here the server's own message.
        QVERIFY(status.at(0).at(1).toString().startsWith(QStringLiteral("Unauthorized")));
        QCOMPARE(status.at(1).at(0).value<RealtimeChannel::Status>(), RealtimeChannel::Status::Subscribed);
    }

    // A filter the server rejects doesn't fail the join. The channel first reports Subscribed and
    // then, as a second status, ChannelError, so a caller that stops listening after the first
    // would miss the error.
    void badFilterIsReportedByTheServer()
    {
        Received received;
        RealtimeChannel* channel = m_bob->realtime().channel(QStringLiteral("acme_data_p1"));
        connect(channel->listenToPostgresChanges(
                    on(QStringLiteral("acme_areas"), QStringLiteral("project_id=like.p%")), this),
            &PostgresChangesListener::changed, this, [&received](const RealtimeChange& c) { received(c); });
        QSignalSpy status(channel, &RealtimeChannel::statusChanged);
        channel->subscribe();
        QTRY_COMPARE(status.count(), 2);
        QCOMPARE(status.at(0).at(0).value<RealtimeChannel::Status>(), RealtimeChannel::Status::Subscribed);
        QCOMPARE(status.at(1).at(0).value<RealtimeChannel::Status>(), RealtimeChannel::Status::ChannelError);
    }

    void leavingClosesTheChannel()
    {
        Received received;
        RealtimeChannel* channel = subscribedChannel(*m_bob, QStringLiteral("acme_projects_realtime"),
            {on(QStringLiteral("acme_projects"))}, &received);
        QVERIFY(channel);
        // Once the awaited leave is over the channel is already Closed, so the state is compared
        // without polling.
        QCoro::waitFor(channel->unsubscribe());
        QCOMPARE(channel->state(), RealtimeChannel::State::Closed);
        QVERIFY(QCoro::waitFor(
            m_ann->table(QStringLiteral("acme_projects")).upsert(QJsonObject{{"id", "p1"}, {"name", "A"}}))
                    .ok());
        // The write has succeeded, so there was a change to hear; the pause gives a stray delivery
        // the time to show up.
        QTest::qWait(50);
        QVERIFY(received.changes.isEmpty());
    }

    // Three token lifetimes pass under a joined channel, either refreshed ahead of expiry by the timer
    // (tokens of three seconds) or let run out, so that the server closes the channel for it each time.
    // The server's expiry is in whole seconds, so a token may live most of a second less than it says:
    // two-second tokens ran out before their half-life refresh on a busy machine.
    void channelOutlivesItsTokens_data()
    {
        QTest::addColumn<bool>("refreshedAhead");
        QTest::newRow("refreshed ahead of expiry") << true;
        QTest::newRow("closed by the server and rejoined") << false;
    }

    void channelOutlivesItsTokens()
    {
        QFETCH(bool, refreshedAhead);
        constexpr int kShortLifetimeSeconds = 3;
        BackendStandIn::Options standInOptions;
        // The second row uses an hour, which the test lets pass by moving the server's clock, so a
        // token expires there only when the test wants it to.
        standInOptions.accessTokenLifetimeSeconds = refreshedAhead ? kShortLifetimeSeconds : 3600;
        BackendStandIn standIn(standInOptions);
        QVERIFY(standIn.start());
        const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        standIn.addUser(QStringLiteral("cid@acme.test"), QStringLiteral("pw"), company);
        SupabaseClientOptions options = fastBackendOptions();
        // With the timer off in the second row, no refresh comes before the expiry, and the client
        // has to recover from the closed channel instead.
        options.autoRefreshToken = refreshedAhead;
        auto client = makeStandInClient(standIn, options);
        QVERIFY(QCoro::waitFor(
            client->auth().signInWithPassword(QStringLiteral("cid@acme.test"), QStringLiteral("pw")))
                    .ok());

        Received received;
        RealtimeChannel* channel = subscribedChannel(*client, QStringLiteral("acme_projects_realtime"),
            {on(QStringLiteral("acme_projects"))}, &received);
        QVERIFY(channel);
        QSignalSpy status(channel, &RealtimeChannel::statusChanged);
        // Read after the sign-in, so that only the token requests made during the three lifetimes
        // count.
        const int refreshesBefore = standIn.requestCount(QStringLiteral("/auth/v1/token"));
        for (int lifetime = 0; lifetime < 3; ++lifetime) {
            if (refreshedAhead) {
                QTest::qWait(kShortLifetimeSeconds * 1000);
            } else {
                standIn.advanceClock(3600);
                // Waits for the closing to be reported first; the channel is still Joined at the
                // moment the clock moves, and the state check alone could pass too early.
                QTRY_VERIFY(!status.isEmpty());
                QTRY_COMPARE(channel->state(), RealtimeChannel::State::Joined);
                // The expected text is exactly 17 characters long, so whatever the server adds
                // after it is ignored.
                QCOMPARE(status.first().at(1).toString().left(17), QStringLiteral("Token has expired"));
                QCOMPARE(status.last().at(0).value<RealtimeChannel::Status>(),
                    RealtimeChannel::Status::Subscribed);
                // Emptied so that first() in the next round is that round's expiry and not this
                // one's.
                status.clear();
            }
            // The ids p0, p1 and p2 make each write an insert. The write needs a valid token as
            // well, so it also shows that the renewed one is used for table requests.
            auto write = client->table(QStringLiteral("acme_projects"))
                             .upsert(QJsonObject{{"id", QStringLiteral("p%1").arg(lifetime)}, {"name", "A"}});
            QVERIFY(QCoro::waitFor(std::move(write)).ok());
            QTRY_COMPARE(received.changes.size(), lifetime + 1);
        }
        // At least one token request per lifetime; the timer may make more.
        QVERIFY(standIn.requestCount(QStringLiteral("/auth/v1/token")) >= refreshesBefore + 3);
        if (refreshedAhead)
            QVERIFY2(status.isEmpty(), "a channel whose token is refreshed in time is never closed");
        QCOMPARE(channel->state(), RealtimeChannel::State::Joined);
    }

    void presenceShowsBothAndForgetsWhoLeaves()
    {
        RealtimeChannel* annChannel = presenceChannel(*m_ann, QStringLiteral("acme_presence"));
        RealtimeChannel* bobChannel = presenceChannel(*m_bob, QStringLiteral("acme_presence"));
        QVERIFY(annChannel && bobChannel);
        QVERIFY(QCoro::waitFor(
            annChannel->track(QJsonObject{{"user_id", "ann"}, {"user_name", "Ann"}, {"device_id", "d1"}}))
                    .ok());
        QVERIFY(QCoro::waitFor(
            bobChannel->track(QJsonObject{{"user_id", "bob"}, {"user_name", "Bob"}, {"device_id", "d2"}}))
                    .ok());
        QTRY_COMPARE(presenceUsers(*annChannel), (QStringList{"ann", "bob"}));
        QTRY_COMPARE(presenceUsers(*bobChannel), (QStringList{"ann", "bob"}));

        // A re-track replaces the meta instead of adding one.
        QVERIFY(
            QCoro::waitFor(annChannel->track(QJsonObject{{"user_id", "ann"}, {"project_id", "p1"}})).ok());
        QTRY_COMPARE(presenceUsers(*bobChannel), (QStringList{"ann", "bob"}));

        // Set up before Ann leaves, as the signal may come while her unsubscribe() is still being
        // awaited.
        QSignalSpy left(bobChannel, &RealtimeChannel::presenceLeft);
        QCoro::waitFor(annChannel->unsubscribe());
        QTRY_COMPARE(presenceUsers(*bobChannel), (QStringList{"bob"}));
        QVERIFY(left.count() >= 1);

        // A client whose connection dies disappears as well.
        annChannel = presenceChannel(*m_ann, QStringLiteral("acme_presence_2"));
        // A second topic is used because Ann has left the first, while Bob is still on it.
        RealtimeChannel* bobSecond = presenceChannel(*m_bob, QStringLiteral("acme_presence_2"));
        QVERIFY(QCoro::waitFor(annChannel->track(QJsonObject{{"user_id", "ann"}})).ok());
        QTRY_COMPARE(presenceUsers(*bobSecond), (QStringList{"ann"}));
        // Ann's client goes without unsubscribe() or any other goodbye on the channel, so Bob's
        // side learns of it from the server. annChannel is not used after this.
        m_ann.reset();
        QTRY_COMPARE(presenceUsers(*bobSecond), QStringList());
    }

    // track() is called once, before the drop, so nothing in the test announces Ann again; her
    // entry after the rejoin is left to the client.
    void trackIsRestoredAfterRejoin()
    {
        RealtimeChannel* annChannel = presenceChannel(*m_ann, QStringLiteral("acme_presence"));
        RealtimeChannel* bobChannel = presenceChannel(*m_bob, QStringLiteral("acme_presence"));
        QVERIFY(QCoro::waitFor(annChannel->track(QJsonObject{{"user_id", "ann"}})).ok());
        QTRY_COMPARE(presenceUsers(*bobChannel), (QStringList{"ann"}));
        m_standIn->dropWebSockets();
        QTRY_COMPARE(annChannel->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(bobChannel->state(), RealtimeChannel::State::Joined);
        QTRY_COMPARE(presenceUsers(*bobChannel), (QStringList{"ann"}));
    }

    // The channel exists but subscribe() was never called. track() then finishes with an error
    // instead of waiting for a join that may never come.
    void trackNeedsAJoinedChannel()
    {
        RealtimeChannel* channel = m_bob->realtime().channel(QStringLiteral("acme_presence"));
        auto result = QCoro::waitFor(channel->track(QJsonObject{{"user_id", "bob"}}));
        QVERIFY(!result.ok());
    }

    void presenceDiffsWaitForTheState()
    {
        // Builds the presence entry of one key with a single meta. The same text serves as
        // reference and user id, since only the reference and the key matter here.
        auto metas = [](const char* ref) {
            return QJsonObject{{"metas",
                QJsonArray{QJsonObject{{"phx_ref", QLatin1String(ref)}, {"user_id", QLatin1String(ref)}}}}};
        };
        PresenceState state;
        QStringList joined, left;
        auto onJoin = [&](const QString& key, const PresenceState::Metas&) { joined.append(key); };
        auto onLeave = [&](const QString& key, const PresenceState::Metas&) { left.append(key); };
        // A diff before the state is held, then applied on top of it.
        QVERIFY(!state.syncDiff(QJsonObject{{"joins", QJsonObject{{"k2", metas("r2")}}},
                                    {"leaves", QJsonObject{{"k1", metas("r1")}}}},
            onJoin, onLeave));
        QVERIFY(state.entries().isEmpty());
        // The state brings k1, then the held diff adds k2 and removes k1. So k2 alone remains,
        // while the callbacks report joins of k1 and k2 and a leave of k1.
        state.syncState(QJsonObject{{"k1", metas("r1")}}, onJoin, onLeave);
        QCOMPARE(state.entries().keys(), QStringList{"k2"});
        QCOMPARE(joined, (QStringList{"k1", "k2"}));
        QCOMPARE(left, QStringList{"k1"});
        // A new state after a rejoin reports only the differences.
        joined.clear();
        left.clear();
        // k2 is already held with the reference r2 and is not reported again; only k3 is new, and
        // nobody is missing.
        state.syncState(QJsonObject{{"k2", metas("r2")}, {"k3", metas("r3")}}, onJoin, onLeave);
        QCOMPARE(joined, QStringList{"k3"});
        QVERIFY(left.isEmpty());
    }
};

QTEST_MAIN(TestRealtimeClient)
#include "tst_realtime_client.moc"

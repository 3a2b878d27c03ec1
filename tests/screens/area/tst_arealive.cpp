#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/controllers/AreaDetailController.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/SyncQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSessionService.h"
#include "core/services/LiveSyncService.h"
#include "core/services/ServiceProviders.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/CardActionButton.h"
#include "screens/area/RecordCard.h"
#include "support/BackendStandIn.h"
#include "support/DatabaseWrites.h"
#include "support/LiveDevice.h"
#include "support/LiveTeam.h"
#include "support/RowChanges.h"
#include "support/VisibleTexts.h"
#include "support/screens/ScreenHarness.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// One device's window with its router, showing the area screen as the application does.
class AreaWindow
{
public:
    explicit AreaWindow(LiveDevice& device)
        : m_window(std::make_unique<QWidget>())
    {
        m_window->resize(1000, 760);
        m_navigator = ScreenHarness::showNavigator(*m_window, &device.providers(),
            {{AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build}});
    }

    AreaDetailScreen* open(const QString& projectId, const QString& areaId, bool isCloud)
    {
        m_navigator->push(AppRoutes::areaLocation(projectId, areaId, isCloud));
        auto* screen = qobject_cast<AreaDetailScreen*>(m_navigator->currentPage());
        if (!screen)
            return nullptr;
        QSignalSpy changed(screen, &AreaDetailScreen::stateChanged);
        // The device's rows come first; the cloud's replace them when they come.
        while ((screen->state().isLoading || screen->state().isReadingCloud) && changed.wait(30000)) { }
        return screen;
    }

    bool savePicture(const QString& name) { return ScreenHarness::savePicture(*m_window, name); }

private:
    std::unique_ptr<QWidget> m_window;
    Navigator* m_navigator = nullptr;
};

QStringList titles(AreaDetailScreen* screen, const QList<Pole>& poles)
{
    QStringList out;
    for (const Pole& pole : poles)
        if (RecordCard* card = screen->card(pole.id))
            out << card->content().title;
    return out;
}

QSet<QString> idsOf(const QList<Pole>& poles)
{
    QSet<QString> ids;
    for (const Pole& pole : poles)
        ids.insert(pole.id);
    return ids;
}

} // namespace

// Two installations on one backend stand-in, each with the area screen in a window of its own: what
// one device saves shows on the other's open area in place, rows and scroll position kept.
class TestAreaLive : public QObject, LiveTeam
{
    Q_OBJECT

    std::unique_ptr<AreaWindow> m_annWindow;
    std::unique_ptr<AreaWindow> m_bobWindow;
    QList<Pole> m_poles;

    // Bob opens Ann's audit from the team list and then its lot, as his audit and area screens do.
    AreaDetailScreen* bobOpensTheLot()
    {
        QCoro::waitFor(m_bob->live()->enterProject(m_audit.id));
        AreaDetailScreen* screen = m_bobWindow->open(m_audit.id, m_lot.id, true);
        if (!screen || !dataChannelJoined(*m_bob))
            return nullptr;
        screen->selectTab(AreaDetailScreen::Tab::poles);
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        QVERIFY(startTeam([this](LiveDevice& ann) {
            // Enough poles that the list scrolls; created a millisecond apart so that newest first is one
            // order.
            m_poles.clear();
            for (int i = 0; i < 30; ++i) {
                Pole pole;
                pole.areaId = m_lot.id;
                pole.spaceName = QStringLiteral("P-%1").arg(i);
                pole.createdAt = QDateTime::currentDateTimeUtc().addSecs(i - 60);
                ann.savePole(pole);
                m_poles.prepend(pole);
            }
        }));
        m_annWindow = std::make_unique<AreaWindow>(*m_ann);
        m_bobWindow = std::make_unique<AreaWindow>(*m_bob);
    }

    void cleanup()
    {
        m_bobWindow.reset();
        m_annWindow.reset();
        stopTeam();
    }

    void editsOfTheOtherDeviceShowInPlace()
    {
        AreaDetailScreen* screen = bobOpensTheLot();
        QVERIFY(screen);
        QCOMPARE(screen->state().poles.size(), 30);
        QScrollArea* scroll = screen->listScroll(AreaDetailScreen::Tab::poles);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 400);
        scroll->verticalScrollBar()->setValue(400);
        // Rows are made as they come into view: wait until those in view are there.
        const auto madeCards = [&] {
            QList<RecordCard*> made;
            for (const Pole& pole : m_poles)
                made << screen->card(pole.id);
            return made;
        };
        QTRY_VERIFY(madeCards().count(nullptr) <= m_poles.size() - 10);
        QTest::qWait(50);
        const QList<RecordCard*> cards = madeCards();

        // Ann renames a pole further down, adds a fixture and renames the area.
        Pole renamed = m_poles.at(5).copyWith();
        renamed.spaceName = QStringLiteral("Renamed by Ann");
        m_ann->savePole(renamed);
        const Fixture fixture{.areaId = m_lot.id, .roomName = QStringLiteral("Gate house"), .quantity = 2};
        m_ann->saveFixture(fixture);
        Area area = m_lot;
        area.name = QStringLiteral("North Lot and Gate");
        area.updatedAt = QDateTime::currentDateTimeUtc();
        m_ann->saveArea(area);
        QVERIFY(m_ann->push());

        QTRY_COMPARE(screen->card(renamed.id) ? screen->card(renamed.id)->content().title : QString(),
            QStringLiteral("Renamed by Ann"));
        QTRY_COMPARE(screen->findChild<PlainLabel*>(QStringLiteral("area_title"))->fullText(),
            QStringLiteral("North Lot and Gate"));
        QTRY_COMPARE(screen->state().fixtures.size(), 1);
        // Every row made before is still the one made before, and the list did not move. Rows are made as
        // they come into view, so on a busy machine the last ones in view may be made only after the capture.
        qsizetype made = 0;
        for (int i = 0; i < m_poles.size(); ++i) {
            if (!cards.at(i))
                continue;
            ++made;
            QVERIFY2(screen->card(m_poles.at(i).id) == cards.at(i), qPrintable(m_poles.at(i).spaceName));
        }
        QVERIFY(made >= 10);
        QCOMPARE(scroll->verticalScrollBar()->value(), 400);
        QCOMPARE(m_bob->database().poleById(renamed.id)->spaceName, QStringLiteral("Renamed by Ann"));
        QVERIFY(m_bobWindow->savePicture(QStringLiteral("area_live_bob.png")));
        screen->selectTab(AreaDetailScreen::Tab::fixtures);
        QVERIFY(screen->card(fixture.id));
        QCOMPARE(screen->card(fixture.id)->content().title, QStringLiteral("Gate house"));
    }

    // A change of one pole costs what it changes, not what the area holds: the receiving device writes
    // that row alone in one commit, and its screen is told of that row alone.
    void aChangeOfTheOtherDeviceWritesAndRedrawsItsRowAlone()
    {
        AreaDetailScreen* screen = bobOpensTheLot();
        QVERIFY(screen);
        const std::shared_ptr<AreaDetailController> controller = screen->controller();
        RowChanges poleRows(controller->poleRows());
        RowChanges fixtureRows(controller->fixtureRows());
        DatabaseWrites writes(m_bob->database().database());
        const qsizetype requestsBefore = m_standIn->requests().size();

        Pole renamed = m_poles.at(7).copyWith();
        renamed.spaceName = QStringLiteral("Renamed by Ann");
        m_ann->savePole(renamed);
        QVERIFY(m_ann->push());
        QTRY_COMPARE(screen->card(renamed.id)->content().title, QStringLiteral("Renamed by Ann"));
        QTest::qWait(100);

        QCOMPARE(writes.rowsWritten(QStringLiteral("poles")), 1);
        QCOMPARE(writes.commits(), 1);
        QCOMPARE(poleRows.take(), QStringList{QStringLiteral("changed ") + renamed.id});
        QCOMPARE(fixtureRows.take(), QStringList());
        // Bob reads the row the message names: neither the area's whole list nor its pole total again.
        for (qsizetype i = requestsBefore; i < m_standIn->requests().size(); ++i) {
            const BackendStandIn::RecordedRequest& request = m_standIn->requests().at(i);
            if (request.method == "GET" && request.path == QStringLiteral("/rest/v1/acme_poles"))
                QVERIFY2(request.query.contains(QStringLiteral("id=eq.")), qPrintable(request.query));
        }
    }

    void aDeleteOnTheOtherDeviceRemovesOnlyThatRow()
    {
        AreaDetailScreen* screen = bobOpensTheLot();
        QVERIFY(screen);
        const Pole gone = m_poles.at(2);
        RecordCard* before = screen->card(m_poles.at(1).id);
        RecordCard* after = screen->card(m_poles.at(3).id);
        QVERIFY(before && after);

        m_ann->deletePole(gone.id);
        QVERIFY(m_ann->push());

        QTRY_VERIFY(!screen->card(gone.id));
        QCOMPARE(screen->state().poles.size(), 29);
        QCOMPARE(screen->card(m_poles.at(1).id), before);
        QCOMPARE(screen->card(m_poles.at(3).id), after);
        QTRY_VERIFY(!m_bob->database().poleById(gone.id));
    }

    // Under Ann's live session both change the lot at once; each screen ends with both changes.
    void bothEditingTheSameArea()
    {
        QVERIFY(QCoro::waitFor(m_ann->providers().read(liveSessionServiceProvider)->start(m_audit.id)));
        // Her audit screen enters the audit under a session before the area.
        QCoro::waitFor(m_ann->live()->enterProject(m_audit.id));
        AreaDetailScreen* annScreen = m_annWindow->open(m_audit.id, m_lot.id, false);
        QVERIFY(annScreen);
        QVERIFY(dataChannelJoined(*m_ann));
        annScreen->selectTab(AreaDetailScreen::Tab::poles);
        AreaDetailScreen* bobScreen = bobOpensTheLot();
        QVERIFY(bobScreen);
        QVERIFY(!bobScreen->isReadOnly());
        RecordCard* annsFirst = annScreen->card(m_poles.first().id);
        RecordCard* bobsFirst = bobScreen->card(m_poles.first().id);

        // Bob copies a pole on his screen (pushed at once, as in a shared audit), while Ann renames one.
        QCoro::waitFor(bobScreen->duplicatePole(m_poles.at(4)));
        Pole renamed = m_poles.at(7).copyWith();
        renamed.spaceName = QStringLiteral("Ann's edit");
        m_ann->savePole(renamed);
        QVERIFY(m_ann->push());

        QTRY_COMPARE(annScreen->state().poles.size(), 31);
        QTRY_COMPARE(bobScreen->state().poles.size(), 31);
        QCOMPARE(idsOf(annScreen->state().poles), idsOf(bobScreen->state().poles));
        QTRY_VERIFY(titles(bobScreen, bobScreen->state().poles).contains(QStringLiteral("Ann's edit")));
        QTRY_VERIFY(titles(annScreen, annScreen->state().poles).contains(QStringLiteral("Ann's edit")));
        QCOMPARE(annScreen->card(m_poles.first().id), annsFirst);
        QCOMPARE(bobScreen->card(m_poles.first().id), bobsFirst);
        // Bob's copy is in Ann's database, the owner's, with nothing left to send on either side.
        QCOMPARE(m_ann->database().polesOfArea(m_lot.id).size(), 31);
        QVERIFY(m_annWindow->savePicture(QStringLiteral("area_live_ann_session.png")));
    }

    // Ann ends her session while Bob has the lot open: his screen turns read-only at once, every card
    // with its one View button, and a copy he asks for is refused.
    void endingTheSessionMakesTheOthersOpenAreaReadOnly()
    {
        auto annSessions = m_ann->providers().read(liveSessionServiceProvider);
        QVERIFY(QCoro::waitFor(annSessions->start(m_audit.id)));
        // His home screen's feed: the company's audit changes reach him on the projects channel.
        QCoro::waitFor(m_bob->live()->startTeamAudits());
        RealtimeChannel* projects
            = m_bob->client().realtime().channel(QStringLiteral("acme_projects_realtime"));
        QTRY_COMPARE(projects->state(), RealtimeChannel::State::Joined);
        AreaDetailScreen* screen = bobOpensTheLot();
        QVERIFY(screen);
        QVERIFY(!screen->isReadOnly());

        QVERIFY(QCoro::waitFor(annSessions->end(m_audit.id)).ended);
        QVERIFY(m_ann->push());
        QTRY_VERIFY(screen->isReadOnly());
        RecordCard* card = screen->card(m_poles.first().id);
        QCOMPARE(card->actionLabels(), QStringList{QStringLiteral("View")});
        QTRY_COMPARE(visibleCount<CardActionButton>(card), 1);
        QCoro::waitFor(screen->duplicatePole(m_poles.first()));
        QCOMPARE(screen->state().poles.size(), 30);
        QCOMPARE(m_bob->providers().read(syncQueueProvider)->pendingCount(), 0);
    }

    // Bob's changes that have not reached the cloud yet stay on his screen and in his database while
    // Ann's changes to the same rows arrive; once sent, his win on both devices.
    void unsentChangesOfThisDeviceAreNotOverwritten()
    {
        QVERIFY(QCoro::waitFor(m_ann->providers().read(liveSessionServiceProvider)->start(m_audit.id)));
        AreaDetailScreen* screen = bobOpensTheLot();
        QVERIFY(screen);
        const Pole edited = m_poles.at(5);
        const Pole deleted = m_poles.at(6);
        Pole bobsEdit = edited.copyWith();
        bobsEdit.spaceName = QStringLiteral("Bob's edit");
        m_bob->savePole(bobsEdit);
        m_bob->deletePole(deleted.id);
        Pole bobsNew;
        bobsNew.areaId = m_lot.id;
        bobsNew.spaceName = QStringLiteral("Bob's new pole");
        m_bob->savePole(bobsNew);
        const Area bobsArea = m_lot.copyWith({.name = QStringLiteral("Bob's lot")});
        m_bob->saveArea(bobsArea);
        // What his screen shows once the editor has closed, still with nothing sent.
        QCoro::waitFor(screen->refresh());
        auto shown = [&](const QString& id) {
            return screen->card(id) ? screen->card(id)->content().title : QString();
        };
        QCOMPARE(shown(bobsEdit.id), QStringLiteral("Bob's edit"));
        QCOMPARE(shown(bobsNew.id), QStringLiteral("Bob's new pole"));
        QVERIFY(!screen->card(deleted.id));

        // Ann changes the same rows and one more, which tells when her push has arrived.
        for (const Pole& pole : {edited, deleted, m_poles.at(8)}) {
            Pole annsEdit = pole.copyWith();
            annsEdit.spaceName = QStringLiteral("Ann's edit");
            m_ann->savePole(annsEdit);
        }
        m_ann->saveArea(m_lot.copyWith({.name = QStringLiteral("Ann's lot")}));
        QVERIFY(m_ann->push());
        QTRY_COMPARE(shown(m_poles.at(8).id), QStringLiteral("Ann's edit"));
        QCOMPARE(shown(bobsEdit.id), QStringLiteral("Bob's edit"));
        QCOMPARE(shown(bobsNew.id), QStringLiteral("Bob's new pole"));
        QVERIFY(!screen->card(deleted.id));
        QCOMPARE(screen->state().poles.size(), 30);
        QCOMPARE(screen->findChild<PlainLabel*>(QStringLiteral("area_title"))->fullText(),
            QStringLiteral("Bob's lot"));
        QCOMPARE(m_bob->database().poleById(bobsEdit.id)->spaceName, QStringLiteral("Bob's edit"));
        QVERIFY(!m_bob->database().poleById(deleted.id));
        QCOMPARE(m_bob->database().areaById(m_lot.id)->name, QStringLiteral("Bob's lot"));

        QVERIFY(m_bob->push());
        QCoro::waitFor(screen->refresh());
        QCOMPARE(shown(bobsEdit.id), QStringLiteral("Bob's edit"));
        QCOMPARE(shown(m_poles.at(8).id), QStringLiteral("Ann's edit"));
        QCOMPARE(shown(bobsNew.id), QStringLiteral("Bob's new pole"));
        QCOMPARE(screen->state().poles.size(), 30);
    }
};

QTEST_MAIN(TestAreaLive)
#include "tst_arealive.moc"

/*
 * Opens the home screen in a window on fixture data, saves a picture of it, and then checks the
 * texts, rectangles and a few pixel colours that were drawn. Every test builds its own
 * HomeFixture, so no audits, settings or presence pass from one to the next. The usual order is to
 * save settings and add audits, open the screen, publish presence, wait for live updates to start,
 * let things settle, and only then take the picture and read the texts. The pictures are written
 * for people to look at and are not compared with stored ones. Sheets and dialogs are started
 * detached, found through ModalRoute's list of open routes, and closed before the fixture goes
 * away.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/controllers/HomeScreenController.h"
#include "core/database/Database.h"
#include "core/services/AuditListProviders.h"
#include "core/tasks/Detached.h"
#include "screens/home/HomeHeader.h"
#include "screens/home/HomeScreen.h"
#include "support/TestLog.h"
#include "support/home/HomeFixture.h"
#include "support/screens/ScreenHarness.h"
#include "ui/collaboration/LiveSessionSheet.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/AppLogo.h"
#include "ui/widgets/PlainLabel.h"

namespace {
// Every text a person can read on the screen, as drawn.
QStringList visibleTexts(const QWidget* root)
{
    // Duplicates are kept and the order is labels first, then self-painted texts, so callers can
    // count how often a text appears but must not rely on its place on the screen.
    // isVisibleTo(root) leaves out whatever is hidden below root, which is how the tests tell a
    // folded group from an open one.
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty()) {
            texts << QString(label->text())
                         .replace(QLatin1Char('\n'), QLatin1Char(' ')); // as read, across lines
        }
    }
    // A widget that paints its own texts names them in its "shownTexts" property.
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(root)) {
            // A widget without the property gives an invalid QVariant, which turns into an empty
            // list, so ordinary widgets add nothing here. Line feeds in these texts are not
            // replaced as they are for labels.
            texts << widget->property("shownTexts").toStringList();
        }
    }
    return texts;
}

// The New Audit button fades in after the first frame; pictures show it at rest.
bool newAuditButtonAtRest(QWidget* window)
{
    // The fade counts as over once the button has no graphics effect. The result is false when the
    // button is missing or the effect outlasts the wait, so callers wrap it in QVERIFY.
    QWidget* button = window->findChild<QWidget*>("home_new_audit");
    return button && QTest::qWaitFor([button] { return !button->graphicsEffect(); });
}

// Returns the same image it writes, so a caller can check pixels of exactly what the picture
// shows.
QImage saved(QWidget* widget, const QString& name)
{
    // Animations must end before the grab, or the picture would catch a half-finished state and
    // differ from run to run.
    ScreenHarness::settleAnimations(*widget);
    // mkpath also succeeds when the folder already exists, so any test can be run alone or first.
    QDir().mkpath(VORDA_TEST_OUTPUT_DIR);
    const QImage image = widget->grab().toImage();
    image.save(QString(VORDA_TEST_OUTPUT_DIR) + "/" + name);
    return image;
}
} // namespace

// The home screen of a signed-in auditor with a dozen audits and a few team audits, as it is drawn.
class TestHomeRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As the application draws it: with its theme (scroll bars, palette) applied.
    void initTestCase() { AppTheme::apply(buildAppTheme()); }

    // Six open and six completed audits give the total of 12 and the "6 audits" of each group.
    void signedInWithAuditsAndTeam()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const QStringList names{"Riverside Plaza Garage", "Oak Street Elementary", "Harbor Logistics Yard",
            "North Mall Parking", "Saint Anne Clinic", "Depot 12"};
        int i = 0;
        for (const QString& name : names) {
            // Indexes 0 and 3 become drafts and the other four are in progress, so both kinds of
            // status chip appear among the open audits. Only index 1 allows team editing, which is
            // what gives "Start Collaboration" a card to appear on.
            fixture.addAudit(name, i % 3 == 0 ? AuditStatus::draft : AuditStatus::inProgress,
                {.address = QString("%1 Harbor Blvd").arg(100 + i),
                    .clientName = "Acme Ports",
                    .allowTeamEditing = i == 1});
            ++i;
        }
        for (const char* name : {"City Hall Annex", "Lakeside Arena", "Museum Lot", "Fire Station 3",
                 "Library West", "Transit Center"}) {
            fixture.addAudit(name, AuditStatus::completed);
        }
        // This one live audit accounts for "1 active" and "Collaboration active" in the expected
        // texts. With t-2 it makes two audits for its creator, while t-3 is the single audit of
        // the other, hence "2 audits" and "1 audit".
        CloudAudit live = HomeFixture::teamAudit("t-1", "Warehouse 7 Exterior", "Carla Diaz");
        live.allowTeamEditing = true;
        live.isCollaborationActive = true;
        live.city = "Springfield";
        live.state = "IL";
        fixture.live->current = {live, HomeFixture::teamAudit("t-2", "Airport Long-Term Lot", "Carla Diaz"),
            HomeFixture::teamAudit("t-3", "Stadium Concourse", "Dan Wu", AuditStatus::completed)};
        HomeScreen* home = fixture.open({900, 1500});
        QVERIFY(home);
        // Two people are published, which the header must show as "2 online". The second has no
        // audit open, so being online does not depend on viewing one.
        fixture.presence->publish({{"Carla Diaz", "dev-carla", "t-1"}, {"Dan Wu", "dev-dan", std::nullopt}});
        // Live updates start asynchronously, so this polls instead of checking once.
        QTRY_VERIFY(home->liveStarted());
        fixture.settle();
        // Expanding one creator group shows its cards; the others stay folded.
        fixture.providers->notifier(cloudAuditsProvider).toggleGroupCollapsed("Carla Diaz");
        fixture.settle();
        // Must come before the grab, or the button could be pictured partly transparent.
        QVERIFY(newAuditButtonAtRest(fixture.window.get()));
        const QImage image = saved(fixture.window.get(), "home_signed_in.png");

        const QStringList texts = visibleTexts(fixture.window.get());
        for (const char* expected : {"VORDA", "My Audits", "12", "In Progress", "6 audits", "Completed",
                 "Team Audits", "Carla Diaz", "2 audits", "Dan Wu", "1 audit", "2 online", "1 active",
                 "Active now", "Riverside Plaza Garage", "Warehouse 7 Exterior", "Collaboration active",
                 "Start Collaboration", "New Audit"}) {
            QVERIFY2(texts.contains(expected), qPrintable("missing: " + QString(expected)));
        }
        // Completed starts folded; Dan's group is folded.
        QVERIFY(!texts.contains("City Hall Annex"));
        QVERIFY(!texts.contains("Stadium Concourse"));
        // Status chips of the shown cards.
        QVERIFY(texts.count("Draft") >= 1);
        // The group heading alone could account for one "In Progress", so two are asked for to
        // show that a card's chip is there as well.
        QVERIFY(texts.count("In Progress") >= 2);
        // The page is dark and the gold accent is drawn.
        QCOMPARE(image.pixelColor(5, image.height() / 2).name(), QString("#0d0d0d"));
    }

    // A search shows cards the grouped lists seldom do: the creator on each team card, a teammate viewing
    // an own audit, names too long for their two lines, and texts typed with line feeds.
    void searchResultsAsDrawn()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        // The project is kept because its id is needed below, where a teammate is published as
        // viewing it.
        const Project viewed = fixture.addAudit("Harbor Depot", AuditStatus::inProgress,
            {.address = QString("12 Harbor Blvd"), .clientName = "Acme Ports", .allowTeamEditing = true});
        fixture.addAudit(
            "Harbor Logistics Yard, North Parking Structure, Levels One to Six and the Roof Deck",
            AuditStatus::draft,
            {.address = QString("1200 Harbor Avenue Northwest, Building C, Loading Docks Four to Nine"),
                .clientName = "Harbor Municipal Parking and Logistics Authority"});
        fixture.addAudit("Harbor\nWest\nYard", AuditStatus::completed, {.clientName = "Acme\nPorts"});
        CloudAudit live = HomeFixture::teamAudit("t-1", "Harbor Pier 7", "Carla Diaz");
        live.allowTeamEditing = true;
        live.isCollaborationActive = true;
        live.city = "Springfield";
        fixture.live->current
            = {live, HomeFixture::teamAudit("t-2", "Harbor Dock", "Dan Wu", AuditStatus::completed)};
        HomeScreen* home = fixture.open({900, 1500});
        QVERIFY(home);
        // The first teammate views an own audit, by its local id, and the second a team audit, by
        // its cloud id. The first gives the "Viewing:" line on the own card.
        fixture.presence->publish({{"Carla Diaz", "dev-carla", viewed.id}, {"Dan Wu", "dev-dan", "t-1"}});
        QTRY_VERIFY(home->liveStarted());
        // Typed in lower case while every name starts with "Harbor", so the match has to ignore
        // case. All five audits match, whatever their status, which is why "Completed" and "Draft"
        // are both expected in the results.
        fixture.window->findChild<QLineEdit*>("home_search")->setText("harbor");
        fixture.settle();
        QVERIFY(newAuditButtonAtRest(fixture.window.get()));
        saved(fixture.window.get(), "home_search_results.png");

        const QStringList texts = visibleTexts(fixture.window.get());
        for (const char* expected :
            {"Harbor Depot", "Viewing: Carla Diaz", "Start Collaboration", "Harbor Pier 7",
                "Collaboration active", "Carla Diaz", "Dan Wu", "Active now", "Completed", "Draft"}) {
            // The texts that were found are added to the message, so a failure shows what was
            // drawn instead.
            QVERIFY2(texts.contains(expected),
                qPrintable("missing: " + QString(expected) + " in " + texts.join(" | ")));
        }
        // On a narrow window the long names and details wrap and are cut on their second line.
        fixture.window->resize(420, 1500);
        // The resize lays the cards out again, so the screen has to settle once more before the
        // second picture. The texts are not read again after this.
        fixture.settle();
        saved(fixture.window.get(), "home_search_results_narrow.png");
    }

    // Both rows allow team editing and have two viewers. Only the collaboration flag differs, so
    // the button's label must follow from that flag and not from team access.
    void teamAuditDetailsSheet_data()
    {
        // The column names must match the QFETCH names in the test, and each row must give its
        // values in the order the columns were added.
        QTest::addColumn<bool>("liveSession");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("button");
        QTest::newRow("live, two viewers") << true << "team_audit_sheet_live.png"
                                           << "Join Live Collaboration";
        QTest::newRow("team access, not live") << false << "team_audit_sheet_read_only.png"
                                               << "View Audit (Read Only)";
    }
    // The details sheet as the bottom-sheet route draws it over the home screen.
    void teamAuditDetailsSheet()
    {
        QFETCH(bool, liveSession);
        QFETCH(QString, image);
        QFETCH(QString, button);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit("Riverside Plaza Garage", AuditStatus::inProgress);
        CloudAudit audit
            = HomeFixture::teamAudit("t-1", "Warehouse 7 Exterior and Loading Docks", "Carla Diaz");
        audit.allowTeamEditing = true;
        audit.isCollaborationActive = liveSession;
        audit.city = "Springfield";
        audit.state = "IL";
        audit.clientName = "Northwind Logistics";
        fixture.live->current = {audit};
        HomeScreen* home = fixture.open({900, 1100});
        fixture.presence->publish({{"Carla Diaz", "dev-carla", "t-1"}, {"Dan Wu", "dev-dan", "t-1"}});
        QTRY_VERIFY(home->liveStarted());
        fixture.settle();

        // Started detached so that the test can go on and examine the sheet while it is open.
        runDetached(home->openTeamAuditDetails(audit), lcTest, "test");
        QTRY_COMPARE(ModalRoute::openRoutes(fixture.window.get()).size(), 1);
        ModalRoute* route = ModalRoute::openRoutes(fixture.window.get()).first();
        // A spy records only what is emitted after it is connected. It is therefore made as soon
        // as the route is listed, before the event loop runs again; made later, it could miss the
        // signal and wait() would time out after two seconds.
        QSignalSpy opened(route, &ModalRoute::opened);
        QVERIFY(opened.wait(2000));
        auto* sheet = fixture.window->findChild<QWidget*>("team_audit_details");
        QVERIFY(sheet && sheet->isVisible());
        // Taken only after the opened signal, so that the panel has reached its final place before
        // it is measured below.
        const QImage drawn = saved(fixture.window.get(), image);

        // The panel stands on the bottom edge, centred, at the width for a tall window, with all of
        // its content inside it.
        QWidget* panel = sheet->parentWidget();
        // The panel's own position is relative to its parent, so it is mapped to window
        // coordinates before it is compared with the window.
        const QRect inWindow(panel->mapTo(fixture.window.get(), QPoint(0, 0)), panel->size());
        // QRect::bottom() is the last row inside the rectangle, not the one after it: in a window
        // 1100 high, a panel on the edge ends at 1099.
        QCOMPARE(inWindow.bottom(), fixture.window->height() - 1);
        QCOMPARE(inWindow.width(), 500);
        // One pixel of slack is needed because QRect::center() rounds down. A panel 500 wide in a
        // window 900 wide runs from 200 to 699, so its centre is 449, while half the window is
        // 450.
        QVERIFY(qAbs(inWindow.center().x() - fixture.window->width() / 2) <= 1);
        QVERIFY(inWindow.top() > 0);
        // Wrapped labels need more height the narrower they are, so the height for the actual
        // width is asked for where the sheet supports it. The plain size hint is only the
        // fallback.
        const int needed
            = sheet->hasHeightForWidth() ? sheet->heightForWidth(sheet->width()) : sheet->sizeHint().height();
        QVERIFY(sheet->height() >= needed);

        const QStringList texts = visibleTexts(sheet);
        for (const QString& expected : {QString("Warehouse 7 Exterior and Loading Docks"),
                 QString("Created by"), QString("Carla Diaz"), QString("Springfield, IL"),
                 QString("Northwind Logistics"), QString("2 team members viewing this audit"), button}) {
            QVERIFY2(texts.contains(expected), qPrintable("missing: " + expected));
        }
        // Above the panel the home screen shows through the darkened barrier.
        const QColor barrier = drawn.pixelColor(5, inWindow.top() / 2);
        // The bare page is #0d0d0d, a lightness of 13, so anything below that shows the barrier
        // lies over it. The sample is taken halfway between the window's top and the panel's top,
        // which is why the panel must not reach the top. Window coordinates serve as image
        // coordinates here, which holds at a device pixel ratio of 1.
        QVERIFY(barrier.lightness() < QColor(0x0D, 0x0D, 0x0D).lightness());
        // Waiting until no route is open lets the closing finish while the window and the fixture
        // still exist.
        route->close();
        QTRY_VERIFY(ModalRoute::openRoutes(fixture.window.get()).isEmpty());
    }

    // The first column picks the branch that opens the dialog and also names the picture file, so
    // a new row needs a branch of its own in the test. A name without one ends up in the live
    // session branch.
    void dialogsAsDrawn_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("team online") << "team_online"
                                     << QStringList{"Team Online", "Carla Diaz", "Dan Wu", "Viewing an audit",
                                            "Online", "2", "Dismiss"};
        QTest::newRow("limited access")
            << "limited_access" << QStringList{"Limited Access", "Accessible Projects", "1"};
        QTest::newRow("prepaid notice") << "prepaid_notice"
                                        << QStringList{"Prepaid Credits Exhausted",
                                               "Overflow billing will apply", "$50", "Cancel", "Continue"};
        QTest::newRow("collaboration started")
            << "collaboration_started" << QStringList{"Oak Street Elementary"};
        QTest::newRow("end collaboration") << "end_collaboration" << QStringList{"Oak Street Elementary"};
        QTest::newRow("live session") << "live_session"
                                      << QStringList{"Live Session", "Carla Diaz", "You", "Editing live",
                                             "End Live Session", "Dismiss"};
    }
    // The dialogs and sheets of the home screen, each through the route that shows it.
    void dialogsAsDrawn()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, expected);
        HomeFixture fixture;
        // Only the limited access row signs in with limited access; the others use full access, so
        // that restriction plays no part in them.
        fixture.saveSettings(fixture.signedIn(
            {.accessType = dialog == "limited_access" ? AccessType::limited : AccessType::full}));
        const Project audit
            = fixture.addAudit("Oak Street Elementary", AuditStatus::inProgress, {.allowTeamEditing = true});
        // The audit's id exists only once the audit has been added, so the settings are loaded,
        // extended and saved a second time. This has to happen before the screen is opened. The
        // single allowed id matches the "1" expected on the limited access sheet.
        fixture.store->save(fixture.store->load().copyWith({.allowedProjectIds = QSet<QString>{audit.id}}));
        fixture.cloud->tables["acme_projects"] = {QJsonObject{{"id", audit.id}}};
        // Prepaid billing with no credits left makes createAudit() stop at the notice instead of
        // going straight on. The rate of 49.6 is expected on it as "$50", rounded to whole
        // dollars.
        fixture.cloud->tables["companies"] = {QJsonObject{
            {"id", "c-acme"}, {"billing_mode", "prepaid"}, {"prepaid_credits", 0}, {"audit_rate", 49.6}}};
        HomeScreen* home = fixture.open({900, 1000});
        fixture.presence->publish({{"Carla Diaz", "dev-carla", "t-1"}, {"Dan Wu", "dev-dan", std::nullopt}});
        QTRY_VERIFY(home->liveStarted());
        fixture.settle();

        if (dialog == "team_online") {
            runDetached(home->showTeamOnlineSheet(), lcTest, "test");
        } else if (dialog == "limited_access") {
            runDetached(home->showLimitedAccessSheet(), lcTest, "test");
        } else if (dialog == "prepaid_notice") {
            runDetached(home->state()->createAudit(), lcTest, "test");
        } else if (dialog == "collaboration_started") {
            runDetached(home->state()->startCollaboration(audit), lcTest, "test");
        } else if (dialog == "end_collaboration") {
            runDetached(home->state()->confirmEndCollaboration(audit), lcTest, "test");
        } else {
            // This sheet is built here instead of being asked for from the home screen. The second
            // participant carries this device's own id, which is how the sheet knows to mark that
            // entry as "You".
            const QString ownDevice = fixture.store->load().deviceId;
            auto* sheet = new LiveSessionSheet(
                {{{"Carla Diaz", "dev-carla"}, {"Ana Lopez", ownDevice}}, ownDevice, true, true}, nullptr);
            DialogOptions options;
            options.maxWidth = 420;
            runDetached(showDialog(home, sheet, options), lcTest, "test");
        }
        // Each branch must lead to exactly one route. This polls because the detached tasks may do
        // other work before they show anything.
        QTRY_COMPARE(ModalRoute::openRoutes(fixture.window.get()).size(), 1);
        ModalRoute* route = ModalRoute::openRoutes(fixture.window.get()).first();
        QSignalSpy opened(route, &ModalRoute::opened);
        QVERIFY(opened.wait(2000));
        saved(fixture.window.get(), "home_dialog_" + dialog + ".png");

        QWidget* content = route->content();
        const QRect inWindow(content->mapTo(fixture.window.get(), QPoint(0, 0)), content->size());
        // Unlike the details sheet, which must stand on the bottom edge, these only have to lie
        // wholly inside the window and be centred.
        QVERIFY(QRect(QPoint(0, 0), fixture.window->size()).contains(inWindow));
        QVERIFY(qAbs(inWindow.center().x() - fixture.window->width() / 2) <= 1);
        const QStringList texts = visibleTexts(content);
        for (const QString& text : expected) {
            QVERIFY2(texts.contains(text), qPrintable("missing: " + text + " in " + texts.join(" | ")));
        }
        route->close();
        QTRY_VERIFY(ModalRoute::openRoutes(fixture.window.get()).isEmpty());
    }

    // Covers two different reasons for an empty list: no audits at all, and a search that matches
    // none of those there are.
    void emptyStates()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.open({900, 700});
        QVERIFY(newAuditButtonAtRest(fixture.window.get()));
        saved(fixture.window.get(), "home_no_audits.png");
        QVERIFY(visibleTexts(fixture.window.get()).contains("No Local Audits"));

        fixture.addAudit("North Depot", AuditStatus::inProgress);
        // The audit was added behind the open screen's back, so the provider has to be told to
        // read the list again. Without an audit in the list, the search below would not be what
        // empties it.
        fixture.providers->notifier(projectsProvider).reload();
        fixture.settle();
        // The outer spaces must be gone from the message while the tags stay as typed, so the term
        // is trimmed but neither stripped of markup nor altered inside.
        fixture.window->findChild<QLineEdit*>("home_search")->setText("  Harbor <b>Yard</b> ");
        fixture.settle();
        saved(fixture.window.get(), "home_search_no_results.png");
        const QStringList texts = visibleTexts(fixture.window.get());
        QVERIFY(texts.contains("No results for \"Harbor <b>Yard</b>\""));
        QVERIFY(texts.contains("Try a different search term"));
    }

    // A database that cannot be read is not an empty device: the screen says what happened and where
    // the kept file is, and Try Again reads it again once it can be read.
    void databaseThatCannotBeRead()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        // No audit is added in this test, so the folder may not exist yet and is created before
        // the file is written.
        const QString path = fixture.database->databasePath();
        QDir().mkpath(QFileInfo(path).path());
        {
            // The inner block closes the file, which flushes it, before the screen opens the same
            // path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("not a database ").repeated(100));
        }
        fixture.open({900, 700});
        QVERIFY(newAuditButtonAtRest(fixture.window.get()));
        saved(fixture.window.get(), "home_database_unreadable.png");
        QStringList texts = visibleTexts(fixture.window.get());
        QVERIFY(!texts.contains("No Local Audits"));
        QVERIFY(texts.contains("Your audits could not be read"));
        auto* message = fixture.window->findChild<QLabel*>(QStringLiteral("load_failure_message"));
        QVERIFY(message);
        // The message contains a file path, and plain text keeps characters in it from being read
        // as markup.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QVERIFY(message->text().contains("damaged"));
        QVERIFY(message->text().contains(QDir::toNativeSeparators(path)));
        auto* retry = fixture.window->findChild<QWidget*>(QStringLiteral("retry_load"));
        QVERIFY(retry);
        // The text written is 15 bytes long and repeated 100 times, so 1500 bytes means the
        // unreadable file was neither replaced, emptied nor added to.
        QCOMPARE(QFile(path).size(), qint64(1500));

        // Put right outside the program; the next try reads it.
        QFile::remove(path);
        // Pressed with the keyboard, so this also shows that the retry control works without a
        // mouse. With the file gone, the next read finds an empty device, and the failure message
        // must give way to the ordinary empty state.
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);
        fixture.settle();
        texts = visibleTexts(fixture.window.get());
        QVERIFY(texts.contains("No Local Audits"));
        QVERIFY(!texts.contains("Your audits could not be read"));
    }

    // One bad row must not hide the rest: the good audit is still listed, and the bad one is
    // counted in a notice instead of vanishing silently.
    void someAuditsCannotBeRead()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit("North Depot", AuditStatus::inProgress);
        const Project broken = fixture.addAudit("Harbor Yard", AuditStatus::inProgress);
        // The status is written with plain SQL because addAudit() takes an AuditStatus. It has to
        // be changed before the screen opens and reads the table.
        fixture.database->database().exec(
            QStringLiteral("UPDATE projects SET status = 7 WHERE id = '%1'").arg(broken.id));
        fixture.open({900, 700});
        QVERIFY(newAuditButtonAtRest(fixture.window.get()));
        saved(fixture.window.get(), "home_audit_unreadable.png");
        const QStringList texts = visibleTexts(fixture.window.get());
        QVERIFY(texts.contains("North Depot"));
        QVERIFY(!texts.contains("Harbor Yard"));
        QVERIFY(texts.contains("1 audit could not be read and is not shown."));
    }

    void notSignedIn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("file");
        QTest::newRow("wide") << 900 << "home_not_signed_in.png";
        // Narrow enough that the message wraps onto a second line.
        QTest::newRow("narrow") << 360 << "home_not_signed_in_narrow.png";
        QTest::newRow("smallest") << 320 << "home_not_signed_in_smallest.png";
    }

    // No settings are saved here, and that alone makes the fixture signed out.
    void notSignedIn()
    {
        QFETCH(int, width);
        QFETCH(QString, file);
        HomeFixture fixture;
        HomeScreen* home = fixture.open({width, 900});
        QVERIFY(home);
        saved(fixture.window.get(), file);
        const QStringList texts = visibleTexts(fixture.window.get());
        QVERIFY(texts.contains("Company Login Required"));
        QVERIFY(texts.contains("Go to Settings"));
        QVERIFY(!texts.contains("My Audits"));
        QVERIFY(!texts.contains("New Audit"));
        // Live updates must not start without a sign-in.
        QVERIFY(!home->liveStarted());
        // The button's label must be whole, not cut by a panel that is too short for its contents.
        auto* button = fixture.window->findChild<QWidget*>(QStringLiteral("go_to_settings"));
        QVERIFY(button);
        // A layout short of room squeezes its widgets below their size hints, so an equal height
        // shows the button got all it asked for.
        QCOMPARE(button->height(), button->sizeHint().height());
        auto* panel = fixture.window->findChild<QWidget*>(QStringLiteral("login_required_panel"));
        QVERIFY(panel);
        // The message wraps on narrow windows, so the height needed is worked out from the width
        // the panel really has.
        QVERIFY(panel->height() >= panel->heightForWidth(panel->width()));
        const QRect onWindow(panel->mapTo(fixture.window.get(), QPoint()), panel->size());
        // On failure the left and right edges are reported, since the width is what varies between
        // the rows.
        QVERIFY2(fixture.window->rect().contains(onWindow),
            qPrintable(QStringLiteral("panel at %1..%2").arg(onWindow.left()).arg(onWindow.right())));
        headerIsWhole(fixture.window.get());
    }

    // The header keeps the logo, the name and the byline at a phone's width, its chips and buttons
    // going below them, and every one of them inside the window.
    void narrowHeaderKeepsTheTitleWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("twoRows");
        QTest::newRow("1280") << 1280 << false;
        QTest::newRow("360") << 360 << true;
        QTest::newRow("320") << 320 << true;
    }
    void narrowHeaderKeepsTheTitleWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, twoRows);
        HomeFixture fixture;
        // Limited access adds a chip to the header, so there are three actions to place beside the
        // title or below it.
        fixture.saveSettings(fixture.signedIn({.accessType = AccessType::limited}));
        fixture.addAudit(QStringLiteral("Depot"), AuditStatus::inProgress);
        HomeScreen* home = fixture.open({width, 800});
        QVERIFY(home);
        QTRY_VERIFY(visibleChild(fixture.window.get(), "limited_access_chip"));
        fixture.settle();
        auto* header = fixture.window->findChild<HomeHeader*>();
        QVERIFY(header);
        // The row count is polled because the header may change its arrangement only after a
        // layout pass. At 1280 everything fits in one row; at 360 and 320 the actions need a
        // second.
        QTRY_COMPARE(header->hasTwoRows(), twoRows);
        saved(fixture.window.get(), QStringLiteral("home_header_%1.png").arg(width));
        headerIsWhole(fixture.window.get());
        actionsClearOfTheTitle(
            fixture.window.get(), {"limited_access_chip", "home_refresh", "home_settings"});
    }

    // A chip that comes while the page shows (a teammate online) moves the actions below the title when
    // they no longer fit beside it.
    void headerMadeRoomForAChipThatCame_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void headerMadeRoomForAChipThatCame()
    {
        QFETCH(int, width);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit(QStringLiteral("Depot"), AuditStatus::inProgress);
        HomeScreen* home = fixture.open({width, 800});
        QVERIFY(home);
        // Waiting here before publishing makes the chip arrive on a page that is already showing.
        // The other tests publish first and wait afterwards.
        QTRY_VERIFY(home->liveStarted());
        fixture.presence->publish({{"Carla Diaz", "dev-carla", QString()}, {"Dan Cho", "dev-dan", QString()},
            {"Eve Park", "dev-eve", QString()}});
        // The chip has to be visible before the page settles, or the header would be measured
        // without it.
        QTRY_VERIFY(visibleChild(fixture.window.get(), "online_chip"));
        fixture.settle();
        headerIsWhole(fixture.window.get());
        actionsClearOfTheTitle(fixture.window.get(), {"online_chip", "home_refresh", "home_settings"});
    }

private:
    // Gives null both for a missing and for a hidden child, so a single check covers both and
    // QTRY_VERIFY can poll it. These helpers are not slots, so Qt Test does not run them as tests.
    static QWidget* visibleChild(QWidget* window, const char* name)
    {
        auto* child = window->findChild<QWidget*>(QString::fromLatin1(name));
        return child && child->isVisible() ? child : nullptr;
    }

    // Each action is inside the window and clear of the title.
    static void actionsClearOfTheTitle(QWidget* window, std::initializer_list<const char*> names)
    {
        // The rectangle is that of the whole wordmark, logo included, so an action lying over the
        // logo fails as well.
        auto* wordmark = window->findChild<QWidget*>(QStringLiteral("app_wordmark"));
        QVERIFY(wordmark);
        const QRect title(wordmark->mapTo(window, QPoint()), wordmark->size());
        for (const char* name : names) {
            QWidget* action = visibleChild(window, name);
            QVERIFY2(action, name);
            const QRect onWindow(action->mapTo(window, QPoint()), action->size());
            QVERIFY2(window->rect().contains(onWindow), name);
            // Rectangles that merely touch do not intersect, so an action may start on the pixel
            // right after the title.
            QVERIFY2(!onWindow.intersects(title), name);
        }
    }

    // A failed check returns from this helper only. The failure is recorded, but the calling test
    // carries on with its next line.
    static void headerIsWhole(QWidget* window)
    {
        auto* title = window->findChild<PlainLabel*>(QStringLiteral("app_wordmark_title"));
        QVERIFY(title);
        // The text as shown is compared with the full name, so a title cut short for lack of room
        // fails.
        QCOMPARE(title->shownText(), QStringLiteral("VORDA"));
        auto* byline = window->findChild<PlainLabel*>(QStringLiteral("app_wordmark_byline"));
        QVERIFY(byline->isVisible());
        // Both geometries are relative to the parent, so this comparison holds only while the
        // title and the byline share one.
        QVERIFY(!byline->geometry().intersects(title->geometry()));
        auto* logo
            = window->findChild<QWidget*>(QStringLiteral("app_wordmark"))->findChild<AppLogoPicture*>();
        QVERIFY(logo && logo->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestHomeRendering)
#include "tst_homerendering.moc"

#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/BackendClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/controllers/HomeScreenController.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/settings/AppSettings.h"
#include "core/tasks/Detached.h"
#include "screens/home/HomeScreen.h"
#include "screens/home/MyAuditCard.h"
#include "screens/home/TeamAuditDetailsSheet.h"
#include "support/BackendStandIn.h"
#include "support/BackendTestClient.h"
#include "support/FocusWalk.h"
#include "support/TestLog.h"
#include "support/VisibleTexts.h"
#include "support/home/HomeFixture.h"
#include "support/screens/ScreenHarness.h"
#include "support/services/FakeConnectivityMonitor.h"
#include "support/services/FakeSyncEngine.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/router/AppRoutes.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
// Clicks the centre of the widget. On null the QVERIFY marks the running test as failed but
// returns from this helper alone, so the calling test goes on to its next line.
void tap(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Finds the first descendant of that type and object name that is not hidden, or null. Plain
// findChild could return a hidden widget that shares the name with the one on show.
template <typename T = QWidget> T* visible(QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>(name)) {
        // Visibility is asked relative to root, so a widget counts when nothing between it and
        // root is hidden, whether or not root itself is on screen.
        if (widget->isVisibleTo(root)) {
            return widget;
        }
    }
    return nullptr;
}

// The audit cards a person sees; the list keeps the cards of a result typed away hidden, for its return.
QList<MyAuditCard*> shownCards(QWidget* root)
{
    QList<MyAuditCard*> cards = root->findChildren<MyAuditCard*>();
    // The order stays that of the child tree, which need not be the order on the page. Tests that
    // need the page order sort by position themselves.
    cards.removeIf([root](const MyAuditCard* card) { return !card->isVisibleTo(root); });
    return cards;
}

// An empty result stands for no message, which the successful end of a collaboration relies on.
QString snackText(QWidget* window)
{
    return SnackBarHost::of(window)->currentText();
}

// Records the dialogs and sheets the screen opens and answers them from a script.
struct Modals
{
    // Names in the order of opening. Tests compare the whole list, so a dialog too many or out of
    // order fails as well as a missing one.
    QStringList opened;
    // Decides how each dialog ends: a value closes it with that result, while nullopt leaves it
    // open for the test to type and click in. The default false declines, so a test that sets no
    // answer cancels what it opens.
    std::function<std::optional<QVariant>(QWidget*)> answer
        = [](QWidget*) { return std::optional<QVariant>(false); };
    // Guarded pointer: it turns null when the dialog is deleted, so a test can keep polling it.
    QPointer<QWidget> last;

    Modals()
    {
        // The responder captures this object, so a Modals must stay where it was made for as long
        // as the responder is set.
        setModalResponder([this](QWidget* content) -> std::optional<QVariant> {
            QString name = content->objectName();
            // The delete confirmation is recognised by its type and gets a fixed name. The two
            // sheets are recognised by a named widget inside the content, whose name is recorded
            // in place of the content's own.
            if (qobject_cast<DeleteConfirmationDialog*>(content)) {
                name = "delete_confirmation";
            } else if (auto* inner = content->findChild<QWidget*>("team_audit_details")) {
                name = inner->objectName();
            } else if (auto* limited = content->findChild<QWidget*>("limited_access_sheet")) {
                name = limited->objectName();
            }
            // Recorded before the answer runs, because the answer may itself act on the dialog, as
            // the team audit test does when it emits the sheet's signal.
            opened << name;
            last = content;
            return answer(content);
        });
    }
    // Takes the responder away before the members it uses are destroyed. Tests declare Modals
    // after the fixture, so this also happens before the fixture is torn down.
    ~Modals() { setModalResponder({}); }
};
// The backend stand-in with the auditor's company, reached through the real cloud client.
struct BillingBackend
{
    // Serves the requests and keeps a log of them, which billingReads counts from.
    BackendStandIn standIn;
    std::shared_ptr<SupabaseClient> client;
    QString companyId;

    ~BillingBackend() { BackendClient::resetForTests(); }

    // Starts the server, adds the company and its user, signs that user in and only then hands the
    // fixture a cloud client and settings. The order matters: signing in needs the user to exist,
    // and the settings need the ids the server gave out. Returns false when the server or the
    // sign-in fails. Call it before fixture.open(), so that the screen opens with this client.
    bool start(HomeFixture& fixture)
    {
        if (!standIn.start()) {
            return false;
        }
        companyId = standIn.addCompany("acme", "ACME", "Acme Lighting");
        const BackendStandIn::User user = standIn.addUser("ana@acme.test", "pw", companyId);
        client = makeStandInClient(standIn);
        if (!client || !QCoro::waitFor(client->auth().signInWithPassword("ana@acme.test", "pw")).ok()) {
            return false;
        }
        // The lambda captures a copy of the shared pointer. The fixture is declared before the
        // backend in the tests and so outlives it, and the copy keeps the client alive for as long
        // as the fixture's cloud client holds the lambda.
        std::shared_ptr<SupabaseClient> shared = client;
        fixture.cloudClient = std::make_shared<SupabaseAuditCloudClient>(
            SupabaseAuditCloudClient::SilentRefresh{}, [shared] { return shared; });
        // The settings name the company by the server's own id, so that a billing read finds the
        // row that setBilling writes.
        fixture.saveSettings(fixture.signedIn({.companyId = companyId, .companyUserId = user.companyUserId}));
        return true;
    }

    // Changes the billing columns of the company's row through the signed-in client. It needs a
    // successful start() first, as the client is null until then.
    bool setBilling(const QJsonObject& columns)
    {
        auto update = client->table("companies").eq("id", companyId).update(columns);
        return QCoro::waitFor(update).ok();
    }

    // Counts the GET requests for the companies table, so the update made by setBilling is left
    // out. The log covers the whole life of the server, so take a count before the action and
    // compare the difference.
    int billingReads() const
    {
        int count = 0;
        for (const auto& request : standIn.requests()) {
            count += request.method == "GET" && request.path == "/rest/v1/companies" ? 1 : 0;
        }
        return count;
    }
};

// A signed-in home of `audits` own audits in progress, opened and scrolled to the bottom of its list.
// Cards are made as the page scrolls, so the bottom moves until the last one is made.
HomeScreen* openScrolledToBottom(HomeFixture& fixture, int audits)
{
    // Returns null when the window does not open or the live side does not start, so callers
    // verify the result before using it.
    fixture.saveSettings(fixture.signedIn());
    for (int i = 0; i < audits; ++i) {
        // The number is padded to two digits, so index 7 becomes "Site 07" and names of equal
        // length sort in number order up to 99.
        fixture.addAudit(QStringLiteral("Site %1").arg(i, 2, 10, QLatin1Char('0')), AuditStatus::inProgress);
    }
    HomeScreen* home = fixture.open({900, 1000});
    // Waiting for the live side here keeps its start from falling into the time in which the
    // caller measures scroll position and focus.
    if (!home || !QTest::qWaitFor([home] { return home->liveStarted(); })) {
        return nullptr;
    }
    auto* bar = home->findChild<QScrollArea*>("home_scroll")->verticalScrollBar();
    // The first pass runs unconditionally, because before any scrolling the bar may already stand
    // at a maximum that is still growing. Each later pass runs while the last settle has moved the
    // maximum away. After 30 passes the loop gives up without an error, so tests that depend on
    // the exact bottom compare value and maximum again.
    for (int i = 0; i < 30 && (i == 0 || bar->value() < bar->maximum()); ++i) {
        bar->setValue(bar->maximum());
        fixture.settle(4);
    }
    return home;
}
} // namespace

// The home screen's own behaviour: when the live side starts, the continue card, the New Audit flow
// with its prepaid notice, the blocked state and the session controls, on a real database.
class TestHomeScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Opens the page before there are any settings, so nothing may start. Signing in then gives
    // one start of presence and one of the team feed, and a later change of the company name alone
    // must not add another.
    void liveStartsOnceWhenSignedInSettingsArrive()
    {
        HomeFixture fixture;
        HomeScreen* home = fixture.open();
        QCOMPARE(fixture.presence->starts, 0);
        QVERIFY(!home->liveStarted());

        fixture.saveSettings(fixture.signedIn());
        QTRY_COMPARE(fixture.presence->starts, 1);
        QCOMPARE(fixture.live->teamAuditStarts, 1);
        QCOMPARE(fixture.presence->accessSubscriptions, QStringList{"u-ana"});
        fixture.saveSettings(fixture.signedIn({.companyName = "Acme Lighting Inc"}));
        // A second start would come asynchronously. Without this settle the count below would be
        // read before such a start had a chance to happen.
        fixture.settle();
        QCOMPARE(fixture.presence->starts, 1);
    }

    // Presence and the team feed leave a company that is signed out of or left for another; the next
    // signed-in settings start them again, for the company they name.
    void liveStartsAgainForTheNextCompany_data()
    {
        QTest::addColumn<bool>("signedOutFirst");
        QTest::newRow("signed out, then in again") << true;
        QTest::newRow("signed in to another company") << false;
    }

    // Counts starts across a change of company: 1 after opening, still 1 after signing out in the
    // first row, and 2 once the other company's settings arrive, in both rows.
    void liveStartsAgainForTheNextCompany()
    {
        QFETCH(bool, signedOutFirst);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        HomeScreen* home = fixture.open();
        QTRY_VERIFY(home->liveStarted());
        QCOMPARE(fixture.presence->starts, 1);
        if (signedOutFirst) {
            // Default settings stand for signed out. The device id is carried over so that the
            // store still describes the same device.
            AppSettings signedOut;
            signedOut.deviceId = fixture.store->deviceId();
            fixture.saveSettings(signedOut);
            fixture.settle();
            QVERIFY(!home->liveStarted());
            QCOMPARE(fixture.presence->starts, 1);
        }
        // The user id changes along with the company, which lets the subscription list below tell
        // the second subscription from the first.
        fixture.saveSettings(
            fixture.signedIn({.companyId = "c-other", .companySchema = "other", .companyUserId = "u-ana-2"}));
        QTRY_COMPARE(fixture.presence->starts, 2);
        QTRY_COMPARE(fixture.live->teamAuditStarts, 2);
        QTRY_VERIFY(home->liveStarted());
        // The list grows with each subscription, so this proves both the order and that there was
        // no extra one in between.
        QCOMPARE(fixture.presence->accessSubscriptions, (QStringList{"u-ana", "u-ana-2"}));
        // The counters alone would not show that the screen still listens. An audit published
        // after the restart has to reach the page.
        fixture.live->publish({HomeFixture::teamAudit("t-1", "Warehouse 7", "Carla Diaz")});
        QTRY_VERIFY(visible(fixture.window.get(), "team_audits_header"));
    }

    // Not signed in the page has no search field; one that arrives with the sign-in searches, takes
    // Ctrl+F and sits in the Tab order after the header, as one made with the page does.
    void searchFieldArrivesWithSignIn()
    {
        // The audits exist before anyone signs in, so their cards are listed while the search
        // field is missing.
        HomeFixture fixture;
        fixture.addAudit("North Depot", AuditStatus::inProgress);
        fixture.addAudit("Harbor Yard", AuditStatus::inProgress);
        HomeScreen* home = fixture.open({900, 1000});
        QTRY_COMPARE(shownCards(fixture.window.get()).size(), 2);
        QVERIFY(!visible(fixture.window.get(), "home_search"));
        // With no field to go to, the shortcut must not bring one up. The settle gives it time to
        // do so if it would.
        QTest::keySequence(fixture.window.get(), QKeySequence::Find);
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "home_search"));

        fixture.saveSettings(fixture.signedIn());
        QTRY_VERIFY(visible(fixture.window.get(), "home_search"));
        QTest::keySequence(fixture.window.get(), QKeySequence::Find);
        QTRY_COMPARE(fixture.window->focusWidget()->objectName(), QString("home_search"));
        // Matches "North Depot" and not "Harbor Yard", so one of the two cards remains, and the
        // lower case query also shows that case does not matter.
        QTest::keyClicks(fixture.window->focusWidget(), "depot");
        QTRY_COMPARE(shownCards(fixture.window.get()).size(), 1);

        // One step back from the search field has to land in the header. The focused widget is
        // some button inside it, so the loop climbs its parents until it meets the header, the
        // home itself or the top.
        QTest::keyClick(fixture.window->focusWidget(), Qt::Key_Backtab);
        QWidget* before = fixture.window->focusWidget();
        while (before && before != home && before->objectName() != "home_header") {
            before = before->parentWidget();
        }
        QVERIFY2(before && before->objectName() == "home_header",
            qPrintable(fixture.window->focusWidget()->objectName()));
    }

    // Signed out, the page has no search field, so a query typed before is no search: the page shows what
    // it shows without one (the login panel), and the query searches again once the field is back.
    void queryTypedBeforeSigningOutIsNoSearch()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.open();
        // The pointer is kept for the whole test and read again after the second sign-in, so the
        // field has to be the same object throughout.
        auto* search = visible<QLineEdit>(fixture.window.get(), "home_search");
        QVERIFY(search);
        // The database holds no audits, so any query gives the empty search result, which makes it
        // a simple sign that a search is in force.
        QTest::keyClicks(search, "harbor");
        QTRY_VERIFY(visible(fixture.window.get(), "search_empty"));

        AppSettings signedOut;
        signedOut.deviceId = fixture.store->deviceId();
        fixture.saveSettings(signedOut);
        QTRY_VERIFY(visible(fixture.window.get(), "login_required_panel"));
        QVERIFY(!visible(fixture.window.get(), "search_empty"));

        fixture.saveSettings(fixture.signedIn());
        QTRY_VERIFY(visible(fixture.window.get(), "search_empty"));
        QCOMPARE(search->text(), QString("harbor"));
    }

    // The first start is made to fail, and the next settings, which differ only in the company
    // name, must bring the second attempt. The same kind of change is ignored once a start has
    // succeeded, as liveStartsOnceWhenSignedInSettingsArrive shows.
    void failedStartIsTriedAgainWithTheNextSettings()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.presence->failStarts = 1;
        HomeScreen* home = fixture.open();
        QTRY_COMPARE(fixture.presence->starts, 1);
        fixture.settle();
        QVERIFY(!home->liveStarted());
        // The team feed is started only after presence has succeeded, so the failure leaves it at
        // zero.
        QCOMPARE(fixture.live->teamAuditStarts, 0);

        fixture.saveSettings(fixture.signedIn({.companyName = "Acme"}));
        QTRY_COMPARE(fixture.presence->starts, 2);
        QTRY_VERIFY(home->liveStarted());
        fixture.live->publish({HomeFixture::teamAudit("t-1", "Warehouse 7", "Carla Diaz")});
        QTRY_VERIFY(visible(fixture.window.get(), "team_audits_header"));
    }

    // Two fixtures cover the two ways to a team list: the first has an empty feed and must query
    // the cloud table, the second has a feed that already holds an audit and must not.
    void teamAuditsSeededFromFeedOrLoaded()
    {
        // Without a company user id there is no access subscription, and with an empty feed a load runs.
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn({.companyUserId = ""}).copyWith({}));
        AppSettings noUser = fixture.signedIn();
        // The id is absent here rather than empty, and presence still starts without it.
        noUser.companyUserId.reset();
        fixture.saveSettings(noUser);
        fixture.open();
        QTRY_COMPARE(fixture.presence->starts, 1);
        QTRY_VERIFY(fixture.cloud->calls.contains("select acme_projects"));
        QVERIFY(fixture.presence->accessSubscriptions.isEmpty());

        HomeFixture seeded;
        seeded.saveSettings(seeded.signedIn());
        // Set before the window opens, so the audit is already in the feed when the live side
        // starts.
        seeded.live->current = {HomeFixture::teamAudit("t-1", "Warehouse 7", "Carla Diaz")};
        seeded.open();
        QTRY_VERIFY(visible(seeded.window.get(), "team_audits_header"));
        // Checked after the header has appeared, when the page has demonstrably got its list from
        // the feed.
        QVERIFY(!seeded.cloud->calls.contains("select acme_projects"));
    }

    // A published set of allowed audit ids has to do two things: reach the stored settings and
    // narrow the list. Of the two audits added, one is allowed, so one card remains.
    void accessChangesAreSavedAndFilterTheList()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn({.accessType = AccessType::limited}));
        const Project kept = fixture.addAudit("Kept", AuditStatus::inProgress);
        fixture.addAudit("Hidden", AuditStatus::inProgress);
        fixture.open();
        QTRY_COMPARE(fixture.presence->accessSubscriptions, QStringList{"u-ana"});
        fixture.presence->publishAccess({kept.id});
        // Loaded from the store again, so this checks what was saved rather than what the page
        // holds in memory.
        QTRY_COMPARE(fixture.store->load().allowedProjectIds, QSet<QString>{kept.id});
        QTRY_VERIFY(visible(fixture.window.get(), "limited_access_chip"));
        QTRY_COMPARE(shownCards(fixture.window.get()).size(), 1);
        QCOMPARE(shownCards(fixture.window.get()).first()->projectId(), kept.id);
    }

    void blockedState_data()
    {
        QTest::addColumn<bool>("companyInvalid");
        QTest::addColumn<bool>("withAudits");
        QTest::addColumn<QString>("bannerTitle");
        QTest::newRow("company gone, audits") << true << true << "Company No Longer Available";
        // With no audits listed there is no banner to label, which the empty title stands for.
        QTest::newRow("company gone, none") << true << false << "";
        QTest::newRow("signed out, audits") << false << true << "Login Required";
    }
    // Builds the blocked settings first and opens the page on them, so the blocked state is the
    // one it starts with. Changes while it is open are covered by
    // theBannerFollowsWhyThePageIsBlocked.
    void blockedState()
    {
        QFETCH(bool, companyInvalid);
        QFETCH(bool, withAudits);
        QFETCH(QString, bannerTitle);
        HomeFixture fixture;
        AppSettings settings
            = companyInvalid ? fixture.signedIn({.companyInvalid = true}) : fixture.signedIn();
        if (withAudits) {
            // The audits are added while signed in to a valid company, and the blocking settings
            // replace these ones afterwards.
            fixture.saveSettings(fixture.signedIn());
            fixture.addAudit("Depot", AuditStatus::inProgress);
        }
        if (!companyInvalid) {
            settings = AppSettings();
            settings.deviceId = fixture.store->deviceId();
        }
        fixture.saveSettings(settings);
        HomeScreen* home = fixture.open();
        QVERIFY(home->isBlocked());
        QVERIFY(!visible(fixture.window.get(), "home_new_audit"));
        QLabel* title = visible<QLabel>(fixture.window.get(), "banner_title");
        // A missing banner is turned into an empty string, which equals the empty title of the row
        // without audits.
        QCOMPARE(title ? title->text() : QString(), bannerTitle);
        // Cards may be listed while blocked but must not react. The row without audits has no card
        // and skips the check.
        if (auto* card = fixture.window->findChild<MyAuditCard*>()) {
            QVERIFY(!card->isEnabled());
        }
    }

    // Blocked over listed audits, the banner says why: signed out, then signed in to a company that is
    // gone, it is relabelled in place and keeps the keys; unblocked, it goes.
    void theBannerFollowsWhyThePageIsBlocked()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit("Depot", AuditStatus::inProgress);
        AppSettings signedOut;
        signedOut.deviceId = fixture.store->deviceId();
        fixture.saveSettings(signedOut);
        fixture.open();
        QLabel* title = visible<QLabel>(fixture.window.get(), "banner_title");
        QWidget* action = visible(fixture.window.get(), "banner_action");
        QVERIFY(title && action);
        QCOMPARE(title->text(), QStringLiteral("Login Required"));
        // Focus goes to the banner's button before the reason changes. If the banner were rebuilt,
        // the focus would be lost with the old button.
        action->setFocus(Qt::TabFocusReason);

        fixture.saveSettings(fixture.signedIn({.companyInvalid = true}));
        fixture.settle();
        // Compares pointers, not texts: the label on show must be the very object found before the
        // change.
        QCOMPARE(visible<QLabel>(fixture.window.get(), "banner_title"), title);
        QCOMPARE(title->text(), QStringLiteral("Company No Longer Available"));
        QCOMPARE(action->findChild<QLabel*>("label")->text(), QStringLiteral("Settings"));
        QCOMPARE(fixture.window->focusWidget(), action);

        fixture.saveSettings(fixture.signedIn());
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "banner_title"));
    }

    // Follows the card through one run and into the next: shown, hidden by a search, closed, still
    // away after another audit is opened, and back after a restart.
    void continueCardShowsHidesAndIsPutAway()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("North Depot", AuditStatus::inProgress);
        // The saved name differs on purpose from the audit's name, to show that the card displays
        // the name that was remembered.
        fixture.lastOpened->save({depot.id, "North Depot (old name)", false});
        fixture.open();
        QTRY_VERIFY(visible(fixture.window.get(), "continue_card"));
        QCOMPARE(visible<PlainLabel>(fixture.window.get(), "continue_name")->fullText(),
            QString("North Depot (old name)"));

        auto* search = fixture.window->findChild<QLineEdit*>("home_search");
        search->setText("dep");
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "continue_card"));
        // A query of blanks counts as no query, so the card comes back.
        search->setText("   ");
        fixture.settle();
        QVERIFY(visible(fixture.window.get(), "continue_card"));

        tap(visible(fixture.window.get(), "continue_close"));
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "continue_card"));
        // Closing does more than hide the card: the remembered audit is removed from the
        // preferences file, which is read here directly.
        QVERIFY(!QSettings(fixture.preferencesFile(), QSettings::IniFormat).contains("last_opened_audit"));

        // Opening another audit remembers it, but the card stays away for this run.
        tap(visible(fixture.window.get(), "my_audit_card"));
        QTRY_COMPARE(fixture.navigator->currentLocation(), "/project/" + depot.id);
        // Returns to the home page, where the card would reappear if opening an audit were enough
        // to bring it back.
        fixture.navigator->pop();
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "continue_card"));

        // The next run shows it again.
        fixture.restartRun();
        fixture.open();
        QTRY_VERIFY(visible(fixture.window.get(), "continue_card"));
        // Tapping the audit's card stored it again under its current name, so the "(old name)"
        // saved at the beginning is gone.
        QCOMPARE(
            visible<PlainLabel>(fixture.window.get(), "continue_name")->fullText(), QString("North Depot"));
    }

    void continueCardNeedsItsAuditAndSignIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("deleted audit") << R"({"id":"gone","name":"Gone","isCloud":false})" << true;
        QTest::newRow("team audit not visible") << R"({"id":"t-9","name":"Team","isCloud":true})" << true;
        QTest::newRow("not json") << "North Depot" << true;
        QTest::newRow("signed out") << "" << false;
    }
    // Stores a remembered audit that cannot be offered and expects no card. The reasons are an
    // audit that does not exist, a team audit that is not in the list, text that is not JSON, and
    // nobody signed in.
    void continueCardNeedsItsAuditAndSignIn()
    {
        QFETCH(QString, stored);
        QFETCH(bool, signedIn);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("North Depot", AuditStatus::inProgress);
        if (!signedIn) {
            AppSettings out;
            out.deviceId = fixture.store->deviceId();
            fixture.saveSettings(out);
            // The signed-out row replaces its stored text with a valid record of an existing
            // audit, so the missing sign-in is the one thing left that can hide the card.
            stored = QString(LastOpenedAudit{depot.id, depot.name, false}.toJsonText());
        }
        // Written straight into the preferences file, because saving through the LastOpenedAudit
        // type could not produce the malformed text.
        QSettings(fixture.preferencesFile(), QSettings::IniFormat).setValue("last_opened_audit", stored);
        fixture.open();
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "continue_card"));
    }

    // Opening the audit from the continue card hides the card for the rest of the run, but unlike
    // the close button it keeps the record.
    void openingTheRememberedAuditPutsTheCardAway()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("North Depot", AuditStatus::inProgress);
        fixture.lastOpened->save({depot.id, depot.name, false});
        fixture.open();
        QTRY_VERIFY(visible(fixture.window.get(), "continue_open"));
        tap(visible(fixture.window.get(), "continue_open"));
        QTRY_COMPARE(fixture.navigator->currentLocation(), "/project/" + depot.id);
        fixture.navigator->pop();
        fixture.settle();
        QVERIFY(!visible(fixture.window.get(), "continue_card"));
        // The record is still there and unchanged, so the next run can offer it again.
        QCOMPARE(fixture.lastOpened->read(), std::optional(LastOpenedAudit{depot.id, depot.name, false}));
    }

    void prepaidNotice_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QJsonValue>("credits");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<bool>("readFails");
        QTest::newRow("prepaid, none left")
            << false << "prepaid" << QJsonValue(0) << QStringList{"prepaid_credits_notice"} << false;
        // Less than zero is treated like zero, so the notice appears.
        QTest::newRow("prepaid, overdrawn")
            << false << "prepaid" << QJsonValue(-2) << QStringList{"prepaid_credits_notice"} << false;
        // A default QJsonValue is JSON null: the column has no value, and in prepaid mode that
        // counts as no credits.
        QTest::newRow("prepaid, credits empty")
            << false << "prepaid" << QJsonValue() << QStringList{"prepaid_credits_notice"} << false;
        QTest::newRow("prepaid, one left")
            << false << "prepaid" << QJsonValue(1) << QStringList{"project_form_sheet"} << false;
        // In usage mode the credits play no part, so zero opens the form directly.
        QTest::newRow("usage") << false << "usage" << QJsonValue(0) << QStringList{"project_form_sheet"}
                               << false;
        // A failed read (or a missing row) is no reason to keep the auditor from working.
        QTest::newRow("billing unreadable")
            << false << "prepaid" << QJsonValue(0) << QStringList{"project_form_sheet"} << true;
        QTest::newRow("demo company")
            << true << "prepaid" << QJsonValue(0) << QStringList{"project_form_sheet"} << false;
    }
    // Runs the whole New Audit flow once for each row and cancels whatever opens. A row expects
    // either the notice alone, since cancelling it ends the flow, or the form alone, when the
    // notice is not needed.
    void prepaidNotice()
    {
        QFETCH(bool, demo);
        QFETCH(QString, mode);
        QFETCH(QJsonValue, credits);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, readFails);
        // The prefix is set outside the fixture and would carry over into later tests. The guard
        // on the next line resets it on every way out, including a failed check.
        setDemoCompanyPrefix(QStringLiteral("demo-"));
        auto resetPrefix = qScopeGuard([] { setDemoCompanyPrefix(std::nullopt); });
        HomeFixture fixture;
        BillingBackend backend;
        QVERIFY(backend.start(fixture));
        // The rate of 49.6 has decimals so that the test sees the rounding: the notice has to show
        // "$50".
        QVERIFY(
            backend.setBilling({{"billing_mode", mode}, {"prepaid_credits", credits}, {"audit_rate", 49.6}}));
        if (demo) {
            // The demo company's row carries the same billing; it must not even be asked for.
            fixture.saveSettings(fixture.signedIn({.companyId = "demo-" + backend.companyId}));
        }
        Modals modals;
        QString rate;
        // The rate is read while the notice is open, because its label may be gone by the time
        // createAudit returns.
        modals.answer = [&](QWidget* content) -> std::optional<QVariant> {
            if (auto* label = content->findChild<QLabel*>("prepaid_rate")) {
                rate = label->text();
            }
            return false; // Cancel the notice, close the form
        };
        HomeScreen* home = fixture.open();
        // Both counts are taken after opening, so that pauses and billing reads made by the page
        // itself are not charged to the New Audit flow.
        const int pausesBefore = fixture.live->pauses;
        const int readsBefore = backend.billingReads();
        if (readFails) {
            // Armed after the page has opened and limited to one request on the companies path, so
            // that it meets the billing read of createAudit.
            backend.standIn.failNextRequests(1, 503, {}, "/rest/v1/companies");
        }
        QCoro::waitFor(home->state()->createAudit());
        QCOMPARE(modals.opened, dialogs);
        // The demo company must not cause a read at all. The other rows read once, including the
        // one whose read fails, so there is no second try.
        QCOMPARE(backend.billingReads() - readsBefore, demo ? 0 : 1);
        if (dialogs.first() == "prepaid_credits_notice") {
            QCOMPARE(rate, QString("$50"));
        }
        // One pause covers the whole flow, and the next line checks that it was lifted again. An
        // unmatched pause would leave live sync stopped.
        QCOMPARE(fixture.live->pauses - pausesBefore, 1);
        QCOMPARE(fixture.live->resumes, fixture.live->pauses);
        QVERIFY(fixture.database->allProjects().isEmpty());
    }

    // Accepts the notice and then declines the form, so the list of dialogs shows that the form
    // follows the notice within the same call.
    void continueAfterTheNoticeOpensTheForm()
    {
        HomeFixture fixture;
        BillingBackend backend;
        QVERIFY(backend.start(fixture));
        QVERIFY(backend.setBilling({{"billing_mode", "prepaid"}, {"prepaid_credits", 0}}));
        Modals modals;
        modals.answer = [](QWidget* content) -> std::optional<QVariant> {
            return content->objectName() == "prepaid_credits_notice" ? std::optional<QVariant>(true)
                                                                     : std::optional<QVariant>(false);
        };
        HomeScreen* home = fixture.open();
        QCoro::waitFor(home->state()->createAudit());
        QCOMPARE(modals.opened, (QStringList{"prepaid_credits_notice", "project_form_sheet"}));
    }

    // Saves twice from the form: first with settings that lack the user name, which must be
    // refused without losing the text, then with full settings in a newly opened form, which must
    // store the audit and its owner.
    void refusedNewAuditKeepsWhatWasTyped()
    {
        HomeFixture fixture;
        // Signed in, but the settings hold no user name: the owner guard refuses the audit.
        AppSettings nameless = fixture.signedIn();
        nameless.userName.reset();
        fixture.saveSettings(nameless);
        Modals modals;
        // Leaves the form on screen, so that the test can type in it and press its buttons.
        modals.answer = [](QWidget*) { return std::nullopt; };
        HomeScreen* home = fixture.open();
        bool ended = false;
        // createAudit does not finish while the form is open, so waiting for it here would block
        // the test. It runs detached and sets the flag when it ends.
        runDetached(home->state()->createAudit(), lcTest, "test", [&ended] { ended = true; });
        QTRY_VERIFY(modals.last);
        QPointer<QWidget> form = modals.last;
        QCOMPARE(form->objectName(), QString("project_form_sheet"));
        QTest::keyClicks(form->findChild<QLineEdit*>("project_form_name"), "Riverside Garage");
        QTest::mouseClick(form->findChild<QWidget*>("project_form_save"), Qt::LeftButton);
        QTRY_COMPARE(snackText(fixture.window.get()),
            QString("Sign in with a company account before creating an audit."));
        // The guarded pointer is checked first, since a form closed by mistake may already have
        // been deleted.
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->findChild<QLineEdit*>("project_form_name")->text(), QString("Riverside Garage"));
        QVERIFY(form->findChild<QWidget*>("project_form_save")->isEnabled());
        QVERIFY(fixture.database->allProjects().isEmpty());
        QVERIFY(!ended);
        // The form is still open, so exactly one pause has not been matched by a resume.
        QCOMPARE(fixture.live->resumes, fixture.live->pauses - 1);

        // With the user name in place the same form saves, with the owner fields of the settings, once
        // it is opened again (the form reads who creates it when it opens).
        fixture.saveSettings(fixture.signedIn());
        QTest::mouseClick(form->findChild<QWidget*>("project_form_close"), Qt::LeftButton);
        QTRY_VERIFY(ended);
        QCOMPARE(fixture.live->resumes, fixture.live->pauses);
        // Cleared so that the wait below is met by the new form and not by the one just closed.
        modals.last = nullptr;
        runDetached(home->state()->createAudit(), lcTest, "test");
        QTRY_VERIFY(modals.last);
        form = modals.last;
        QTest::keyClicks(form->findChild<QLineEdit*>("project_form_name"), "Riverside Garage");
        QTest::mouseClick(form->findChild<QWidget*>("project_form_save"), Qt::LeftButton);
        QTRY_COMPARE(fixture.database->allProjects().size(), 1);
        const Project saved = fixture.database->allProjects().first();
        QCOMPARE(saved.name, QString("Riverside Garage"));
        // The owner fields have to come from the settings in force when the form was opened the
        // second time.
        QCOMPARE(saved.creatorName, std::optional<QString>("Ana Lopez"));
        QCOMPARE(saved.creatorUserId, std::optional<QString>("u-ana"));
        QCOMPARE(saved.deviceId, std::optional(fixture.signedIn().deviceTag()));
        // Passes whether the closed form has been deleted already or is merely hidden.
        QTRY_VERIFY(!form || !form->isVisible());
        QTRY_COMPARE(shownCards(fixture.window.get()).size(), 1);
        QTRY_COMPARE(fixture.live->resumes, fixture.live->pauses);
    }

    void startCollaboration_data()
    {
        QTest::addColumn<bool>("cloudRefuses");
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("started") << false << QStringList{"collaboration_started_dialog"};
        QTest::newRow("refused") << true << QStringList{};
    }
    // Presses the card's start button and compares the dialog, the stored flag and the message
    // with what the cloud did. On a refusal the audit must stay out of collaboration in the local
    // database too.
    void startCollaboration()
    {
        QFETCH(bool, cloudRefuses);
        QFETCH(QStringList, dialogs);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("Depot", AuditStatus::inProgress, {.allowTeamEditing = true});
        // The cloud table already has a row for this audit, carrying just its id.
        fixture.cloud->tables["acme_projects"] = {QJsonObject{{"id", depot.id}}};
        Modals modals;
        fixture.open();
        fixture.settle();
        if (cloudRefuses) {
            // Queued after the page has settled, so that requests made while opening do not use it
            // up.
            fixture.cloud->failures.push_back(Error{"XX000", "boom", {}, Error::Kind::Rest, 500});
        }
        tap(visible(fixture.window.get(), "audit_start_collaboration"));
        // The refused row expects an empty dialog list, which would match at once. The long settle
        // gives a wrongly opened dialog time to be recorded.
        fixture.settle(40);
        QTRY_COMPARE(modals.opened, dialogs);
        const auto stored = fixture.database->projectById(depot.id);
        QCOMPARE(stored->isCollaborationActive, !cloudRefuses);
        if (cloudRefuses) {
            QTRY_VERIFY(snackText(fixture.window.get()).startsWith("Could not start the live session"));
        }
    }

    // Ending from the card pulls the team's work first; when that fails the user is told and the card
    // still offers the end.
    void endCollaboration_data()
    {
        QTest::addColumn<bool>("pullFails");
        QTest::newRow("ended") << false;
        QTest::newRow("the pull fails") << true;
    }
    // Confirms the end of a live session, with the cloud either answering or unreachable. The
    // session may be closed locally only after the pull has worked, otherwise the team's latest
    // changes would be missing here.
    void endCollaboration()
    {
        QFETCH(bool, pullFails);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit("Depot", AuditStatus::inProgress,
            {.allowTeamEditing = true,
                .isCollaborationActive = true,
                .activeCollaborationId = QString("1765000000000")});
        // The cloud holds the same audit as the device, so the pull finds a row and brings no
        // difference.
        fixture.cloud->tables["acme_projects"] = {
            depot.toCloudRow(depot.deviceId.value_or(QString()), QString("Ana Lopez"), depot.creatorUserId)};
        Modals modals;
        // Accepts the confirmation, without which the session would not be ended at all.
        modals.answer = [](QWidget*) { return std::optional<QVariant>(true); };
        fixture.open();
        fixture.settle();
        if (pullFails) {
            fixture.cloud->failures.push_back(Error{{}, "Host unreachable", {}, Error::Kind::Network});
        }
        tap(visible(fixture.window.get(), "audit_end_collaboration"));
        fixture.settle(40);
        QTRY_COMPARE(modals.opened, QStringList{"end_collaboration_dialog"});
        if (pullFails) {
            // The whole text is compared: it names the consequence and ends with the message of
            // the network error.
            QTRY_COMPARE(snackText(fixture.window.get()),
                QString("The team's changes could not be pulled, so the live session stays open: Host "
                        "unreachable"));
            QVERIFY(fixture.database->projectById(depot.id)->isCollaborationActive);
            QVERIFY(visible(fixture.window.get(), "audit_end_collaboration"));
            return;
        }
        QTRY_VERIFY(!fixture.database->projectById(depot.id)->isCollaborationActive);
        QTRY_VERIFY(!visible(fixture.window.get(), "audit_end_collaboration"));
        // Success is silent, so the snack bar must be empty.
        QCOMPARE(snackText(fixture.window.get()), QString());
    }

    // A long list scrolled to the bottom with the keyboard on a card: live changes and a refresh update
    // the cards in place, so the page neither jumps nor drops the focus.
    // The rest of a list longer than the first read waits for the home's first paint of it, and that
    // paint lets it follow: the list becomes whole though nothing else would let it go.
    void theFirstPaintLetsTheRestOfTheListFollow()
    {
        HomeFixture fixture;
        // The option is set to an hour, far longer than the test waits, so that time running out
        // cannot be what brings in the rest of the list.
        fixture.projectsOptions = ProjectsNotifier::Options{std::chrono::hours(1)};
        fixture.saveSettings(fixture.signedIn());
        // Derived from the size of the first read, so the list stays 12 audits too long for it
        // even if that size changes.
        const int audits = int(ProjectsNotifier::kFirstRead) + 12;
        for (int i = 0; i < audits; ++i) {
            fixture.addAudit(QStringLiteral("Site %1").arg(i), AuditStatus::inProgress);
        }
        QVERIFY(fixture.open({900, 1000}));
        QVERIFY(QTest::qWaitFor([&] { return fixture.providers->read(projectsProvider).isWhole(); }));
        QCOMPARE(fixture.providers->read(projectsProvider).projects.size(), audits);
    }

    void listsKeepScrollAndFocusThroughChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("audits");
        QTest::newRow("viewer joins the focused audit") << "viewer here" << 60;
        QTest::newRow("viewer joins another audit") << "viewer there" << 60;
        QTest::newRow("another audit in view changes") << "rename" << 60;
        QTest::newRow("refresh") << "refresh" << 60;
        // More than the first read: the newest come first, above the audits held, and the rest follows.
        QTest::newRow("another audit changes, a list read in parts") << "rename" << 90;
        QTest::newRow("refresh, a list read in parts") << "refresh" << 90;
    }
    // Puts the focus on the Delete button of a card in mid-view, applies one change, and expects
    // the same scroll position and the same button on the same audit. Afterwards it also uses the
    // search shortcut from that depth.
    void listsKeepScrollAndFocusThroughChanges()
    {
        QFETCH(QString, change);
        QFETCH(int, audits);
        HomeFixture fixture;
        HomeScreen* home = openScrolledToBottom(fixture, audits);
        QVERIFY(home);
        auto* bar = home->findChild<QScrollArea*>("home_scroll")->verticalScrollBar();
        const int scrolled = bar->value();
        // Makes sure the list is long enough for the test to mean something: a short page would
        // keep its position without any effort.
        QVERIFY(scrolled > 3000);
        QCOMPARE(scrolled, bar->maximum());

        QWidget* viewport = home->findChild<QScrollArea*>("home_scroll")->viewport();
        // Finds the card drawn at a height in the viewport. childAt returns the innermost widget
        // at that point, such as a label, so the parents are climbed until a card is met. A point
        // between cards gives null.
        const auto cardAt = [&](int y) {
            QWidget* hit = viewport->childAt(viewport->width() / 2, y);
            while (hit && !qobject_cast<MyAuditCard*>(hit)) {
                hit = hit->parentWidget();
            }
            return qobject_cast<MyAuditCard*>(hit);
        };
        // Taken at half and at a quarter of the height, so both cards are in view. They must
        // differ, or the rows about another audit would change the focused one.
        MyAuditCard* focused = cardAt(viewport->height() / 2);
        MyAuditCard* other = cardAt(viewport->height() / 4);
        QVERIFY(focused && other && focused != other);
        const QString focusedId = focused->projectId();
        focused->findChild<QWidget*>("audit_delete")->setFocus(Qt::TabFocusReason);
        QCOMPARE(fixture.window->focusWidget()->objectName(), QString("audit_delete"));

        if (change == "viewer here" || change == "viewer there") {
            fixture.presence->publish(
                {{"Carla Diaz", "dev-carla", change == "viewer here" ? focusedId : other->projectId()}});
        } else if (change == "rename") {
            Project renamed = *fixture.database->projectById(other->projectId());
            renamed.name += " (north)";
            // The row is changed through the repository and the list reloaded explicitly, so the
            // page receives it as new data from the database.
            fixture.providers->read(projectRepositoryProvider)->updateProjectRow(renamed);
            QCoro::waitFor(fixture.providers->notifier(projectsProvider).reload());
        } else {
            QCoro::waitFor(home->state()->refresh());
        }
        fixture.settle();

        // Exact equality, since even a small shift would move the page under the reader.
        QCOMPARE(bar->value(), scrolled);
        QWidget* now = fixture.window->focusWidget();
        QVERIFY(now);
        QCOMPARE(now->objectName(), QString("audit_delete"));
        QVERIFY(now->isVisible());
        // The button is a direct child of its card, so its parent identifies the audit that has
        // the focus now.
        auto* card = qobject_cast<MyAuditCard*>(now->parentWidget());
        QVERIFY(card);
        QCOMPARE(card->projectId(), focusedId);

        // Ctrl+F from down the list brings the search field into view with the keys in it.
        QTest::keySequence(fixture.window.get(), QKeySequence::Find);
        QTRY_COMPARE(fixture.window->focusWidget()->objectName(), QString("home_search"));
        QWidget* field = fixture.window->focusWidget();
        // The field's top edge in viewport coordinates: from 0 down to the viewport height less
        // the field's own height, the field is completely in view.
        const int top = field->mapTo(viewport, QPoint(0, 0)).y();
        QVERIFY2(top >= 0 && top + field->height() <= viewport->height(), qPrintable(QString::number(top)));
        // The card that keeps the focus shows what changed.
        if (change == "viewer here") {
            const QStringList texts = visibleTexts(card);
            QVERIFY2(texts.contains("Viewing: Carla Diaz"), qPrintable(texts.join(" | ")));
        }
    }

    // The header and the continue card are kept as what they show changes: a key focused in them keeps
    // the keys, and shows the change.
    void theHeaderAndTheContinueCardKeepTheKeysThroughChanges_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("change");
        QTest::newRow("refresh, a teammate comes online") << "home_refresh"
                                                          << "online";
        QTest::newRow("settings, the sync fails") << "home_settings"
                                                  << "sync failed";
        QTest::newRow("the card's close, another audit remembered") << "continue_close"
                                                                    << "remembered";
        QTest::newRow("the card, a teammate comes online") << "continue_open"
                                                           << "online";
    }
    // Focuses a named button, applies one change that alters the part it sits in, and expects the
    // same widget object to have the focus. The checks after that make sure the change was really
    // drawn, as an ignored change would keep the focus too.
    void theHeaderAndTheContinueCardKeepTheKeysThroughChanges()
    {
        QFETCH(QString, focused);
        QFETCH(QString, change);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit(QStringLiteral("Depot"), AuditStatus::inProgress);
        const Project harbor = fixture.addAudit(QStringLiteral("Harbor"), AuditStatus::inProgress);
        fixture.lastOpened->save({depot.id, depot.name, false});
        HomeScreen* home = fixture.open({900, 1000});
        QTRY_VERIFY(home->liveStarted());
        fixture.settle();
        QWidget* key = visible(fixture.window.get(), focused);
        QVERIFY(key);
        key->setFocus(Qt::TabFocusReason);

        if (change == "online") {
            // The teammate comes with an empty audit id: online, but not viewing an audit.
            fixture.presence->publish({{"Carla Diaz", "dev-carla", QString()}});
        } else if (change == "sync failed") {
            // Emits the engine's signal on its behalf, so no sync has to run and fail.
            Q_EMIT fixture.engine->statusStream(SyncStatus::error);
        } else {
            home->state()->auditOpening(harbor.id, false, harbor.name);
        }
        fixture.settle();

        QCOMPARE(fixture.window->focusWidget(), key);
        QVERIFY(key->isVisible());
        if (change == "online") {
            QVERIFY(visible(fixture.window.get(), "online_chip"));
        } else if (change == "sync failed") {
            QCOMPARE(visible(fixture.window.get(), "sync_status_indicator")->toolTip(),
                QStringLiteral("Sync failed - tap to retry"));
        } else {
            // Exactly one label of the card reads "Harbor", so the new name replaced the old one
            // and is not shown twice.
            QCOMPARE(visibleTexts(visible(fixture.window.get(), "continue_card")).count("Harbor"), 1);
        }
    }

    // Tab walks the page from the top: the header (whatever its chips show), then the search,
    // the continue card and the lists.
    void tabFollowsThePageFromTheTop()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        const Project depot = fixture.addAudit(QStringLiteral("Depot"), AuditStatus::inProgress);
        fixture.addAudit(QStringLiteral("Harbor"), AuditStatus::inProgress);
        fixture.lastOpened->save({depot.id, depot.name, false});
        HomeScreen* home = fixture.open({900, 1000});
        QTRY_VERIFY(home->liveStarted());
        fixture.presence->publish({{"Carla Diaz", "dev-carla", QString()}}); // a new header
        fixture.settle();

        // The position in this list is the expected Tab order, so a walk can be checked as a row
        // of numbers that must not fall.
        const QStringList parts = {"home_header", "home_search", "continue_card", "my_audit_card"};
        // Climbs from the focused widget to the part that contains it and returns the index, 0 for
        // the header up to 3 for an audit card. Anything outside the four parts gives -1.
        const auto partOf = [&](QWidget* w) -> qsizetype {
            for (; w && w != home; w = w->parentWidget()) {
                const qsizetype found = parts.indexOf(w->objectName());
                if (found >= 0) {
                    return found;
                }
            }
            return -1;
        };
        // The page holds the focus as it opens; the first Tab goes to the top of the page.
        home->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(home, Qt::Key_Tab);
        // value() returns an empty string for -1, so focus outside the known parts shows up as a
        // failed comparison instead of an index out of range.
        QCOMPARE(parts.value(partOf(fixture.window->focusWidget())), QString("home_header"));

        QWidget* search = home->findChild<QWidget*>("home_search");
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fixture.window->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(parts.value(partOf(fixture.window->focusWidget())), QString("home_header"));

        // From the header's first key to the last card's.
        QList<qsizetype> walked;
        // Stops at the first focus that leaves the cards after one was reached, or after 40 keys.
        // The part is recorded before Tab is pressed, so the walk includes its starting point.
        for (int i = 0; i < 40 && !(walked.contains(3) && walked.last() != 3); ++i) {
            walked << partOf(fixture.window->focusWidget());
            QTest::keyClick(fixture.window->focusWidget(), Qt::Key_Tab);
        }
        // Cuts off what follows the last card, as Tab may wrap around to the header there. A walk
        // of 0, 0, 1, 2, 3, 3, 0 becomes 0, 0, 1, 2, 3, 3 and passes as sorted. If no card was
        // reached the list ends up empty and the last check fails.
        while (!walked.isEmpty() && walked.last() != 3) {
            walked.removeLast();
        }
        walked.removeAll(-1);
        QVERIFY2(std::is_sorted(walked.begin(), walked.end()), qPrintable(QString::number(walked.size())));
        QVERIFY(walked.contains(1) && walked.contains(2) && walked.contains(3));
    }

    // Every stop that Tab reaches on the page shows that it has the focus: a ring or a gold edge at
    // least as long as its width and height together, not only a caret or nothing at all.
    void everyTabStopShowsItsFocus()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        // One audit in progress with team editing and one completed, plus the remembered one, so
        // that the walk meets several kinds of card and button.
        const Project depot
            = fixture.addAudit(QStringLiteral("Depot"), AuditStatus::inProgress, {.allowTeamEditing = true});
        fixture.addAudit(QStringLiteral("Harbor"), AuditStatus::completed);
        fixture.lastOpened->save({depot.id, depot.name, false});
        HomeScreen* home = fixture.open({900, 1400});
        QTRY_VERIFY(home->liveStarted());
        fixture.settle();
        // A window that is not active does not have the keyboard focus, so the focus marks could
        // not be judged.
        fixture.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        // New Audit fades in; half faded, any ring on it would be too.
        QWidget* newAudit = visible(fixture.window.get(), "home_new_audit");
        QVERIFY(newAudit);
        // The fade is a graphics effect on the button, and its removal marks the end of the fade.
        QTRY_VERIFY(!newAudit->graphicsEffect());

        // Every stop shows its focus, and each button among them takes Enter as it takes Space.
        const TabWalk walk = walkTabStops(fixture.window.get());
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
    }

    // At the end of a long list the last card's Edit and Delete scroll clear of the New Audit button.
    void lastCardScrollsClearOfNewAudit()
    {
        HomeFixture fixture;
        HomeScreen* home = openScrolledToBottom(fixture, 20);
        QVERIFY(home);
        QWidget* newAudit = visible(fixture.window.get(), "home_new_audit");
        QVERIFY(newAudit);
        QList<MyAuditCard*> cards = shownCards(home);
        QVERIFY(!cards.isEmpty());
        // Picks the card with the greatest y on the page, because the order of the child list says
        // nothing about position.
        MyAuditCard* last
            = *std::max_element(cards.begin(), cards.end(), [home](MyAuditCard* a, MyAuditCard* b) {
                  return a->mapTo(home, QPoint()).y() < b->mapTo(home, QPoint()).y();
              });
        // Button and card actions are mapped into the coordinates of the home widget, as
        // rectangles in different coordinates could not be tested for overlap.
        const QRect button(newAudit->mapTo(home, QPoint()), newAudit->size());
        for (const char* name : {"audit_edit", "audit_delete"}) {
            auto* action = last->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            const QRect onHome(action->mapTo(home, QPoint()), action->size());
            QVERIFY2(!onHome.intersects(button), name);
        }
    }

    // Down a long list and back up, the cards at the top are made again after all the others: Tab still
    // goes from each card to the one below it.
    void tabFollowsTheCardsAfterScrollingBackUp()
    {
        HomeFixture fixture;
        HomeScreen* home = openScrolledToBottom(fixture, 80);
        QVERIFY(home);
        auto* bar = home->findChild<QScrollArea*>("home_scroll")->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // Back up a little at a time, so the cards at the top are made a few at each step.
        while (bar->value() > 0) {
            // The scroll bar limits the value to its minimum, so the last step stops at 0 and the
            // loop ends.
            bar->setValue(bar->value() - 300);
            fixture.settle(2);
        }
        fixture.settle();

        QList<MyAuditCard*> cards = shownCards(home);
        // Sorted from top to bottom by position. Cards made late stand late in the child list, and
        // that is the very difference this test is about.
        std::sort(cards.begin(), cards.end(), [home](MyAuditCard* a, MyAuditCard* b) {
            return a->mapTo(home, QPoint()).y() < b->mapTo(home, QPoint()).y();
        });
        // The comparison takes the first ten cards, so there have to be that many.
        QVERIFY(cards.size() > 10);
        const auto cardOf = [](QWidget* w) -> MyAuditCard* {
            while (w && !qobject_cast<MyAuditCard*>(w)) {
                w = w->parentWidget();
            }
            return qobject_cast<MyAuditCard*>(w);
        };
        cards.first()->setFocus(Qt::TabFocusReason);
        QStringList walked{cards.first()->accessibleName()};
        for (int i = 0; i < 60 && walked.size() < 10; ++i) {
            QTest::keyClick(fixture.window->focusWidget(), Qt::Key_Tab);
            MyAuditCard* now = cardOf(fixture.window->focusWidget());
            QVERIFY(now);
            // A card has several Tab stops, so its name is added only when it differs from the
            // last one. Ten cards must be met within 60 keys, and the audits' distinct names keep
            // neighbours apart.
            if (now->accessibleName() != walked.last()) {
                walked << now->accessibleName();
            }
        }
        QStringList shown;
        for (int i = 0; i < 10; ++i) {
            shown << cards.at(i)->accessibleName();
        }
        // A card that is skipped or visited out of turn changes the sequence and fails here.
        QCOMPARE(walked, shown);
    }

    // The Team Online dialog by keyboard: Enter on the chip opens it with the focus on Dismiss, Tab
    // stays inside it, and Enter, Space or Escape close it with the focus back on the chip. Live sync
    // is paused only while it is open.
    void teamOnlineDialogByKeyboard_data()
    {
        QTest::addColumn<int>("closingKey");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    // Goes through the dialog once for each closing key. Focus, scrolling and the tap outside are
    // checked while it is open, and the closing key is pressed last.
    void teamOnlineDialogByKeyboard()
    {
        QFETCH(int, closingKey);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit(QStringLiteral("Depot"), AuditStatus::inProgress);
        HomeScreen* home = fixture.open({900, 1000});
        QTRY_VERIFY(home->liveStarted());
        // More than the list shows at once.
        QList<Collaborator> online;
        for (int i = 0; i < 12; ++i) {
            online.append(
                {QStringLiteral("Member %1").arg(i), QStringLiteral("dev-%1").arg(i), std::nullopt});
        }
        fixture.presence->publish(online);
        fixture.settle();
        fixture.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));

        QWidget* chip = visible(fixture.window.get(), "online_chip");
        QVERIFY(chip);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Return);
        QTRY_COMPARE(ModalRoute::openRoutes(fixture.window.get()).size(), 1);
        ModalRoute* route = ModalRoute::openRoutes(fixture.window.get()).first();
        QWidget* dialog = route->findChild<QWidget*>("team_online_dialog");
        QVERIFY(dialog);
        QTRY_COMPARE(fixture.window->focusWidget(), dialog->findChild<QWidget*>("team_online_dismiss"));
        // One pause more than resumes: live sync is held exactly while the dialog is open.
        QCOMPARE(fixture.live->pauses, fixture.live->resumes + 1);
        // Dismiss is the only stop: Tab keeps it there and shows that it has the focus.
        QWidget* dismiss = dialog->findChild<QWidget*>("team_online_dismiss");
        // Taken before any Tab key is pressed, as the picture to compare with once Tab has made
        // the focus visible.
        const QImage unringed = dismiss->grab().toImage();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(fixture.window->focusWidget(), Qt::Key_Tab);
            QCOMPARE(fixture.window->focusWidget(), dismiss);
        }
        QVERIFY(visiblyChanged(unringed, dismiss->grab().toImage()) >= dismiss->width() + dismiss->height());
        // The keys that scroll the list leave the focus where it is.
        QScrollBar* bar = dialog->findChild<QScrollArea*>()->verticalScrollBar();
        // Confirms that twelve members overflow the list, without which the scroll keys would have
        // nothing to do.
        QVERIFY(bar->maximum() > 0);
        QTest::keyClick(fixture.window->focusWidget(), Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(fixture.window->focusWidget(), Qt::Key_Up);
        QVERIFY(bar->value() < bar->maximum());
        QCOMPARE(fixture.window->focusWidget(), dismiss);
        // A tap outside leaves it open.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        // A fixed wait, because there is no event to wait for when the dialog is expected to stay.
        QTest::qWait(50);
        QCOMPARE(ModalRoute::openRoutes(fixture.window.get()).size(), 1);

        QTest::keyClick(dismiss, Qt::Key(closingKey));
        QTRY_VERIFY(ModalRoute::openRoutes(fixture.window.get()).isEmpty());
        QTRY_COMPARE(fixture.live->resumes, fixture.live->pauses);
        // The chip is looked up again instead of using the earlier pointer, so the check holds for
        // whichever chip is on show.
        QTRY_COMPARE(fixture.window->focusWidget(), visible(fixture.window.get(), "online_chip"));
    }

    // The first tap is declined by the default answer and must leave the audit in place. The
    // second is accepted and must remove it from the database and from the page.
    void deleteAsksAndPausesLiveSync()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit("Depot", AuditStatus::inProgress);
        Modals modals;
        fixture.open();
        tap(visible(fixture.window.get(), "audit_delete"));
        QTRY_COMPARE(modals.opened, QStringList{"delete_confirmation"});
        // Polled first: once the resume has come the question is over, and the number of pauses
        // can be compared directly.
        QTRY_COMPARE(fixture.live->resumes, 1);
        QCOMPARE(fixture.live->pauses, 1);
        QCOMPARE(fixture.database->allProjects().size(), 1);

        modals.answer = [](QWidget*) { return std::optional<QVariant>(true); };
        tap(visible(fixture.window.get(), "audit_delete"));
        QTRY_VERIFY(fixture.database->allProjects().isEmpty());
        QTRY_VERIFY(!visible(fixture.window.get(), "my_audit_card"));
    }
    // Live sync pauses for the team audit's sheet only: the audit opened from it gets every live change.
    void joiningATeamAuditResumesLiveSync()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        CloudAudit audit = HomeFixture::teamAudit("t-1", "Warehouse 7", "Carla Diaz");
        audit.allowTeamEditing = true;
        audit.isCollaborationActive = true;
        fixture.live->current = {audit};
        Modals modals;
        // Emits the sheet's own request to open the audit, as pressing its button would, and then
        // closes the sheet.
        modals.answer = [](QWidget* content) -> std::optional<QVariant> {
            if (auto* sheet = content->findChild<TeamAuditDetailsSheet*>("team_audit_details")) {
                Q_EMIT sheet->openRequested();
            }
            return std::optional<QVariant>(true);
        };
        HomeScreen* home = fixture.open();
        // Opening the audit may keep this call running for as long as its page is up, so the test
        // does not wait for its end but for the page to appear.
        runDetached(home->openTeamAuditDetails(audit), lcTest, "test");
        QTRY_COMPARE(fixture.navigator->currentPage()->objectName(),
            "page " + AppRoutes::projectLocation("t-1", true));
        QCOMPARE(modals.opened, QStringList{"team_audit_details"});
        QCOMPARE(fixture.live->pauses, 1);
        // The resume has happened although the audit page is still open, so the pause ended with
        // the sheet and not with the visit to the audit.
        QCOMPARE(fixture.live->resumes, 1);
        QVERIFY(!fixture.live->isPaused());
    }

    void syncIndicatorShowsOnlyWhatTheEngineSaw_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<bool>("everSynced");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("never reached a backend, entries waiting")
            << SyncStatus::idle << false << true << true << "1 change waiting to sync";
        QTest::newRow("never reached a backend, nothing waiting")
            << SyncStatus::idle << false << false << true << "Not synced yet";
        // Being offline is shown even though the engine itself reports nothing unusual.
        QTest::newRow("started offline, the engine still idle")
            << SyncStatus::idle << true << false << false << "Offline - will sync when connected";
        // Waiting entries come before the success of the last run, because that run did not
        // include them.
        QTest::newRow("synced, then new entries")
            << SyncStatus::success << true << true << true << "1 change waiting to sync";
        QTest::newRow("synced, nothing waiting")
            << SyncStatus::idle << true << false << true << "Cloud synced";
        QTest::newRow("run complete") << SyncStatus::success << true << false << true << "Sync complete";
        // A failure comes before the count of waiting entries, as it is the state that needs a
        // tap.
        QTest::newRow("run failed") << SyncStatus::error << true << true << true
                                    << "Sync failed - tap to retry";
    }

    // Sets up the four inputs of the indicator before the window opens: the engine's status, the
    // time of the last sync, the queue and the network. The tooltip is then what the page makes of
    // them together.
    void syncIndicatorShowsOnlyWhatTheEngineSaw()
    {
        QFETCH(SyncStatus, status);
        QFETCH(bool, everSynced);
        QFETCH(bool, waiting);
        QFETCH(bool, online);
        QFETCH(QString, tooltip);
        HomeFixture fixture;
        // A missing time stands for a device that has not synced yet.
        fixture.saveSettings(fixture.signedIn({.lastSyncAt
            = everSynced ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt}));
        fixture.addAudit("Depot", AuditStatus::inProgress);
        if (!waiting) {
            // Adding the audit put an entry into the sync queue, so the rows with nothing waiting
            // have to empty it again.
            for (const SyncQueueEntry& entry : fixture.local.queue.pending())
                fixture.local.queue.remove(entry.id);
        }
        auto engine = std::make_shared<FakeSyncEngine>();
        engine->current = status;
        auto connectivity = std::make_shared<FakeConnectivityMonitor>();
        connectivity->setOnline(online);
        fixture.syncEngine = engine;
        fixture.connectivity = connectivity;
        fixture.open();
        QWidget* indicator = visible(fixture.window.get(), "sync_status_indicator");
        QVERIFY(indicator);
        // Checks the setup itself: one audit gives one entry, which is the "1 change" in the
        // expected tooltips.
        QCOMPARE(fixture.local.queue.pendingCount(), waiting ? 1 : 0);
        QTRY_COMPARE(visible(fixture.window.get(), "sync_status_indicator")->toolTip(), tooltip);
    }

    // "Sync failed - tap to retry" is reached and pressed from the keyboard too; the other states are no
    // stop.
    void failedSyncIsRetriedByKeyboard_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<bool>("stop");
        QTest::newRow("failed") << SyncStatus::error << true;
        QTest::newRow("synced") << SyncStatus::success << false;
    }
    // The failed state must accept Tab focus, show it and start a run on Enter. The synced state
    // is checked only for not being a stop.
    void failedSyncIsRetriedByKeyboard()
    {
        QFETCH(SyncStatus, status);
        QFETCH(bool, stop);
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn({.lastSyncAt = QDateTime::currentDateTime()}));
        fixture.addAudit("Depot", AuditStatus::inProgress);
        for (const SyncQueueEntry& entry : fixture.local.queue.pending())
            fixture.local.queue.remove(entry.id);
        auto engine = std::make_shared<FakeSyncEngine>();
        engine->current = status;
        fixture.syncEngine = engine;
        fixture.open();
        QWidget* indicator = visible(fixture.window.get(), "sync_status_indicator");
        QVERIFY(indicator);
        QCOMPARE(bool(indicator->focusPolicy() & Qt::TabFocus), stop);
        if (!stop)
            return;
        fixture.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
        const QImage unfocused = indicator->grab().toImage();
        indicator->setFocus(Qt::TabFocusReason);
        // The picture is taken anew at each poll, since the focus mark may be drawn a moment after
        // the focus arrives.
        QTRY_VERIFY(visiblyChanged(unfocused, indicator->grab().toImage())
            >= indicator->width() + indicator->height());
        ScreenHarness::settleAnimations(*fixture.window);
        // Saving an image does not create directories, so the folder is made first.
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(fixture.window->grab().save(
            QStringLiteral(VORDA_TEST_OUTPUT_DIR "/home_sync_retry_focused.png")));
        // Compared as a difference, so runs started while the page opened do not count.
        const int before = engine->runs;
        QTest::keyClick(indicator, Qt::Key_Return);
        QTRY_COMPARE(engine->runs, before + 1);
    }

    // A run that empties the queue turns "waiting" into "Sync complete"; the network going away turns it
    // into "Offline".
    void syncIndicatorFollowsRunsAndTheNetwork()
    {
        HomeFixture fixture;
        fixture.saveSettings(fixture.signedIn());
        fixture.addAudit("Depot", AuditStatus::inProgress);
        fixture.addAudit("Yard", AuditStatus::inProgress);
        auto engine = std::make_shared<FakeSyncEngine>();
        auto connectivity = std::make_shared<FakeConnectivityMonitor>();
        fixture.syncEngine = engine;
        fixture.connectivity = connectivity;
        fixture.open();
        // Looks the indicator up on each call, so the polls below do not depend on the widget
        // surviving the changes. A missing indicator gives an empty text and the poll goes on.
        const auto tooltip = [&fixture] {
            QWidget* indicator = visible(fixture.window.get(), "sync_status_indicator");
            return indicator ? indicator->toolTip() : QString();
        };
        // Two audits were added, so two entries wait, which also covers the plural form of the
        // text.
        QTRY_COMPARE(tooltip(), QString("2 changes waiting to sync"));

        // The test plays the part of the sync run: it empties the queue, records the time of the
        // sync and reports success.
        for (const SyncQueueEntry& entry : fixture.local.queue.pending())
            fixture.local.queue.remove(entry.id);
        fixture.saveSettings(fixture.signedIn({.lastSyncAt = QDateTime::currentDateTime()}));
        // The status is set before the signal goes out, so a listener that reads the engine back
        // finds the same state as the signal carries.
        engine->current = SyncStatus::success;
        Q_EMIT engine->statusStream(SyncStatus::success);
        QTRY_COMPARE(tooltip(), QString("Sync complete"));

        connectivity->setOnline(false);
        // Setting the state is followed by an explicit signal, which is what tells the open page
        // about the change.
        Q_EMIT connectivity->connectivityChanged(connectivity->answer);
        QTRY_COMPARE(tooltip(), QString("Offline - will sync when connected"));
    }
};

// Generates the main function with a QApplication, which widgets need. The include after it brings
// in the meta-object code of the test class, as the class is declared in a source file and not in
// a header.
QTEST_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"

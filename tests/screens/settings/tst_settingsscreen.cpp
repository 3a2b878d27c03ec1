/*
 * Drives the settings screen with real key presses and mouse clicks, and checks the outcome on
 * three sides: the visible widgets, the stored settings and what the fake services recorded. Every
 * test starts on a new SettingsFixture, whose rig holds the fake portal, cloud, sync engine and
 * connectivity. A test usually prepares the rig first, then opens the screen, fills the form and
 * starts a flow, since the answers must be waiting when the flow asks for them. Dialogs are either
 * answered by a modal responder or opened for real and worked by keyboard. Flows end
 * asynchronously, so the tests wait for flowFinished or poll with the QTRY macros.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "core/controllers/AccountConnection.h"
#include "core/controllers/SettingsScreenController.h"
#include "core/services/CompanyValidationController.h"
#include "core/settings/SettingsStore.h"
#include "screens/settings/DisconnectDialog.h"
#include "screens/settings/LoginErrorCard.h"
#include "screens/settings/ReplaceAuditsDialog.h"
#include "screens/settings/SettingsScreen.h"
#include "support/FocusWalk.h"
#include "support/VisibleTexts.h"
#include "support/services/FakeConnectivityMonitor.h"
#include "support/services/FakeSyncEngine.h"
#include "support/settings/SettingsFixture.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// Returns the first descendant with this name that is not hidden below root, or null when there is
// none. A plain findChild would also find hidden widgets, and parts of this screen stay in the
// tree while hidden. Because visibility is judged relative to root, the answer does not depend on
// root itself being on show. Root is not part of the search.
template <typename T = QWidget> T* shown(QWidget* root, const QString& name)
{
    for (T* widget : root->findChildren<T*>(name)) {
        if (widget->isVisibleTo(root)) {
            return widget;
        }
    }
    return nullptr;
}

// Also reads hidden labels, so a test that cares about visibility has to ask shown() as well. A
// missing label gives a text such as "<no settings_email_text>", which makes the comparison fail
// with the name in its message instead of crashing on a null pointer.
QString textOf(QWidget* root, const QString& name)
{
    auto* label = root->findChild<PlainLabel*>(name);
    return label ? label->fullText() : QStringLiteral("<no %1>").arg(name);
}

// Does what starts a login, e-mail save or disconnect, and waits for it to end.
template <typename F> bool runFlow(SettingsScreen* screen, F&& start)
{
    // The spy has to exist before start() runs, or a flow that ends at once would be missed and
    // the wait would run out. Both conditions below are needed: an earlier quick save can emit the
    // signal while the wanted login is still busy. After ten seconds the result is false.
    QSignalSpy finished(screen, &SettingsScreen::flowFinished);
    start();
    // Leaving the e-mail field on the way may have run a quick save of its own first.
    return QTest::qWaitFor([&] { return !finished.isEmpty() && !screen->controller()->isBusy(); }, 10000);
}

// Ann's e-mail, company code and a password, as typed into the login form.
void fillAnnsLogin(SettingsScreen* screen)
{
    // These calls go past the fields, so the upper-casing and the save on leaving a field are not
    // exercised here. Tests about typing use the widgets themselves.
    screen->controller()->setEmail(QStringLiteral("ann@acme.test"));
    screen->controller()->setCompanyCode(QStringLiteral("ACME"));
    screen->controller()->setPassword(QStringLiteral("dummy-pass"));
}

// The click is sent straight to the middle of the named widget, so the mouse pointer does not have
// to be moved there. The widget must exist; its visibility is not checked here.
void click(QWidget* root, const char* name)
{
    QTest::mouseClick(root->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// A line edit selects its whole content when it gets the focus by Tab. The typed text therefore
// replaces what was in the field instead of being added to it.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, text);
}

} // namespace

// The settings screen over its controller: the login form with its checks and the portal's refusals,
// the connected card with its access level, the e-mail edits, the disconnect dialog and the review
// login, each through the widgets and keys a person would use.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> f;

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode must be on before the first fixture is built, so that the standard paths lead
        // to Qt's test folders and not to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // Qt Test calls this before each data row as well as before each plain test function. Changes
    // a row makes to the settings, the cloud tables or the recorded logins do not reach the next
    // row.
    void init() { f = std::make_unique<SettingsFixture>(); }

    void cleanup()
    {
        // The responders set below hold references to local variables of their test function. They
        // must be dropped once that function has returned, before anything could ask them again.
        setModalResponder({});
        f.reset();
    }

    // A person types the e-mail, the code in small letters and the password, and presses Enter.
    void keyboardLoginFromTopToBottom()
    {
        SettingsScreen* screen = f->open();
        QVERIFY(screen);
        const QStringList texts = visibleTexts(screen);
        for (const char* text : {"USER INFORMATION", "CLOUD SYNC", "DEVICE INFORMATION",
                 "Login to sync with cloud", "Required", "Not Connected", "Don't Have A Code?"}) {
            QVERIFY2(texts.contains(QString::fromLatin1(text)), text);
        }
        QVERIFY(!texts.contains(QStringLiteral("SYNC STATUS")));
        // With an empty form the button is disabled. The same button is looked at again further
        // down, when the three fields have content.
        QVERIFY(!f->screen()->findChild<QPushButton*>("settings_login")->isEnabled());

        auto* email = screen->findChild<QLineEdit*>("settings_email_field");
        // The focus arrives some time after the screen opens, so it is polled for and not compared
        // at once. Typing earlier could send keys to nowhere.
        QTRY_COMPARE(QApplication::focusWidget(), email);
        QTest::keyClicks(email, QStringLiteral("  Ann@Acme.test"));
        QVERIFY(!shown(screen, "settings_email_required"));
        QTest::keyClick(email, Qt::Key_Tab);
        // Leaving the field stored the address at once, without asking any company.
        QCOMPARE(f->rig.fx.settings.load().userEmail, QStringLiteral("ann@acme.test"));
        QVERIFY(shown(screen, "settings_email_row"));
        QCOMPARE(textOf(screen, "settings_email_text"), QStringLiteral("ann@acme.test"));

        auto* code = screen->findChild<QLineEdit*>("settings_company_code");
        // Leaving the e-mail field has just swapped it for a row with plain text. The focus must
        // still land on the company code and not get lost with the hidden field.
        QCOMPARE(QApplication::focusWidget(), code);
        QTest::keyClicks(code, QStringLiteral("acme"));
        // The field turns the letters into capitals while they are typed, so the user already sees
        // the code in the form the portal receives.
        QCOMPARE(code->text(), QStringLiteral("ACME"));
        QTest::keyClick(code, Qt::Key_Tab);
        auto* password = screen->findChild<QLineEdit*>("settings_password");
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(password, QStringLiteral(" dummy pass"));
        QVERIFY(screen->findChild<QPushButton*>("settings_login")->isEnabled());
        QVERIFY(runFlow(screen, [password] { QTest::keyClick(password, Qt::Key_Return); }));

        // The fake portal notes a login as code, address and password with blanks between them.
        // The two blanks before "dummy" are the separator and the password's own leading blank,
        // which shows that a password is passed on untrimmed, unlike the address.
        QCOMPARE(f->rig.auth->logins, QStringList{QStringLiteral("ACME ann@acme.test  dummy pass")});
        QCOMPARE(textOf(screen, "settings_connection_status"), QStringLiteral("Connected"));
        QVERIFY(shown(screen, "settings_sync_section"));
        QVERIFY(!shown(screen, "settings_login_form"));
        // After a successful login the controller no longer holds the password. The same login has
        // also started the company check and, possibly a little later, one sync run, hence the
        // polling for the engine.
        QVERIFY(screen->controller()->password().isEmpty());
        QVERIFY(f->rig.validation->isStarted());
        QTRY_COMPARE(f->rig.engine->runs, 1);
    }

    // A check of the form (their order is the controller's) shows in the error colour, with no link,
    // and nothing reaches the portal.
    void formCheckShowsInTheErrorCard()
    {
        SettingsScreen* screen = f->open();
        screen->controller()->setCompanyCode(QStringLiteral("ACME"));
        QVERIFY(!screen->findChild<QPushButton*>("settings_login")->isEnabled());
        // The button is disabled while the address is missing, so a click could not reach the
        // check. Calling login() directly does.
        QCoro::waitFor(screen->login());
        auto* card = shown<LoginErrorCard>(screen, "settings_login_error");
        QVERIFY(card);
        QCOMPARE(card->message(), QStringLiteral("Please enter your email"));
        QCOMPARE(card->fill(), AppColors::withAlpha(AppColors::error, 0.10));
        QVERIFY(!shown(card, "settings_login_error_action"));
        // Besides showing the message, the check moves the focus to the field that has to be
        // filled in.
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QLineEdit*>("settings_email_field"));
        QVERIFY(f->rig.auth->logins.isEmpty());
    }

    // Each refusal of the portal in its colour, with the link to the portal page that puts it right.
    void portalRefusals_data()
    {
        // The error type travels through the table as an int and is cast back in the test, so the
        // enum needs no column type of its own.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("page");
        // An empty message stands for a portal that gave no text, and the expected text then comes
        // from loginFailureText(type). A message that is given is expected word for word:
        // "<b>Invalid</b> login" must appear with its tags. Empty action and page mean that the
        // card has no link.
        const auto row = [](const char* name, AuthErrorType type, const QString& message, QRgb colour,
                             const char* action, const char* page) {
            QTest::newRow(name) << int(type) << message
                                << (message.isEmpty() ? loginFailureText(type) : message) << colour
                                << QString::fromLatin1(action) << QString::fromLatin1(page);
        };
        row("pending confirmation", AuthErrorType::accountPendingConfirmation, {}, AppColors::warning,
            "Resend confirmation email", "http://127.0.0.1:9/portal/resend-confirmation");
        row("password not set", AuthErrorType::passwordNotSet,
            QStringLiteral("No password set for this user"), AppColors::warning, "Set password on web portal",
            "http://127.0.0.1:9/portal/set-password");
        row("deactivated", AuthErrorType::accountDeactivated, {}, AppColors::error, "", "");
        row("network", AuthErrorType::networkError, loginFailureText(AuthErrorType::networkError),
            AppColors::warning, "", "");
        row("invalid", AuthErrorType::invalidCredentials, QStringLiteral("<b>Invalid</b> login"),
            AppColors::error, "", "");
        row("unknown", AuthErrorType::unknown, QStringLiteral("An unexpected error occurred: FormatError"),
            AppColors::error, "", "");
    }

    // Sets the refusal, logs in with the mouse and then follows the card from its appearance to
    // its end: text and colour, the state of the form around it, the link by keyboard, and its
    // disappearance at the next typed letter.
    void portalRefusals()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, shownText);
        QFETCH(QRgb, colour);
        QFETCH(QString, action);
        QFETCH(QString, page);
        f->rig.auth->answer = AuthResult::failed(AuthErrorType(type), message);
        SettingsScreen* screen = f->open();
        fillAnnsLogin(screen);
        QVERIFY(runFlow(screen, [screen] { click(screen, "settings_login"); }));

        auto* card = shown<LoginErrorCard>(screen, "settings_login_error");
        QVERIFY(card);
        QCOMPARE(card->message(), shownText);
        // The card is filled with the row's colour at ten percent opacity, so the same constant
        // decides between the warning and the error look.
        QCOMPARE(card->fill(), AppColors::withAlpha(colour, 0.10));
        QVERIFY(!screen->controller()->isConnected());
        // After a refusal the form has to be ready for another try: Login is enabled again, and
        // the password is focused and fully selected, so the next key replaces it.
        QVERIFY(screen->findChild<QPushButton*>("settings_login")->isEnabled());
        auto* password = screen->findChild<QLineEdit*>("settings_password");
        QCOMPARE(QApplication::focusWidget(), password);
        QCOMPARE(password->selectedText(), QStringLiteral("dummy-pass"));
        // The form makes room for the card in its next layout pass, before anyone sees it.
        QTest::qWait(50);
        // Blanks in the row's name become underscores, so "password not set" is saved as
        // settings_error_password_not_set.png.
        QVERIFY(f->savePicture(QStringLiteral("settings_error_%1.png")
                                   .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))));
        auto* link = shown<QPushButton>(card, "settings_login_error_action");
        // For rows without an action the link is null or hidden and compares as an empty text.
        // This one comparison therefore checks both that a link is there and that it is absent.
        QCOMPARE(link ? link->text() : QString(), action);
        if (link) {
            // Where it stands: after the password and its eye, before Login.
            QTest::keyClick(password, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), link);
            QTest::keyClick(link, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("settings_login"));
            // Going back with Shift+Tab and pressing Space shows that the link works without a
            // mouse. The list holds exactly one address afterwards, so merely passing over the
            // link with Tab opened nothing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(link, Qt::Key_Space);
            QCOMPARE(f->openedUrls, QList<QUrl>{QUrl(page)});
        }
        // Typing again puts the card away.
        typeInto(password, QStringLiteral("x"));
        QVERIFY(!shown(screen, "settings_login_error"));
    }

    // The portal said yes, then registering the device broke: the connection that was saved shows, and
    // so does the failure, although the login form and its error card have gone with the connection.
    void aFailureAfterThePortalSaidYesIsShown()
    {
        // No refusal is set for the portal; the break comes only afterwards, from the device
        // registration. That leaves the case in between, where the connection is already stored
        // but the flow still fails.
        f->rig.devices->registerThrows = true;
        SettingsScreen* screen = f->open();
        fillAnnsLogin(screen);
        QVERIFY(runFlow(screen, [screen] { click(screen, "settings_login"); }));

        QCOMPARE(textOf(screen, "settings_connection_status"), QStringLiteral("Connected"));
        QVERIFY(!shown(screen, "settings_login_form"));
        QCOMPARE(f->snackText(), QStringLiteral("Connection failed. Please check your internet connection."));
        // The connected card lays itself out once the form has gone.
        QTest::qWait(50);
        QVERIFY(f->savePicture(QStringLiteral("settings_failure_after_login.png")));
    }

    // The fixture collects the opened addresses in a list. Comparing the whole list proves the
    // right page and also that one click opens it once.
    void signUpLinkOpensTheJoinPage()
    {
        SettingsScreen* screen = f->open();
        QTest::mouseClick(screen->findChild<QPushButton*>("settings_join"), Qt::LeftButton);
        QCOMPARE(f->openedUrls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/portal/join"))});
    }

    void portalPagesNeedASafePortal_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << "https://portal.example.com"
                               << "https://portal.example.com/join";
        QTest::newRow("trailing slash and path") << "https://example.com/app/"
                                                 << "https://example.com/app/join";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080/join";
        QTest::newRow("plain http elsewhere") << "http://portal.example.com"
                                              << "";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("not a web address") << "file:///etc"
                                           << "";
    }

    void portalPagesNeedASafePortal()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = portalPageUrl(QUrl(base), QStringLiteral("/join"));
        // A refused base gives no URL, which is compared as an empty text, so one column can
        // describe both outcomes.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    // The access level of the user the login connected, with the count of a limited user's audits.
    void connectedAccess_data()
    {
        // The count is expected only for limited users; with full access the column is empty. One
        // project takes the singular and zero takes the plural, and zero is still shown, so a user
        // without any audits can see why the list is empty.
        QTest::addColumn<QString>("accessType");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("count");
        QTest::newRow("full") << "full" << QStringList{} << "Full"
                              << "";
        QTest::newRow("limited, two") << "limited" << QStringList{"p-1", "p-2"} << "Limited"
                                      << "2 projects accessible";
        QTest::newRow("limited, one") << "limited" << QStringList{"p-1"} << "Limited"
                                      << "1 project accessible";
        QTest::newRow("limited, none") << "limited" << QStringList{} << "Limited"
                                       << "0 projects accessible";
    }

    void connectedAccess()
    {
        QFETCH(QString, accessType);
        QFETCH(QStringList, projects);
        QFETCH(QString, value);
        QFETCH(QString, count);
        // The two sources are prepared separately: access type and projects through
        // setAnnsAccess(), the company name through the session the portal returns. Both have to
        // be set before the login reads them.
        f->setAnnsAccess(accessType, projects);
        UserSession session = annSession();
        session.companyName = QStringLiteral("Acme Lighting <b>West</b>");
        f->rig.auth->answer = AuthResult::succeeded(session);
        SettingsScreen* screen = f->open();
        fillAnnsLogin(screen);
        QCoro::waitFor(screen->login());

        QCOMPARE(textOf(screen, "settings_connection_status"), QStringLiteral("Connected"));
        QCOMPARE(textOf(screen, "settings_access_type"), value);
        // The count label may exist while it is hidden, and textOf() would read it all the same.
        // Asking shown() first turns a hidden count into the empty text that the full-access row
        // expects.
        QCOMPARE(shown(screen, "settings_access_count") ? textOf(screen, "settings_access_count") : QString(),
            count);
        QVERIFY(!shown(screen, "settings_admin_badge"));
        // The company's name as the portal wrote it, markup and all.
        QCOMPARE(textOf(screen, "settings_company_name"), session.companyName);
        QCOMPARE(textOf(screen, "settings_full_name"), QStringLiteral("Ann Example"));
        QVERIFY(shown(screen, "settings_email_row"));
        QVERIFY(shown(screen, "settings_email_edit"));
    }

    // A connected device may change its e-mail only to one of the signed-in user: another user's or an
    // unknown address disconnects, and a check that cannot reach the company changes nothing.
    void connectedEmailEditIsCheckedWithTheCompany_data()
    {
        QTest::addColumn<QString>("owner"); // the company user with the new address; empty for nobody
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("stored");
        const QString refused = QStringLiteral("Email not authorized for this company. Disconnecting...");
        // The last two columns are what the settings must hold afterwards. A new address of the
        // same user is stored in small letters, a refused one leaves the device disconnected with
        // no address, and an unreachable company leaves the old address and the connection alone.
        QTest::newRow("same user") << "cu-1" << true << "" << true << "ann.new@acme.test";
        QTest::newRow("another user") << "cu-2" << true << refused << false << "";
        QTest::newRow("nobody") << "" << true << refused << false << "";
        QTest::newRow("unreachable") << "cu-1" << false << "Failed to validate email. Please try again."
                                     << true << "ann@acme.test";
    }

    void connectedEmailEditIsCheckedWithTheCompany()
    {
        QFETCH(QString, owner);
        QFETCH(bool, reachable);
        QFETCH(QString, snack);
        QFETCH(bool, connected);
        QFETCH(QString, stored);
        f->signInAsAnn();
        // The check needs the company in the cloud table. The new address is added only for rows
        // with an owner, so the "nobody" row asks about an address that no company user has.
        f->rig.fx.cloud->tables["companies"]
            = {QJsonObject{{"id", "c-1"}, {"name", "Acme Lighting"}, {"access_code", "ACME"},
                {"database_schema", "acme"}, {"is_active", true}, {"created_at", "2026-01-05T09:00:00Z"}}};
        if (!owner.isEmpty())
            f->rig.fx.cloud->tables["company_users"].append(
                companyUserRow(owner, "ann.new@acme.test", true, "full"));
        // The queued 503 answer plays the company that cannot be reached. It must not be taken for
        // "not authorized", which would disconnect the device because of a passing network fault.
        if (!reachable)
            f->rig.fx.cloud->failures.push_back(Error{{}, "down", {}, Error::Kind::Rest, 503});
        SettingsScreen* screen = f->open();
        // What the user was told at the moment the device disconnected: the reason comes first.
        std::optional<QString> toldWhenDisconnected;
        // Listens to the saves themselves, because by the end of the flow the order of message and
        // disconnect could no longer be seen. Only the first save with isConnected false is kept;
        // later saves do not overwrite what the user had been told by then.
        connect(&f->rig.fx.settings, &SettingsStore::settingsChanged, screen, [&](const UserSettings& saved) {
            if (!saved.isConnected && !toldWhenDisconnected)
                toldWhenDisconnected = f->snackText();
        });
        auto* email = screen->findChild<QLineEdit*>("settings_email_field");
        QTest::mouseClick(screen->findChild<TintedBox*>("settings_email_edit"), Qt::LeftButton);
        QVERIFY(shown(screen, "settings_email_cancel"));
        QTRY_COMPARE(QApplication::focusWidget(), email);
        // Ctrl+A selects the stored address, so the new one replaces it instead of being appended.
        QTest::keyClick(email, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(email, QStringLiteral("Ann.New@acme.test"));
        QVERIFY(runFlow(screen, [email] { QTest::keyClick(email, Qt::Key_Return); }));

        const AppSettings s = f->rig.fx.settings.load();
        QCOMPARE(s.isConnected, connected);
        QCOMPARE(s.userEmail.value_or(QString()), stored);
        QCOMPARE(f->snackText(), snack);
        // When the disconnect was saved, the user had already been shown the reason. With the two
        // steps the other way round, the login form would appear without an explanation.
        if (!connected)
            QCOMPARE(toldWhenDisconnected, std::optional<QString>(snack));
        // The login form and the connection exclude each other, so one comparison covers both
        // outcomes.
        QCOMPARE(shown(screen, "settings_login_form") != nullptr, !connected);
        if (connected && reachable) {
            QVERIFY(shown(screen, "settings_email_row"));
            QCOMPARE(textOf(screen, "settings_email_text"), stored);
        } else if (connected) {
            // The address stays in the field to try again.
            QCOMPARE(shown<QLineEdit>(screen, "settings_email_field"), email);
            QCOMPARE(email->text(), QStringLiteral("Ann.New@acme.test"));
        }
        if (owner == QStringLiteral("cu-1") && reachable) {
            // The rights are those of the user the address belongs to now.
            QVERIFY(s.isCompanyAdmin);
            QVERIFY(shown(screen, "settings_admin_badge"));
        }
    }

    // By keyboard, Enter on a focused button of the page presses it, as Space does.
    void enterPressesTheFocusedButton()
    {
        f->signInAsAnn();
        SettingsScreen* screen = f->open();
        QStringList asked;
        // The responder stands in for the user: it notes which dialog asked and answers false,
        // which is Cancel. The flow therefore ends without a disconnect, and the test can check
        // the key press alone.
        setModalResponder([&asked](QWidget* content) -> std::optional<QVariant> {
            asked << content->objectName();
            return false;
        });
        auto* disconnect = screen->findChild<QPushButton*>("settings_disconnect");
        disconnect->setFocus(Qt::TabFocusReason);
        QVERIFY(runFlow(screen, [disconnect] { QTest::keyClick(disconnect, Qt::Key_Return); }));
        QCOMPARE(asked, QStringList{QStringLiteral("disconnect_dialog")});
        // The question was declined, so Enter has led to the dialog and not straight to a
        // disconnect.
        QVERIFY(f->rig.fx.settings.load().isConnected);
    }

    void nameFromTheAccountOrNone()
    {
        f->signInAsAnn();
        AppSettings s = f->rig.fx.settings.load();
        // Removes the name but leaves the device connected. The page has two separate labels, one
        // for a name and one for its absence, and only the second may be visible here, set in
        // italics so that it does not read like a name.
        s.userName.reset();
        f->rig.fx.settings.save(s);
        SettingsScreen* screen = f->open();
        QVERIFY(!shown(screen, "settings_full_name"));
        auto* unset = shown<PlainLabel>(screen, "settings_full_name_unset");
        QVERIFY(unset);
        QCOMPARE(unset->fullText(), QStringLiteral("Not set in account"));
        QVERIFY(unset->font().italic());
    }

    // The user's name comes from the portal; the device card's tooltip must read it as typed.
    void deviceTagToolTipReadsTheNameAsTyped()
    {
        f->signInAsAnn();
        AppSettings s = f->rig.fx.settings.load();
        // Qt's tooltips can take text that looks like markup as rich text. With this name the tags
        // would then vanish and an image would be looked for, so the tooltip is compared in the
        // form in which a person reads it.
        s.userName = QStringLiteral("<b>Ann</b> <img src=x>");
        f->rig.fx.settings.save(s);
        SettingsScreen* screen = f->open();
        QWidget* tag = screen->findChild<QWidget*>(QStringLiteral("settings_device_tag"));
        QVERIFY(tag);
        // The expected tag is worked out from the same settings that were saved above, so the test
        // does not repeat how the tag is put together.
        QCOMPARE(toolTipAsRead(tag), s.deviceTag());
    }

    // Cancel, Escape and a tap beside the dialog change nothing; Disconnect leaves a usable form.
    void disconnectAsksFirst_data()
    {
        // Three answers are told apart: an invalid QVariant for a dialog that was dismissed, false
        // for Cancel and true for Disconnect. Only the last may disconnect; an empty answer must
        // not count as consent.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("disconnects");
        QTest::newRow("dismissed") << QVariant() << false;
        QTest::newRow("cancel") << QVariant(false) << false;
        QTest::newRow("disconnect") << QVariant(true) << true;
    }

    // Starts from a signed-in admin and runs the whole way round: the question, the disconnect,
    // the emptied page and a filled-in form again. The two rows that decline stop halfway, where
    // it is enough that nothing has changed.
    void disconnectAsksFirst()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, disconnects);
        f->signInAsAnn(true);
        AppSettings s = f->rig.fx.settings.load();
        // The stored name carries a device suffix here. After the disconnect it must read "Ann
        // Example", without " - Windows".
        s.userName = QStringLiteral("Ann Example - Windows");
        f->rig.fx.settings.save(s);
        // Gives the fake portal a session as well, so both the settings and the portal side look
        // signed in before the disconnect.
        f->rig.auth->stored = annSession();
        SettingsScreen* screen = f->open();
        QVERIFY(shown(screen, "settings_admin_badge"));
        QString asked;
        // The company's name is read while the dialog is being asked about, since that is when the
        // responder holds its content. Should the label be missing, asked stays empty and the
        // comparison below fails.
        setModalResponder([&asked, answer](QWidget* content) -> std::optional<QVariant> {
            if (auto* name = content->findChild<PlainLabel*>("disconnect_dialog_company")) {
                asked = name->fullText();
            }
            return answer;
        });
        // Scrolled down to the button, as on a short window.
        screen->window()->resize(screen->window()->width(), 420);
        auto* page = screen->findChild<QScrollArea*>("settings_page");
        // The smaller window gets its scroll range only after a layout pass. Setting the scroll
        // bar before that would leave it at zero, and the check that the page returns to its top
        // would prove nothing.
        QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        QVERIFY(runFlow(screen, [screen] { click(screen, "settings_disconnect"); }));
        QCOMPARE(asked, annSession().companyName);
        const AppSettings after = f->rig.fx.settings.load();
        QCOMPARE(after.isConnected, !disconnects);
        // The portal session is ended once when the user agrees, and not at all otherwise.
        QCOMPARE(f->rig.auth->signOuts, disconnects ? 1 : 0);
        if (!disconnects) {
            QCOMPARE(textOf(screen, "settings_connection_status"), QStringLiteral("Connected"));
            return;
        }
        // The device keeps its id through a disconnect, so a later login comes from the same
        // device and not from a new one.
        QCOMPARE(after.deviceId, s.deviceId);
        QCOMPARE(after.userName, QStringLiteral("Ann Example"));
        QVERIFY(shown(screen, "settings_login_form"));
        QVERIFY(!shown(screen, "settings_sync_section"));
        // The page starts again at its top, the user card whole.
        QCOMPARE(page->verticalScrollBar()->value(), 0);
        auto* password = screen->findChild<QLineEdit*>("settings_password");
        // An old password must not be left in the form that has just come back. The lines below
        // then fill all three fields again to show that the form works without reopening the
        // screen.
        QVERIFY(password->text().isEmpty());
        // The same visit can log in again.
        typeInto(screen->findChild<QLineEdit*>("settings_email_field"), QStringLiteral("ann@acme.test"));
        typeInto(screen->findChild<QLineEdit*>("settings_company_code"), QStringLiteral("acme"));
        typeInto(password, QStringLiteral("dummy-pass"));
        QVERIFY(screen->findChild<QPushButton*>("settings_login")->isEnabled());
    }

    void disconnectDialogNamesTheConnection_data()
    {
        QTest::addColumn<std::optional<QString>>("company");
        QTest::addColumn<QString>("shown");
        QTest::newRow("named") << std::optional<QString>(QStringLiteral("Acme")) << "Acme";
        // Without a stored company name the dialog falls back to a general phrase, so its company
        // line is not left blank.
        QTest::newRow("no name") << std::optional<QString>() << "Cloud Connection";
    }

    void disconnectDialogNamesTheConnection()
    {
        QFETCH(std::optional<QString>, company);
        // This local text hides the helper template of the same name, so shown() cannot be called
        // in this function.
        QFETCH(QString, shown);
        DisconnectDialog dialog(company);
        QCOMPARE(dialog.findChild<PlainLabel*>("disconnect_dialog_company")->fullText(), shown);
    }

    void editThenCancelRestoresTheStoredEmail()
    {
        SettingsScreen* screen = f->open();
        auto* email = screen->findChild<QLineEdit*>("settings_email_field");
        QTest::keyClicks(email, QStringLiteral("ann@acme.test"));
        // Enter in the e-mail field stores the address and moves on to the company code, just as
        // leaving the field by Tab does. The device is not connected, so no company has to approve
        // the address.
        QTest::keyClick(email, Qt::Key_Return);
        QVERIFY(shown(screen, "settings_email_row"));
        QCOMPARE(QApplication::focusWidget(), screen->findChild<QLineEdit*>("settings_company_code"));

        auto* edit = screen->findChild<TintedBox*>("settings_email_edit");
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(shown(screen, "settings_email_cancel"));
        QTRY_COMPARE(QApplication::focusWidget(), email);
        QTest::keyClick(email, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(email, QStringLiteral("other@acme.test"));
        QTest::mouseClick(screen->findChild<QPushButton*>("settings_email_cancel"), Qt::LeftButton);
        QCOMPARE(textOf(screen, "settings_email_text"), QStringLiteral("ann@acme.test"));
        QCOMPARE(f->rig.fx.settings.load().userEmail, QStringLiteral("ann@acme.test"));
        QVERIFY(!shown(screen, "settings_email_cancel"));

        // By keyboard: Escape cancels the edit and leaves the screen open.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), email);
        // The field holds a changed address when Escape is pressed, so the key has something to
        // discard.
        QTest::keyClicks(email, QStringLiteral("x"));
        QTest::keyClick(email, Qt::Key_Escape);
        // Escape can also close a screen. While an edit is open it must end only the edit, or the
        // user would lose the page along with the change.
        QVERIFY(f->isSettingsOnTop());
        QCOMPARE(textOf(screen, "settings_email_text"), QStringLiteral("ann@acme.test"));
        QCOMPARE(f->rig.fx.settings.load().userEmail, QStringLiteral("ann@acme.test"));
    }

    // Audits made in demo mode go at the first real login only after a question that says how many;
    // declined, nothing changes and the device stays signed out.
    void realLoginAsksBeforeRemovingDemoWork()
    {
        // Builds the state before the real login: log in to demo mode, add an audit there, then
        // disconnect. The order matters, because the audit has to be made while the demo company
        // is connected to count as demo work.
        QCoro::waitFor(f->rig.connection().login(
            QStringLiteral("REVIEW"), reviewAccount().email, reviewAccount().password, true));
        f->rig.fx.seedAudit();
        QCoro::waitFor(f->rig.connection().disconnect());
        // Taken after the disconnect, so it holds whatever the demo left on the device. The
        // declined login must end with exactly this number.
        const int audits = f->rig.count(QStringLiteral("projects"));

        SettingsScreen* screen = f->open();
        fillAnnsLogin(screen);
        QStringList asked;
        QString question;
        bool remove = false;
        // Captures by reference, so changing remove between the two logins changes the answer
        // without setting a new responder.
        setModalResponder([&](QWidget* content) -> std::optional<QVariant> {
            asked << content->objectName();
            // The dialog is handed over here instead of being shown in a window, so it is given
            // its preferred size before it is painted for the picture.
            content->resize(content->sizeHint());
            QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
            content->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/settings_remove_demo_work.png"));
            // The texts of the labels are gathered into one string, so the test does not depend on
            // which label carries the number of audits.
            for (const QLabel* label : content->findChildren<QLabel*>())
                question += label->text() + u'\n';
            return remove;
        });
        QCoro::waitFor(screen->login());
        QCOMPARE(asked, QStringList{QStringLiteral("remove_demo_work_dialog")});
        QVERIFY2(question.contains(QStringLiteral("1 audit you made or changed")), qPrintable(question));
        QVERIFY(!f->rig.fx.settings.load().isConnected);
        QCOMPARE(f->rig.count(QStringLiteral("projects")), audits);

        // The second login runs without filling in the form again, so a declined question must
        // leave the typed values in place. Agreed to this time, the same login connects and the
        // number of projects falls to zero.
        remove = true;
        QCoro::waitFor(screen->login());
        QVERIFY(f->rig.fx.settings.load().isConnected);
        QCOMPARE(f->rig.count(QStringLiteral("projects")), 0);
    }

    // The review login asks before it replaces work that has not reached the cloud, then closes the
    // screen in demo mode; opened again, the screen shows the demo company.
    void reviewLoginAsksThenActivatesDemoMode()
    {
        // The seeded audit leaves changes waiting in the sync queue. This is what makes the review
        // login ask; the check below makes sure that the test really starts from there.
        f->rig.fx.seedAudit();
        QVERIFY(f->rig.fx.queue.pendingCount() > 0);
        SettingsScreen* screen = f->open();
        screen->controller()->setEmail(reviewAccount().email);
        // The code is given in small letters although the review login elsewhere in these tests
        // uses capitals, so the review account has to be recognised either way.
        screen->controller()->setCompanyCode(QStringLiteral("review"));
        screen->controller()->setPassword(reviewAccount().password);
        QStringList asked;
        bool replace = false;
        setModalResponder([&asked, &replace](QWidget* content) -> std::optional<QVariant> {
            asked << content->objectName();
            return replace;
        });
        QCoro::waitFor(screen->login());
        QCOMPARE(asked, QStringList{QStringLiteral("replace_audits_dialog")});
        // Declined, the screen stays open and the device stays signed out, with the form ready for
        // the second login below.
        QVERIFY(f->isSettingsOnTop());
        QVERIFY(!f->rig.fx.settings.load().isConnected);

        replace = true;
        QCoro::waitFor(screen->login());
        QCOMPARE(f->snackText(), QStringLiteral("Demo mode activated!"));
        // The screen closes itself after the login and hands back true, which tells whoever opened
        // it that demo mode is on. The closing may take a moment, hence the polling.
        QTRY_VERIFY(f->closedWith());
        QCOMPARE(*f->closedWith(), QVariant(true));
        QVERIFY(!f->isSettingsOnTop());

        // The first screen has been closed, so its pointer is not used again. What the new one
        // shows comes from the stored demo connection and no longer from the login form.
        SettingsScreen* again = f->open();
        QCOMPARE(textOf(again, "settings_connection_status"), QStringLiteral("Connected"));
        QVERIFY(shown(again, "settings_admin_badge"));
        QCOMPARE(textOf(again, "settings_access_type"), QStringLiteral("Full"));
        QCOMPARE(textOf(again, "settings_company_name"), QStringLiteral("Demo Company"));
        // Checking another address would ask the cloud: the reviewer's stays as it is.
        QVERIFY(shown(again, "settings_email_row"));
        QVERIFY(!shown(again, "settings_email_edit"));
    }

    void unsyncedWorkIsCounted_data()
    {
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("photos");
        QTest::addColumn<QString>("text");
        // A part with the number zero is left out and one takes the singular: 1 and 2 give "1
        // change and 2 photos", while 0 and 1 give only "1 photo".
        QTest::newRow("changes") << 3 << 0 << "3 changes";
        QTest::newRow("one photo") << 0 << 1 << "1 photo";
        QTest::newRow("both") << 1 << 2 << "1 change and 2 photos";
    }

    void unsyncedWorkIsCounted()
    {
        QFETCH(int, changes);
        QFETCH(int, photos);
        QFETCH(QString, text);
        QCOMPARE(unsyncedWorkText(changes, photos), text);
    }

    // Before the screen opens, or while it is open (the periodic check found out).
    void switchedOffCompanyShowsTheBanner_data()
    {
        QTest::addColumn<bool>("whileOpen");
        QTest::newRow("before opening") << false;
        QTest::newRow("while open") << true;
    }
    void switchedOffCompanyShowsTheBanner()
    {
        QFETCH(bool, whileOpen);
        f->signInAsAnn();
        // When the flag is to be set first, the pointer stays null until after the save. When the
        // screen is open already, the banner must be absent before the save, or its later
        // appearance would prove nothing.
        SettingsScreen* screen = whileOpen ? f->open() : nullptr;
        if (screen)
            QVERIFY(!shown(screen, "settings_company_invalid"));
        AppSettings s = f->rig.fx.settings.load();
        s.companyInvalid = true;
        f->rig.fx.settings.save(s);
        if (!screen)
            screen = f->open();
        // An open screen learns of the flag only through the change in the settings, so the banner
        // is waited for. Disconnect must stay in reach below it, as the way out of a company that
        // is gone.
        QTRY_VERIFY(shown(screen, "settings_company_invalid"));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("Company No Longer Available")));
        QVERIFY(shown(screen, "settings_disconnect"));
    }

    // Sync Now works only while connected, where the login form's error card is hidden: its offline
    // message shows in the section.
    void syncNowOfflineSaysSoInTheSection()
    {
        f->signInAsAnn();
        // The network goes away before the screen opens. Both error cards are checked to be hidden
        // first, so the message further down can only come from pressing Sync Now.
        f->rig.connectivity->setOnline(false);
        SettingsScreen* screen = f->open();
        QVERIFY(shown(screen, "settings_sync_section"));
        QVERIFY(!shown(screen, "settings_sync_error"));
        QVERIFY(!shown(screen, "settings_login_error"));
        auto* syncNow = screen->findChild<QWidget*>("sync_now_button");
        QVERIFY(syncNow);
        QTest::mouseClick(syncNow, Qt::LeftButton);
        QTRY_VERIFY(shown(screen, "settings_sync_error"));
        QCOMPARE(screen->findChild<LoginErrorCard*>("settings_sync_error")->message(),
            QStringLiteral("No internet connection"));
        // The missing network is noticed before the sync engine is started, so the engine has not
        // counted a run.
        QCOMPARE(f->rig.engine->runs, 0);
        // The network back, the card goes.
        f->rig.connectivity->setOnline(true);
        // The test sends the signal itself, with the fake's current answer, and the screen reacts
        // to it by putting the card away without another press of Sync Now.
        Q_EMIT f->rig.connectivity->connectivityChanged(f->rig.connectivity->answer);
        QTRY_VERIFY(!shown(screen, "settings_sync_error"));
    }

    // The password's eye is a Tab stop between the field and Login, shows its focus, and Enter or Space
    // on it shows and hides the password.
    void thePasswordEyeIsReachedByTab()
    {
        SettingsScreen* screen = f->open();
        QVERIFY(screen);
        auto* password = screen->findChild<QLineEdit*>("settings_password");
        password->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(password, QStringLiteral("secret"));
        // This picture must be taken while the focus is still in the password field, since it is
        // the one the focused eye is compared with.
        const QImage before = screen->window()->grab().toImage();
        QTest::keyClick(password, Qt::Key_Tab);
        QWidget* eye = QApplication::focusWidget();
        QVERIFY(eye);
        QCOMPARE(eye->objectName(), QStringLiteral("settings_password_reveal_button"));
        // The cut-out reaches eight pixels beyond the eye on every side, because a focus ring may
        // be drawn outside the widget. An eye of 40 by 40 gives a cut-out of 56 by 56 and needs a
        // change of at least 80, which is half its outline, so a few stray pixels do not pass for
        // a ring.
        const QRect around
            = QRect(eye->mapTo(screen->window(), QPoint(0, 0)), eye->size()).adjusted(-8, -8, 8, 8);
        QVERIFY(visiblyChanged(before.copy(around), screen->window()->grab().toImage().copy(around))
            >= eye->width() + eye->height());
        QTest::keyClick(eye, Qt::Key_Return);
        // Enter shows the password and Space hides it again. The text is compared at the end,
        // because a key that slipped through to the field would have changed it.
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QTest::keyClick(eye, Qt::Key_Space);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->text(), QStringLiteral("secret"));
    }

    // Each of the screen's questions by keyboard alone: opened by Enter, it shows its focus on Cancel at
    // once; Tab goes to its action and back and reaches nothing else, each showing its focus; Enter or
    // Space on a button answers with it.
    void questionsByKeyboard_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("connectedAfter");
        // The last column depends on the dialog as well as on the answer. Cancelling a disconnect
        // leaves the device connected and agreeing ends that; replacing the audits ends in demo
        // mode, which counts as connected; refusing to remove the demo work leaves the device
        // signed out.
        QTest::newRow("disconnect, Enter on Cancel")
            << "disconnect_dialog" << int(Qt::Key_Return) << false << true;
        QTest::newRow("disconnect, Space on Disconnect")
            << "disconnect_dialog" << int(Qt::Key_Space) << true << false;
        QTest::newRow("replace audits, Enter on Replace Audits")
            << "replace_audits" << int(Qt::Key_Return) << true << true;
        QTest::newRow("remove demo work, Space on Cancel")
            << "remove_demo_work" << int(Qt::Key_Space) << false << false;
    }

    void questionsByKeyboard()
    {
        QFETCH(QString, dialog);
        QFETCH(int, key);
        QFETCH(bool, confirm);
        QFETCH(bool, connectedAfter);
        // Two of the questions come up during a login and one from the Disconnect button, so the
        // widget that opens the dialog differs. Settings and audits are prepared before the screen
        // opens, the form only afterwards, because it belongs to the screen.
        const char* opener = "settings_login";
        if (dialog == QLatin1String("disconnect_dialog")) {
            f->signInAsAnn();
            opener = "settings_disconnect";
        } else if (dialog == QLatin1String("remove_demo_work")) {
            QCoro::waitFor(f->rig.connection().login(
                QStringLiteral("REVIEW"), reviewAccount().email, reviewAccount().password, true));
            f->rig.fx.seedAudit();
            QCoro::waitFor(f->rig.connection().disconnect());
        } else {
            f->rig.fx.seedAudit();
        }
        SettingsScreen* screen = f->open();
        QVERIFY(screen);
        if (dialog == QLatin1String("replace_audits")) {
            screen->controller()->setEmail(reviewAccount().email);
            screen->controller()->setCompanyCode(QStringLiteral("review"));
            screen->controller()->setPassword(reviewAccount().password);
        } else if (dialog == QLatin1String("remove_demo_work")) {
            fillAnnsLogin(screen);
        }
        QWidget* window = screen->window();
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(opener));
        button->setFocus(Qt::TabFocusReason);
        // No responder is set in this test, so the real dialog opens and is answered by keys. The
        // spy is made before the key press, so the end of the flow is not missed.
        QSignalSpy finished(screen, &SettingsScreen::flowFinished);
        QTest::keyClick(button, Qt::Key_Return);
        const QString cancelName = dialog + QStringLiteral("_cancel");
        // Three things have to hold together: the focus is on Cancel, a dialog is on top, and it
        // is not on its way out. The focus is checked for null first, since for a moment no widget
        // may have it.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == cancelName
            && ModalRoute::topmost(window) && !ModalRoute::topmost(window)->isClosing());
        QWidget* cancel = QApplication::focusWidget();
        QTest::qWait(50); // the dialog's entrance
        const QRect around
            = QRect(cancel->mapTo(window, QPoint(0, 0)), cancel->size()).adjusted(-8, -8, 8, 8);
        // Keeps how Cancel looks as the dialog opens, with a margin of eight pixels for the ring.
        // It must be taken before the Tab walk moves the focus.
        const QImage focused = window->grab().toImage().copy(around);

        const TabWalk walk = walkTabStops(window);
        // Starting from Cancel, the first Tab reaches the action and the second comes back to
        // Cancel. A third stop would mean that the focus can leave the dialog for the page behind
        // it.
        QCOMPARE(walk.stops, QStringList({dialog + QStringLiteral("_confirm"), cancelName}));
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.unreached.isEmpty(), qPrintable(walk.unreached.join(u' ')));
        // Round and back on the action: Cancel without the focus looks otherwise than as the dialog
        // opened, so its ring was there before the first Tab.
        QCOMPARE(QApplication::focusWidget()->objectName(), dialog + QStringLiteral("_confirm"));
        QVERIFY(visiblyChanged(focused, window->grab().toImage().copy(around))
            >= cancel->width() + cancel->height());
        // The walk leaves the focus on the action, so one more Tab is needed for the rows that
        // cancel. The check below makes sure that the key goes to the intended button.
        if (!confirm)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(),
            dialog + (confirm ? QStringLiteral("_confirm") : QStringLiteral("_cancel")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!finished.isEmpty());
        // The flow can end while the dialog is still fading, so its removal is waited for
        // separately before the settings are read.
        QTRY_VERIFY(!ModalRoute::topmost(window));
        QCOMPARE(f->rig.fx.settings.load().isConnected, connectedAfter);
    }

    // The login goes on when the screen is closed under it; nothing of its end reaches the closed screen.
    void closingDuringALoginKeepsTheLogin()
    {
        // The fake portal holds back its answer until release(), which gives the test time to
        // close the screen in the middle of the login.
        f->rig.auth->holdLogins = true;
        SettingsScreen* screen = f->open();
        fillAnnsLogin(screen);
        QTest::mouseClick(screen->findChild<QPushButton*>("settings_login"), Qt::LeftButton);
        QVERIFY(screen->controller()->isBusy());
        QVERIFY(!screen->findChild<QPushButton*>("settings_login")->isEnabled());
        QVERIFY(!screen->findChild<QLineEdit*>("settings_email_field")->isEnabled());
        // The guard turns null when the screen is deleted. Waiting for that before release() makes
        // sure the answer arrives when the screen is really gone, not merely hidden.
        QPointer<SettingsScreen> guard(screen);
        f->navigator->pop();
        QTRY_VERIFY(!guard);
        f->rig.auth->release();
        // The connection is stored and one sync run follows although the form that started them no
        // longer exists, so the login must not depend on the screen to finish.
        QTRY_VERIFY(f->rig.fx.settings.load().isConnected);
        QTRY_COMPARE(f->rig.engine->runs, 1);
    }

    // A second Enter while a login runs starts no second login.
    void enterWhileBusyIsRefused()
    {
        f->rig.auth->holdLogins = true;
        SettingsScreen* screen = f->open();
        screen->controller()->setEmail(QStringLiteral("ann@acme.test"));
        screen->controller()->setCompanyCode(QStringLiteral("ACME"));
        auto* password = screen->findChild<QLineEdit*>("settings_password");
        typeInto(password, QStringLiteral("dummy-pass"));
        QSignalSpy finished(screen, &SettingsScreen::flowFinished);
        // The first Enter starts a login that cannot finish yet, so the second one certainly
        // arrives while it is busy.
        QTest::keyClick(password, Qt::Key_Return);
        QTest::keyClick(password, Qt::Key_Return);
        f->rig.auth->release();
        // Both key presses report an end, the refused one as well, so the signal comes twice. Only
        // the portal's list tells them apart: it holds a single login.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(f->rig.auth->logins.size(), 1);
        QVERIFY(screen->controller()->isConnected());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file below belongs to the
// class above, because that class is declared in this .cpp and not in a header.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"

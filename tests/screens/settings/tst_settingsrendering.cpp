/*
 * Opens the real settings screen through SettingsFixture, brings it into one state at a time and
 * checks what is painted instead of how it behaves. The data functions pair states and dialogs
 * with two window widths. The test functions prepare the stored settings or the portal's answer,
 * open the screen, let the layout settle and then look for missing, clipped or cut texts. The
 * pictures are saved after those checks, so a row that fails earlier leaves no new picture. Fonts
 * and theme have to be in place before the first screen is built, because the measurements depend
 * on them.
 */
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardPaths>
#include <QtTest>

#include "core/controllers/SettingsScreenController.h"
#include "core/settings/SettingsStore.h"
#include "screens/settings/DisconnectDialog.h"
#include "screens/settings/ReplaceAuditsDialog.h"
#include "screens/settings/SettingsScreen.h"
#include "support/VisibleTexts.h"
#include "support/settings/SettingsFixture.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// Sets the three values on the controller directly, so no key is pressed and no field is left on
// the way. The screen must already be open, because the controller belongs to it.
void fillForm(SettingsScreen* screen, const QString& email, const QString& code, const QString& password)
{
    screen->controller()->setEmail(email);
    screen->controller()->setCompanyCode(code);
    screen->controller()->setPassword(password);
}

} // namespace

// The settings screen as it is drawn signed out, refused, signed in, in demo mode and for a company
// that was switched off, in a wide window and a narrow one. Every picture is saved twice: the window,
// and the whole scrolling page.
class TestSettingsRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode moves the standard paths to separate test folders, so a run does not read
        // or overwrite the settings of the person who starts it.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // An empty responder removes any answer set for dialogs, so one row cannot decide how the next
    // row's dialogs are answered.
    void cleanup() { setModalResponder({}); }

    void states_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("texts");
        const QStringList signedOut{"Login to sync with cloud", "Not Connected", "Required", "Login"};
        const QStringList refused{
            "Your account is pending confirmation. Please check your email.", "Resend confirmation email"};
        const QStringList signedIn{
            "Connected", "Limited", "2 projects accessible", "Ann Example", "SYNC STATUS"};
        const QStringList demo{"Connected", "Admin", "Full", "Demo Company", "Riley Reviewer"};
        const QStringList invalid{"Company No Longer Available", "Disconnect"};
        // Five states at two widths make ten rows. The width goes into the row's name, as in "demo
        // 360", which keeps the names distinct and lets one picture be run alone.
        for (int width : {1280, 360}) {
            const QByteArray w = QByteArray::number(width);
            QTest::newRow("signed out " + w) << "signed_out" << width << signedOut;
            QTest::newRow("refused " + w) << "refused" << width << refused;
            QTest::newRow("signed in " + w) << "signed_in" << width << signedIn;
            QTest::newRow("demo " + w) << "demo" << width << demo;
            QTest::newRow("company invalid " + w) << "company_invalid" << width << invalid;
        }
    }

    void states()
    {
        QFETCH(QString, state);
        QFETCH(int, width);
        QFETCH(QStringList, texts);
        SettingsFixture f(QSize(width, 800));
        // This state is written before the screen opens, so it is drawn from the stored settings.
        // Loading, changing one flag and saving keeps the rest of Ann's sign-in as it was.
        if (state == QLatin1String("company_invalid")) {
            f.signInAsAnn();
            AppSettings s = f.rig.fx.settings.load();
            s.companyInvalid = true;
            f.rig.fx.settings.save(s);
        }
        SettingsScreen* screen = f.open();
        QVERIFY(screen);
        if (state == QLatin1String("refused")) {
            // The refusal carries an empty message, so the expected sentence has to come from the
            // error type. The answer must be set before login() asks for it.
            f.rig.auth->answer = AuthResult::failed(AuthErrorType::accountPendingConfirmation, {});
            fillForm(screen, QStringLiteral("ann@acme.test"), QStringLiteral("ACME"),
                QStringLiteral("dummy-pass"));
            QCoro::waitFor(screen->login());
        } else if (state == QLatin1String("signed_in")) {
            // Ann's rights must be in place before the login reads them. The two project ids are
            // what the text "2 projects accessible" counts.
            f.setAnnsAccess(QStringLiteral("limited"), {QStringLiteral("p-1"), QStringLiteral("p-2")});
            fillForm(screen, QStringLiteral("ann@acme.test"), QStringLiteral("ACME"),
                QStringLiteral("dummy-pass"));
            QCoro::waitFor(screen->login());
        } else if (state == QLatin1String("demo")) {
            fillForm(screen, reviewAccount().email, reviewAccount().companyCode, reviewAccount().password);
            QCoro::waitFor(screen->login());
            // A demo login closes the screen, so the old pointer must not be used any more. The
            // wait lets the closing finish, and the checks below then run on a newly opened
            // screen.
            QTRY_VERIFY(f.closedWith());
            screen = f.open();
            QVERIFY(screen);
        }
        QTest::qWait(50); // the layout settles and the cursor blinks in
        const QStringList shownTexts = visibleTexts(screen);
        // The list is searched for whole entries, not for parts of them: "Connected" is not
        // satisfied by a label that reads "Not Connected".
        for (const QString& text : texts) {
            QVERIFY2(shownTexts.contains(text),
                qPrintable(text + QStringLiteral(" not in ") + shownTexts.join(u'|')));
        }
        // The scroll area's inner widget may be wider than its viewport, which would make the page
        // scroll sideways. Measuring this widget catches that, while the outer area would still
        // fit the window.
        QWidget* page = screen->findChild<QScrollArea*>(QStringLiteral("settings_page"))->widget();
        QVERIFY2(page->width() <= width, "the page scrolls sideways");
        const QStringList cut = clippedWidgets(page);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList cutOff = cutTexts(page);
        QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'|')));

        // A device value too long for its row ends in an ellipsis, and its tooltip gives it whole.
        for (const char* valueName : {"settings_device_id", "settings_device_tag"}) {
            auto* value = screen->findChild<PlainLabel*>(QString::fromLatin1(valueName));
            QVERIFY(value);
            const QString shown = value->shownText();
            QVERIFY2(shown == value->fullText() || shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // An ellipsis alone does not prove that the text fits, so the shown text is also
            // measured in the label's own font against the room inside its margins.
            QVERIFY(value->fontMetrics().horizontalAdvance(shown) <= value->contentsRect().width());
            QCOMPARE(toolTipAsRead(value), value->fullText());
        }

        const QString name = QStringLiteral("settings_%1_%2").arg(state).arg(width);
        QVERIFY(f.savePicture(name + QStringLiteral(".png")));
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        // Grabbing the inner page also paints what is scrolled out of the 800 pixel high window.
        // For the refused state at 360 the two files are settings_refused_360.png and
        // settings_refused_360_page.png.
        QVERIFY(page->grab().save(
            QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + name + QStringLiteral("_page.png")));
    }

    // The screen's questions as they stand over the page: every text whole or ending in an ellipsis,
    // nothing outside its panel.
    void dialogsFitTheWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("width");
        for (int width : {1280, 360}) {
            const QByteArray w = QByteArray::number(width);
            QTest::newRow("disconnect " + w) << "disconnect" << width;
            QTest::newRow("replace audits " + w) << "replace_audits" << width;
        }
    }
    void dialogsFitTheWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(int, width);
        SettingsFixture f(QSize(width, 800));
        SettingsScreen* screen = f.open();
        QVERIFY(screen);
        // The conditional needs one common type for its two branches, hence the cast to QWidget.
        // The long company name puts the narrow panel under strain; a short one would fit at both
        // widths and show little.
        QWidget* content = dialog == QLatin1String("disconnect") ? static_cast<QWidget*>(new DisconnectDialog(
                               QStringLiteral("Acme Lighting Northwest Regional Services")))
                                                                 : new ReplaceAuditsDialog(3, 1);
        DialogOptions options;
        // Without a transition the panel is not caught halfway through its entrance when its
        // geometry and picture are taken.
        options.transitionMs = 0;
        ModalRoute* route = openDialog(screen->window(), content, options);
        QTest::qWait(50);
        const QStringList cut = clippedWidgets(content);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        const QStringList cutOff = cutTexts(content);
        QVERIFY2(cutOff.isEmpty(), qPrintable(cutOff.join(u'|')));
        QVERIFY(screen->window()->rect().contains(content->geometry()));
        QVERIFY(f.savePicture(QStringLiteral("settings_dialog_%1_%2.png").arg(dialog).arg(width)));
        route->close();
    }
};

// The class with Q_OBJECT stands in this .cpp, so the moc file has to be included below it, or its
// meta-object would be missing when the test is linked.
QTEST_MAIN(TestSettingsRendering)
#include "tst_settingsrendering.moc"

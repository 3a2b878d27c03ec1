/*
 * Runs the template library screen inside a real navigator and window, with its providers
 * overridden to use the fixture's database, settings, cloud client and channel. For each test,
 * init() builds the fixture, then the providers, then the window, and cleanup() takes them down in
 * reverse, because the later ones use the earlier ones. A typical test seeds templates, calls
 * open() to sign in and wait for both local and cloud lists, then acts through clicks, keys or the
 * screen's coroutines. Results are checked in the widgets on show and in the stores behind them.
 * Dialogs are answered by a scripted responder, so no test waits for a person.
 */
#include <QDir>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

#include "cloud/backend/BackendClient.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/CoreProviders.h"
#include "core/services/TemplateLibraryChannel.h"
#include "model/TemplateData.h"
#include "screens/templates/SessionExpiredDialog.h"
#include "screens/templates/TemplateCard.h"
#include "screens/templates/TemplateLibraryScreen.h"
#include "screens/templates/TemplateTabButton.h"
#include "support/FocusWalk.h"
#include "support/VisibleTexts.h"
#include "support/model/ModelSamples.h"
#include "support/screens/ModalAnswers.h"
#include "support/screens/ScreenHarness.h"
#include "support/templates/TemplateLibraryFixture.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/DeleteConfirmationDialog.h"
#include "ui/widgets/PlainLabel.h"

namespace {

using User = TemplateLibraryFixture::User;

// Starts from a sample pole and changes only the two values the cards are checked for, so a test
// states just what matters to it.
Pole pole(double height, int heads = 1)
{
    Pole p = samples::minimalPole();
    p.height = height;
    p.headsPerPole = heads;
    return p;
}

template <typename T> T* shown(QWidget* root, const QString& name = QString())
{
    for (T* widget : root->findChildren<T*>(name))
        if (widget->isVisibleTo(root))
            return widget;
    return nullptr;
}

// Cards of the tab that is not selected are still children of the screen, so visibility relative
// to the root filters them out. The root itself need not be on screen for that. The result keeps
// the order of findChildren(), which the order check in rendersBothTabsWithRightsPerCard() relies
// on.
QList<TemplateCard*> shownCards(QWidget* root)
{
    QList<TemplateCard*> cards;
    for (TemplateCard* card : root->findChildren<TemplateCard*>())
        if (card->isVisibleTo(root))
            cards << card;
    return cards;
}

// Gives the card's visible buttons by short name, in the fixed order of the list below and not by
// position on the card, so expected lists must use that order too. mid(9) drops the nine
// characters of "template_": "template_make_global" becomes "make_global".
QStringList buttonsOf(TemplateCard* card)
{
    QStringList names;
    for (const char* name : {"template_make_global", "template_make_local", "template_delete"})
        if (auto* button = card->findChild<QWidget*>(QString::fromLatin1(name));
            button && button->isVisibleTo(card))
            names << QString::fromLatin1(name).mid(9);
    return names;
}

} // namespace

// The library screen against the stand-in: both tabs, the cards' rights, the three actions with their
// refusals, and a screen that closes while a refresh is on its way.
class TestTemplateLibraryScreen : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: init() hands the providers plain pointers to its
    // database, settings and company, which must outlive them.
    std::unique_ptr<TemplateLibraryFixture> f;
    std::unique_ptr<ProviderContainer> m_providers;
    std::unique_ptr<QWidget> m_window;
    // Not owned here. init() assigns it anew with each window, so it must not be used once
    // cleanup() has destroyed that window.
    Navigator* m_navigator = nullptr;
    // Lives as long as the test object, not one test, which is why init() empties its list of
    // answered dialogs.
    ModalAnswers m_answers;

    // Signs the user in, pushes the library's route and waits for the lists. It returns null when
    // the sign-in fails or the page on top is not the library, as QVERIFY cannot be used in a
    // function that returns a value; callers check the pointer instead.
    TemplateLibraryScreen* open(User user)
    {
        if (!f->signIn(user))
            return nullptr;
        m_navigator->push(AppRoutes::templatesLocation(QStringLiteral("audit-1")));
        auto* screen = qobject_cast<TemplateLibraryScreen*>(m_navigator->currentPage());
        if (!screen)
            return nullptr;
        // The spy only sees states shown from here on. A library that had finished loading before
        // this line is caught by the loop, which tests the condition before it waits.
        QSignalSpy states(screen, &TemplateLibraryScreen::stateShown);
        // The device's templates come first; the company's follow when the cloud answers.
        const auto loaded = [screen] {
            return screen->isShowingLibrary() && !screen->state().isLoading
                && !screen->state().isLoadingCloud;
        };
        // One wait covers one shown state, and several may pass before both loading flags are
        // down. The loop also ends when 30 seconds go by without a new state, and the screen is
        // then returned as it is.
        while (!loaded() && states.wait(30000)) { }
        return screen;
    }

    // Waits until the action has ended and the library shows what the stores hold.
    static bool waitForAction(TemplateLibraryScreen* screen)
    {
        // The spy begins here, so the action must still be running when this is called; one that
        // had already ended would be missed and the wait would run out. Tests that must count
        // endings set up their own spy before the click.
        QSignalSpy finished(screen, &TemplateLibraryScreen::actionFinished);
        return finished.wait(30000);
    }

    bool savePicture(const QString& name) { return ScreenHarness::savePictureNow(*m_window, name); }

    QString snackText() const { return SnackBarHost::of(m_window.get())->currentText(); }

    // Leaves five poles (two local, three global) and one local fixture, numbers that several
    // tests compare against. Ann created g1, Ben g2, and g3 has no creator, so the cards differ in
    // the rights they give each user.
    void seedLibrary()
    {
        f->addLocalPole(QStringLiteral("Parking lot pole"), pole(25.9, 2));
        QTest::qWait(5); // distinct creation times keep the order newest first
        f->addLocalPole(QStringLiteral("Entrance pole"), pole(18));
        // The global poles carry falling dates, 3, 2 and 1 December, so newest first means g1, g2,
        // g3.
        f->addGlobalPole(QStringLiteral("g1"), QStringLiteral("Company standard 30 ft"), pole(30, 1),
            f->ann.companyUserId, QStringLiteral("2026-12-03T08:00:00Z"));
        f->addGlobalPole(QStringLiteral("g2"), QStringLiteral("Ben's twin head"), pole(22, 2),
            f->ben.companyUserId, QStringLiteral("2026-12-02T08:00:00Z"));
        // One name brings together markup, accents, a second script and more length than a card
        // holds, so the pictures and the layout checks meet all of them at once.
        f->addGlobalPole(QStringLiteral("g3"),
            QStringLiteral("<b>Mât d'éclairage</b> 北側駐車場 — a very long name that has to be cut on the "
                           "card after two lines of text"),
            pole(40, 4), std::nullopt, QStringLiteral("2026-12-01T08:00:00Z"));
        f->addLocalFixture(QStringLiteral("Office troffer"), samples::minimalFixture());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations, so nothing that asks it for a writable
        // folder touches the user's own data. It has to come before the first such lookup.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        f = std::make_unique<TemplateLibraryFixture>();
        // A failed QVERIFY leaves init() at once, and QtTest then skips the test function, so no
        // test runs against a fixture that did not start.
        QVERIFY(f->started());
        // The factory below captures its own shared pointer and returns this same channel on each
        // call. The screen therefore listens to the very object on which the tests call change()
        // and count subscriptions.
        std::shared_ptr<FakeTemplateLibraryChannel> channel = f->channel;
        m_providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            localDbProvider.overrideWithValue(&f->database),
            settingsStoreProvider.overrideWithValue(&f->settings),
            currentCompanyProvider.overrideWithValue(&f->company),
            auditCloudClientProvider.overrideWithValue(f->cloud),
            templateLibraryChannelFactoryProvider.overrideWithValue(
                [channel]() -> std::shared_ptr<TemplateLibraryChannel> { return channel; }),
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 1000);
        // The library is the only route the navigator knows, so what open() finds as the current
        // page can be cast to it.
        m_navigator = ScreenHarness::showNavigator(*m_window, m_providers.get(),
            {{AppRoutes::templates, RouteTransition::Fade, &TemplateLibraryScreen::build}});
        m_answers.answered.clear();
    }

    void cleanup()
    {
        // The demo prefix and the modal responder are set through free functions and belong to no
        // object of this class. Left in place, they would carry over into the next test.
        setDemoCompanyPrefix(std::nullopt);
        setModalResponder({});
        // The order matters: the screen in the window uses the providers, and the providers point
        // into the fixture, so each goes before what it depends on.
        m_window.reset();
        m_providers.reset();
        f.reset();
        BackendClient::resetForTests();
    }

    void emptyLibraryWithoutCompany()
    {
        TemplateLibraryScreen* screen = open(User::nobody);
        QVERIFY(screen);
        // Poles come last on purpose for what follows: the loop leaves that tab selected, so the
        // picture saved below shows the empty poles tab.
        for (int tab : {TemplateLibraryScreen::fixturesTab, TemplateLibraryScreen::polesTab}) {
            screen->selectTab(tab);
            const QStringList texts = visibleTexts(screen);
            QVERIFY2(texts.contains(tab == TemplateLibraryScreen::polesTab
                             ? QStringLiteral("No Pole Templates")
                             : QStringLiteral("No Fixture Templates")),
                qPrintable(texts.join(u'|')));
        }
        for (auto* tab : screen->findChildren<TemplateTabButton*>())
            QCOMPARE(tab->count(), 0);
        // With nobody signed in there is no company whose changes could be followed, so the screen
        // must not have opened a subscription.
        QVERIFY(f->channel->subscribed.isEmpty());
        QTest::qWait(300); // the tab's cross-fade
        QVERIFY(savePicture(QStringLiteral("template_library_empty.png")));
    }

    void rendersBothTabsWithRightsPerCard()
    {
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        auto* poles = screen->findChild<TemplateTabButton*>(QStringLiteral("templates_tab_poles"));
        auto* fixtures = screen->findChild<TemplateTabButton*>(QStringLiteral("templates_tab_fixtures"));
        // Two local and three global poles: the count on the tab button covers both sections, and
        // it is right while the other tab is still the selected one.
        QCOMPARE(poles->count(), 5);
        QCOMPARE(fixtures->count(), 1);
        QVERIFY(fixtures->isSelected());
        QTest::qWait(100);
        QVERIFY(savePicture(QStringLiteral("template_library_fixtures.png")));

        QTest::mouseClick(poles, Qt::LeftButton);
        QVERIFY(poles->isSelected());
        QTest::qWait(300);
        const QStringList texts = visibleTexts(screen);
        QVERIFY2(
            texts.indexOf(QStringLiteral("Local (2)")) >= 0 && texts.contains(QStringLiteral("Global (3)")),
            qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("by Teammate")));
        // The height was seeded as 25.9, so the card drops the fraction; rounding would give 26ft.
        QVERIFY(texts.contains(QStringLiteral("25ft")));
        QVERIFY(texts.contains(QStringLiteral("2 heads")));
        // The singular needs its own check beside "2 heads", since a card that only appended the
        // plural would pass the line above.
        QVERIFY(texts.contains(QStringLiteral("1 head")));
        QVERIFY(savePicture(QStringLiteral("template_library_poles.png")));

        QStringList order;
        QHash<QString, QStringList> buttons;
        for (TemplateCard* card : shownCards(screen)) {
            order << card->model().name;
            buttons.insert(card->model().name, buttonsOf(card));
        }
        // Local cards come before global ones, each group newest first: the entrance pole was
        // added after the parking lot pole, and g1 has the latest date of the global three. The
        // cards after the third are not compared.
        QCOMPARE(
            order.mid(0, 3), (QStringList{"Entrance pole", "Parking lot pole", "Company standard 30 ft"}));
        QCOMPARE(buttons.value(QStringLiteral("Entrance pole")), (QStringList{"make_global", "delete"}));
        // A member sees Make Local on their own global template only, and Delete on none.
        QCOMPARE(buttons.value(QStringLiteral("Ben's twin head")), QStringList{"make_local"});
        // value() also gives an empty list for a name it does not hold, but the order check above
        // has already shown that this card exists, so empty here means a card without buttons.
        QCOMPARE(buttons.value(QStringLiteral("Company standard 30 ft")), QStringList{});
    }

    void adminSeesDeleteOnGlobalCards()
    {
        // Ann is the creator of g1, so that card alone among the global ones offers her Make
        // Local. Delete comes from her role and is expected on g2 and g3 as well. Local cards pass
        // through the loop unchecked.
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ann);
        QVERIFY(screen);
        screen->selectTab(TemplateLibraryScreen::polesTab);
        for (TemplateCard* card : shownCards(screen)) {
            if (card->model().id == QLatin1String("g1"))
                QCOMPARE(buttonsOf(card), (QStringList{"make_local", "delete"}));
            else if (card->model().isGlobal)
                QCOMPARE(buttonsOf(card), QStringList{"delete"});
        }
    }

    // An admin's cards carry the most buttons; at a phone's width nothing of a card may stick out of it,
    // and the list must not reach past the window's edge.
    void cardsFitAWideAndANarrowWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tab");
        // Two widths by two tabs make four rows. The casts give the cells the exact type of the
        // int column, which QtTest insists on when it fills a row.
        for (int width : {1280, 360}) {
            const QByteArray w = QByteArray::number(width);
            QTest::newRow("poles " + w) << width << int(TemplateLibraryScreen::polesTab);
            QTest::newRow("fixtures " + w) << width << int(TemplateLibraryScreen::fixturesTab);
        }
    }
    void cardsFitAWideAndANarrowWindow()
    {
        QFETCH(int, width);
        QFETCH(int, tab);
        seedLibrary();
        // A second fixture with another type and lamp gives the fixtures tab more than one card
        // and other chip texts to lay out.
        Fixture lobby = samples::minimalFixture();
        lobby.fixtureType = FixtureType::recessedCan;
        lobby.lampTechnology = LampTechnology::fluorescent;
        f->addLocalFixture(QStringLiteral("Lobby fixture"), lobby);
        // Resized before the screen is opened, so the library is built and first laid out at the
        // width under test.
        m_window->resize(width, 800);
        TemplateLibraryScreen* screen = open(User::ann);
        QVERIFY(screen);
        screen->selectTab(tab);
        QTest::qWait(300); // the tab's cross-fade
        QVERIFY(!shownCards(screen).isEmpty());
        const QStringList cut = clippedWidgets(screen);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        for (QScrollArea* scroll : screen->findChildren<QScrollArea*>(QStringLiteral("templates_scroll"))) {
            if (scroll->isVisibleTo(screen))
                QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                    "the list runs past the window");
        }
        for (TemplateCard* card : shownCards(screen)) {
            // QRect::right() is left plus width minus one, so the strict comparison still allows a
            // card that touches the edge: in a screen 360 wide, a card at 0 with width 360 has
            // right() 359.
            const QRect onScreen(card->mapTo(screen, QPoint(0, 0)), card->size());
            QVERIFY2(onScreen.right() < screen->width(), qPrintable(card->model().name));
        }
        // A chip breaks between words, or splits a word too long for it with a hyphen; never at any
        // letter with nothing to say so.
        for (QWidget* chip : screen->findChildren<QWidget*>(QStringLiteral("template_chip"))) {
            if (!chip->isVisibleTo(screen))
                continue;
            const QString text = chip->property("shownTexts").toStringList().value(0);
            const QStringList lines = chip->property("shownLines").toStringList();
            QVERIFY2(!lines.isEmpty() && lines.size() <= 2, qPrintable(text));
            // Puts the drawn lines back together and compares them with the full text. A final
            // hyphen on a line that does not occur in the text was added by the break, so it is
            // dropped and the next line joins directly: "fluores-" and "cent" give "fluorescent".
            // Other lines are followed by a space, and the last one is trimmed. A word cut without
            // a hyphen would come back with a space in it and fail.
            QString rejoined;
            for (const QString& line : lines)
                rejoined += line.endsWith(u'-') && !text.contains(line) ? line.chopped(1) : line + u' ';
            QCOMPARE(rejoined.trimmed(), text);
        }
        QVERIFY(savePicture(QStringLiteral("template_library_%1_%2.png")
                                .arg(tab == TemplateLibraryScreen::polesTab ? "poles" : "fixtures")
                                .arg(width)));
    }

    void deleteAsksFirstAndRefusesMembersOnGlobalTemplates()
    {
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        // A copy of the tab's lists, so the same local template can be passed twice and the global
        // one still be used after the library has reloaded.
        const TemplateTab poles = screen->tab(TemplateLibraryScreen::polesTab);

        // Declined: nothing changes.
        m_answers.answerWith([](QWidget*) { return QVariant(false); });
        // waitFor() keeps the event loop running until the coroutine has ended, so the database
        // can be checked on the next line without a further wait.
        QCoro::waitFor(screen->deleteTemplate(poles.local.first()));
        QCOMPARE(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).size(), 2);
        // value(0) is null when no dialog was answered, so this fails both for no question and for
        // one of another kind.
        QVERIFY(qobject_cast<DeleteConfirmationDialog*>(m_answers.answered.value(0)));

        m_answers.answerWith([](QWidget*) { return QVariant(true); });
        QCoro::waitFor(screen->deleteTemplate(poles.local.first()));
        QCOMPARE(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).size(), 1);
        QCOMPARE(screen->tab(TemplateLibraryScreen::polesTab).local.size(), 1);

        // A member's delete of a global template is refused before anything is asked or sent.
        m_answers.answered.clear();
        // Calls the action directly because Ben's cards show no Delete on global templates. The
        // refusal must come from the action itself and not only from the missing button.
        QCoro::waitFor(screen->deleteTemplate(poles.global.first()));
        QVERIFY(m_answers.answered.isEmpty());
        QCOMPARE(snackText(), QStringLiteral("Only admins can delete global templates"));
        QCOMPARE(f->globalPoles().size(), 3);
    }

    void makeGlobalThenMakeLocalByClicking()
    {
        f->addLocalFixture(QStringLiteral("Office troffer"), samples::minimalFixture());
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        TemplateCard* card = shownCards(screen).value(0);
        QVERIFY(card);
        auto* makeGlobal = card->findChild<QWidget*>(QStringLiteral("template_make_global"));
        QVERIFY(makeGlobal);
        // By keyboard: the button takes the focus and Space presses it.
        makeGlobal->setFocus();
        QTest::keyClick(makeGlobal, Qt::Key_Space);
        QVERIFY(waitForAction(screen));
        QCOMPARE(f->globalFixtures().size(), 1);
        // The template is moved, not copied: once the company has it, the audit's own table must
        // be empty, and the reverse holds for Make Local below.
        QVERIFY(f->database.fixtureTemplatesOfProject(QStringLiteral("audit-1")).isEmpty());
        const TemplateTab tab = screen->tab(TemplateLibraryScreen::fixturesTab);
        QCOMPARE(tab.global.size(), 1);
        QCOMPARE(tab.global.first().creatorName, std::optional<QString>(QStringLiteral("Ben")));
        QVERIFY(visibleTexts(screen).contains(QStringLiteral("by Ben")));

        // Looked up again, because the template is now shown as a global card with other buttons.
        // Ben may take it back as a plain member since he is its creator.
        card = shownCards(screen).value(0);
        auto* makeLocal = card->findChild<QWidget*>(QStringLiteral("template_make_local"));
        QVERIFY(makeLocal);
        QTest::mouseClick(makeLocal, Qt::LeftButton);
        QVERIFY(waitForAction(screen));
        QVERIFY(f->globalFixtures().isEmpty());
        QCOMPARE(f->database.fixtureTemplatesOfProject(QStringLiteral("audit-1")).size(), 1);
        QCOMPARE(screen->tab(TemplateLibraryScreen::fixturesTab).local.size(), 1);
    }

    // A double click moves the template once: no second copy for the whole company, nor in the audit.
    void aDoubleClickMovesTheTemplateOnce_data()
    {
        QTest::addColumn<bool>("toGlobal");
        QTest::newRow("make global") << true;
        QTest::newRow("make local") << false;
    }

    void aDoubleClickMovesTheTemplateOnce()
    {
        QFETCH(bool, toGlobal);
        // The pole is stored with Ben as its creator; without that his card would have no Make
        // Local button to click.
        if (toGlobal)
            f->addLocalFixture(QStringLiteral("Office troffer"), samples::minimalFixture());
        else
            f->addGlobalPole(
                QStringLiteral("g2"), QStringLiteral("Ben's twin head"), pole(22, 2), f->ben.companyUserId);
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        screen->selectTab(toGlobal ? TemplateLibraryScreen::fixturesTab : TemplateLibraryScreen::polesTab);
        TemplateCard* card = shownCards(screen).value(0);
        QVERIFY(card);
        auto* button = card->findChild<QWidget*>(
            toGlobal ? QStringLiteral("template_make_global") : QStringLiteral("template_make_local"));
        QVERIFY(button);
        // A mouse click without a position aims at the widget's centre, so the button must have
        // been laid out first.
        QTRY_VERIFY(button->height() > 0);
        // Set up before the first click, so it counts all endings of both clicks; the final check
        // of exactly one shows that the second click started no action of its own.
        QSignalSpy finished(screen, &TemplateLibraryScreen::actionFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(finished.wait(30000));
        QTest::qWait(300); // a second action, if one had started, ends as well
        if (toGlobal) {
            QCOMPARE(f->globalFixtures().size(), 1);
            QVERIFY(f->database.fixtureTemplatesOfProject(QStringLiteral("audit-1")).isEmpty());
        } else {
            QVERIFY(f->globalPoles().isEmpty());
            QCOMPARE(f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).size(), 1);
        }
        QCOMPARE(finished.size(), 1);
    }

    void makeGlobalWithoutCompanyCloudSaysHowToGetThere_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("no company") << false;
        QTest::newRow("the demo company, which has no cloud tables") << true;
    }
    void makeGlobalWithoutCompanyCloudSaysHowToGetThere()
    {
        QFETCH(bool, demo);
        f->addLocalFixture(QStringLiteral("Office troffer"), samples::minimalFixture());
        if (demo) {
            // The sign-in comes first and the settings are then overwritten, so the demo company's
            // id and schema are the last ones saved. The id starts with the prefix "demo-" set
            // here.
            QVERIFY(f->signIn(User::ann));
            setDemoCompanyPrefix(QStringLiteral("demo-"));
            AppSettings s = f->settings.load();
            s.companyId = QStringLiteral("demo-company");
            s.companySchema = QStringLiteral("demo");
            f->settings.save(s);
        }
        // Counted after the demo row's sign-in, whose own requests must not matter. The same
        // number at the end shows that neither opening the library nor the refused action sent
        // anything.
        const qsizetype sentBefore = f->standIn.requests().size();
        TemplateLibraryScreen* screen = open(User::nobody);
        QVERIFY(screen);
        TemplateCard* card = shownCards(screen).value(0);
        QVERIFY(card);
        QCOMPARE(buttonsOf(card).contains(QStringLiteral("make_global")), demo);
        if (demo) {
            // A card made in place of its spacer is placed by the next layout pass, as a person sees it
            // drawn.
            auto* makeGlobal = card->findChild<QWidget*>(QStringLiteral("template_make_global"));
            QTRY_VERIFY(makeGlobal->height() > 0);
            QTest::mouseClick(makeGlobal, Qt::LeftButton);
            QTRY_COMPARE(snackText(), QStringLiteral("Configure company settings to use global templates"));
        } else {
            // Without a company the card has no Make Global button, so the action is called
            // directly to show that it refuses by itself with the same message.
            QCoro::waitFor(screen->makeGlobal(card->model()));
            QCOMPARE(snackText(), QStringLiteral("Configure company settings to use global templates"));
        }
        // A refused move must leave the local template where it was.
        QCOMPARE(f->database.fixtureTemplatesOfProject(QStringLiteral("audit-1")).size(), 1);
        QCOMPARE(f->standIn.requests().size(), sentBefore);
        QVERIFY(f->channel->subscribed.isEmpty());
        if (demo)
            QVERIFY(savePicture(QStringLiteral("template_library_demo_make_global.png")));
    }

    void refusedSessionShowsSessionExpired_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("make global") << "global";
        QTest::newRow("make local") << "local";
        QTest::newRow("delete") << "delete";
    }

    void refusedSessionShowsSessionExpired()
    {
        QFETCH(QString, action);
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ann);
        QVERIFY(screen);
        // Armed once the library is open, so the refusal meets the writes of the action under
        // test.
        f->standIn.refuseNextWritesWithRowLevelSecurity(QStringLiteral("acme_pole_templates"), 2);
        // Serves two kinds of dialog. The session dialog is ended through its own signal and gets
        // no answer value; anything else, such as the question before a delete, is answered with
        // yes so that the action goes on to its refused write.
        m_answers.answerWith([](QWidget* content) -> std::optional<QVariant> {
            if (auto* expired = qobject_cast<SessionExpiredDialog*>(content)) {
                Q_EMIT expired->finished();
                return std::nullopt;
            }
            return QVariant(true);
        });
        const TemplateTab poles = screen->tab(TemplateLibraryScreen::polesTab);
        if (action == QLatin1String("global"))
            QCoro::waitFor(screen->makeGlobal(poles.local.first()));
        else if (action == QLatin1String("local"))
            QCoro::waitFor(screen->makeLocal(poles.global.first()));
        else
            QCoro::waitFor(screen->deleteTemplate(poles.global.first()));
        // The whole list is searched, because a delete is confirmed first and the session dialog
        // is then not the first one answered.
        bool expiredShown = false;
        for (QWidget* content : m_answers.answered)
            expiredShown = expiredShown || qobject_cast<SessionExpiredDialog*>(content);
        QVERIFY(expiredShown);
        // Three as seeded: a refused Make Global has added none, and a refused Make Local or
        // delete has removed none.
        QCOMPARE(f->globalPoles().size(), 3);
        QVERIFY(!screen->state().isLoading);
        // The list behind it shows what the stores hold.
        QCOMPARE(screen->tab(TemplateLibraryScreen::polesTab).local.size(),
            f->database.poleTemplatesOfProject(QStringLiteral("audit-1")).size());
    }

    void sessionExpiredDialogLooksAndClosesByKeyboard()
    {
        // The window is the parent and deletes the dialog in cleanup(), so it needs no owner here.
        auto* dialog = new SessionExpiredDialog(m_window.get());
        dialog->resize(420, 320);
        QSignalSpy finished(dialog, &SessionExpiredDialog::finished);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Saving a picture does not create missing folders, so the output folder has to exist
        // first.
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(dialog->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/session_expired_dialog.png")));
        QVERIFY(visibleTexts(dialog).contains(QStringLiteral("Session Expired")));
        auto* ok = dialog->findChild<QWidget*>(QStringLiteral("session_expired_ok"));
        QVERIFY(ok);
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        // Read straight after the key press without waiting: Return must end the dialog within
        // that event, and only once.
        QCOMPARE(finished.size(), 1);
    }

    void tabsByKeyboard()
    {
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        auto* poles = screen->findChild<TemplateTabButton*>(QStringLiteral("templates_tab_poles"));
        poles->setFocus();
        QTest::keyClick(poles, Qt::Key_Space);
        QCOMPARE(screen->selectedTab(), int(TemplateLibraryScreen::polesTab));
        // Sent to the screen and not to a tab button, so the shortcut has to work for the page as
        // a whole; from the poles tab it leads back to the fixtures tab.
        QTest::keyClick(screen, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(screen->selectedTab(), int(TemplateLibraryScreen::fixturesTab));
    }

    // By keyboard: back, refresh, both tabs (the selected one too) and every card's buttons show their focus.
    void everyTabStopShowsItsFocus()
    {
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        screen->selectTab(TemplateLibraryScreen::polesTab);
        QTest::qWait(300); // the tab's cross-fade
        // Qt gives keyboard focus only to widgets of the active window, so the walk would see no
        // focus at all without this.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        screen->setFocus(Qt::OtherFocusReason);
        // Every stop shows its focus, and each button among them takes Enter as it takes Space.
        const TabWalk walk = walkTabStops(m_window.get());
        // In the order of the screen: the app bar, the tabs left to right, then each card's buttons from
        // the top (the two local cards, then Ben's own global one), and nothing left out.
        QCOMPARE(walk.stops,
            QStringList({"app_bar_back", "templates_refresh", "templates_tab_fixtures", "templates_tab_poles",
                "template_make_global", "template_delete", "template_make_global", "template_delete",
                "template_make_local"}));
        // Ben has no rights on g1 and g3, so those cards add no stops. The lists name the widgets
        // that failed, and joining them puts the names in the failure message.
        QVERIFY2(walk.unreached.isEmpty(), qPrintable(walk.unreached.join(u' ')));
        QVERIFY2(walk.unseen.isEmpty(), qPrintable(walk.unseen.join(u' ')));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
    }

    // A teammate's change arrives while the library closes: the refresh never reaches the closed screen,
    // and the channel is left with it.
    void aClosedLibraryIsNotRefreshed()
    {
        TemplateLibraryScreen* screen = open(User::ann);
        QVERIFY(screen);
        // Becomes null when the screen is destroyed, which is how the test knows that the page is
        // really gone and not just hidden.
        QPointer<TemplateLibraryScreen> watched(screen);
        // No event loop runs between the change and the pop, so the refresh has no chance to
        // finish before the library starts to close.
        f->channel->change();
        m_navigator->pop();
        QTRY_VERIFY(!watched);
        // The baseline is taken only after the screen is gone; the wait then gives a late refresh
        // time to show up as one more request for the poles.
        const int requests = f->standIn.requestCount(QStringLiteral("/rest/v1/acme_pole_templates"));
        QTest::qWait(600);
        QCOMPARE(f->standIn.requestCount(QStringLiteral("/rest/v1/acme_pole_templates")), requests);
        QCOMPARE(f->channel->unsubscribed, 1);
    }

    // A library whose local templates cannot be read says so, and not that there are none; F5 tries again.
    void aFirstLoadThatFailsSaysSoAndF5TriesAgain()
    {
        f->addLocalPole(QStringLiteral("Entrance pole"), pole(18));
        FaultInjector faults(0);
        // Set after the pole is stored and before the route is pushed, so the seeding succeeds and
        // the screen's first load runs into the fault. The injector lives on the stack and is
        // taken off again below, before F5 reads the database.
        f->database.database().setFaultInjector(&faults);
        // open() is no use here, as it waits for a loaded library and this one is meant to fail.
        m_navigator->push(AppRoutes::templatesLocation(QStringLiteral("audit-1")));
        auto* screen = qobject_cast<TemplateLibraryScreen*>(m_navigator->currentPage());
        QVERIFY(screen);
        // Shows that the injected fault was really met, so the message checked next has the
        // intended cause.
        QTRY_VERIFY(faults.hit());
        QTRY_VERIFY(visibleTexts(screen).contains(QStringLiteral("Templates could not be loaded.")));
        f->database.database().setFaultInjector(nullptr);
        QVERIFY(!visibleTexts(screen).contains(QStringLiteral("No Fixture Templates")));
        QVERIFY(!screen->isShowingLibrary());
        QTest::qWait(100); // the route's first layout pass
        QVERIFY(savePicture(QStringLiteral("template_library_load_failed.png")));

        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_VERIFY(screen->isShowingLibrary());
        // The pole stored at the start is found again, so the retry read the database and did not
        // just clear the message.
        QCOMPARE(screen->tab(TemplateLibraryScreen::polesTab).local.size(), 1);
        QVERIFY(!visibleTexts(screen).contains(QStringLiteral("Templates could not be loaded.")));
    }

    void aRefreshKeepsTheListsAndTheFocus()
    {
        seedLibrary();
        TemplateLibraryScreen* screen = open(User::ben);
        QVERIFY(screen);
        screen->selectTab(TemplateLibraryScreen::polesTab);
        TemplateCard* first = shownCards(screen).value(0);
        auto* button = first->findChild<QWidget*>(QStringLiteral("template_make_global"));
        button->setFocus();
        // Goes straight into the company's store, as a teammate's work would; the screen learns of
        // it through the channel's change() below. Its date makes it the newest global pole.
        f->addGlobalPole(QStringLiteral("g9"), QStringLiteral("Fresh from a teammate"), pole(12),
            f->ann.companyUserId, QStringLiteral("2026-12-10T08:00:00Z"));
        QSignalSpy states(screen, &TemplateLibraryScreen::stateShown);
        f->channel->change();
        // Three seeded global poles and the new one. The refresh runs on its own after the change,
        // so the test polls, for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(screen->tab(TemplateLibraryScreen::polesTab).global.size() == 4, 10000);
        // Compares the pointer, not the name: the refresh must keep the existing card widget. A
        // rebuilt card would look the same but take the button, and the focus on it, away from
        // someone using the keyboard.
        QVERIFY(shownCards(screen).contains(first));
        QVERIFY(button->hasFocus());
        QVERIFY(screen->isShowingLibrary());
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestTemplateLibraryScreen)
#include "tst_templatelibraryscreen.moc"

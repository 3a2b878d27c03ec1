/*
 * Drives HomeListsView through its Input and checks what comes out: the group headers, cards,
 * counts and focus a person would see, and the signals sent on clicks and keys. Most tests fill an
 * Input with own and team, hand it to Shown, which shows the view and lets its events run, and
 * then read the result back with groupHeaders, cardNames or texts. Later changes go through
 * Shown::apply, because a view keeps hidden cards for reuse and its layout needs event turns to
 * settle. That is also why the helpers ask which cards are visible instead of counting the
 * children.
 */
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "core/records/SearchMatch.h"
#include "screens/home/CardItems.h"
#include "screens/home/HomeListsView.h"
#include "screens/home/MyAuditCard.h"
#include "screens/home/TeamAuditCard.h"
#include "screens/home/ViewerAvatarStack.h"
#include "support/VisibleTexts.h"
#include "ui/collaboration/LiveBadge.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/PlainLabel.h"

namespace {
// Sets no id, so a project keeps the one it was created with. The tests that find a card by
// projectId need those ids to differ between projects. Fields left out stay nullopt, not empty
// strings.
Project own(const QString& name, AuditStatus status, std::optional<QString> client = std::nullopt,
    std::optional<QString> address = std::nullopt, std::optional<QString> city = std::nullopt)
{
    Project p;
    p.name = name;
    p.status = status;
    p.clientName = client;
    p.address = address;
    p.city = city;
    return p;
}

CloudAudit team(const QString& name, const QString& creator, std::optional<QString> client = std::nullopt,
    std::optional<QString> city = std::nullopt)
{
    CloudAudit a;
    // The id follows from the name: "A1" becomes "A1-id". Two team audits in one input therefore
    // need different names to have different ids.
    a.id = name + QStringLiteral("-id");
    a.name = name;
    a.creatorName = creator;
    a.clientName = client;
    a.city = city;
    return a;
}

QStringList texts(const QWidget* root, const QString& objectName)
{
    // A null objectName matches labels of any name, which is how one test searches the whole view
    // for a number. PlainLabel is asked for its full text, so the result does not depend on what
    // was cut to fit.
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>(objectName)) {
        const auto* plain = qobject_cast<const PlainLabel*>(label);
        found << (plain ? plain->fullText() : label->text());
    }
    return found;
}

// What a person reads in the groups, top to bottom: group titles with their counts.
QStringList groupHeaders(const HomeListsView& view)
{
    QStringList headers;
    QList<QWidget*> widgets = view.findChildren<QWidget*>();
    // findChildren follows the tree of parents, not the screen. Positions are mapped into the view
    // because widgets with different parents have no common y otherwise.
    std::sort(widgets.begin(), widgets.end(), [&](QWidget* a, QWidget* b) {
        return a->mapTo(&view, QPoint()).y() < b->mapTo(&view, QPoint()).y();
    });
    for (QWidget* widget : widgets) {
        const QString name = widget->objectName();
        // Names are matched exactly, so other widgets drop out here, after the sort. Each group
        // has to hold a group_count label, and a line reads like "In Progress: 3 audits".
        if (name == "group_in_progress" || name == "group_completed" || name == "creator_group") {
            headers << widget->accessibleName() + ": " + widget->findChild<QLabel*>("group_count")->text();
        }
    }
    return headers;
}

// A click on the audit's name, which the card draws itself.
void clickName(PaintedBox* card)
{
    // The name is no widget of its own, so the card receives the click at the centre of the item's
    // rectangle. The card has to be laid out first, or that rectangle is not yet in its place.
    QTest::mouseClick(
        card, Qt::LeftButton, {}, card->item(QStringLiteral("audit_name"))->geometry().center());
}

QStringList cardNames(const QWidget& view, const QString& cardName)
{
    QList<QWidget*> cards = view.findChildren<QWidget*>(cardName);
    // The cards of a result typed away are kept hidden for its return.
    cards.removeIf([&view](const QWidget* card) { return !card->isVisibleTo(&view); });
    // Sorted by position for the same reason as the group headers, so expected lists can be
    // written top to bottom.
    std::sort(cards.begin(), cards.end(), [&](QWidget* a, QWidget* b) {
        return a->mapTo(&view, QPoint()).y() < b->mapTo(&view, QPoint()).y();
    });
    QStringList names;
    for (QWidget* card : cards) {
        names << card->accessibleName();
    }
    return names;
}

// Owns a view shown as its own window and deletes it at the end of the test. Widget pointers taken
// from the view must not be used after that.
struct Shown
{
    std::unique_ptr<HomeListsView> view;
    explicit Shown(HomeListsView::Input input)
        : view(std::make_unique<HomeListsView>(std::move(input), nullptr))
    {
        // The view makes cards only near what is in sight, so it starts tall enough for the few
        // cards these tests use.
        view->resize(600, 4000);
        view->show();
        settle();
        // Comes after the events have run, since the size hint depends on the rows that they
        // place.
        view->adjustSize();
    }
    // A new input, with the rows it makes placed.
    void apply(const HomeListsView::Input& input)
    {
        view->setInput(input);
        settle();
    }
    static void settle()
    {
        // Handling one turn's events can post new ones, such as layout requests, so a single turn
        // could stop halfway.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
    }
};
} // namespace

// The lists of the home screen as a person sees them: groups, counts, folding, search, blocked cards.
class TestHomeLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // Viewer names come from other devices; their tooltips must read as typed, never as markup.
    void viewerToolTipsShowNamesAsTyped_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("read");
        const QStringList markup{QStringLiteral("<b>Eve</b>"), QStringLiteral("Bob <img src=x>")};
        const QString asTyped = QStringLiteral("<b>Eve</b>, Bob <img src=x>");
        // The ampersand is the case to watch here: a name escaped for rich text but shown as plain
        // text would no longer read "R&D Crew".
        const QStringList plain{QStringLiteral("Ann"), QStringLiteral("R&D Crew")};
        QTest::newRow("card stack, markup") << "stack" << markup << asTyped;
        QTest::newRow("LIVE badge, markup") << "badge" << markup << asTyped;
        QTest::newRow("card stack, plain") << "stack" << plain << "Ann, R&D Crew";
        QTest::newRow("LIVE badge, plain") << "badge" << plain << "Ann, R&D Crew";
    }
    void viewerToolTipsShowNamesAsTyped()
    {
        QFETCH(QString, widget);
        QFETCH(QStringList, names);
        QFETCH(QString, read);
        QWidget parent;
        // The cast gives both branches one common type, as the two widget classes do not convert
        // to each other. The parent deletes whichever one is made.
        QWidget* shown = widget == QLatin1String("stack")
            ? static_cast<QWidget*>(new ViewerAvatarStack(names, &parent))
            : new LiveBadge(names, &parent);
        QCOMPARE(toolTipAsRead(shown), read);
    }
    // Between the moment a person aims and the click, another device opens the audit: the card and
    // the one under it get their viewer lines, and the click still lands on what was aimed at.
    void viewersArrivingMoveNoButton_data()
    {
        QTest::addColumn<bool>("isConfigured");
        QTest::newRow("company: Viewing") << true;
        QTest::newRow("no company: Collaborating with") << false;
    }
    void viewersArrivingMoveNoButton()
    {
        QFETCH(bool, isConfigured);
        Project depot = own("North Depot", AuditStatus::inProgress, "ACME");
        depot.allowTeamEditing = true;
        const Project mall = own("Mall", AuditStatus::inProgress);
        HomeListsView::Input input;
        input.isConfigured = isConfigured;
        input.ownAudits = {depot, mall};
        Shown shown(input);
        // Gives a button's rectangle in the view's coordinates, so a shift of the card itself
        // counts as a move too. A missing card or button gives an invalid rectangle, which the
        // QVERIFY below catches before any comparison.
        const auto place = [&shown](const QString& audit, const char* button) {
            for (MyAuditCard* card : shown.view->findChildren<MyAuditCard*>()) {
                if (card->isVisible() && card->projectId() == audit) {
                    auto* widget = card->findChild<QWidget*>(QString::fromLatin1(button));
                    return widget ? QRect(widget->mapTo(shown.view.get(), QPoint()), widget->size())
                                  : QRect();
                }
            }
            return QRect();
        };
        // The button aimed at differs by row because each has its own signal: Start Collaboration
        // when configured, Edit, which opens the audit, when not.
        const char* aimedAt = isConfigured ? "audit_start_collaboration" : "audit_edit";
        const QRect aimed = place(depot.id, aimedAt);
        const QRect depotDelete = place(depot.id, "audit_delete");
        const QRect mallDelete = place(mall.id, "audit_delete");
        QVERIFY(aimed.isValid() && depotDelete.isValid() && mallDelete.isValid());

        // Both cards get a viewer. A line that made the upper card taller would push the lower one
        // down, which the delete button of the mall would show.
        input.viewersByAudit
            = {{depot.id, {QStringLiteral("Carla Diaz")}}, {mall.id, {QStringLiteral("Dan Wu")}}};
        shown.apply(input);
        // Shows that a viewer line was really made; without it, unchanged positions would prove
        // nothing.
        QVERIFY(shown.view->findChild<QWidget*>(QStringLiteral("audit_viewers")));
        QCOMPARE(place(depot.id, aimedAt), aimed);
        QCOMPARE(place(depot.id, "audit_delete"), depotDelete);
        QCOMPARE(place(mall.id, "audit_delete"), mallDelete);

        // The spies are created after the new input, so they count only what the click below
        // causes.
        QSignalSpy deleted(shown.view.get(), &HomeListsView::deleteAuditRequested);
        QSignalSpy started(shown.view.get(), &HomeListsView::startCollaborationRequested);
        QSignalSpy opened(shown.view.get(), &HomeListsView::openAuditRequested);
        // Looks up what lies under the old point now, as a real click would. Had the buttons
        // moved, another widget would be found here and the wrong signal, or none, would follow.
        QWidget* under = shown.view->childAt(aimed.center());
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(shown.view.get(), aimed.center()));
        QCOMPARE(deleted.size(), 0);
        QCOMPARE(isConfigured ? started.size() : opened.size(), 1);
    }

    void statusGroupsSplitAndCount()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        // The draft counts as in progress: Depot, Mall and Clinic make three, and School alone is
        // completed.
        input.ownAudits = {own("Depot", AuditStatus::inProgress), own("Mall", AuditStatus::draft),
            own("School", AuditStatus::completed), own("Clinic", AuditStatus::inProgress)};
        Shown shown(input);
        QCOMPARE(groupHeaders(*shown.view), (QStringList{"In Progress: 3 audits", "Completed: 1 audit"}));
        // Completed starts folded: its card is not shown.
        QCOMPARE(cardNames(*shown.view, "my_audit_card"), (QStringList{"Depot", "Mall", "Clinic"}));

        input.completedCollapsed = false;
        input.inProgressCollapsed = true;
        // A new view instead of a changed one, so the folding is taken from the input a view
        // starts with.
        Shown flipped(input);
        QCOMPARE(cardNames(*flipped.view, "my_audit_card"), QStringList{"School"});

        // Only the newest held while the rest is read: the groups say what is stored, the cards are those
        // held.
        input.completedCollapsed = true;
        input.inProgressCollapsed = false;
        // These counts win over the number of cards held: the headers say 4812 and 2406 while
        // three cards show. The total, 4812 + 2406 = 7218, has to appear in some label as well.
        input.ownCounts = AuditVisibility::StatusCounts{4812, 2406};
        Shown partial(input);
        QCOMPARE(
            groupHeaders(*partial.view), (QStringList{"In Progress: 4812 audits", "Completed: 2406 audits"}));
        QCOMPARE(cardNames(*partial.view, "my_audit_card"), (QStringList{"Depot", "Mall", "Clinic"}));
        QVERIFY(texts(partial.view.get(), QString()).contains(QStringLiteral("7218")));
    }

    void onlyCompletedShowsOnlyItsFoldedGroup()
    {
        // completedCollapsed is left at its default, which is folded. The group for audits in
        // progress gets no header when it has nothing to hold.
        HomeListsView::Input input;
        input.isConfigured = true;
        input.ownAudits = {own("School", AuditStatus::completed)};
        Shown shown(input);
        QCOMPARE(groupHeaders(*shown.view), QStringList{"Completed: 1 audit"});
        QVERIFY(cardNames(*shown.view, "my_audit_card").isEmpty());
    }

    void teamGroupsByCreatorInFirstSeenOrder()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        // Ana's audits are spread out on purpose: A3 comes after Bob and Unknown but still joins
        // the first group. The order of groups is that of each creator's first audit, not of the
        // alphabet.
        input.teamAudits = {team("A1", "Ana"), team("B1", "Bob"), team("A2", "Ana"), team("U1", "Unknown"),
            team("A3", "Ana")};
        // Folding is keyed by the creator's name, so only Ana's three cards remain in sight.
        input.collapsedCreators = {"Bob", "Unknown"};
        Shown shown(input);
        QCOMPARE(
            groupHeaders(*shown.view), (QStringList{"Ana: 3 audits", "Bob: 1 audit", "Unknown: 1 audit"}));
        QCOMPARE(cardNames(*shown.view, "team_audit_card"), (QStringList{"A1", "A2", "A3"}));
        // The grouped list names the creator in its header, not on each card.
        QVERIFY(shown.view->findChildren<QWidget*>("creator_chip").isEmpty());
    }

    void teamHeaderTurnsItsSpinnerWhileLoading()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        input.teamAudits = {team("A1", "Ana")};
        input.teamLoading = true;
        Shown shown(input);
        QWidget* spinner = shown.view->findChild<QWidget*>("team_loading");
        QVERIFY(spinner && spinner->isVisible());
        QCOMPARE(spinner->size(), QSize(16, 16));
        QWidget* header = spinner->parentWidget();
        QDir().mkpath(VORDA_TEST_OUTPUT_DIR);
        header->grab().save(QString(VORDA_TEST_OUTPUT_DIR) + "/team_audits_header_loading.png");
        const QImage first = spinner->grab().toImage();
        // One grab cannot show movement, so a first frame is kept and compared with later ones.
        // QTRY_VERIFY runs the event loop between tries, which lets the animation advance.
        QTRY_VERIFY(spinner->grab().toImage() != first);

        input.teamLoading = false;
        Shown loaded(input);
        // Asks for no spinner at all, not merely a hidden one, which a view that never loaded can
        // promise.
        QVERIFY(!loaded.view->findChild<QWidget*>("team_loading"));
    }

    void teamAuditsNeedSignIn()
    {
        HomeListsView::Input input;
        input.isConfigured = false;
        // The input does hold a team audit, so an empty list here comes from isConfigured and not
        // from having nothing to show.
        input.teamAudits = {team("A1", "Ana")};
        Shown shown(input);
        QVERIFY(cardNames(*shown.view, "team_audit_card").isEmpty());
        QVERIFY(shown.view->findChild<QWidget*>("login_required_panel"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ownMatches");
        QTest::addColumn<QStringList>("teamMatches");
        // The expected names are listed top to bottom, as cardNames returns them. Each row aims at
        // one field, and the matching audits are set up in the test below.
        QTest::newRow("name, any case") << "DEPOT" << QStringList{"North Depot"} << QStringList{};
        QTest::newRow("client") << "acme" << QStringList{"North Depot"} << QStringList{"Harbor"};
        QTest::newRow("address") << "elm st" << QStringList{"Mall"} << QStringList{};
        QTest::newRow("city") << "springfield" << QStringList{"Mall"} << QStringList{"Harbor"};
        // Both team audits were created by Carla. An own audit carries no creator to match, so
        // that half stays empty.
        QTest::newRow("creator only for team") << "carla" << QStringList{} << QStringList{"Harbor", "Pier"};
        QTest::newRow("nothing") << "zzz" << QStringList{} << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ownMatches);
        QFETCH(QStringList, teamMatches);
        HomeListsView::Input input;
        input.isConfigured = true;
        input.searchQuery = query;
        // North Depot is completed, and the folding is left at its default. Finding it by "DEPOT"
        // or "acme" thus also shows that results ignore folded groups.
        input.ownAudits = {own("North Depot", AuditStatus::completed, "ACME"),
            own("Mall", AuditStatus::draft, std::nullopt, "12 Elm St", "Springfield")};
        input.teamAudits = {team("Harbor", "Carla", "Acme Ports", "Springfield"), team("Pier", "Carla")};
        Shown shown(input);
        // Results are not grouped: completed audits show although their group would be folded.
        QCOMPARE(cardNames(*shown.view, "my_audit_card"), ownMatches);
        QCOMPARE(cardNames(*shown.view, "team_audit_card"), teamMatches);
        // Each team result carries one creator chip. The plain count is enough because this view
        // has shown nothing but the result and so keeps no hidden cards.
        QCOMPARE(shown.view->findChildren<QWidget*>("creator_chip").size(), teamMatches.size());
        const QStringList noResults = texts(shown.view.get(), "search_no_results");
        if (ownMatches.isEmpty() && teamMatches.isEmpty()) {
            // The message quotes the query as it was typed. It belongs only to a result in which
            // both halves are empty.
            QCOMPARE(noResults, QStringList{"No results for \"" + query + "\""});
        } else {
            QVERIFY(noResults.isEmpty());
        }
    }

    // A field matches as its lower case would, whether it is ASCII (compared letter by letter) or not.
    void searchComparesTheLowerCaseOfEachField_data()
    {
        // Queries are given in lower case already: the expected value lowers the field but not the
        // query.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("query");
        QTest::newRow("upper-case field") << "NORTH DEPOT"
                                          << "depot";
        QTest::newRow("at the end") << "Depot"
                                    << "pot";
        // Seven characters against five: the answer has to be no, without comparing past the end
        // of the field.
        QTest::newRow("query longer than the field") << "Depot"
                                                     << "depot 1";
        QTest::newRow("empty field") << ""
                                     << "a";
        // The signs @ and [ are the neighbours of A and Z, 0x40 and 0x5B. A range one too wide
        // would add 0x20 and turn them into ` and {, and this query would match when it must not.
        QTest::newRow("only A to Z are lowered") << "A@Z["
                                                 << "a`z{";
        QTest::newRow("accented field") << QString::fromUtf8("ÉCOLE Nord") << QString::fromUtf8("école");
        // U+212A is the Kelvin sign, whose lower case is a plain k. A field that is not ASCII can
        // therefore still match an ASCII query.
        QTest::newRow("a sign that lowers to ASCII") << QString::fromUtf8("\u212AIOSK") << "kiosk";
        // Lowering leaves the sharp s as one letter, so the answer is no; only full case folding
        // would make it ss.
        QTest::newRow("sharp s is not ss") << QString::fromUtf8("Straße") << "strasse";
        QTest::newRow("accented query, ASCII field") << "Ecole" << QString::fromUtf8("é");
    }
    void searchComparesTheLowerCaseOfEachField()
    {
        QFETCH(QString, field);
        QFETCH(QString, query);
        // Qt's own lowering is the reference, so the rows need no expected column, and the faster
        // comparison may differ from it in speed only.
        QCOMPARE(SearchMatch::lowerContains(field, query), field.toLower().contains(query));
    }

    // One view follows every change of its input: a card whose audit stays as it was is kept with the
    // focus in it, a changed audit gets a card that shows and reports the change, and the groups count
    // what is left.
    void oneViewFollowsItsInput()
    {
        Project depot = own("North Depot", AuditStatus::inProgress, "ACME");
        const Project mall = own("Mall", AuditStatus::inProgress);
        const Project yard = own("Depot Yard", AuditStatus::completed);
        HomeListsView::Input input;
        input.isConfigured = true;
        input.completedCollapsed = false;
        input.ownAudits = {depot, mall, yard};
        Shown shown(input);
        shown.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.view.get()));
        // Skips cards that are kept but hidden, since a replaced card may still be a child of the
        // view under the same id.
        const auto cardOf = [&shown](const QString& id) -> MyAuditCard* {
            for (MyAuditCard* card : shown.view->findChildren<MyAuditCard*>()) {
                if (card->isVisible() && card->projectId() == id) {
                    return card;
                }
            }
            return nullptr;
        };
        // QPointer turns null when its card is deleted. With a raw pointer, a new card placed at
        // the freed address could pass for the old one in the comparisons below.
        const QPointer<MyAuditCard> depotCard = cardOf(depot.id);
        const QPointer<MyAuditCard> mallCard = cardOf(mall.id);
        QVERIFY(depotCard && mallCard);
        // The focus is put inside the card that will not change, so that rebuilding its neighbour
        // would reveal any loss of focus. The window has to be active for focusWidget to report
        // it.
        mallCard->findChild<QWidget*>("audit_delete")->setFocus(Qt::TabFocusReason);

        depot.name = "North Depot B";
        input.ownAudits = {depot, mall, yard};
        shown.apply(input);
        QCOMPARE(cardOf(mall.id), mallCard.data());
        QCOMPARE(QApplication::focusWidget(), mallCard->findChild<QWidget*>("audit_delete"));
        // The renamed audit has the same id but must have another card. This also holds when the
        // old card is gone, as its pointer is then null.
        QVERIFY(cardOf(depot.id) && cardOf(depot.id) != depotCard.data());
        QSignalSpy opened(shown.view.get(), &HomeListsView::openAuditRequested);
        clickName(cardOf(depot.id));
        QCOMPARE(opened.size(), 1);
        // The third argument of the signal is the audit's name. The new name here shows that the
        // new card reports the changed audit and not the one it replaced.
        QCOMPARE(opened.at(0).at(2).toString(), "North Depot B");

        input.searchQuery = "depot";
        shown.apply(input);
        // The query matches in both status groups, "North Depot B" in progress and "Depot Yard"
        // completed, and leaves out the mall.
        QCOMPARE(cardNames(*shown.view, "my_audit_card"), (QStringList{"North Depot B", "Depot Yard"}));

        // Search cleared and the mall deleted: the groups count what is left.
        input.searchQuery.clear();
        input.ownAudits = {depot, yard};
        shown.apply(input);
        QCOMPARE(groupHeaders(*shown.view), (QStringList{"In Progress: 1 audit", "Completed: 1 audit"}));
        QCOMPARE(cardNames(*shown.view, "my_audit_card"), (QStringList{"North Depot B", "Depot Yard"}));
    }

    // Search results name the creator on the card; the grouped list does not.
    void teamCardsNameTheirCreatorOnlyInResults()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        input.teamAudits = {team("Harbor", "Carla"), team("Pier", "Dan")};
        Shown shown(input);
        QVERIFY(shown.view->findChildren<QWidget*>("creator_chip").isEmpty());
        // The empty query comes second on the same view, so it tests the way back from a result to
        // the grouped list.
        for (const QString& query : {QStringLiteral("harbor"), QString()}) {
            input.searchQuery = query;
            shown.apply(input);
            const QList<QWidget*> chips = shown.view->findChildren<QWidget*>("creator_chip");
            // Counts the chips in sight only, because the card of the result may be kept hidden
            // once the search is cleared. Expected are one chip and one card for "harbor", then no
            // chip and two cards.
            QCOMPARE(std::count_if(chips.begin(), chips.end(),
                         [&shown](const QWidget* chip) { return chip->isVisibleTo(shown.view.get()); }),
                query.isEmpty() ? 0 : 1);
            QCOMPARE(cardNames(*shown.view, "team_audit_card").size(), query.isEmpty() ? 2 : 1);
        }
    }

    // A result's headers count its matches, mine and the team's, and follow each keystroke: narrowed,
    // widened again, and down to one half only.
    void resultHeadersCountTheMatchesAsTheQueryChanges()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        input.ownAudits = {own("North Depot", AuditStatus::inProgress),
            own("Depot Yard", AuditStatus::completed), own("Mall", AuditStatus::inProgress)};
        input.teamAudits = {team("Depot East", "Carla"), team("Pier", "Dan")};
        Shown shown(input);
        // Each shown header's title and count, top to bottom.
        const auto headers = [&shown] {
            QList<PlainLabel*> counts = shown.view->findChildren<PlainLabel*>("search_count");
            counts.removeIf(
                [&shown](const PlainLabel* count) { return !count->isVisibleTo(shown.view.get()); });
            std::sort(counts.begin(), counts.end(), [&shown](const QWidget* a, const QWidget* b) {
                return a->mapTo(shown.view.get(), QPoint()).y() < b->mapTo(shown.view.get(), QPoint()).y();
            });
            QStringList shownHeaders;
            for (const PlainLabel* count : std::as_const(counts)) {
                // Without a name, findChild returns the first PlainLabel it meets in the header.
                // The title therefore has to come before the count among the header's children.
                const auto* title = count->parentWidget()->findChild<PlainLabel*>();
                shownHeaders << title->fullText() + u' ' + count->fullText();
            }
            return shownHeaders;
        };
        // "depot" finds two own audits and Depot East, while "depot y" leaves Depot Yard alone. A
        // half without matches has no header, so its title is missing from the list instead of
        // reading 0. Each step starts from the one before, so the order of the entries is part of
        // the test.
        const QList<std::pair<QString, QStringList>> typed = {
            {"depot", {"MY AUDITS 2", "TEAM AUDITS 1"}},
            {"depot y", {"MY AUDITS 1"}},
            {"depot", {"MY AUDITS 2", "TEAM AUDITS 1"}},
            {"pier", {"TEAM AUDITS 1"}},
            {"m", {"MY AUDITS 1"}},
        };
        for (const auto& [query, expected] : typed) {
            input.searchQuery = query;
            shown.apply(input);
            QCOMPARE(headers(), expected);
        }
    }

    // Names and clients typed with line feeds (here or on a teammate's device) stay inside the lines
    // their card keeps for them instead of being drawn over the line below.
    void lineFeedsStayInsideTheirCard()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        input.ownAudits = {own(QStringLiteral("Depot\nNorth\nYard"), AuditStatus::inProgress,
            QStringLiteral("Acme\nWest\r\nSouth"))};
        input.teamAudits = {team(QStringLiteral("Harbor\nDecks\nEast"), QStringLiteral("Ana"),
            QStringLiteral("Port\nAuthority\nWest"))};
        Shown shown(input);
        const QList<QWidget*> cards
            = {shown.view->findChild<MyAuditCard*>(), shown.view->findChild<TeamAuditCard*>()};
        for (QWidget* card : cards) {
            QVERIFY(card);
            for (const char* name : {"audit_name", "audit_details"}) {
                // The cast gives null both for a missing item and for one that is not a text; the
                // next line then fails and names the item.
                const auto* text = dynamic_cast<const CardText*>(qobject_cast<PaintedBox*>(card)->item(name));
                QVERIFY2(text, name);
                // Counts the lines as drawn, one more than the line feeds left in the shown text:
                // "Depot\nNorth" makes two. Both items may use two lines at most, although the
                // texts put in have three.
                const int lines = static_cast<int>(text->shownText().count(QLatin1Char('\n'))) + 1;
                QVERIFY2(lines <= 2, qPrintable(text->shownText()));
                // Enough lines is not enough height: text taller than its rectangle would run into
                // the item below. So the rectangle has to hold every shown line at the font's full
                // spacing.
                QVERIFY2(text->geometry().height() >= lines * QFontMetrics(text->font()).lineSpacing(),
                    qPrintable(QStringLiteral("%1: %2 lines in %3 px")
                                   .arg(name)
                                   .arg(lines)
                                   .arg(text->geometry().height())));
            }
        }
    }

    void blockedCardsIgnoreTaps()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        input.isBlocked = true;
        input.ownAudits = {own("Depot", AuditStatus::inProgress)};
        Shown shown(input);
        QSignalSpy opened(shown.view.get(), &HomeListsView::openAuditRequested);
        QSignalSpy deleted(shown.view.get(), &HomeListsView::deleteAuditRequested);
        auto* card = shown.view->findChild<MyAuditCard*>();
        QVERIFY(card);
        // Disabling the card is what blocks both clicks below: Qt disables the children of a
        // disabled widget too, so the delete button needs no check of its own.
        QVERIFY(!card->isEnabled());
        QTest::mouseClick(card, Qt::LeftButton);
        QTest::mouseClick(card->findChild<QWidget*>("audit_delete"), Qt::LeftButton);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(deleted.size(), 0);
    }

    void cardTapsOpenAndDelete()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        Project depot = own("Depot", AuditStatus::inProgress);
        input.ownAudits = {depot};
        Shown shown(input);
        QSignalSpy opened(shown.view.get(), &HomeListsView::openAuditRequested);
        QSignalSpy deleted(shown.view.get(), &HomeListsView::deleteAuditRequested);
        auto* card = shown.view->findChild<MyAuditCard*>();
        clickName(card);
        card->setFocus();
        // The second way to open: Return with the focus on the card itself. Together with the
        // click on the name it makes the two signals counted below.
        QTest::keyClick(card, Qt::Key_Return);
        QTest::mouseClick(card->findChild<QWidget*>("audit_delete"), Qt::LeftButton);
        // Still two after the click on delete, so that click did not also reach the card and open
        // the audit.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).at(0).toString(), depot.id);
        QCOMPARE(opened.at(0).at(1).toBool(), false);
        QCOMPARE(deleted.size(), 1);
    }

    // Up and Down walk the cards as they show, on into the next status group and on the stop of the same
    // name; at either end the focus stays.
    void arrowKeysMoveBetweenCards()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        input.completedCollapsed = false;
        input.ownAudits = {own("Depot", AuditStatus::inProgress), own("Mall", AuditStatus::draft),
            own("School", AuditStatus::completed)};
        Shown shown(input);
        shown.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.view.get()));
        // Gives null for an unknown name, and the callers use the result at once, so only the
        // three names above may be passed.
        const auto card = [&shown](const QString& name) {
            for (MyAuditCard* made : shown.view->findChildren<MyAuditCard*>()) {
                if (made->accessibleName() == name) {
                    return made;
                }
            }
            return static_cast<MyAuditCard*>(nullptr);
        };
        const auto edit
            = [&card](const QString& name) { return card(name)->findChild<QWidget*>("audit_edit"); };
        // Sends the key to whatever holds the focus now, so each press goes on from where the last
        // one led.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        edit("Depot")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), edit("Mall"));
        // Mall is a draft and ends the first group, so this step crosses into the completed one.
        // That group is unfolded above; a folded one would leave School without a card in sight.
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), edit("School"));
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), edit("School"));
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), edit("Depot"));
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), edit("Depot"));

        // Now the card itself is the stop, not a button in it, so Up has to land on the card above
        // and not on its Edit button.
        card("Mall")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), card("Depot"));
    }

    // A keystroke's result in a scroll area makes the cards in view before it returns, and those near
    // the view only later: never the whole result.
    void aNewResultMakesOnlyTheCardsNearTheView()
    {
        HomeListsView::Input input;
        input.isConfigured = true;
        for (int i = 0; i < 200; ++i) {
            input.ownAudits.append(own(QStringLiteral("Depot %1").arg(i), AuditStatus::inProgress));
        }
        QScrollArea area;
        // Makes the view follow the viewport's width, while its height may grow beyond it and
        // scroll. The area takes ownership of the view in setWidget.
        area.setWidgetResizable(true);
        area.resize(600, 600);
        auto* view = new HomeListsView(input, nullptr);
        area.setWidget(view);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCoreApplication::processEvents();
        input.searchQuery = QStringLiteral("depot 1");
        // No events are run between this call and the count below. Whatever madeCount reports was
        // made before setInput returned.
        view->setInput(input);
        const int inView = view->list()->madeCount();
        QVERIFY(inView > 0);
        for (const MyAuditCard* card : view->findChildren<MyAuditCard*>()) {
            if (!card->isVisibleTo(view)) {
                continue; // a card of the list before the search, kept for its return
            }
            // A card whose top lies at or below the viewport's lower edge is out of sight and must
            // not have been made yet.
            QVERIFY2(card->mapTo(area.viewport(), QPoint(0, 0)).y() < area.viewport()->height(),
                qPrintable(card->accessibleName()));
        }
        // The cards near the view come from the event loop, which QTRY_VERIFY keeps running until
        // the count rises or the wait ends.
        QTRY_VERIFY(view->list()->madeCount() > inView);
        // "Depot 1", "Depot 10" to "Depot 19" and "Depot 100" to "Depot 199": 111 cards, a few made.
        QVERIFY2(view->list()->madeCount() < 40, qPrintable(QString::number(view->list()->madeCount())));
    }
};

QTEST_MAIN(TestHomeLists)
#include "tst_homelists.moc"

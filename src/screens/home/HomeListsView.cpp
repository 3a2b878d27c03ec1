/*
 * Turns one Input into the rows of a single list: the device's own audits by status and the team's
 * by creator, or the matches while a search runs. setInput chooses the parts and m_rows joins
 * them; the list then calls makeRow for a new widget, or fits to learn whether one it has still
 * shows its row. Cards are compared by their input, headers by a signature of what they show. Taps
 * leave as signals, and a folded group changes only when the next input says so.
 */
#include "screens/home/HomeListsView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/home/CreatorGroups.h"
#include "screens/home/HomeTexts.h"
#include "screens/home/InitialAvatar.h"
#include "screens/home/MyAuditCard.h"
#include "screens/home/TeamAuditCard.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/EmptyMessage.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/KeyedList.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
// The fixed policy keeps the chip at the size of its number when the row has width or height to
// spare.
QWidget* countChip(int count, const QColor& colour, QWidget* parent)
{
    auto* chip = new TintedBox(AppColors::withAlpha(colour, 0.15), Qt::transparent, 8, parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(makePlainLabel(QString::number(count), AppFonts::monoFont(12, 600), colour, chip));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* caret(bool collapsed, const QColor& collapsedColour, QWidget* parent)
{
    return makeGlyphLabel(collapsed ? AppIcons::caretDown : AppIcons::caretUp, 16,
        collapsed ? collapsedColour : AppColors::textSecondary, parent);
}

// The parts of the list whose rows are cards, and the prefix of their cards' keys.
const QString kInProgress = QStringLiteral("cards_in_progress");
// These strings are both the key of a part and the test for what its rows hold, so a new card part
// also has to be added to isOwnCards or isTeamCards.
const QString kCompleted = QStringLiteral("cards_completed");
const QString kSearchOwn = QStringLiteral("search_own");
const QString kSearchTeam = QStringLiteral("search_team");
const QString kCreatorCards = QStringLiteral("cards_creator:");
const QString kCreatorHeader = QStringLiteral("creator:");

// The rows of these parts carry a Project record; makeRow and fits read it as one on the strength
// of this test.
bool isOwnCards(const QString& part)
{
    return part == kInProgress || part == kCompleted || part == kSearchOwn;
}

// The rows of these parts carry a CloudAudit record. Each unfolded creator has a part of its own,
// so the creator parts are known by their prefix.
bool isTeamCards(const QString& part)
{
    return part == kSearchTeam || part.startsWith(kCreatorCards);
}

// The space between the groups of My Audits and Team Audits, and between the two halves of a result,
// beyond the rows' spacing.
int spaceAbove(const QString& key)
{
    // On top of the row spacing of 10 this leaves 24 above the team header, and the 8 below leaves
    // 18 above the team half of a search result.
    if (key == QLatin1String("team_audits_header")) {
        return 14;
    }
    return key == QLatin1String("search_team_header") ? 8 : 0;
}

constexpr int kRowSpacing = 10;
// About three viewports of cards: those of the view, the view ahead and those let go behind them.
constexpr int kCardsAside = 48;
// The dynamic property in which a header widget keeps the signature it was made with, for fits to
// compare.
const char* const kSignature = "home_signature";
} // namespace

HomeListsView::HomeListsView(Input input, QWidget* parent)
    : QWidget(parent)
    , m_list(new KeyedList(
          {.spacing = kRowSpacing,
              .makeAt = [this](const QModelIndex& index, QWidget* p) { return makeRow(index, p); },
              .fits = [this](QWidget* row, const QModelIndex& index) { return fits(row, index); },
              .arrowStop =
                  [](const QString& key) {
                      // A card's key starts with its part and a slash. A creator's name may hold a
                      // slash too: "cards_creator:A/B/7" gives "cards_creator:A", which still
                      // passes the prefix test, while the header "creator:A/B" gives "creator:A"
                      // and is no card.
                      const QString part = key.section(u'/', 0, 0);
                      return key.contains(u'/') && (isOwnCards(part) || isTeamCards(part));
                  },
              .spaceAbove = spaceAbove,
              .releaseFar = true,
              // A search typed and taken back, or a group folded and opened, finds its cards made.
              .keepAside = kCardsAside},
          this))
{
    setObjectName(QStringLiteral("home_lists"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_list);
    m_list->setModel(&m_rows);
    // A live change reaches the rows through the models, before or without a new input.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(&m_rows, signal, this, [this] { ++m_generation; });
    }
    // Connected apart from the two above because these signals have other argument types and
    // cannot share their list.
    connect(&m_rows, &QAbstractItemModel::rowsMoved, this, [this] { ++m_generation; });
    connect(&m_rows, &QAbstractItemModel::dataChanged, this, [this] { ++m_generation; });
    // Comes last, as it fills m_rows and calls the list, which must be connected by then.
    setInput(std::move(input));
}

// The list is a child widget, so the QWidget base deletes it only after the members, m_rows and
// the creators' models among them, are gone. Taking the model away here keeps it from reaching
// them in between.
HomeListsView::~HomeListsView()
{
    // The list lets go of its rows before the models they show.
    m_list->setModel(nullptr);
}

// The lists passed in with the input, or else the view's own. The latter exist only once setInput
// has run without lists, so this must not be called before the first input is stored.
HomeAuditLists& HomeListsView::lists()
{
    return m_input.lists ? *m_input.lists : *m_ownLists;
}

// The order matters: the input is stored first because everything below reads it, the lists are
// filled before the parts are built from their row counts, and the parts are set before the cards
// are checked again.
void HomeListsView::setInput(Input input)
{
    m_input = std::move(input);
    // Lists passed in are used as they stand. Without them the view fills its own from the audits
    // and the query of the same input.
    if (!m_input.lists) {
        if (!m_ownLists) {
            m_ownLists = std::make_unique<HomeAuditLists>();
        }
        m_ownLists->setOwn(m_input.ownAudits);
        m_ownLists->setTeam(m_input.teamAudits);
        m_ownLists->setQuery(m_input.searchQuery);
    }
    const bool searching = !m_input.searchQuery.isEmpty();
    const QList<JoinedRowsModel::Part> parts = searching ? searchParts() : groupedParts();
    // Not signed in and nothing to list: the panel fills the height that is left, outside the list.
    const bool login = !searching && !m_input.isConfigured && parts.isEmpty();
    // The panel is added with a stretch of 1 while the list is hidden, so it gets the whole
    // height. It is made once and kept for as long as inputs call for it.
    if (login && !m_loginPanel) {
        m_loginPanel = emptyState();
        static_cast<QVBoxLayout*>(layout())->addWidget(m_loginPanel, 1);
    } else if (!login && m_loginPanel) {
        m_loginPanel->hide();
        m_loginPanel->setParent(nullptr);
        m_loginPanel->deleteLater();
    }
    m_list->setVisible(!login);
    // Must come before the creators' models are deleted below, because until then m_rows may still
    // point to them through the old parts.
    m_rows.setParts(parts);
    // The creators whose group went.
    std::erase_if(m_creatorLists, [&parts](const auto& creator) {
        // A model is kept only while a part shows it. A folded group has a header but no card
        // part, and a search has no creator parts at all, so in both cases the model goes and
        // creatorList makes a new one later.
        return std::none_of(parts.begin(), parts.end(),
            [&creator](const JoinedRowsModel::Part& part) { return part.rows == creator.second.get(); });
    });
    // What a card shows beside its audit (viewers, blocked) is checked on the cards made.
    m_list->refit();
    ++m_generation;
}

// Finds a creator's model by name, so that a group still on show keeps its model from one input to
// the next and setRows can update it. The models are held by unique_ptr, so the pointers given to
// the parts stay good when more creators are added.
TeamAuditListModel* HomeListsView::creatorList(const QString& creator)
{
    for (auto& [name, list] : m_creatorLists) {
        if (name == creator) {
            return list.get();
        }
    }
    m_creatorLists.emplace_back(creator, std::make_unique<TeamAuditListModel>());
    return m_creatorLists.back().second.get();
}

// Builds the parts in the order they appear on the page. It also sets m_counts, which makeHeader
// reads later, so the headers show the same numbers as their signatures. Without a login and
// without audits the result is empty, which is what setInput takes as the sign for the login
// panel.
QList<JoinedRowsModel::Part> HomeListsView::groupedParts()
{
    QList<JoinedRowsModel::Part> parts;
    // A part without a model stands for one header or note. Its signature must hold whatever can
    // change in that widget, or fits would keep an outdated one.
    const auto row = [&parts](const QString& key, const QString& signature) {
        parts.append({key, nullptr, signature});
    };
    AuditListModel& inProgress = lists().inProgress();
    AuditListModel& completed = lists().completed();
    // Counts given with the input win over the number of rows in the models, and they also decide
    // whether a group is listed.
    m_counts = m_input.ownCounts.value_or(
        AuditVisibility::StatusCounts{inProgress.rowCount(), completed.rowCount()});
    const int total = m_counts.inProgress + m_counts.completed;
    if (m_input.isConfigured) {
        row(QStringLiteral("my_audits_header"), QString::number(total));
        if (m_input.unreadableCount > 0) {
            row(QStringLiteral("unreadable_audits_note"), QString::number(m_input.unreadableCount));
        }
    }
    // A load error wins over the audits: no status group is listed beside it, even when the counts
    // are not zero. The message is the signature, so another error makes the panel again.
    if (m_input.isConfigured && m_input.loadError) {
        // Not an empty device: the audits are there and could not be read.
        row(QStringLiteral("load_failure_panel"), *m_input.loadError);
    } else if (total == 0) {
        // Nothing is added without a login, so that the parts can stay empty for the login panel.
        if (m_input.isConfigured) {
            row(QStringLiteral("home_empty"), QString());
        }
    } else {
        // A group without audits gets no header. The signature joins the count and the fold: three
        // audits give "3 0" when open and "3 1" when folded, so folding makes the header again
        // with the other caret.
        const auto group = [&](const QString& header, int count, bool collapsed, const QString& cards,
                               AuditListModel& model) {
            if (count > 0) {
                row(header, QStringLiteral("%1 %2").arg(count).arg(collapsed));
                if (!collapsed) {
                    parts.append({cards, &model, QString()});
                }
            }
        };
        group(QStringLiteral("group_in_progress"), m_counts.inProgress, m_input.inProgressCollapsed,
            kInProgress, inProgress);
        group(QStringLiteral("group_completed"), m_counts.completed, m_input.completedCollapsed, kCompleted,
            completed);
    }
    // Team audits need a login. Own audits do not: their groups are listed above either way, only
    // without the "My Audits" header.
    if (m_input.isConfigured && !m_input.teamAudits.isEmpty()) {
        row(QStringLiteral("team_audits_header"),
            QStringLiteral("%1 %2 %3")
                .arg(m_input.teamAudits.size())
                .arg(m_input.liveAuditCount)
                .arg(m_input.teamLoading));
        // The creator's name is the identity of a group, so two people of the same name share one.
        const auto groups
            = groupByCreator(m_input.teamAudits, [](const CloudAudit& a) { return a.creatorName; });
        for (const auto& creatorGroup : groups) {
            const bool collapsed = m_input.collapsedCreators.contains(creatorGroup.creatorName);
            row(kCreatorHeader + creatorGroup.creatorName,
                QStringLiteral("%1 %2").arg(creatorGroup.audits.size()).arg(collapsed));
            if (!collapsed) {
                TeamAuditListModel* model = creatorList(creatorGroup.creatorName);
                // The rows are set before the part is added, so m_rows receives a model that is
                // already filled.
                model->setRows(creatorGroup.audits);
                parts.append({kCreatorCards + creatorGroup.creatorName, model, QString()});
            }
        }
    }
    return parts;
}

// Reads the matches only, so the lists must have their query by now. Folded groups play no part
// here: a match is listed even if its group is folded.
QList<JoinedRowsModel::Part> HomeListsView::searchParts()
{
    AuditListModel& own = lists().ownMatches();
    TeamAuditListModel& team = lists().teamMatches();
    QList<JoinedRowsModel::Part> parts;
    if (own.rowCount() == 0 && team.rowCount() == 0) {
        // The query is the signature, because the message names it and has to be made again when
        // it changes.
        parts.append({QStringLiteral("search_empty"), nullptr, m_input.searchQuery});
        return parts;
    }
    if (own.rowCount() > 0) {
        parts.append({QStringLiteral("search_own_header"), nullptr, QString::number(own.rowCount())});
        parts.append({kSearchOwn, &own, QString()});
    }
    if (team.rowCount() > 0) {
        parts.append({QStringLiteral("search_team_header"), nullptr, QString::number(team.rowCount())});
        parts.append({kSearchTeam, &team, QString()});
    }
    return parts;
}

// Called by the list for a row it has no fitting widget for. What is built here and what fits
// compares have to agree, or a row would be made again at every check.
QWidget* HomeListsView::makeRow(const QModelIndex& index, QWidget* parent)
{
    const QString part = index.data(JoinedRowsModel::PartRole).toString();
    if (isOwnCards(part)) {
        return ownCard(index.data(KeyedListModelBase::RecordRole).value<Project>(), parent);
    }
    if (isTeamCards(part)) {
        return teamCard(
            index.data(KeyedListModelBase::RecordRole).value<CloudAudit>(), part == kSearchTeam, parent);
    }
    // The header builders make their widget as a child of this view, so it is moved to the parent
    // the list asked for.
    QWidget* header = makeHeader(part);
    header->setParent(parent);
    header->setProperty(kSignature, index.data(JoinedRowsModel::SignatureRole));
    return header;
}

// Tells the list whether a widget can stay for a row. A widget of the wrong kind fails the cast
// and is refused. Though const, this may relabel the header of a search result.
bool HomeListsView::fits(QWidget* row, const QModelIndex& index) const
{
    const QString part = index.data(JoinedRowsModel::PartRole).toString();
    if (isOwnCards(part)) {
        const auto* card = qobject_cast<MyAuditCard*>(row);
        // The input is built anew, so a change in the viewers or the login counts as well as one
        // in the audit. The enabled state is compared because a blocked card is faded and has no
        // connections, so it cannot simply be switched back on.
        return card && card->input() == ownInput(index.data(KeyedListModelBase::RecordRole).value<Project>())
            && card->isEnabled() == !m_input.isBlocked;
    }
    if (isTeamCards(part)) {
        const auto* card = qobject_cast<TeamAuditCard*>(row);
        const auto audit = index.data(KeyedListModelBase::RecordRole).value<CloudAudit>();
        // The last field has to follow the same rule as in makeRow: the creator is shown on search
        // results only.
        return card
            && card->input()
            == TeamAuditCard::Input{audit, m_input.viewersByAudit.value(audit.id), part == kSearchTeam};
    }
    const QVariant signature = index.data(JoinedRowsModel::SignatureRole);
    // A result's header takes its new count in place: made again on each keystroke, it and its labels
    // were matched against the style sheet anew, and the one it replaced once more on its way out.
    if (part == QLatin1String("search_own_header") || part == QLatin1String("search_team_header")) {
        auto* count = row->findChild<PlainLabel*>(QStringLiteral("search_count"));
        if (count && row->property(kSignature) != signature) {
            count->setText(signature.toString());
            row->setProperty(kSignature, signature);
        }
        // A row without that label is no header of this kind and has to be made again; with it,
        // the row fits whatever its count was.
        return count != nullptr;
    }
    return row->property(kSignature) == signature;
}

// Builds the widget for a header part from m_input and m_counts rather than from the signature, so
// it has to run after the parts were made from that same input.
QWidget* HomeListsView::makeHeader(const QString& part)
{
    if (part == QLatin1String("my_audits_header")) {
        return myAuditsHeader(m_counts.inProgress + m_counts.completed);
    }
    if (part == QLatin1String("unreadable_audits_note")) {
        // The count is part of the text, and it is also the signature, so a new count brings a new
        // note.
        QLabel* note = makePlainLabel(HomeTexts::unreadableAudits(m_input.unreadableCount),
            AppFonts::sansFont(13), AppColors::warning, this);
        note->setObjectName(QStringLiteral("unreadable_audits_note"));
        note->setWordWrap(true);
        return note;
    }
    if (part == QLatin1String("load_failure_panel")) {
        return loadFailurePanel();
    }
    if (part == QLatin1String("home_empty")) {
        return emptyState();
    }
    if (part == QLatin1String("group_in_progress")) {
        return statusGroupHeader(QStringLiteral("In Progress"), AppColors::statusInProgress,
            AppIcons::clipboard, m_counts.inProgress, m_input.inProgressCollapsed, StatusGroup::inProgress);
    }
    if (part == QLatin1String("group_completed")) {
        return statusGroupHeader(QStringLiteral("Completed"), AppColors::live, AppIcons::checkCircle,
            m_counts.completed, m_input.completedCollapsed, StatusGroup::completed);
    }
    if (part == QLatin1String("team_audits_header")) {
        return teamAuditsHeader();
    }
    if (part.startsWith(kCreatorHeader)) {
        const QString creator = part.mid(kCreatorHeader.size());
        // The part carries only its key and signature, so the creator's audits are counted again,
        // by the same name that groupByCreator compares.
        int count = 0;
        for (const CloudAudit& audit : std::as_const(m_input.teamAudits)) {
            count += audit.creatorName == creator ? 1 : 0;
        }
        return creatorGroupHeader(creator, count, m_input.collapsedCreators.contains(creator));
    }
    if (part == QLatin1String("search_own_header")) {
        return smallHeader(QStringLiteral("My Audits"), lists().ownMatches().rowCount(), AppColors::gold);
    }
    if (part == QLatin1String("search_team_header")) {
        return smallHeader(
            QStringLiteral("Team Audits"), lists().teamMatches().rowCount(), AppColors::teamBlue);
    }
    // The one key left is "search_empty". A new header part without a branch above would end up
    // here too.
    return searchEmpty();
}

// The connections capture a copy of the project, so a signal sends the audit as it was when the
// card was made. That holds because fits refuses a card whose input differs, and a new one is then
// made with a new copy.
QWidget* HomeListsView::ownCard(const Project& project, QWidget* parent)
{
    auto* card = new MyAuditCard(ownInput(project), parent);
    if (m_input.isBlocked) {
        // Blocked: visible for orientation, but nothing on it reacts.
        auto* fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.5);
        card->setGraphicsEffect(fade);
        // fits reads this state back to tell a blocked card from a live one. The return below
        // comes before the connections, so a blocked card has none to the view.
        card->setEnabled(false);
        return card;
    }
    connect(card, &MyAuditCard::openRequested, this,
        [this, project] { Q_EMIT openAuditRequested(project.id, false, project.name); });
    connect(
        card, &MyAuditCard::deleteRequested, this, [this, project] { Q_EMIT deleteAuditRequested(project); });
    connect(card, &MyAuditCard::startCollaborationRequested, this,
        [this, project] { Q_EMIT startCollaborationRequested(project); });
    connect(card, &MyAuditCard::endCollaborationRequested, this,
        [this, project] { Q_EMIT endCollaborationRequested(project); });
    return card;
}

// showCreator is true in search results only, since in the grouped list the header above the cards
// already names the creator. The audit is captured by copy, as in ownCard.
QWidget* HomeListsView::teamCard(const CloudAudit& audit, bool showCreator, QWidget* parent)
{
    auto* card = new TeamAuditCard({audit, m_input.viewersByAudit.value(audit.id), showCreator}, parent);
    connect(card, &TintedBox::tapped, this, [this, audit] { Q_EMIT teamAuditDetailsRequested(audit); });
    return card;
}

// Used both to make a card and to check it in fits, so whatever is added here is shown and watched
// for changes alike.
MyAuditCard::Input HomeListsView::ownInput(const Project& project) const
{
    return {project, m_input.viewersByAudit.value(project.id), project.allowTeamEditing,
        project.isCollaborationActive, m_input.isConfigured};
}

QWidget* HomeListsView::searchEmpty()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("search_empty"));
    auto* inner = new QVBoxLayout(empty);
    inner->setContentsMargins(24, 48, 24, 24);
    inner->setSpacing(8);
    addEmptyMessage(inner, AppIcons::search, 40, HomeTexts::noResultsFor(m_input.searchQuery), 16,
        QStringLiteral("Try a different search term"), 14, empty)
        ->setObjectName(QStringLiteral("search_no_results"));
    return empty;
}

// Has two uses: with a login it is a row of the list under "My Audits"; without one, setInput
// places it outside the list as the login panel.
QWidget* HomeListsView::emptyState()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("home_empty"));
    auto* inner = new QVBoxLayout(empty);
    inner->setSpacing(8);
    if (m_input.isConfigured) {
        inner->setContentsMargins(24, 40, 24, 24);
        addEmptyMessage(inner, AppIcons::clipboard, 44, QStringLiteral("No Local Audits"), 18,
            QStringLiteral("Tap + to create your first audit"), 14, empty);
        return empty;
    }
    // Not signed in: the panel fills the height that is left and sits in its middle.
    inner->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one at the end share the height left over, which holds the panel in the
    // middle.
    inner->addStretch();
    auto* panel = new TintedBox(AppColors::withAlpha(AppColors::warning, 0.08),
        AppColors::withAlpha(AppColors::warning, 0.3), 16, empty);
    panel->setObjectName(QStringLiteral("login_required_panel"));
    panel->setMaximumWidth(440);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(28, 28, 28, 28);
    panelColumn->setSpacing(10);
    panelColumn->addWidget(makeGlyphLabel(AppIcons::warning, 40, AppColors::warning, panel));
    QLabel* title = makePlainLabel(
        QStringLiteral("Company Login Required"), AppFonts::sansFont(18, 600), AppColors::warning, panel, 2);
    title->setAlignment(Qt::AlignCenter);
    panelColumn->addWidget(title);
    QLabel* message = makePlainLabel(QStringLiteral("Please login with a company code to continue"),
        AppFonts::sansFont(14), AppColors::textSecondary, panel);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    panelColumn->addWidget(message);
    panelColumn->addSpacing(8);
    TintedBox* button = makeBoxButton(QStringLiteral("Go to Settings"), AppIcons::settings,
        {AppColors::warning, AppColors::warning, AppColors::background, 8, 14, 600, 20, 12}, panel);
    button->setObjectName(QStringLiteral("go_to_settings"));
    panelColumn->addWidget(button, 0, Qt::AlignHCenter);
    connect(button, &TintedBox::tapped, this, &HomeListsView::goToSettingsRequested);
    // Centred by stretches, not by alignment: an aligned item gets its height for the column's whole width,
    // so the wrapped message took a second line the panel had no room for and squeezed the button.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    // Only the panel has a stretch factor, so it grows first, up to its maximum of 440. In 800
    // pixels of room the two sides then get 180 each.
    centred->addWidget(panel, 1);
    centred->addStretch();
    inner->addLayout(centred);
    inner->addStretch();
    return empty;
}

// Reads m_input.loadError without a check. That holds because groupedParts lists this part only
// when there is an error.
QWidget* HomeListsView::loadFailurePanel()
{
    auto* panel = new TintedBox(
        AppColors::withAlpha(AppColors::error, 0.08), AppColors::withAlpha(AppColors::error, 0.3), 16, this);
    panel->setObjectName(QStringLiteral("load_failure_panel"));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(24, 22, 24, 22);
    panelColumn->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(makeGlyphLabel(AppIcons::warning, 24, AppColors::error, panel));
    titleRow->addWidget(makePlainLabel(QStringLiteral("Your audits could not be read"),
                            AppFonts::sansFont(16, 600), AppColors::textPrimary, panel),
        1);
    panelColumn->addLayout(titleRow);
    QLabel* message
        = makePlainLabel(*m_input.loadError, AppFonts::sansFont(14), AppColors::textSecondary, panel);
    message->setObjectName(QStringLiteral("load_failure_message"));
    message->setWordWrap(true);
    // Lets the auditor mark the error text with the mouse, for instance to copy it.
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panelColumn->addWidget(message);
    panelColumn->addSpacing(4);
    TintedBox* retry = makeBoxButton(QStringLiteral("Try Again"), AppIcons::refresh,
        {AppColors::error, AppColors::error, AppColors::background, 8, 14, 600, 20, 12}, panel);
    retry->setObjectName(QStringLiteral("retry_load"));
    panelColumn->addWidget(retry, 0, Qt::AlignLeft);
    connect(retry, &TintedBox::tapped, this, &HomeListsView::retryLoadRequested);
    return panel;
}

QWidget* HomeListsView::myAuditsHeader(int count)
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("my_audits_header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 6, 2, 0);
    row->setSpacing(10);
    row->addWidget(makePlainLabel(
        QStringLiteral("My Audits"), AppFonts::sansFont(18, 600), AppColors::textPrimary, header));
    row->addWidget(countChip(count, AppColors::gold, header));
    // The stretch takes the spare width, so the title and its count stay together at the left.
    row->addStretch();
    return header;
}

// The object names equal the part keys of the two groups. The count and the fold are fixed when
// the header is made; a change of either alters the signature and brings a new header.
QWidget* HomeListsView::statusGroupHeader(
    const QString& title, const QColor& colour, char32_t glyph, int count, bool collapsed, StatusGroup group)
{
    auto* header = new TintedBox(Qt::transparent, Qt::transparent, 10, this);
    header->setObjectName(group == StatusGroup::inProgress ? QStringLiteral("group_in_progress")
                                                           : QStringLiteral("group_completed"));
    header->setTappable(true);
    header->setAccessibleName(title);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 6, 8, 6);
    row->setSpacing(12);
    row->addWidget(
        makeIconTile(glyph, colour, AppColors::withAlpha(colour, 0.15), Qt::transparent, 34, 8, header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(makePlainLabel(title, AppFonts::sansFont(15, 600), AppColors::textPrimary, header));
    QLabel* counted = makePlainLabel(
        HomeTexts::auditCount(count), AppFonts::monoFont(12), AppColors::textSecondary, header);
    counted->setObjectName(QStringLiteral("group_count"));
    texts->addWidget(counted);
    row->addLayout(texts, 1);
    row->addWidget(caret(collapsed, colour, header));
    // Only reports the tap. The group folds when an input with the new state arrives.
    connect(header, &TintedBox::tapped, this, [this, group] { Q_EMIT statusGroupToggled(group); });
    return header;
}

// The total, the live count and the loading state shown here are the three values of the
// signature. Something else added to this header has to go into the signature as well, or it would
// not be updated.
QWidget* HomeListsView::teamAuditsHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("team_audits_header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 6, 2, 0);
    row->setSpacing(10);
    row->addWidget(makeGlyphLabel(AppIcons::team, 20, AppColors::teamBlue, header));
    row->addWidget(makePlainLabel(
        QStringLiteral("Team Audits"), AppFonts::sansFont(18, 600), AppColors::textPrimary, header));
    row->addWidget(countChip(static_cast<int>(m_input.teamAudits.size()), AppColors::teamBlue, header));
    // The badge is left out at zero rather than shown as "0 active".
    if (m_input.liveAuditCount > 0) {
        auto* badge = new TintedBox(AppColors::withAlpha(AppColors::live, 0.15), Qt::transparent, 8, header);
        badge->setObjectName(QStringLiteral("active_audits_badge"));
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(8, 2, 8, 2);
        badgeRow->setSpacing(4);
        badgeRow->addWidget(makeGlyphLabel(AppIcons::broadcast, 11, AppColors::live, badge));
        badgeRow->addWidget(
            makePlainLabel(QString::number(m_input.liveAuditCount) + QStringLiteral(" active"),
                AppFonts::sansFont(11, 600), AppColors::live, badge));
        row->addWidget(badge);
    }
    // Placed before the spinner, so the spinner stands at the right edge and the title does not
    // move when it comes or goes.
    row->addStretch();
    if (m_input.teamLoading) {
        auto* spinner = new InlineSpinner(16, 2, header);
        spinner->setObjectName(QStringLiteral("team_loading"));
        row->addWidget(spinner);
    }
    return header;
}

// The name is the avatar's source, the label and the value sent with the tap, and it is the same
// string that collapsedCreators is searched for.
QWidget* HomeListsView::creatorGroupHeader(const QString& creator, int count, bool collapsed)
{
    auto* header = new TintedBox(Qt::transparent, Qt::transparent, 10, this);
    header->setObjectName(QStringLiteral("creator_group"));
    header->setTappable(true);
    header->setAccessibleName(creator);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 6, 8, 6);
    row->setSpacing(12);
    row->addWidget(new InitialAvatar(creator, 28, header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* name = makePlainLabel(creator, AppFonts::sansFont(14, 600), AppColors::textPrimary, header);
    name->setObjectName(QStringLiteral("creator_name"));
    texts->addWidget(name);
    QLabel* counted = makePlainLabel(
        HomeTexts::auditCount(count), AppFonts::monoFont(12), AppColors::textSecondary, header);
    counted->setObjectName(QStringLiteral("group_count"));
    texts->addWidget(counted);
    row->addLayout(texts, 1);
    row->addWidget(caret(collapsed, AppColors::gold, header));
    connect(header, &TintedBox::tapped, this, [this, creator] { Q_EMIT creatorGroupToggled(creator); });
    return header;
}

// The header of one half of a search result, whose count is changed in place as the auditor types.
QWidget* HomeListsView::smallHeader(const QString& title, int count, const QColor& colour)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 4, 2, 0);
    row->setSpacing(8);
    QLabel* titleLabel
        = makePlainLabel(title.toUpper(), AppFonts::sansFont(11, 500), AppColors::textSecondary, header);
    // The spacing is set on a copy of the label's font, so its family, size and weight stay; each
    // letter gets 0.3 pixels more.
    QFont spaced = titleLabel->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    titleLabel->setFont(spaced);
    row->addWidget(titleLabel);
    PlainLabel* counted = makePlainLabel(QString::number(count), AppFonts::monoFont(12, 600), colour, header);
    // fits looks the label up by this name to write a new count into it. Under another name the
    // header would be refused and made again at each check.
    counted->setObjectName(QStringLiteral("search_count"));
    row->addWidget(counted);
    row->addStretch();
    return header;
}

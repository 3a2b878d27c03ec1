#include "screens/home/HomeListsView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/home/CardCache.h"
#include "screens/home/CreatorGroups.h"
#include "screens/home/FocusHandover.h"
#include "screens/home/HomeTexts.h"
#include "screens/home/InitialAvatar.h"
#include "screens/home/LazyCardList.h"
#include "screens/home/MyAuditCard.h"
#include "screens/home/TeamAuditCard.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/widgets/BoxButton.h"
#include "ui/widgets/DialogPanel.h"
#include "ui/widgets/EmptyMessage.h"
#include "ui/widgets/InlineSpinner.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {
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
} // namespace

HomeListsView::HomeListsView(Input input, QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("home_lists"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    setInput(std::move(input));
}

void HomeListsView::setInput(Input input)
{
    m_input = std::move(input);
    if (!m_input.lists) {
        if (!m_ownLists) {
            m_ownLists = std::make_unique<HomeAuditLists>();
        }
        m_ownLists->setOwn(m_input.ownAudits);
        m_ownLists->setTeam(m_input.teamAudits);
        m_ownLists->setQuery(m_input.searchQuery);
    }
    m_plan.clear();
    if (!m_input.searchQuery.isEmpty()) {
        planSearchResults();
    } else {
        planLists();
    }
    // One repaint for the whole change rather than one for every row that moves.
    setUpdatesEnabled(false);
    apply();
    setUpdatesEnabled(true);
    if (m_input.cards) {
        m_input.cards->dropUnshown(m_input.ownAudits, m_input.teamAudits);
    }
    ++m_generation;
    Q_EMIT cardsMade();
}

void HomeListsView::keyPressEvent(QKeyEvent* event)
{
    const bool down = event->key() == Qt::Key_Down;
    if ((down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::NoModifier
        && focusNeighbourCard(down)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HomeListsView::focusNeighbourCard(bool down)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* card = focus;
    while (card && !qobject_cast<LazyCardList*>(card->parentWidget())) {
        card = card->parentWidget();
    }
    if (!card) {
        return false;
    }
    LazyCardList* list = static_cast<LazyCardList*>(card->parentWidget());
    qsizetype at = m_lists.indexOf(list);
    if (at < 0) {
        return false;
    }
    int row = list->rowOf(card) + (down ? 1 : -1);
    // Past a list's end, on into the next list shown.
    while (row < 0 || row >= list->count()) {
        at += down ? 1 : -1;
        if (at < 0 || at >= m_lists.size()) {
            return false;
        }
        list = m_lists.at(at);
        row = down ? 0 : list->count() - 1;
    }
    QWidget* next = list->cardAt(row);
    if (!next) {
        return false;
    }
    QWidget* target = next;
    if (focus != card) {
        if (auto* same = next->findChild<QWidget*>(focus->objectName()); same && same->isVisible()) {
            target = same;
        }
    }
    if (!target->isEnabled() || !(target->focusPolicy() & Qt::TabFocus)) {
        return false;
    }
    target->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

const HomeAuditLists& HomeListsView::lists() const
{
    return m_input.lists ? *m_input.lists : *m_ownLists;
}

void HomeListsView::widgetRow(
    const QString& key, const QString& signature, std::function<QWidget*()> make, int stretch)
{
    Row row;
    row.kind = Row::Kind::widget;
    row.key = key;
    row.signature = signature;
    row.make = std::move(make);
    row.stretch = stretch;
    m_plan.push_back(std::move(row));
}

void HomeListsView::cardRows(
    const QString& key, QStringList keys, LazyCardList::Factory factory, LazyCardList::Fits fits)
{
    Row row;
    row.kind = Row::Kind::cards;
    row.key = key;
    row.cardKeys = std::move(keys);
    row.factory = std::move(factory);
    row.fits = std::move(fits);
    m_plan.push_back(std::move(row));
}

void HomeListsView::spacingRow(int pixels)
{
    Row row;
    row.kind = Row::Kind::spacing;
    row.stretch = pixels;
    m_plan.push_back(std::move(row));
}

void HomeListsView::stretchRow()
{
    Row row;
    row.kind = Row::Kind::stretch;
    m_plan.push_back(std::move(row));
}

void HomeListsView::apply()
{
    QSet<QString> planned;
    for (const Row& row : m_plan) {
        if (!row.key.isEmpty()) {
            planned.insert(row.key);
        }
    }
    // Rows that go first: their cards are then free for the lists that take them up.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (planned.contains(it.key())) {
            ++it;
            continue;
        }
        if (auto* list = qobject_cast<LazyCardList*>(it->data())) {
            list->setRows({}, {}, {});
        }
        retireRow(*it);
        m_signatures.remove(it.key());
        it = m_rows.erase(it);
    }
    m_lists.clear();
    std::vector<std::pair<QWidget*, int>> placed;
    std::vector<QWidget*> replaced;
    for (Row& row : m_plan) {
        if (row.kind == Row::Kind::spacing || row.kind == Row::Kind::stretch) {
            placed.emplace_back(nullptr, row.kind == Row::Kind::spacing ? row.stretch : -1);
            continue;
        }
        QWidget* old = m_rows.value(row.key);
        QWidget* widget = old;
        if (row.kind == Row::Kind::cards) {
            auto* list = qobject_cast<LazyCardList*>(old);
            if (list) {
                list->setRows(row.cardKeys, row.factory, row.fits);
            } else {
                list = new LazyCardList(
                    row.cardKeys, row.factory, row.fits,
                    [this](QWidget* card, bool listed) {
                        if (!m_input.cards) {
                            retireRow(card);
                        } else if (listed) {
                            // Scrolled far out of view: kept, every card seen would stay in memory.
                            m_input.cards->forget(card);
                        } else {
                            m_input.cards->release(this, card);
                        }
                    },
                    this);
                connect(list, &LazyCardList::cardsMade, this, &HomeListsView::cardsMade);
            }
            m_lists.append(list);
            widget = list;
        } else if (!old || m_signatures.value(row.key) != row.signature) {
            widget = row.make();
            handOverFocus(old, widget);
            if (old) {
                replaced.push_back(old);
            }
        }
        m_rows[row.key] = widget;
        m_signatures[row.key] = row.signature;
        placed.emplace_back(widget, row.stretch);
    }
    // The column holds the rows in the planned order; a kept row keeps its place until the next pass.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item;
    }
    for (const auto& [widget, value] : placed) {
        if (widget) {
            m_column->addWidget(widget, value);
        } else if (value < 0) {
            m_column->addStretch();
        } else {
            m_column->addSpacing(value);
        }
    }
    for (QWidget* old : replaced) {
        retireRow(old);
    }
}

void HomeListsView::fillTo(int top, int bottom)
{
    for (LazyCardList* list : std::as_const(m_lists)) {
        const int y = list->mapTo(this, QPoint(0, 0)).y();
        list->fillTo(top - y, bottom - y);
    }
}

void HomeListsView::planLists()
{
    const QList<Project>& own = m_input.ownAudits;
    const QList<Project>& inProgress = lists().inProgress().rows();
    const QList<Project>& completed = lists().completed().rows();
    const AuditVisibility::StatusCounts counts = m_input.ownCounts.value_or(AuditVisibility::StatusCounts{
        static_cast<int>(inProgress.size()), static_cast<int>(completed.size())});
    if (m_input.isConfigured) {
        const int count = counts.inProgress + counts.completed;
        widgetRow(QStringLiteral("my_audits_header"), QString::number(count),
            [this, count] { return myAuditsHeader(count); });
        if (m_input.unreadableCount > 0) {
            const int unreadable = m_input.unreadableCount;
            widgetRow(
                QStringLiteral("unreadable_audits_note"), QString::number(unreadable), [this, unreadable] {
                    QLabel* note = makePlainLabel(HomeTexts::unreadableAudits(unreadable),
                        AppFonts::sansFont(13), AppColors::warning, this);
                    note->setObjectName(QStringLiteral("unreadable_audits_note"));
                    note->setWordWrap(true);
                    return note;
                });
        }
    }
    if (m_input.isConfigured && m_input.loadError) {
        // Not an empty device: the audits are there and could not be read.
        widgetRow(
            QStringLiteral("load_failure_panel"), *m_input.loadError, [this] { return loadFailurePanel(); });
    } else if (counts.inProgress + counts.completed == 0) {
        planEmptyState();
    } else {
        if (counts.inProgress > 0) {
            const int count = counts.inProgress;
            const bool collapsed = m_input.inProgressCollapsed;
            widgetRow(QStringLiteral("group_in_progress"), QStringLiteral("%1 %2").arg(count).arg(collapsed),
                [this, count, collapsed] {
                    return statusGroupHeader(QStringLiteral("In Progress"), AppColors::statusInProgress,
                        AppIcons::clipboard, count, collapsed, StatusGroup::inProgress);
                });
            if (!collapsed) {
                ownCards(QStringLiteral("cards_in_progress"), inProgress);
            }
        }
        if (counts.completed > 0) {
            const int count = counts.completed;
            const bool collapsed = m_input.completedCollapsed;
            widgetRow(QStringLiteral("group_completed"), QStringLiteral("%1 %2").arg(count).arg(collapsed),
                [this, count, collapsed] {
                    return statusGroupHeader(QStringLiteral("Completed"), AppColors::live,
                        AppIcons::checkCircle, count, collapsed, StatusGroup::completed);
                });
            if (!collapsed) {
                ownCards(QStringLiteral("cards_completed"), completed);
            }
        }
    }
    if (m_input.isConfigured && !m_input.teamAudits.isEmpty()) {
        spacingRow(14);
        widgetRow(QStringLiteral("team_audits_header"),
            QStringLiteral("%1 %2 %3")
                .arg(m_input.teamAudits.size())
                .arg(m_input.liveAuditCount)
                .arg(m_input.teamLoading),
            [this] { return teamAuditsHeader(); });
        const auto groups
            = groupByCreator(m_input.teamAudits, [](const CloudAudit& a) { return a.creatorName; });
        for (const auto& group : groups) {
            const bool collapsed = m_input.collapsedCreators.contains(group.creatorName);
            const int count = static_cast<int>(group.audits.size());
            const QString creator = group.creatorName;
            widgetRow(QStringLiteral("creator:") + creator, QStringLiteral("%1 %2").arg(count).arg(collapsed),
                [this, creator, count, collapsed] { return creatorGroupHeader(creator, count, collapsed); });
            if (!collapsed) {
                teamCards(QStringLiteral("cards_creator:") + creator, group.audits, false);
            }
        }
    }
    if (!own.isEmpty() || m_input.isConfigured) {
        stretchRow();
    }
}

void HomeListsView::planSearchResults()
{
    const QList<Project>& own = lists().ownMatches().rows();
    const QList<CloudAudit>& team = lists().teamMatches().rows();
    if (own.isEmpty() && team.isEmpty()) {
        const QString query = m_input.searchQuery;
        widgetRow(QStringLiteral("search_empty"), query, [this, query] {
            auto* empty = new QWidget(this);
            empty->setObjectName(QStringLiteral("search_empty"));
            auto* inner = new QVBoxLayout(empty);
            inner->setContentsMargins(24, 48, 24, 24);
            inner->setSpacing(8);
            addEmptyMessage(inner, AppIcons::search, 40, HomeTexts::noResultsFor(query), 16,
                QStringLiteral("Try a different search term"), 14, empty)
                ->setObjectName(QStringLiteral("search_no_results"));
            return empty;
        });
        stretchRow();
        return;
    }
    if (!own.isEmpty()) {
        const int count = static_cast<int>(own.size());
        widgetRow(QStringLiteral("search_own_header"), QString::number(count),
            [this, count] { return smallHeader(QStringLiteral("My Audits"), count, AppColors::gold); });
        ownCards(QStringLiteral("search_own"), own);
    }
    if (!team.isEmpty()) {
        spacingRow(8);
        const int count = static_cast<int>(team.size());
        widgetRow(QStringLiteral("search_team_header"), QString::number(count),
            [this, count] { return smallHeader(QStringLiteral("Team Audits"), count, AppColors::teamBlue); });
        teamCards(QStringLiteral("search_team"), team, true);
    }
    stretchRow();
}

void HomeListsView::planEmptyState()
{
    const bool configured = m_input.isConfigured;
    // Not signed in, the panel fills the height that is left and sits in its middle.
    widgetRow(
        QStringLiteral("home_empty"), QString::number(configured), [this] { return emptyState(); },
        configured ? 0 : 1);
}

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
    centred->addWidget(panel, 1);
    centred->addStretch();
    inner->addLayout(centred);
    inner->addStretch();
    return empty;
}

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
    row->addStretch();
    return header;
}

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
    connect(header, &TintedBox::tapped, this, [this, group] { Q_EMIT statusGroupToggled(group); });
    return header;
}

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
    row->addStretch();
    if (m_input.teamLoading) {
        auto* spinner = new InlineSpinner(16, 2, header);
        spinner->setObjectName(QStringLiteral("team_loading"));
        row->addWidget(spinner);
    }
    return header;
}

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

QWidget* HomeListsView::smallHeader(const QString& title, int count, const QColor& colour)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 4, 2, 0);
    row->setSpacing(8);
    QLabel* titleLabel
        = makePlainLabel(title.toUpper(), AppFonts::sansFont(11, 500), AppColors::textSecondary, header);
    QFont spaced = titleLabel->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    titleLabel->setFont(spaced);
    row->addWidget(titleLabel);
    row->addWidget(makePlainLabel(QString::number(count), AppFonts::monoFont(12, 600), colour, header));
    row->addStretch();
    return header;
}

MyAuditCard::Input HomeListsView::ownInput(const Project& project) const
{
    return {project, m_input.viewersByAudit.value(project.id), project.allowTeamEditing,
        project.isCollaborationActive, m_input.isConfigured};
}

void HomeListsView::ownCards(const QString& key, const QList<Project>& audits)
{
    // The cards outlive this input until the next one, so they hold the list (shared, not copied).
    QStringList keys;
    keys.reserve(audits.size());
    for (const Project& audit : audits) {
        keys << audit.id;
    }
    const bool blocked = m_input.isBlocked;
    auto make = [this, audits, blocked](int i, QWidget* parent) -> QWidget* {
        const Project& project = audits.at(i);
        const MyAuditCard::Input input = ownInput(project);
        MyAuditCard* card = m_input.cards ? m_input.cards->takeOwn(input, blocked, parent) : nullptr;
        if (!card) {
            card = new MyAuditCard(input, parent);
            if (blocked) {
                // Blocked: visible for orientation, but nothing on it reacts.
                auto* fade = new QGraphicsOpacityEffect(card);
                fade->setOpacity(0.5);
                card->setGraphicsEffect(fade);
                card->setEnabled(false);
            }
            if (m_input.cards) {
                m_input.cards->keepOwn(input, blocked, card);
            }
        }
        if (blocked) {
            return card;
        }
        connect(card, &MyAuditCard::openRequested, this,
            [this, project] { Q_EMIT openAuditRequested(project.id, false, project.name); });
        connect(card, &MyAuditCard::deleteRequested, this,
            [this, project] { Q_EMIT deleteAuditRequested(project); });
        connect(card, &MyAuditCard::startCollaborationRequested, this,
            [this, project] { Q_EMIT startCollaborationRequested(project); });
        connect(card, &MyAuditCard::endCollaborationRequested, this,
            [this, project] { Q_EMIT endCollaborationRequested(project); });
        return card;
    };
    auto fits = [this, audits, blocked](int i, QWidget* made) {
        const auto* card = qobject_cast<MyAuditCard*>(made);
        return card && card->input() == ownInput(audits.at(i))
            && (card->graphicsEffect() != nullptr) == blocked;
    };
    cardRows(key, keys, make, fits);
}

void HomeListsView::teamCards(const QString& key, const QList<CloudAudit>& audits, bool showCreator)
{
    QStringList keys;
    for (const CloudAudit& audit : audits) {
        keys << audit.id;
    }
    auto input = [this, showCreator](const CloudAudit& audit) {
        return TeamAuditCard::Input{audit, m_input.viewersByAudit.value(audit.id), showCreator};
    };
    auto make = [this, audits, input](int i, QWidget* parent) -> QWidget* {
        const CloudAudit& audit = audits.at(i);
        TeamAuditCard* card = m_input.cards ? m_input.cards->takeTeam(input(audit), parent) : nullptr;
        if (!card) {
            card = new TeamAuditCard(input(audit), parent);
            if (m_input.cards) {
                m_input.cards->keepTeam(input(audit), card);
            }
        }
        connect(card, &TintedBox::tapped, this, [this, audit] { Q_EMIT teamAuditDetailsRequested(audit); });
        return card;
    };
    auto fits = [audits, input](int i, QWidget* made) {
        const auto* card = qobject_cast<TeamAuditCard*>(made);
        return card && card->input() == input(audits.at(i));
    };
    cardRows(key, keys, make, fits);
}

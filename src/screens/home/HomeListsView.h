#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/controllers/HomeScreenController.h"
#include "core/models/HomeAuditLists.h"
#include "core/services/AuditListProviders.h"
#include "model/CloudAudit.h"
#include "model/Project.h"
#include "screens/home/LazyCardList.h"
#include "screens/home/MyAuditCard.h"

class CardCache;
class QVBoxLayout;

// The body of the home screen below the search field and the continue card: My Audits by status,
// Team Audits by creator, the empty states, or the search results. One view for the life of the
// screen: a new input keeps every row and card that still shows the same thing and replaces only
// the others in place, so a live change does not move the page or the keyboard focus.
class HomeListsView : public QWidget
{
    Q_OBJECT

public:
    struct Input
    {
        QList<Project> ownAudits; // visible own audits, most recently updated first
        QList<CloudAudit> teamAudits; // visible team audits
        int liveAuditCount = 0; // team audits in a live session
        QHash<QString, QStringList> viewersByAudit;
        QSet<QString> collapsedCreators;
        bool teamLoading = false;
        bool isConfigured = false;
        bool isBlocked = false;
        QString searchQuery; // trimmed; empty: no search
        bool inProgressCollapsed = false;
        bool completedCollapsed = true;
        // The local audits could not be read at all: what happened and where the kept file is.
        std::optional<QString> loadError;
        int unreadableCount = 0; // own audits left out because they cannot be read
        // While the own audits are not all read: the counts of the visible ones by status group, which
        // the headers show; none: the list is whole and counted.
        std::optional<AuditVisibility::StatusCounts> ownCounts;
        CardCache* cards = nullptr; // cards kept from earlier lists; none: every card is made new
        // The lists the rows show, by status and the search's matches; none: the view lists the
        // audits above itself.
        const HomeAuditLists* lists = nullptr;
    };

    using StatusGroup = HomeScreenController::StatusGroup;

    HomeListsView(Input input, QWidget* parent);

    void setInput(Input input);
    // Counts the inputs applied, so that a caller can tell that a new one has been shown.
    int generation() const { return m_generation; }

    // The visible part is `top` to `bottom` in this widget: the cards within reach of it are made, and
    // those far from it released.
    void fillTo(int top, int bottom);
    void fillTo(int bottom) { fillTo(0, bottom); }

Q_SIGNALS:
    void openAuditRequested(const QString& id, bool isCloud, const QString& name);
    void deleteAuditRequested(const Project& project);
    void startCollaborationRequested(const Project& project);
    void endCollaborationRequested(const Project& project);
    void teamAuditDetailsRequested(const CloudAudit& audit);
    void statusGroupToggled(HomeListsView::StatusGroup group);
    void creatorGroupToggled(const QString& creatorName);
    void goToSettingsRequested();
    void retryLoadRequested();
    // Cards were made or replaced: the focus chain has them where they were made, not where they show.
    void cardsMade();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Up and Down: the focus goes to the card above or below, on the stop of the same name.
    bool focusNeighbourCard(bool down);

    // One planned row of the column: a keyed widget (made again only when its signature changes), a
    // keyed list of cards, or a gap.
    struct Row
    {
        enum class Kind { widget, cards, spacing, stretch };
        Kind kind = Kind::widget;
        QString key;
        QString signature;
        std::function<QWidget*()> make;
        int stretch = 0; // the stretch of a widget, the height of a spacing
        QStringList cardKeys;
        LazyCardList::Factory factory;
        LazyCardList::Fits fits;
    };

    const HomeAuditLists& lists() const;
    void planLists();
    void planSearchResults();
    void planEmptyState();
    void widgetRow(
        const QString& key, const QString& signature, std::function<QWidget*()> make, int stretch = 0);
    void cardRows(
        const QString& key, QStringList keys, LazyCardList::Factory factory, LazyCardList::Fits fits);
    void spacingRow(int pixels);
    void stretchRow();
    void apply();

    QWidget* emptyState();
    QWidget* loadFailurePanel();
    QWidget* myAuditsHeader(int count);
    QWidget* statusGroupHeader(const QString& title, const QColor& colour, char32_t glyph, int count,
        bool collapsed, StatusGroup group);
    QWidget* teamAuditsHeader();
    QWidget* creatorGroupHeader(const QString& creator, int count, bool collapsed);
    QWidget* smallHeader(const QString& title, int count, const QColor& colour);
    MyAuditCard::Input ownInput(const Project& project) const;
    void ownCards(const QString& key, const QList<Project>& audits);
    void teamCards(const QString& key, const QList<CloudAudit>& audits, bool showCreator);

    Input m_input;
    std::unique_ptr<HomeAuditLists> m_ownLists;
    QVBoxLayout* m_column;
    std::vector<Row> m_plan;
    QHash<QString, QPointer<QWidget>> m_rows;
    QHash<QString, QString> m_signatures;
    QList<LazyCardList*> m_lists;
    int m_generation = 0;
};

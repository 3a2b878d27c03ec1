#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core/state/HomeScreenState.h"
#include "model/CloudAudit.h"
#include "model/Project.h"

class CardCache;
class LazyCardList;
class QVBoxLayout;

// The body of the home screen below the search field and the continue card: My Audits by status,
// Team Audits by creator, the empty states, or the search results. Built whole from its input;
// the screen makes a new one whenever what it shows changes, reusing the cards that stay.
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
        CardCache* cards = nullptr; // cards kept from earlier lists; none: every card is made new
    };

    using StatusGroup = HomeScreenState::StatusGroup;

    HomeListsView(Input input, QWidget* parent);

    // Own audits that match a lower-cased query: name, client, address or city.
    static bool matchesProject(const Project& project, const QString& loweredQuery);
    // Team audits: name, creator, client or location.
    static bool matchesTeamAudit(const CloudAudit& audit, const QString& loweredQuery);

    // Makes the cards that have come within reach of the visible part (`bottom` in this widget).
    void fillTo(int bottom);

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

private:
    void buildLists(QVBoxLayout* column);
    void buildSearchResults(QVBoxLayout* column);
    void buildEmptyState(QVBoxLayout* column);
    QWidget* loadFailurePanel();
    QWidget* myAuditsHeader(int count);
    QWidget* statusGroupHeader(const QString& title, const QColor& colour, char32_t glyph, int count,
        bool collapsed, StatusGroup group);
    QWidget* teamAuditsHeader();
    QWidget* creatorGroupHeader(const QString& creator, int count, bool collapsed);
    QWidget* smallHeader(const QString& title, int count, const QColor& colour);
    LazyCardList* ownCards(const QList<Project>& audits);
    LazyCardList* teamCards(const QList<CloudAudit>& audits, bool showCreator);

    Input m_input;
    QList<LazyCardList*> m_lists;
};

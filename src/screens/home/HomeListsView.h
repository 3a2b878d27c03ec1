#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "core/controllers/HomeScreenController.h"
#include "core/models/HomeAuditLists.h"
#include "core/models/JoinedRowsModel.h"
#include "core/services/AuditListProviders.h"
#include "model/CloudAudit.h"
#include "model/Project.h"
#include "screens/home/MyAuditCard.h"

class KeyedList;
class QModelIndex;

// The body of the home screen below the search field and the continue card: My Audits by status,
// Team Audits by creator, the empty states, or the search results. One keyed list for the life of the
// screen follows the lists' models with the headers between them: a row that comes, goes, moves or
// changes is the only one touched, so a live change moves neither the page nor the keyboard focus.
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
        // The lists the rows show, by status and the search's matches; none: the view lists the
        // audits above itself.
        HomeAuditLists* lists = nullptr;
    };

    using StatusGroup = HomeScreenController::StatusGroup;

    HomeListsView(Input input, QWidget* parent);
    ~HomeListsView() override;

    void setInput(Input input);
    // Counts the inputs applied and the changes of the rows, so that a caller can tell that a new one has
    // been shown.
    int generation() const { return m_generation; }
    KeyedList* list() const { return m_list; }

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
    HomeAuditLists& lists();
    QList<JoinedRowsModel::Part> groupedParts();
    QList<JoinedRowsModel::Part> searchParts();
    TeamAuditListModel* creatorList(const QString& creator);

    QWidget* makeRow(const QModelIndex& index, QWidget* parent);
    bool fits(QWidget* row, const QModelIndex& index) const;
    QWidget* makeHeader(const QString& part);
    QWidget* ownCard(const Project& project, QWidget* parent);
    QWidget* teamCard(const CloudAudit& audit, bool showCreator, QWidget* parent);
    MyAuditCard::Input ownInput(const Project& project) const;

    QWidget* emptyState();
    QWidget* searchEmpty();
    QWidget* loginPanel();
    QWidget* loadFailurePanel();
    QWidget* myAuditsHeader(int count);
    QWidget* statusGroupHeader(const QString& title, const QColor& colour, char32_t glyph, int count,
        bool collapsed, StatusGroup group);
    QWidget* teamAuditsHeader();
    QWidget* creatorGroupHeader(const QString& creator, int count, bool collapsed);
    QWidget* smallHeader(const QString& title, int count, const QColor& colour);

    Input m_input;
    std::unique_ptr<HomeAuditLists> m_ownLists;
    JoinedRowsModel m_rows;
    // The team's audits of each creator, as the grouped list shows them.
    std::vector<std::pair<QString, std::unique_ptr<TeamAuditListModel>>> m_creatorLists;
    AuditVisibility::StatusCounts m_counts;
    KeyedList* m_list;
    QPointer<QWidget> m_loginPanel;
    int m_generation = 0;
};

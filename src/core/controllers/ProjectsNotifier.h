#pragma once

#include <QCoroTask>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

#include "core/database/DatabaseService.h"
#include "core/providers/NotifierProvider.h"
#include "core/records/ProjectsState.h"

// The local audits of the home screen and the actions that change them.
class ProjectsNotifier : public Notifier<ProjectsState>
{
    Q_OBJECT

public:
    ProjectsNotifier();
    ~ProjectsNotifier() override;

    ProjectsState build() override;

    // Never fails: a failed read empties the list and says in `error` what happened; a retry is another
    // reload, which opens the database again. Audits whose rows cannot be read are left out and counted.
    // Ends once the newest audits are published: a large list then follows in runs, between which the
    // event loop runs, and a later reload stops it.
    QCoro::Task<> reload();
    // While a search is typed it must find every audit on the device: a list not yet whole is published
    // as its newest audits and those of the rest that match, read from the device at once, while the
    // rest goes on being read. Empty, the list not yet whole comes back as it was. A failed read is
    // published as reload's.
    void setSearchQuery(const QString& query);
    // The home has painted the list published first: the rest, held back until then (or for
    // Options::paintWait), may follow. Said once; every later list follows at once.
    void newestPainted();
    // Repository failures (the owner guard, a database error) reach the caller; no reload then.
    QCoro::Task<> createProject(Project project);
    QCoro::Task<> deleteProject(QString projectId);
    // Opens a live session in the cloud and marks the local audit; false when there is no company
    // scope or the cloud refused, so that the screen can say so.
    QCoro::Task<bool> startCollaboration(QString projectId);
    // Takes the cloud's rows of the audit, closes the session and marks the local audit; the notice to
    // show when the team's rows could not be taken over and the session stays open.
    QCoro::Task<std::optional<QString>> endCollaboration(QString projectId);

    // Read first, then in each run of the rest: more than a screenful, and a run that reads in a frame.
    static constexpr qsizetype kFirstRead = 60;
    static constexpr qsizetype kRun = 2000;
    // A whole list takes the audits written since it was read, row by row, up to this many; past it
    // (a sync of many audits) the list is read again.
    static constexpr qsizetype kChangesTaken = 60;

    struct Options
    {
        // How long the rest of a long list waits for its newest audits to be painted (newestPainted()):
        // a list that nobody paints is not held back for longer.
        std::chrono::milliseconds paintWait{300};
    };

Q_SIGNALS:
    // The rest of a long list held back for the paint may follow: the newest were painted, the wait
    // for them ran out, or the notifier is going.
    void restMayFollow();

private:
    // `removedId`: an audit just deleted, which the list held before no longer keeps.
    QCoro::Task<> load(QString removedId);
    QCoro::Task<> readRest(int generation);
    // The audits written since the whole list held was read, taken into it; false when the list is
    // to be read instead.
    bool takeChanges(DatabaseService* database);
    static ProjectsState wholeList(DatabaseService* database, qint64* changeNumber);
    void publish(ProjectsState next);
    void publishWhole(ProjectsState whole, qint64 changeNumber);
    void publishPartial(ProjectsState partial, qsizetype newestCount,
        std::optional<DatabaseService::ProjectListKey> newestEnd);
    ProjectsState searched();
    void publishFailure(const std::exception& error);

    int m_generation = 0;
    // The search typed, lower-cased as the home's search compares.
    QString m_search;
    // While the list is not whole: the list as read, its newest audits' number and where they end.
    std::optional<ProjectsState> m_partial;
    qsizetype m_newestCount = 0;
    std::optional<DatabaseService::ProjectListKey> m_newestEnd;
    // The list shown before the reload still running.
    QList<Project> m_before;
    // While the list published is whole: the change number (DatabaseService::projectChangeNumber) that
    // it holds every write up to.
    std::optional<qint64> m_changeNumber;
    bool m_newestPainted = false;
    bool m_restAskedAhead = false;
    // Ends the wait for the newest audits' paint (Options::paintWait).
    QTimer m_paintWait;
    bool m_closing = false;
};

#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/services/CollaborationState.h"

class DatabaseService;
class TemplateRepository;

// The sample audits of the review login's demo company: five audits with sixteen areas, thirty-two
// fixtures, seven poles and six templates, written straight into the local tables. Nothing of it goes
// through the sync queue.
class DemoData
{
public:
    using Clock = std::function<QDateTime()>;

    DemoData(
        DatabaseService& database, TemplateRepository& templates, Clock clock = &QDateTime::currentDateTime);

    // Clears the local audit tables, then writes the samples; false when a write failed (what was
    // written before stays).
    bool seed();

    // Deletes every row of the local audit tables, children first; the sync queue stays.
    static void clearLocalTables(DatabaseService& database);
    // Leaving demo mode: the audits stay to look at, but every queue entry goes (all of it is demo
    // work, or work the user agreed to clear at the review login). Returns the ids of the audits left;
    // work gets those of them with queued work, the ones the user made or changed.
    static QStringList endDemoMode(DatabaseService& database, QStringList* work = nullptr);
    // Of the given audits, those that still exist here and have work in the sync or photo queue.
    static QStringList auditsWithQueuedWork(DatabaseService& database, const QStringList& projectIds);
    // Removes the given audits with their rows and queue entries, so that none of them reaches a real
    // company.
    static void removeAudits(DatabaseService& database, const QStringList& projectIds);
    // The two sample colleagues shown online in demo mode, both on one fresh audit id that names no audit.
    static QList<Collaborator> teamMembers();

private:
    DatabaseService& m_database;
    TemplateRepository& m_templates;
    Clock m_clock;
};

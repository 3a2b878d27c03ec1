#include "core/controllers/ProjectsNotifier.h"

#include <QCoroTimer>
#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "core/database/DatabaseError.h"
#include "core/database/DatabaseService.h"
#include "core/database/ProjectListChange.h"
#include "core/records/SearchMatch.h"
#include "core/repositories/ProjectRepository.h"
#include "core/services/AuditListProviders.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSessionService.h"
#include "core/tasks/Detached.h"
#include "core/tasks/NextEmission.h"
#include "model/RowError.h"

Q_LOGGING_CATEGORY(lcProjectsState, "vorda.state.projects")

namespace {

// Up to this many written audits are looked for in the list by comparing ids rather than by hash.
constexpr qsizetype kFewIds = 8;

// SQLite's primary result codes, without its header in this layer.
enum SqliteCode {
    permission = 3,
    busy = 5,
    locked = 6,
    readOnly = 8,
    ioError = 10,
    corrupt = 11,
    full = 13,
    cannotOpen = 14,
    notADatabase = 26,
};

// The file is never replaced or repaired by the program, so the text can promise that it is kept.
QString failureText(int code, const QString& path)
{
    QString what;
    switch (code) {
    case busy:
    case locked:
        what = QStringLiteral("The audits on this device are in use by another program, which did not "
                              "let go of them in time.");
        break;
    case corrupt:
    case notADatabase:
        what = QStringLiteral("The audit database on this device is damaged and cannot be read.");
        break;
    case permission:
    case readOnly:
    case cannotOpen:
        what = QStringLiteral("The audit database on this device cannot be opened.");
        break;
    case full:
        what = QStringLiteral("The device's disk is full, so the audit database cannot be opened.");
        break;
    case ioError:
    default:
        what = QStringLiteral("The audit database on this device could not be read.");
        break;
    }
    return what
        + QStringLiteral(" Nothing has been deleted: the file is kept as it is, at\n%1")
              .arg(QDir::toNativeSeparators(path));
}

} // namespace

ProjectsNotifier::ProjectsNotifier()
{
    m_paintWait.setSingleShot(true);
    connect(&m_paintWait, &QTimer::timeout, this, &ProjectsNotifier::restMayFollow);
}

ProjectsNotifier::~ProjectsNotifier()
{
    // A rest still waiting for the paint ends here instead of waiting for ever.
    m_closing = true;
    Q_EMIT restMayFollow();
}

ProjectsState ProjectsNotifier::build()
{
    QTimer::singleShot(0, [this, alive = aliveToken()] {
        if (!alive.expired()) {
            reload();
        }
    });
    return ProjectsState{};
}

QCoro::Task<> ProjectsNotifier::reload()
{
    QCoro::Task<> loading = load(QString());
    co_await loading;
}

QCoro::Task<> ProjectsNotifier::load(QString removedId)
{
    const int generation = ++m_generation;
    DatabaseService* database = ref().read(localDbProvider);
    try {
        if (takeChanges(database)) {
            co_return;
        }
        ProjectsState loaded;
        loaded.isLoading = false;
        qint64 changeNumber = 0;
        // Even with the start-up read ahead done: a list of thousands taken before the first paint would
        // hold that paint back by what its models take, which grows with the list.
        std::optional<DatabaseService::ProjectListKey> newestEnd;
        loaded.projects
            = database->projectsAfter(std::nullopt, kFirstRead, &loaded.unreadableCount, &newestEnd);
        // A list shorter than the first read is whole as well. Told by the read itself: counting the
        // audits walked all of them, 50,000 on the way to the first paint.
        if (!newestEnd) {
            ProjectsState whole = wholeList(database, &changeNumber);
            publishWhole(std::move(whole), changeNumber);
            co_return;
        }
        const SettingsState settings = ref().read(settingsProvider);
        const std::optional<QSet<QString>> onlyIds
            = settings.hasFullAccess() ? std::nullopt : std::optional(settings.allowedProjectIds());
        const qsizetype newestCount = loaded.projects.size();
        loaded.groupCounts = database->projectGroupCounts(onlyIds);
        QSet<QString> newest;
        for (const Project& project : std::as_const(loaded.projects)) {
            newest.insert(project.id);
        }
        // The audits held before stay below the newest until the rest replaces them, so that the page
        // keeps its length and the view its place.
        // While a search is shown, the list held is the one read, not the search's.
        const ProjectsState& before = m_partial ? *m_partial : state();
        // Grown once: moving thousands of records at each growth cost more than copying them.
        loaded.projects.reserve(loaded.projects.size() + before.projects.size());
        for (const Project& held : before.projects) {
            if (!newest.contains(held.id) && held.id != removedId) {
                loaded.projects.append(held);
            }
        }
        loaded.unreadableCount = std::max(loaded.unreadableCount, before.unreadableCount);
        const std::optional<LastOpenedAudit> remembered = ref().read(lastOpenedAuditStoreProvider)->read();
        if (remembered && !remembered->isCloud && remembered->id != removedId
            && std::none_of(loaded.projects.cbegin(), loaded.projects.cend(),
                [&](const Project& project) { return project.id == remembered->id; })) {
            try {
                if (std::optional<Project> project = database->projectById(remembered->id)) {
                    loaded.alsoRead.append(std::move(*project));
                }
            } catch (const RowError&) {
                // Left out of the list as well, where it is counted.
            }
        }
        // Its last holder may be this list: it is let go once the rest is read, not before the paint.
        m_before = before.projects;
        publishPartial(std::move(loaded), newestCount, newestEnd);
        runDetached(readRest(generation), lcProjectsState, "The rest of the audits could not be read:");
    } catch (const std::exception& error) {
        publishFailure(error);
    }
}

QCoro::Task<> ProjectsNotifier::readRest(int generation)
{
    const auto alive = aliveToken();
    const auto current
        = [&alive, this, generation] { return !alive.expired() && !m_closing && m_generation == generation; };
    DatabaseService* database = ref().read(localDbProvider);
    // The runs that match the list held are not kept a second time: when all of them do, that list is
    // published whole, and its listeners see at once that it is the same instead of comparing every audit.
    const QList<Project> held = m_partial ? m_partial->projects : QList<Project>();
    try {
        // Not before the newest are painted: reading and taking the rest costs the event loop, and the
        // machine, what grows with the list.
        if (!m_newestPainted) {
            m_paintWait.start(ref().read(projectsOptionsProvider).paintWait);
            NextEmission painted(this, &ProjectsNotifier::restMayFollow);
            co_await painted;
            if (!current()) {
                co_return;
            }
        }
        // The first rest this list reads, at start-up, comes from threads of their own: the event loop
        // then only takes it. Later ones are read here in runs, which keep what the list held.
        if (!m_restAskedAhead) {
            m_restAskedAhead = true;
            database->readProjectsAhead();
        }
        ProjectsState whole;
        whole.isLoading = false;
        // The list read ahead on threads of its own is whole once they are done.
        while (database->projectsAheadPending() && !database->projectsAheadReady()) {
            QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await waiting;
            if (!current()) {
                co_return;
            }
        }
        bool read = false;
        qint64 changeNumber = 0;
        // How many of the held audits the runs read so far repeat, while they all do.
        std::optional<qsizetype> matched;
        if (database->projectsAheadPending()) {
            whole.projects = database->allProjects(&whole.unreadableCount, &whole.leftOut, &changeNumber);
            read = true;
        }
        // A write between two runs may move rows across them: the list is read again from its top, and
        // after a few such tries at once.
        for (int attempt = 0; attempt < 3 && !read; ++attempt) {
            const qint64 changes = database->changeCount();
            changeNumber = database->projectChangeNumber();
            const qsizetype total = database->projectCount();
            whole.projects.clear();
            whole.projects.reserve(total);
            whole.unreadableCount = 0;
            whole.leftOut.clear();
            matched = 0;
            read = true;
            std::optional<DatabaseService::ProjectListKey> after;
            for (qsizetype offset = 0; offset < total; offset += kRun) {
                // Not a zero timer: one is due at once and can run ahead of a pending paint or keystroke.
                QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(2));
                co_await turn;
                if (!current()) {
                    co_return;
                }
                if (database->changeCount() != changes) {
                    read = false;
                    break;
                }
                QList<Project> run
                    = database->projectsAfter(after, kRun, &whole.unreadableCount, &after, &whole.leftOut);
                if (matched && *matched + run.size() <= held.size()
                    && std::equal(run.cbegin(), run.cend(), held.cbegin() + *matched)) {
                    *matched += run.size();
                } else {
                    if (matched) {
                        whole.projects.append(held.cbegin(), held.cbegin() + *matched);
                        matched.reset();
                    }
                    whole.projects.append(std::move(run));
                }
                if (!after) {
                    break;
                }
            }
        }
        if (!read) {
            whole = wholeList(database, &changeNumber);
        } else if (matched) {
            whole.projects = *matched == held.size() ? held : held.first(*matched);
        }
        publishWhole(std::move(whole), changeNumber);
    } catch (const std::exception& error) {
        if (current()) {
            publishFailure(error);
        }
    }
}

bool ProjectsNotifier::takeChanges(DatabaseService* database)
{
    const ProjectsState& held = state();
    // Rows left out of the list are counted by a read of it, which takes them again when they mend.
    if (!m_changeNumber || m_partial || database->projectsAheadPending() || held.isLoading || held.error
        || held.unreadableCount > 0 || !held.leftOut.isEmpty()) {
        return false;
    }
    qint64 latest = 0;
    const std::optional<QList<ProjectListChange>> written
        = database->projectChangesSince(*m_changeNumber, kChangesTaken, &latest);
    if (!written) {
        return false;
    }
    const QList<Project>& projects = held.projects;
    QSet<QString> ids;
    for (const ProjectListChange& change : *written) {
        ids.insert(change.id);
    }
    // A save writes one audit: comparing a few ids costs less than hashing every id of the list.
    const QStringList few = ids.size() <= kFewIds ? QStringList(ids.cbegin(), ids.cend()) : QStringList();
    const auto isWritten = [&](const QString& id) {
        return few.isEmpty() ? ids.contains(id) : std::find(few.cbegin(), few.cend(), id) != few.cend();
    };
    // Where the written audits are in the list held: one pass over it, by id alone.
    std::vector<qsizetype> heldAt;
    QHash<QString, qsizetype> before;
    bool same = true;
    if (!ids.isEmpty()) {
        for (qsizetype i = 0; i < projects.size(); ++i) {
            const QString& id = projects.at(i).id;
            if (isWritten(id)) {
                heldAt.push_back(i);
                // Twice in the list: a write met a run of its read. Taking the change mends it.
                same = same && !before.contains(id);
                before.insert(id, i);
            }
        }
    }
    QList<const ProjectListChange*> placed;
    for (const ProjectListChange& change : *written) {
        const auto at = before.constFind(change.id);
        if (change.project) {
            placed.append(&change);
            same = same && at != before.cend() && *at == change.place && projects.at(*at) == *change.project;
        } else {
            same = same && at == before.cend();
        }
    }
    if (same) {
        m_changeNumber = latest;
        return true;
    }
    std::sort(placed.begin(), placed.end(),
        [](const ProjectListChange* a, const ProjectListChange* b) { return a->place < b->place; });
    ProjectsState next;
    next.isLoading = false;
    next.projects.reserve(projects.size() - qsizetype(heldAt.size()) + placed.size());
    auto put = placed.cbegin();
    auto skip = heldAt.cbegin();
    for (qsizetype i = 0;; ++i) {
        while (put != placed.cend() && (*put)->place <= next.projects.size()) {
            next.projects.append(*(*put)->project);
            ++put;
        }
        if (i == projects.size()) {
            break;
        }
        if (skip != heldAt.cend() && *skip == i) {
            ++skip;
            continue;
        }
        next.projects.append(projects.at(i));
    }
    // A place past the end: the list held is not what the file held, and is read again.
    if (put != placed.cend()) {
        return false;
    }
    for (const ProjectListChange& change : *written) {
        next.changes.append({change.id, before.value(change.id, -1), change.project ? change.place : -1});
    }
    m_changeNumber = latest;
    publish(std::move(next));
    return true;
}

ProjectsState ProjectsNotifier::wholeList(DatabaseService* database, qint64* changeNumber)
{
    ProjectsState whole;
    whole.isLoading = false;
    whole.projects = database->allProjects(&whole.unreadableCount, &whole.leftOut, changeNumber);
    return whole;
}

void ProjectsNotifier::publish(ProjectsState next)
{
    next.revision = state().revision + 1;
    setState(std::move(next));
}

void ProjectsNotifier::publishWhole(ProjectsState whole, qint64 changeNumber)
{
    m_partial.reset();
    m_before.clear();
    m_changeNumber = changeNumber;
    publish(std::move(whole));
}

void ProjectsNotifier::publishPartial(
    ProjectsState partial, qsizetype newestCount, std::optional<DatabaseService::ProjectListKey> newestEnd)
{
    m_partial = std::move(partial);
    m_newestCount = newestCount;
    m_newestEnd = std::move(newestEnd);
    m_changeNumber.reset();
    publish(m_search.isEmpty() ? *m_partial : searched());
}

ProjectsState ProjectsNotifier::searched()
{
    // The newest as read, then every later audit that matches, in the list's order: the search then
    // finds what it would find in the whole list.
    ProjectsState shown = *m_partial;
    shown.projects = m_partial->projects.first(m_newestCount);
    if (m_newestEnd) {
        DatabaseService* database = ref().read(localDbProvider);
        for (Project& project : database->projectSearchCandidatesAfter(*m_newestEnd, m_search)) {
            if (SearchMatch::projectMatches(project, m_search)) {
                shown.projects.append(std::move(project));
            }
        }
    }
    return shown;
}

void ProjectsNotifier::newestPainted()
{
    if (m_newestPainted) {
        return;
    }
    m_newestPainted = true;
    m_paintWait.stop();
    Q_EMIT restMayFollow();
}

void ProjectsNotifier::setSearchQuery(const QString& query)
{
    const QString lowered = query.trimmed().toLower();
    if (lowered == m_search) {
        return;
    }
    m_search = lowered;
    if (!m_partial) {
        return;
    }
    try {
        publish(m_search.isEmpty() ? *m_partial : searched());
    } catch (const std::exception& error) {
        publishFailure(error);
    }
}

void ProjectsNotifier::publishFailure(const std::exception& error)
{
    m_partial.reset();
    m_before.clear();
    m_changeNumber.reset();
    qCWarning(lcProjectsState) << "Audits could not be read:" << error.what();
    const auto* databaseError = dynamic_cast<const DatabaseError*>(&error);
    ProjectsState failed;
    failed.isLoading = false;
    failed.error
        = failureText(databaseError ? databaseError->code() : 0, ref().read(localDbProvider)->databasePath());
    publish(std::move(failed));
}

QCoro::Task<> ProjectsNotifier::createProject(Project project)
{
    ref().read(projectRepositoryProvider)->createProject(project);
    QCoro::Task<> reloading = reload();
    co_await reloading;
}

QCoro::Task<> ProjectsNotifier::deleteProject(QString projectId)
{
    ref().read(projectRepositoryProvider)->deleteProject(projectId);
    QCoro::Task<> reloading = load(projectId);
    co_await reloading;
}

QCoro::Task<bool> ProjectsNotifier::startCollaboration(QString projectId)
{
    const auto alive = aliveToken();
    QCoro::Task<std::optional<QString>> starting = ref().read(liveSessionServiceProvider)->start(projectId);
    const bool started = (co_await starting).has_value();
    if (started && !alive.expired()) {
        QCoro::Task<> reloading = reload();
        co_await reloading;
    }
    co_return started;
}

QCoro::Task<std::optional<QString>> ProjectsNotifier::endCollaboration(QString projectId)
{
    const auto alive = aliveToken();
    QCoro::Task<LiveSessionService::EndResult> ending
        = ref().read(liveSessionServiceProvider)->end(projectId);
    const LiveSessionService::EndResult result = co_await ending;
    if (result.ended && !alive.expired()) {
        QCoro::Task<> reloading = reload();
        co_await reloading;
    }
    co_return result.failure;
}

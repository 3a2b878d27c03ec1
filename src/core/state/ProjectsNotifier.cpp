/*
 * Keeps the home screen's list of local audits. build() returns an empty loading state and
 * schedules the first reload(); each change then goes through a repository or the live session
 * service and reads the whole list again. A failed read becomes an error text in the state instead
 * of an exception. The session flows take an alive token before they wait, because the notifier
 * may be gone when they resume.
 */
#include "core/state/ProjectsNotifier.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include "core/database/DatabaseError.h"
#include "core/database/DatabaseService.h"
#include "core/repositories/ProjectRepository.h"
#include "core/state/AuditListProviders.h"
#include "core/state/CoreProviders.h"
#include "core/state/LiveSessionService.h"

Q_LOGGING_CATEGORY(lcProjectsState, "vorda.state.projects")

namespace {

// SQLite's primary result codes, without its header in this layer.
enum SqliteCode {
    // The enum is unscoped so that its values can stand as case labels against the plain int code
    // in failureText().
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
    // Codes without a text of their own end here, among them the 0 that reload() passes for a
    // failure that carries no SQLite code.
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

// The read waits for the next turn of the event loop, so the loading state is returned before
// reload() sets another. The timer has no context object to cancel it, hence the token: without it
// the callback could run on a destroyed notifier.
ProjectsState ProjectsNotifier::build()
{
    QTimer::singleShot(0, [this, alive = aliveToken()] {
        if (!alive.expired()) {
            reload();
        }
    });
    return ProjectsState{{}, true, std::nullopt};
}

// Contains no wait, so it is finished when the call returns and build() can drop the task.
QCoro::Task<> ProjectsNotifier::reload()
{
    DatabaseService* database = ref().read(localDbProvider);
    try {
        ProjectsState loaded{{}, false, std::nullopt};
        loaded.projects = database->allProjects(&loaded.unreadableCount);
        setState(std::move(loaded));
    } catch (const DatabaseError& error) {
        qCWarning(lcProjectsState) << "Audits could not be read:" << error.what();
        // The previous list is given up on a failure, so old audits never stand beside the error
        // text.
        setState(ProjectsState{{}, false, failureText(error.code(), database->databasePath())});
    } catch (const std::exception& error) {
        qCWarning(lcProjectsState) << "Audits could not be read:" << error.what();
        setState(ProjectsState{{}, false, failureText(0, database->databasePath())});
    }
    co_return;
}

// If the repository throws, the reload is skipped and the exception reaches whoever awaits the
// task.
QCoro::Task<> ProjectsNotifier::createProject(Project project)
{
    ref().read(projectRepositoryProvider)->createProject(project);
    QCoro::Task<> reloading = reload();
    co_await reloading;
}

QCoro::Task<> ProjectsNotifier::deleteProject(QString projectId)
{
    ref().read(projectRepositoryProvider)->deleteProject(projectId);
    QCoro::Task<> reloading = reload();
    co_await reloading;
}

// The list is read again only if a session began and the notifier still exists; the answer is
// returned in either case.
QCoro::Task<bool> ProjectsNotifier::startCollaboration(QString projectId)
{
    const auto alive = aliveToken();
    QCoro::Task<std::optional<QString>> starting
        = ref().read(liveSessionServiceProvider)->start(projectId);
    const bool started = (co_await starting).has_value();
    if (started && !alive.expired()) {
        QCoro::Task<> reloading = reload();
        co_await reloading;
    }
    co_return started;
}

// The failure text is passed on even when the notifier has gone, as it comes from the result and
// not from a member.
QCoro::Task<std::optional<QString>> ProjectsNotifier::endCollaboration(QString projectId)
{
    const auto alive = aliveToken();
    QCoro::Task<LiveSessionService::EndResult> ending = ref().read(liveSessionServiceProvider)->end(projectId);
    const LiveSessionService::EndResult result = co_await ending;
    if (result.ended && !alive.expired()) {
        QCoro::Task<> reloading = reload();
        co_await reloading;
    }
    co_return result.failure;
}

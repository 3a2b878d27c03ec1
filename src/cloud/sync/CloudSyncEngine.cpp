/*
 * Drains a queue of local changes into cloud tables and keeps a local copy of what the cloud was
 * last given, so that later pushes can tell this device's edits from another's. The timer, a
 * returning network and direct requests meet in syncNow, which lets one run go at a time and hands
 * the work to runOnce. There an entry passes an access check and a session check, goes out through
 * pushEntry and pushChanges, and is collected until a shared commit removes it and stores its row
 * as the new base. The work is done in coroutines that can outlive the engine, so they hold a
 * QPointer to it and test that, then m_disposed, after a wait before they use members again.
 */
#include "cloud/sync/CloudSyncEngine.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <exception>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "core/records/AuditOwnership.h"
#include "core/repositories/LiveSyncLocalWriter.h"
#include "core/repositories/SyncBase.h"
#include "core/repositories/SyncQueue.h"
#include "core/repositories/UploadedPhotoPaths.h"
#include "core/services/AuditCloudClient.h"
#include "core/services/OwnerGuard.h"
#include "core/settings/CloudScope.h"
#include "core/settings/CurrentCompany.h"
#include "core/settings/SettingsStore.h"
#include "core/tasks/Detached.h"
#include "core/tasks/NextEmission.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"

Q_LOGGING_CATEGORY(lcSync, "vorda.sync")

namespace {

// Serves as the message shown and as the key by which runOnce recognises the notices it must carry
// over, so both uses have to share this constant.
const QString kChangedElsewhere = QStringLiteral("Changed on another device");

// An empty optional stands for success through all the push methods; a value is the reason the
// entry stays queued.
std::optional<Error> failureOf(const CloudReply& reply)
{
    return reply.ok() ? std::nullopt : std::optional<Error>(reply.error());
}

} // namespace

// With default Options there is no photo pass, so syncPhotos returns at once.
CloudSyncEngine::CloudSyncEngine(std::shared_ptr<SyncQueue> queue, SettingsStore* settings,
    CurrentCompany* company, std::shared_ptr<AuditCloudClient> cloud,
    std::shared_ptr<ConnectivityMonitor> connectivity)
    : CloudSyncEngine(
        std::move(queue), settings, company, std::move(cloud), std::move(connectivity), Options{})
{ }

// Only configures the timers. Nothing ticks and no connectivity change is heard until start().
CloudSyncEngine::CloudSyncEngine(std::shared_ptr<SyncQueue> queue, SettingsStore* settings,
    CurrentCompany* company, std::shared_ptr<AuditCloudClient> cloud,
    std::shared_ptr<ConnectivityMonitor> connectivity, Options options)
    : m_queue(std::move(queue))
    , m_settings(settings)
    , m_company(company)
    , m_cloud(std::move(cloud))
    , m_connectivity(std::move(connectivity))
    , m_options(std::move(options))
{
    m_periodic.setInterval(m_options.periodicInterval);
    connect(&m_periodic, &QTimer::timeout, this,
        [this] { runDetached(onTimerTick(), lcSync, "[SyncEngine] Periodic run failed:"); });
    m_grace.setSingleShot(true);
    m_grace.setInterval(m_options.startupGrace);
    connect(&m_grace, &QTimer::timeout, this, [this] { m_startupGrace = false; });
}

// Disposing here, while the members still exist, lets those waiting in syncNow see m_disposed and
// give up rather than wait for a run that will not come.
CloudSyncEngine::~CloudSyncEngine()
{
    dispose();
}

void CloudSyncEngine::start()
{
    // A second start would connect the monitor twice and handle its reports twice. A disposed
    // engine cannot be started again.
    if (m_disposed || m_started)
        return;
    m_started = true;
    m_grace.start();
    if (m_connectivity)
        connect(m_connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
            &CloudSyncEngine::onConnectivityChanged);
    // The engine is passed as an argument rather than captured: a coroutine copies its parameters
    // into its own frame, while captures stay in the lambda object, which is a temporary here and
    // may be gone when the check resumes.
    runDetached(
        [](CloudSyncEngine* self) -> QCoro::Task<> {
            QPointer<CloudSyncEngine> guard(self);
            QCoro::Task<bool> online = self->isOnline();
            const bool isOnline = co_await online;
            // When offline, the periodic timer stays off and the status is left as it is; a later
            // report from the monitor starts the timer.
            if (!guard || guard->m_disposed || !isOnline)
                co_return;
            // A confirmed connection ends the grace period early, so an offline report from now on
            // is believed even within the first two seconds.
            guard->m_startupGrace = false;
            guard->m_grace.stop();
            guard->startPeriodicTimer();
        }(this),
        lcSync, "[SyncEngine] Connectivity check failed:");
}

void CloudSyncEngine::dispose()
{
    if (m_disposed)
        return;
    // Set before the signal below, because a waiter woken by it tests this flag to leave its loop.
    // It also makes setStatus silent from here on.
    m_disposed = true;
    m_periodic.stop();
    m_grace.stop();
    if (m_connectivity)
        disconnect(m_connectivity.get(), nullptr, this, nullptr);
    // Wakes whoever waits for a queued run: there will be none.
    Q_EMIT runFinished(false);
}

void CloudSyncEngine::startPeriodicTimer()
{
    m_periodic.start();
}

QCoro::Task<bool> CloudSyncEngine::isOnline()
{
    // Without a monitor the engine counts as online, and failures then show up as errors of the
    // push itself.
    if (!m_connectivity)
        co_return true;
    QCoro::Task<QList<ConnectivityResult>> check = m_connectivity->checkConnectivity();
    // The leading colons pick the free function that judges a list of results; the member of the
    // same name would hide it.
    co_return ::isOnline(co_await check);
}

// Keeps the timer running only while the network is reported up, and starts a run at once when the
// engine had been marked offline.
void CloudSyncEngine::onConnectivityChanged(const QList<ConnectivityResult>& results)
{
    if (m_disposed)
        return;
    if (!::isOnline(results)) {
        if (m_startupGrace)
            return;
        // The offline status is also the mark that the next online report looks for when it
        // decides whether to run at once or merely start the timer.
        setStatus(SyncStatus::offline);
        m_periodic.stop();
        return;
    }
    m_startupGrace = false;
    m_grace.stop();
    if (m_status == SyncStatus::offline) {
        startPeriodicTimer();
        runDetached(runAfterReconnect(), lcSync, "[SyncEngine] Run after reconnect failed:");
    } else if (!m_periodic.isActive()) {
        // A device that started offline has no timer yet; the network's return starts it.
        startPeriodicTimer();
    }
}

// Asks the monitor again instead of trusting the report that led here, since the connection may
// have dropped once more in the meantime.
QCoro::Task<> CloudSyncEngine::runAfterReconnect()
{
    QPointer<CloudSyncEngine> self(this);
    // A turn of the event loop later, after every listener of this change.
    QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await turn;
    // The pointer is tested first: if the engine is gone, reading m_disposed would touch freed
    // memory. The same order is kept after the other waits.
    if (!self || m_disposed)
        co_return;
    QCoro::Task<bool> online = isOnline();
    const bool isOnlineNow = co_await online;
    if (!self || m_disposed)
        co_return;
    // The timer started by the report keeps running, so a later tick repeats the check.
    if (!isOnlineNow) {
        setStatus(SyncStatus::offline);
        co_return;
    }
    QCoro::Task<bool> run = syncNow();
    co_await run;
}

QCoro::Task<> CloudSyncEngine::onTimerTick()
{
    QPointer<CloudSyncEngine> self(this);
    // A tick is not saved up for after a run: while the service answers slowly, saved ticks would chain
    // run to run, and the outcome of each (an error to show) would last no longer than a moment.
    if (m_disposed || m_running)
        co_return;
    QCoro::Task<bool> online = isOnline();
    const bool isOnlineNow = co_await online;
    if (!self || m_disposed)
        co_return;
    // Stopping the timer saves pointless ticks. The offline status set with it makes the next
    // online report start a run immediately.
    if (!isOnlineNow) {
        m_periodic.stop();
        setStatus(SyncStatus::offline);
        co_return;
    }
    QCoro::Task<bool> run = syncNow();
    co_await run;
}

// Gives true when a run got through its work without a failure. A caller that arrives during a run
// waits for the one after it, because the current run has already read its list of entries.
QCoro::Task<bool> CloudSyncEngine::syncNow()
{
    if (m_disposed)
        co_return false;
    QPointer<CloudSyncEngine> self(this);
    if (m_running) {
        // Whatever changed since the current run began is pushed by the next one.
        m_rerunRequested = true;
        // Example: run 3 is going, so 3 are started and 2 finished, and the caller waits for 4.
        // The end of run 3 brings the count to 3, which is not enough; the end of run 4 releases
        // it. Several callers during run 3 share run 4.
        const int awaited = m_runsStarted + 1;
        while (self && !m_disposed && m_runsFinished < awaited) {
            NextEmission ended(this, &CloudSyncEngine::runFinished);
            co_await ended;
        }
        co_return self && !m_disposed && m_lastRunComplete;
    }
    m_running = true;
    bool complete = false;
    do {
        // Cleared before the run begins, so a request that comes in while it works sets the flag
        // again and is seen by the loop condition.
        m_rerunRequested = false;
        ++m_runsStarted;
        QCoro::Task<bool> run = runOnce();
        complete = co_await run;
        // The engine was destroyed during the run, so neither the counters nor the signal may be
        // touched.
        if (!self)
            co_return false;
        // Count and outcome are stored before the signal, since woken waiters read both.
        ++m_runsFinished;
        m_lastRunComplete = complete;
        // m_running is still true while listeners react, so a request made by one of them sets the
        // rerun flag, which the condition reads next, instead of starting a second loop.
        Q_EMIT runFinished(complete);
    } while (self && m_rerunRequested && !m_disposed);
    if (self)
        m_running = false;
    co_return complete;
}

// Carries out one pass over the queue and then the photos. False means something is left undone or
// could not be tried; the early exits before the online check leave status and errors as they
// were.
QCoro::Task<bool> CloudSyncEngine::runOnce()
{
    QPointer<CloudSyncEngine> self(this);
    // Settings and company are QPointers and turn null when their objects are destroyed, so this
    // is tested on each run rather than once at construction.
    if (!m_settings || !m_company || !m_queue || !m_cloud)
        co_return false;
    AppSettings settings;
    try {
        // This snapshot serves the whole run, so a change of settings made meanwhile affects
        // access checks from the next run on.
        settings = m_settings->load();
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << "[SyncEngine] Settings unreadable:" << error.what();
        co_return false;
    }
    if (!m_company->isConfigured())
        co_return false;
    // A demo company sends nothing and still counts as complete, so callers do not report a
    // failure.
    if (m_company->isDemo())
        co_return true;
    QCoro::Task<bool> online = isOnline();
    const bool isOnlineNow = co_await online;
    if (!self || m_disposed)
        co_return false;
    if (!isOnlineNow) {
        setStatus(SyncStatus::offline);
        co_return false;
    }

    setStatus(SyncStatus::syncing);
    // A change overtaken by another device's is told until the user clears it, not for one run only.
    m_errors.removeIf([](const SyncError& error) { return error.message != kChangedElsewhere; });
    Q_EMIT errorsChanged();
    // Held by the run, so an engine disposed meanwhile does not pull them from under it.
    const std::shared_ptr<SyncQueue> queue = m_queue;
    try {
        const QList<SyncQueueEntry> entries = queue->pending();
        // With nothing queued the photo pass still runs, and the status ends as idle rather than
        // success.
        if (entries.isEmpty()) {
            QCoro::Task<> photos = syncPhotos();
            co_await photos;
            if (!self || m_disposed)
                co_return false;
            saveLastSyncAt();
            setStatus(SyncStatus::idle);
            co_return true;
        }
        // The holder is tested again because it may have been destroyed during the online check.
        const std::optional<CloudScope> company = m_company ? m_company->scope() : std::nullopt;
        if (!company || company->companyId.isEmpty() || company->schema.isEmpty())
            throw std::runtime_error("the settings name no company id or schema");
        // Copied once, so all entries of this run go to the same company even if the holder
        // switches to another while a push is waiting.
        const CloudScope scope = *company;
        const QString deviceTag = settings.deviceTag();
        // Only users who are neither company admins nor on full access are held to their list of
        // allowed projects.
        const bool limited = !settings.isCompanyAdmin && settings.accessType != AccessType::full;
        const QSet<QString> allowed = settings.allowedProjectIds;
        int failures = 0;
        // Entries that reached the cloud leave the queue together, in one commit every so often rather
        // than one each. A kill before that commit pushes them again; an upsert or a delete by id sent
        // twice leaves the cloud row as once, and each push sends the local row as it is then.
        QStringList done;
        // Entries of another's audit whose live session has ended: kept, and moved behind the rest so
        // that they never take every place of a run.
        QStringList held;
        // Answers of sessionRefusal by project id, for this run alone. An entry holding an empty
        // optional means asked and free to push, which differs from a missing entry.
        QHash<QString, std::optional<Error>> sessions;
        QElapsedTimer sinceRemoval;
        sinceRemoval.start();
        // A run that broke off before its commit may have left rows here. Their entries are still
        // queued, so the rows are dropped and will be collected anew.
        m_reachedCloud.clear();
        const auto removeDone = [this, &done, &queue, &sinceRemoval] {
            // A pushed row becomes its record's base in the commit that takes the entry out.
            Database& database = queue->databaseService().database();
            // Base and removal belong together: were an entry removed without its new base, the
            // next push would compare with an outdated one and take columns already sent for fresh
            // changes.
            Transaction transaction(database);
            for (const ReachedRow& reached : std::as_const(m_reachedCloud))
                SyncBase::write(database, reached.table, reached.recordId, reached.row);
            queue->removeAll(done);
            transaction.commit();
            // Emptied only after the commit, so a commit that throws does not lose track of
            // entries as if they had been removed.
            m_reachedCloud.clear();
            done.clear();
            sinceRemoval.restart();
        };
        for (const SyncQueueEntry& entry : entries) {
            std::optional<Error> failure;
            try {
                // The time only orders the entry; what it names is the record, whose current row is what
                // the cloud needs. Refused, the entry would fail on every run and hold its record back.
                if (!entry.createdAt.isValid())
                    qCWarning(lcSync).noquote()
                        << "[SyncEngine] Queue entry" << entry.id
                        << "has an unreadable time; its record is pushed as it is now";
                // A limited user's entry outside the allowed projects is listed as done without
                // being sent, so it leaves the queue and is not counted as a failure.
                if (limited && isOutsideAllowed(entry, allowed, settings)) {
                    done << entry.id;
                } else {
                    QCoro::Task<std::optional<Error>> check
                        = sessionRefusal(entry, scope, settings, sessions);
                    failure = co_await check;
                    if (!self)
                        co_return false;
                    // Leaves the loop rather than the method, so that removeDone below still takes
                    // out what has reached the cloud.
                    if (m_disposed)
                        break;
                    if (failure)
                        held << entry.id;
                }
                // Skips entries refused above and those already listed as done because they lie
                // outside the user's projects.
                if (!failure && !done.contains(entry.id)) {
                    QCoro::Task<std::optional<Error>> push = pushEntry(entry, scope, settings);
                    failure = co_await push;
                    if (!failure)
                        done << entry.id;
                    // Gone, the engine may have taken the database with it: the entries go again.
                    if (!self)
                        co_return false;
                    if (m_disposed)
                        break;
                }
            } catch (const std::exception& error) {
                // Caught per entry, so one unreadable record or failed session query does not keep
                // the rest from being pushed.
                failure = Error::fromException(error);
            }
            if (failure) {
                // Refused entries count too, so a run that held one back ends with the error
                // status and answers false.
                ++failures;
                addError(QStringLiteral("Failed to sync ") + entry.operation, *failure, entry.tableName,
                    entry.recordId);
            }
            // Checked between entries. With pushes of 200 ms each, the third brings the clock to
            // 600, past the limit of 500, and the three leave in one commit.
            if (sinceRemoval.elapsed() >= kRemovalIntervalMs)
                removeDone();
        }
        // Takes out whatever was finished since the last timed commit, also when the loop was left
        // early.
        removeDone();
        queue->moveToBack(held);
        if (m_disposed)
            co_return false;
        // Photos are tried even after failed entries.
        QCoro::Task<> photos = syncPhotos();
        co_await photos;
        if (!self || m_disposed)
            co_return false;
        if (failures > 0) {
            setStatus(SyncStatus::error);
            co_return false;
        }
        saveLastSyncAt();
        setStatus(SyncStatus::success);
        co_return true;
    } catch (const std::exception& error) {
        // The exception may surface after a wait during which the engine was destroyed; then there
        // is nowhere left to record it.
        if (!self)
            co_return false;
        addError(QStringLiteral("Sync failed"), Error::fromException(error));
        setStatus(SyncStatus::error);
        co_return false;
    }
}

// Sends one entry by its operation and table. An empty result means sent or nothing to send, and
// either way runOnce removes the entry. The parameters are taken by value so that they live in the
// coroutine's frame across its waits.
QCoro::Task<std::optional<Error>> CloudSyncEngine::pushEntry(
    SyncQueueEntry entry, CloudScope scope, AppSettings settings)
{
    const QString deviceTag = settings.deviceTag();
    AuditCloudClient& cloud = *m_cloud;
    DatabaseService& db = m_queue->databaseService();
    const QString& table = entry.tableName;
    const QString& id = entry.recordId;
    // A removal for a table outside these five is treated as finished without a call to the cloud.
    if (entry.operation == SyncOperation::remove) {
        if (table != SyncTable::projects && table != SyncTable::areas && table != SyncTable::fixtures
            && table != SyncTable::poles && table != SyncTable::poleFloods)
            co_return std::nullopt;
        QCoro::Task<CloudReply> task = cloud.deleteRecord(scope, table, id);
        co_return failureOf(co_await task);
    }
    // The current local row is sent; a record deleted meanwhile has nothing left to send.
    if (table == SyncTable::projects) {
        const auto project = db.projectById(id);
        if (!project)
            co_return std::nullopt;
        // Projects go through OwnerGuard, told whether this user created the audit, and skip the
        // column comparison of pushChanges. No row is noted for a base here.
        QCoro::Task<CloudReply> task = OwnerGuard::pushProject(
            cloud, scope, *project, AuditOwnership::isCreatedBy(*project, deviceTag, settings.companyUserId));
        co_return failureOf(co_await task);
    }
    UploadedPhotoPaths uploaded(db);
    QJsonObject row;
    if (table == SyncTable::areas) {
        if (const auto area = db.areaById(id))
            row = uploaded.applied(*area).toCloudRow(deviceTag);
    } else if (table == SyncTable::fixtures) {
        if (const auto fixture = db.fixtureById(id))
            row = uploaded.applied(*fixture).toCloudRow(deviceTag);
    } else if (table == SyncTable::poles) {
        if (const auto pole = db.poleById(id))
            row = uploaded.applied(*pole).toCloudRow(deviceTag);
    } else if (table == SyncTable::poleFloods) {
        if (const auto flood = db.poleFloodById(id))
            row = flood->toCloudRow(deviceTag);
    }
    // Empty when the record no longer exists locally or the table is none of those above; the
    // entry then simply leaves the queue.
    if (row.isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<Error>> push = pushChanges(entry, scope, row);
    co_return co_await push;
}

namespace {

// A cloud row as this device writes it, so that it compares column by column with the rows it wrote.
QJsonObject normalised(const QString& table, const QJsonObject& row)
{
    if (table == SyncTable::areas)
        return Area::fromJson(row).toCloudRow(QString());
    if (table == SyncTable::fixtures)
        return Fixture::fromJson(row).toCloudRow(QString());
    if (table == SyncTable::poles)
        return Pole::fromJson(row).toCloudRow(QString());
    // Pole floods are compared just as the cloud returned them.
    return row;
}

} // namespace

// Merges three versions of a record: the base both sides last shared, the row as it is here, and
// the row now in the cloud. A column differing from the base only here is sent; one differing only
// in the cloud is taken over.
QCoro::Task<std::optional<Error>> CloudSyncEngine::pushChanges(
    SyncQueueEntry entry, CloudScope scope, QJsonObject row)
{
    const std::shared_ptr<AuditCloudClient> cloud = m_cloud;
    const std::shared_ptr<SyncQueue> queue = m_queue;
    DatabaseService& db = queue->databaseService();
    const QString table = entry.tableName;
    const QString id = entry.recordId;
    const QString fullName = scope.tableName(table);
    const QList<CloudFilter> byId{CloudFilter{QStringLiteral("id"), id}};
    const std::optional<QJsonObject> base = SyncBase::read(db.database(), table, id);
    // Without a base (a record new here, or pushed by an earlier version) the whole row goes, as it is
    // also when the cloud no longer holds the row.
    const auto pushWhole = [this, cloud, fullName, row, table, id]() -> QCoro::Task<std::optional<Error>> {
        // The captures are read again after this wait. They stay valid because the lambda object
        // lives in the frame of pushChanges, which awaits its result before returning.
        QCoro::Task<CloudReply> upsert = cloud->runWithRlsRetry(
            [cloud, fullName, row] { return cloud->upsert(fullName, row, QStringLiteral("id")); });
        const CloudReply sent = co_await upsert;
        // Noted only after success, since removeDone turns it into the base that later pushes
        // trust as the cloud's content.
        if (sent.ok())
            m_reachedCloud.append(ReachedRow{table, id, row});
        co_return failureOf(sent);
    };
    if (!base) {
        QCoro::Task<std::optional<Error>> whole = pushWhole();
        co_return co_await whole;
    }
    QJsonObject changed = SyncBase::changedColumns(row, *base);
    // The record equals its base, for example after an edit was undone, so the entry is finished
    // without asking the cloud.
    if (changed.isEmpty())
        co_return std::nullopt;
    CloudQuery query;
    query.table = fullName;
    query.filters = byId;
    query.limit = 1;
    QCoro::Task<CloudReply> reading = cloud->runWithRlsRetry([cloud, query] { return cloud->select(query); });
    const CloudReply read = co_await reading;
    if (!read.ok())
        co_return failureOf(read);
    if (read->isEmpty()) {
        QCoro::Task<std::optional<Error>> whole = pushWhole();
        co_return co_await whole;
    }
    const QJsonObject current = normalised(table, read->first());
    // A column that another device changed first keeps its value; this device takes it and says so.
    QStringList kept;
    // keys() returns a separate list, which is why columns can be removed from the object inside
    // the loop.
    for (const QString& column : changed.keys()) {
        const QJsonValue theirs = current.value(column);
        // With 5 in the base and 6 here, a cloud value of 7 is a conflict and stays. A cloud value
        // of 5 is untouched and gets the 6; a cloud value of 6 already agrees and needs no notice.
        if (theirs != base->value(column) && theirs != row.value(column)) {
            kept << column;
            changed.remove(column);
        }
    }
    // Added after the conflict check, so these columns carry this device's values even if the loop
    // has just dropped them.
    for (const QString& column : SyncBase::bookkeepingColumns())
        if (row.contains(column))
            changed.insert(column, row.value(column));
    QCoro::Task<CloudReply> patching = cloud->runWithRlsRetry(
        [cloud, fullName, byId, changed] { return cloud->update(fullName, byId, changed); });
    const CloudReply patched = co_await patching;
    if (!patched.ok())
        co_return failureOf(patched);

    // The cloud row as it should stand after the update: what was read, overlaid with the columns
    // just sent.
    QJsonObject merged = current;
    for (auto it = changed.begin(); it != changed.end(); ++it)
        merged.insert(it.key(), it.value());
    // Compares the row as read before the update. If it still matched the base, no other device
    // had changed it, and the local record needs nothing written back.
    if (SyncBase::changedColumns(current, *base).isEmpty()) {
        m_reachedCloud.append(ReachedRow{table, id, merged});
    } else {
        // Another device's columns come into the local record. The entry goes first: the writer leaves a
        // record alone while a change of it waits, and a change made during this push still waits.
        queue->remove(entry.id);
        LiveSyncLocalWriter writer([&db]() -> DatabaseService& { return db; });
        if (table == SyncTable::areas)
            writer.upsertArea(Area::fromJson(merged));
        else if (table == SyncTable::fixtures)
            writer.upsertFixture(Fixture::fromJson(merged));
        else if (table == SyncTable::poles)
            writer.upsertPole(Pole::fromJson(merged));
    }
    // A conflict is told to the user but is not a failure: the method still returns empty, the
    // entry is finished, and the run can end in success.
    if (!kept.isEmpty()) {
        const QString text
            = QStringLiteral("Another device changed %1 of this record first; its value is kept "
                             "here too and this device's change was not sent.")
                  .arg(kept.join(QStringLiteral(", ")));
        addError(kChangedElsewhere, Error{{}, text, {}}, table, id);
    }
    co_return std::nullopt;
}

// Has three outcomes: empty lets the entry go, an error holds it back, and an exception fails it
// without marking it as held. The map is a reference into the frame of runOnce, which waits for
// this call.
QCoro::Task<std::optional<Error>> CloudSyncEngine::sessionRefusal(SyncQueueEntry entry, CloudScope scope,
    AppSettings settings, QHash<QString, std::optional<Error>>& sessions)
{
    const std::optional<QString> projectId = resolveProjectId(entry);
    if (!projectId)
        co_return std::nullopt;
    const auto known = sessions.constFind(*projectId);
    // Tests for presence rather than for a value, because a stored empty optional is a valid
    // answer too.
    if (known != sessions.constEnd())
        co_return *known;
    const std::optional<Project> project = m_queue->databaseService().projectById(*projectId);
    // An audit not stored here, or this user's own, is pushed as always.
    if (!project || AuditOwnership::isCreatedBy(*project, settings.deviceTag(), settings.companyUserId)) {
        sessions.insert(*projectId, std::nullopt);
        co_return std::nullopt;
    }
    CloudQuery query;
    query.table = scope.tableName(CloudTable::projects);
    query.columns = QStringLiteral("creator_name,allow_team_editing,is_collaboration_active");
    query.filters = {CloudFilter{QStringLiteral("id"), *projectId}};
    query.limit = 1;
    const std::shared_ptr<AuditCloudClient> cloud = m_cloud;
    QCoro::Task<CloudReply> reading = cloud->runWithRlsRetry([cloud, query] { return cloud->select(query); });
    const CloudReply read = co_await reading;
    // Unknown is not refused: the entry fails this run and is asked about again on the next.
    if (!read.ok())
        throw std::runtime_error(read.error().toString().toStdString());
    // The owner's copy takes the team's work only while a session is open: pulled when it ends, it
    // would never take what arrives later.
    const QJsonObject row = read->value(0);
    std::optional<Error> refusal;
    if (!row.value(QLatin1String("allow_team_editing")).toBool()
        || !row.value(QLatin1String("is_collaboration_active")).toBool()) {
        // The local creator name is used when the cloud value is missing or not a string. A blank
        // name from the cloud is kept here and worded as "the owner" below.
        const QString owner
            = row.value(QLatin1String("creator_name")).toString(project->creatorName.value_or(QString()));
        refusal = Error{{},
            QStringLiteral("Collaboration must be active to make changes. Ask ")
                + (owner.trimmed().isEmpty() ? QStringLiteral("the owner") : owner)
                + QStringLiteral(" to start a live session."),
            {}};
    }
    // Stored for refusals and approvals alike, so further entries of the same audit need no query.
    // A failed read throws before this point and is asked again for the next entry.
    sessions.insert(*projectId, refusal);
    co_return refusal;
}

bool CloudSyncEngine::isOutsideAllowed(
    const SyncQueueEntry& entry, const QSet<QString>& allowed, const AppSettings& settings)
{
    const std::optional<QString> projectId = resolveProjectId(entry);
    // An entry whose project cannot be determined does not count as outside. The set is consulted
    // before isOwnAudit, which needs a database read.
    return projectId && !allowed.contains(*projectId) && !isOwnAudit(*projectId, settings);
}

bool CloudSyncEngine::isOwnAudit(const QString& projectId, const AppSettings& settings)
{
    const std::optional<Project> project = m_queue->databaseService().projectById(projectId);
    return project && AuditOwnership::isCreatedBy(*project, settings.deviceTag(), settings.companyUserId);
}

// Climbs from a record to its project: flood to pole, pole to area, area to project. A missing
// link gives an empty result, and neither caller holds an entry back for that.
std::optional<QString> CloudSyncEngine::resolveProjectId(const SyncQueueEntry& entry)
{
    // The id stored with the entry comes first; it works even when the record itself has been
    // deleted locally and could not be climbed from.
    if (entry.projectId && !entry.projectId->isEmpty())
        return entry.projectId;
    DatabaseService& db = m_queue->databaseService();
    const auto projectOfArea = [&db](const QString& areaId) -> std::optional<QString> {
        const auto area = db.areaById(areaId);
        return area ? std::optional<QString>(area->projectId) : std::nullopt;
    };
    const QString& table = entry.tableName;
    if (table == SyncTable::projects)
        return entry.recordId;
    if (table == SyncTable::areas)
        return projectOfArea(entry.recordId);
    if (table == SyncTable::fixtures) {
        const auto fixture = db.fixtureById(entry.recordId);
        return fixture ? projectOfArea(fixture->areaId) : std::nullopt;
    }
    if (table == SyncTable::poles) {
        const auto pole = db.poleById(entry.recordId);
        return pole ? projectOfArea(pole->areaId) : std::nullopt;
    }
    if (table == SyncTable::poleFloods) {
        const auto flood = db.poleFloodById(entry.recordId);
        const auto pole = flood ? db.poleById(flood->poleId) : std::nullopt;
        return pole ? projectOfArea(pole->areaId) : std::nullopt;
    }
    return std::nullopt;
}

// Failures end in the error list and go no further, so a run can finish with success while a photo
// error is listed.
QCoro::Task<> CloudSyncEngine::syncPhotos()
{
    if (!m_options.photoPass)
        co_return;
    QPointer<CloudSyncEngine> self(this);
    try {
        QCoro::Task<int> pass = m_options.photoPass();
        co_await pass;
    } catch (const std::exception& error) {
        if (self)
            addError(QStringLiteral("Failed to sync photos"), Error::fromException(error),
                QStringLiteral("photo_upload_queue"));
    }
}

void CloudSyncEngine::setStatus(SyncStatus status)
{
    if (m_disposed)
        return;
    // Stored before the signal so that a listener asking status() gets the new value. The signal
    // also goes out when the status is the same as before.
    m_status = status;
    Q_EMIT statusStream(status);
}

void CloudSyncEngine::addError(const QString& message, const Error& cause,
    const std::optional<QString>& tableName, const std::optional<QString>& recordId)
{
    SyncError listed = SyncError::of(message, cause, tableName, recordId, m_options.clock());
    qCWarning(lcSync).noquote() << "[SyncEngine]" << message << (recordId ? *recordId : QString())
                                << listed.detail;
    m_errors.append(std::move(listed));
    // Drops the oldest first: twelve failures added to an empty list leave the third to the
    // twelfth. Notices carried over from earlier runs count towards the limit of ten.
    while (m_errors.size() > kMaxErrors)
        m_errors.removeFirst();
    Q_EMIT errorsChanged();
}

void CloudSyncEngine::clearErrors()
{
    // Listeners are not notified when there was nothing to clear.
    if (m_errors.isEmpty())
        return;
    m_errors.clear();
    Q_EMIT errorsChanged();
}

void CloudSyncEngine::saveLastSyncAt()
{
    // The store may have been destroyed while the run was waiting.
    if (!m_settings)
        return;
    AppSettings current = m_settings->load();
    current.lastSyncAt = m_options.clock();
    m_settings->save(current);
}

/*
 * Keeps one open area with its poles and fixtures in step with the cloud: reads them, writes them
 * to the local database, then emits them on the streams. refresh() reads everything, while the
 * narrower calls share refreshList(), which works from a ListOps table for poles or for fixtures.
 * A read of the area or a list takes a ticket before it starts and is applied only if that ticket
 * is still the newest and the same area is still open. The floods of the poles are read after the
 * poles themselves. The kept copies of the area and lists decide whether an answer changed
 * anything.
 */
#include "cloud/live/AreaDetailLiveSyncHandler.h"

#include <QLoggingCategory>
#include <QPointer>

#include <type_traits>
#include <vector>

#include "cloud/live/LiveCloudReads.h"
#include "cloud/live/LiveSyncContext.h"
#include "core/database/DatabaseService.h"
#include "core/records/UnsentChanges.h"

Q_LOGGING_CATEGORY(lcAreaDetailLiveSync, "vorda.live.areadetail")

namespace {

// Changed when the count differs or, position by position, an id or an updatedAt does.
template <class Record> bool listChanged(const QList<Record>& stored, const QList<Record>& fetched)
{
    // Order counts as well: the same two rows in swapped places are a change, because the
    // comparison goes by position.
    if (stored.size() != fetched.size())
        return true;
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored.at(i).id != fetched.at(i).id || stored.at(i).updatedAt != fetched.at(i).updatedAt)
            return true;
    return false;
}

// The rows a change message named: those the cloud has, and the ids of those it no longer has.
template <class Record> struct NamedRows
{
    QList<Record> fetched;
    QStringList gone;
};

// Reads each id on its own and sorts the answers into found and gone. `cloud` is a reference kept
// across the awaits, so the caller has to hold the client alive until the task ends.
template <class Record>
QCoro::Task<Result<NamedRows<Record>>> fetchRows(
    QCoro::Task<Result<std::optional<Record>>> (*fetchOne)(AuditCloudClient&, CloudScope, QString),
    AuditCloudClient& cloud, CloudScope scope, QSet<QString> ids)
{
    // Started together, awaited in turn.
    const QList<QString> asked(ids.cbegin(), ids.cend());
    // reads[i] belongs to asked[i]; this pairing gives the id of a row that came back empty.
    std::vector<QCoro::Task<Result<std::optional<Record>>>> reads;
    for (const QString& id : asked)
        reads.push_back(fetchOne(cloud, scope, id));
    NamedRows<Record> rows;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const Result<std::optional<Record>> record = co_await reads[std::size_t(i)];
        // A failed read does not say whether the row still exists, so the whole batch is given up
        // rather than counting that id as gone.
        if (!record)
            co_return record.error();
        // The outer Result tells whether the read worked, the inner optional whether the cloud has
        // the row.
        if (*record)
            rows.fetched.append(**record);
        else
            rows.gone.append(asked.at(i));
    }
    co_return rows;
}

bool areaChanged(const std::optional<Area>& stored, const std::optional<Area>& fetched)
{
    if (stored.has_value() != fetched.has_value())
        return true;
    // Both sides are present or both absent by now, so testing `stored` is enough; two absent
    // areas are no change.
    return stored && (stored->updatedAt != fetched->updatedAt || stored->name != fetched->name);
}

} // namespace

AreaDetailLiveSyncHandler::AreaDetailLiveSyncHandler(LiveSyncContext& context, QObject* parent)
    : m_context(context)
{
    setParent(parent);
}

// With the copies empty, the next answer that holds an area or rows counts as changed, so it is
// written and published again. The ticket counters are left alone.
void AreaDetailLiveSyncHandler::reset()
{
    m_area.reset();
    m_fixtures.clear();
    m_poles.clear();
    m_unreadableFixtures.clear();
    m_unreadablePoles.clear();
}

// What differs between the area's two lists: their read, their local rows, their writes, their
// stream and the words of their log lines.
template <class Record> struct AreaDetailLiveSyncHandler::ListOps
{
    QCoro::Task<Result<CloudList<Record>>> (*fetch)(AuditCloudClient&, CloudScope, QString);
    QCoro::Task<Result<std::optional<Record>>> (*fetchOne)(AuditCloudClient&, CloudScope, QString);
    LiveSyncLocalWriter::ListWrite (LiveSyncLocalWriter::*write)(
        const QString&, const QList<Record>&, bool, bool, const QSet<QString>&);
    LiveSyncLocalWriter::ListWrite (LiveSyncLocalWriter::*writeRows)(
        const QList<Record>&, const QStringList&);
    void (AreaDetailLiveSync::*stream)(const QList<Record>&);
    // Pointers to members let the same code work on m_poles or m_fixtures, applied to the handler
    // with this->*.
    QList<Record> AreaDetailLiveSyncHandler::*stored;
    Answers AreaDetailLiveSyncHandler::*answers;
    const char* updated;
    const char* failed;
    const char* reconciled;
    QSet<QString> AreaDetailLiveSyncHandler::*unreadable;
};

// The values follow the order of the fields in ListOps. The three texts share one type, so
// swapping them would still compile and only mix up the log lines.
const AreaDetailLiveSyncHandler::ListOps<Pole> AreaDetailLiveSyncHandler::poleOps{
    &LiveCloudReads::fetchPolesOfArea, &LiveCloudReads::fetchPole, &LiveSyncLocalWriter::writePolesOfArea,
    &LiveSyncLocalWriter::writePoleRows, &AreaDetailLiveSync::polesStream,
    &AreaDetailLiveSyncHandler::m_poles, &AreaDetailLiveSyncHandler::m_poleAnswers,
    "[AreaDetailLiveSync] Poles updated:", "[AreaDetailLiveSync] Error syncing poles:",
    "[AreaDetailLiveSync] Reconciled deleted pole:", &AreaDetailLiveSyncHandler::m_unreadablePoles};

const AreaDetailLiveSyncHandler::ListOps<Fixture> AreaDetailLiveSyncHandler::fixtureOps{
    &LiveCloudReads::fetchFixturesOfArea, &LiveCloudReads::fetchFixture,
    &LiveSyncLocalWriter::writeFixturesOfArea, &LiveSyncLocalWriter::writeFixtureRows,
    &AreaDetailLiveSync::fixturesStream, &AreaDetailLiveSyncHandler::m_fixtures,
    &AreaDetailLiveSyncHandler::m_fixtureAnswers,
    "[AreaDetailLiveSync] Fixtures updated:", "[AreaDetailLiveSync] Error syncing fixtures:",
    "[AreaDetailLiveSync] Reconciled deleted fixture:", &AreaDetailLiveSyncHandler::m_unreadableFixtures};

QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refresh()
{
    if (m_disposed || !m_context.areaId || !m_context.scope)
        co_return BackendStatus::success();
    // Copied before the first await, because the context may move on to another area meanwhile;
    // stillOpen() later compares against these. The shared pointer keeps the client alive for the
    // reads.
    const std::optional<QString> projectId = m_context.projectId;
    const std::optional<QString> areaId = m_context.areaId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    QPointer<AreaDetailLiveSyncHandler> self(this);
    // One ticket per part, taken before the reads start. If refreshPoles() starts while this
    // refresh is waiting, the poles read here are dropped as older, but the area and the fixtures
    // are still applied.
    const quint64 areaTicket = m_areaAnswers.ask();
    const quint64 fixtureTicket = m_fixtureAnswers.ask();
    const quint64 poleTicket = m_poleAnswers.ask();
    const auto failed = [](const QString& why) {
        qCWarning(lcAreaDetailLiveSync).noquote() << "[AreaDetailLiveSync] Error:" << why;
    };
    try {
        // Started together, awaited in turn; the first that fails ends the refresh, the local rows stay.
        auto areaTask = LiveCloudReads::fetchArea(*cloud, *m_context.scope, *areaId);
        auto fixturesTask = LiveCloudReads::fetchFixturesOfArea(*cloud, *m_context.scope, *areaId);
        auto polesTask = LiveCloudReads::fetchPolesOfArea(*cloud, *m_context.scope, *areaId);
        const Result<std::optional<Area>> area = co_await areaTask;
        // Only a failed read ends here. An area that the cloud no longer has is a successful read
        // with an empty optional, and applyArea() handles it.
        if (!area) {
            failed(area.error().message);
            co_return area.error();
        }
        const Result<CloudList<Fixture>> fixtures = co_await fixturesTask;
        if (!fixtures) {
            failed(fixtures.error().message);
            co_return fixtures.error();
        }
        const Result<CloudList<Pole>> poles = co_await polesTask;
        if (!poles) {
            failed(poles.error().message);
            co_return poles.error();
        }
        // `self` is tested first, since the other two conditions read members of a handler that
        // may have been destroyed during the awaits. An answer nobody wants any more is not an
        // error.
        if (!self || m_disposed || !m_context.stillOpen(projectId, areaId))
            co_return BackendStatus::success();
        if (m_areaAnswers.isNewest(areaTicket))
            applyArea(*area);
        if (m_fixtureAnswers.isNewest(fixtureTicket))
            applyList(fixtureOps, *fixtures);
        if (m_poleAnswers.isNewest(poleTicket)) {
            applyList(poleOps, *poles);
            // A flood changed while nobody had the area open is read now, not with its pole's next change.
            auto flooding = refreshFloodsOf(poles->records);
            const BackendStatus floods = co_await flooding;
            if (!floods) {
                failed(floods.error().message);
                co_return floods;
            }
        }
    } catch (const std::exception& error) {
        failed(QString::fromUtf8(error.what()));
        co_return Error::fromException(error);
    }
    co_return BackendStatus::success();
}

QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refreshPoles()
{
    return refreshList(poleOps, std::nullopt);
}

QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refreshFixtures()
{
    return refreshList(fixtureOps, std::nullopt);
}

// Without `rows` the whole list is read and replaces the kept one; with a set, only those ids are
// read and merged into it. An empty set means nothing to do, which is not the same as no set.
// `ops` may be a reference across the awaits because both tables are static.
template <class Record>
QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refreshList(
    const ListOps<Record>& ops, std::optional<QSet<QString>> rows)
{
    if (m_disposed || !m_context.areaId || !m_context.scope || (rows && rows->isEmpty()))
        co_return BackendStatus::success();
    const std::optional<QString> projectId = m_context.projectId;
    const std::optional<QString> areaId = m_context.areaId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    QPointer<AreaDetailLiveSyncHandler> self(this);
    const quint64 ticket = (this->*ops.answers).ask();
    // Asked after the awaits, before anything is applied. The && stops at `self`, so no member is
    // touched once the handler is gone.
    const auto stillWanted = [&] {
        return self && !m_disposed && m_context.stillOpen(projectId, areaId)
            && (this->*ops.answers).isNewest(ticket);
    };
    const auto failed
        = [&ops](const QString& why) { qCWarning(lcAreaDetailLiveSync).noquote() << ops.failed << why; };
    try {
        // The rows read: a pole's floods are read with it.
        QList<Record> rowsRead;
        if (rows) {
            auto fetching = fetchRows(ops.fetchOne, *cloud, *m_context.scope, *rows);
            const Result<NamedRows<Record>> read = co_await fetching;
            if (!read) {
                failed(read.error().message);
                co_return read.error();
            }
            if (!stillWanted())
                co_return BackendStatus::success();
            // Merged, not replaced: rows that were not asked for say nothing here and must stay in
            // the list.
            applyRows(ops, read->fetched, read->gone);
            qCDebug(lcAreaDetailLiveSync).noquote() << ops.updated << read->fetched.size();
            rowsRead = read->fetched;
        } else {
            auto fetching = ops.fetch(*cloud, *m_context.scope, *areaId);
            const Result<CloudList<Record>> read = co_await fetching;
            if (!read) {
                failed(read.error().message);
                co_return read.error();
            }
            if (!stillWanted())
                co_return BackendStatus::success();
            applyList(ops, *read);
            qCDebug(lcAreaDetailLiveSync).noquote() << ops.updated << read->records.size();
            rowsRead = read->records;
        }
        // Decided at compile time: refreshFloodsOf() takes poles, so with a plain if the fixture
        // version of this template would not compile.
        if constexpr (std::is_same_v<Record, Pole>) {
            auto flooding = refreshFloodsOf(rowsRead);
            const BackendStatus floods = co_await flooding;
            if (!floods) {
                failed(floods.error().message);
                co_return floods;
            }
        }
    } catch (const std::exception& error) {
        // Reached for an exception from a read as well as from a local write. It uses no member,
        // so it also holds when the handler is already gone.
        failed(QString::fromUtf8(error.what()));
        co_return Error::fromException(error);
    }
    co_return BackendStatus::success();
}

QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refreshPoleRows(QSet<QString> ids)
{
    // The optional always holds a set here, so an empty one does nothing instead of reading the
    // whole list.
    return refreshList(poleOps, std::optional(std::move(ids)));
}

QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refreshFixtureRows(QSet<QString> ids)
{
    return refreshList(fixtureOps, std::optional(std::move(ids)));
}

// Merges named rows into the kept list. With A, B and C kept, B gone and C now in another area,
// only A remains and the list is published once.
template <class Record>
void AreaDetailLiveSyncHandler::applyRows(
    const ListOps<Record>& ops, const QList<Record>& fetched, const QStringList& gone)
{
    // Written before the kept list is touched: if the write throws, the list still shows the old
    // state and the next read finds the difference again. Rows that moved to another area are
    // passed along too, although they leave this list.
    const LiveSyncLocalWriter::ListWrite written = (m_context.writer.*ops.writeRows)(fetched, gone);
    for (const QString& id : written.removed)
        qCInfo(lcAreaDetailLiveSync).noquote() << ops.reconciled << id;
    QList<Record>& stored = this->*ops.stored;
    const auto indexOf = [&stored](const QString& id) {
        for (qsizetype i = 0; i < stored.size(); ++i)
            if (stored.at(i).id == id)
                return i;
        return qsizetype(-1);
    };
    bool changed = false;
    const auto drop = [&](const QString& id) {
        if (const qsizetype at = indexOf(id); at >= 0) {
            stored.removeAt(at);
            changed = true;
        }
    };
    for (const QString& id : gone)
        drop(id);
    for (const Record& record : fetched) {
        // Moved to another area: it leaves this list.
        if (record.areaId != m_context.areaId) {
            drop(record.id);
            continue;
        }
        const qsizetype at = indexOf(record.id);
        if (at < 0) {
            insertInOrder(stored, record, ListOrder::newestFirst);
            // The same updatedAt is taken as the same row, which then causes no publishing. A
            // newer row replaces the old one in place and keeps its position.
            changed = true;
        } else if (stored.at(at).updatedAt != record.updatedAt) {
            stored[at] = record;
            changed = true;
        }
    }
    // A change made while publishing is not allowed stays in the kept list but is not emitted
    // here.
    if (changed && m_context.mayPublish())
        Q_EMIT(this->*ops.stream)(stored);
}

// Reads the floods of the given poles in one request and stores them. The scope must be set, as it
// is dereferenced without a test. Failures are returned unlogged; the callers log them.
QCoro::Task<BackendStatus> AreaDetailLiveSyncHandler::refreshFloodsOf(QList<Pole> poles)
{
    const std::optional<QString> projectId = m_context.projectId;
    const std::optional<QString> areaId = m_context.areaId;
    const std::shared_ptr<AuditCloudClient> cloud = m_context.cloud;
    const CloudScope scope = *m_context.scope;
    QPointer<AreaDetailLiveSyncHandler> self(this);
    QStringList poleIds;
    for (const Pole& pole : poles)
        poleIds.append(pole.id);
    // An area without poles needs no request.
    if (poleIds.isEmpty())
        co_return BackendStatus::success();
    auto reading = LiveCloudReads::fetchFloodsOfPoles(*cloud, scope, poleIds);
    const Result<CloudList<PoleFlood>> floods = co_await reading;
    if (!floods)
        co_return floods.error();
    if (!self || m_disposed || !m_context.stillOpen(projectId, areaId))
        co_return BackendStatus::success();
    // The pole ids go along with the records, because a pole whose floods are all gone has no
    // record in the answer that would name it.
    const bool changed
        = !m_context.writer.writeFloodsOfPoles(poleIds, floods->records, floods->unreadableIds).isEmpty();
    // The pole list is the same; who shows a pole's floods reads them again.
    if (changed && m_context.mayPublish())
        Q_EMIT polesStream(m_poles);
    co_return BackendStatus::success();
}

void AreaDetailLiveSyncHandler::applyArea(const std::optional<Area>& area)
{
    // An empty optional means that the cloud answered and has no such area; failed reads never get
    // this far.
    if (!area && m_context.areaId) {
        if (m_context.writer.deleteAreaIfNotPending(*m_context.areaId))
            qCInfo(lcAreaDetailLiveSync)
                << "[AreaDetailLiveSync] Area deleted from cloud:" << *m_context.areaId;
        // The absence is published once, when an area was known before; a repeat of the same
        // answer emits nothing. This happens even when the writer left the local row in place.
        const bool had = m_area.has_value();
        m_area.reset();
        if (had && m_context.mayPublish())
            Q_EMIT areaStream(std::nullopt);
        return;
    }
    if (!areaChanged(m_area, area))
        return;
    if (area)
        m_context.writer.upsertArea(*area);
    // Known only once it is stored: a write that failed leaves it new to the next read, which writes it.
    m_area = area;
    if (m_context.mayPublish())
        Q_EMIT areaStream(area);
}

// Takes a complete read of one list, so a row missing from it is missing in the cloud, unless its
// id is among the unreadable ones.
template <class Record>
void AreaDetailLiveSyncHandler::applyList(const ListOps<Record>& ops, const CloudList<Record>& read)
{
    const QList<Record>& records = read.records;
    // Reported ahead of the comparison below, since the readable rows may be unchanged while
    // another row has become unreadable.
    if (newlyUnreadable(this->*ops.unreadable, read))
        Q_EMIT rowsUnreadable(read.unreadable);
    QList<Record>& stored = this->*ops.stored;
    // Compared before `stored` is overwritten. The writer is called in either case and gets the
    // outcome as an argument, so its removals are logged even when the lists are equal.
    const bool changed = listChanged(stored, records);
    // Written before it is published, so that a screen that reads the local rows finds them. Only the
    // rows that differ from the stored ones are written, all in one transaction.
    // A row that could not be read is still in the cloud: its local copy stays.
    const LiveSyncLocalWriter::ListWrite written
        = (m_context.writer.*ops.write)(m_context.areaId.value_or(QString()), records, changed,
            m_context.areaId.has_value(), read.unreadableIds);
    for (const QString& id : written.removed)
        qCInfo(lcAreaDetailLiveSync).noquote() << ops.reconciled << id;
    if (!changed)
        return;
    // Replaced only after the write has returned. Had the write thrown, the old list would remain
    // and the next read would count as changed and write again.
    stored = records;
    if (m_context.mayPublish())
        Q_EMIT(this->*ops.stream)(records);
}

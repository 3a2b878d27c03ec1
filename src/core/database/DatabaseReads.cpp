// The typed reads of DatabaseService: one statement each, every value bound.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <system_error>

#include "core/database/Database.h"
#include "core/database/DatabaseLog.h"
#include "core/database/DatabaseSchema.h"
#include "core/database/DatabaseService.h"
#include "core/database/ProjectListChange.h"
#include "core/database/ProjectsAhead.h"
#include "core/database/Statement.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/LocalRow.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "model/RowError.h"
#include "model/TimeText.h"

namespace {

// The statements select Record::localColumns() in their order, so values are read by position.
template <class Record> Record readCurrent(const Statement& stmt, QList<LocalValue>& values)
{
    stmt.readValues(values);
    Q_ASSERT(values.size() == Record::localColumns().size());
    return Record::fromRow(LocalRow(Record::localColumns(), values));
}

QString idOf(const QStringList& columns, const QList<LocalValue>& values)
{
    const qsizetype at = columns.indexOf(QStringLiteral("id"));
    return at >= 0 && at < values.size() ? values.at(at).text : QString();
}

// Records are large (a pole is over a kilobyte): moving them while the list grows cost more than
// the reads themselves, so callers count the rows first and the list is allocated once.
// One row that cannot be read must not hide the others: it is left out, logged and counted.
// The group of an audit row that cannot be read, taken as the group counts' SQL takes it.
std::optional<LeftOutAudit> leftOutAudit(const QList<LocalValue>& values)
{
    const QStringList& columns = Project::localColumns();
    const auto valueOf = [&](const char16_t* name) -> const LocalValue* {
        const qsizetype at = columns.indexOf(QStringView(name));
        return at >= 0 && at < values.size() ? &values.at(at) : nullptr;
    };
    const auto textOf = [&](const char16_t* name) -> std::optional<QString> {
        const LocalValue* value = valueOf(name);
        if (!value || value->kind == LocalValue::Kind::null)
            return std::nullopt;
        return value->kind == LocalValue::Kind::text ? value->text : QString::number(value->integer);
    };
    const LocalValue* status = valueOf(u"status");
    qint64 code = 0;
    if (status && status->kind == LocalValue::Kind::integer)
        code = status->integer;
    else if (status && status->kind == LocalValue::Kind::real)
        code = qint64(status->real);
    else if (status && status->kind == LocalValue::Kind::text)
        code = status->text.toLongLong();
    if (code < 0 || code > 2)
        return std::nullopt;
    return LeftOutAudit{idOf(columns, values), {code == 2, textOf(u"creatorUserId"), textOf(u"deviceId"), 1}};
}

template <class Record>
QList<Record> readAll(Statement& stmt, qsizetype expected, const char16_t* table, int* unreadable,
    QList<LeftOutAudit>* leftOut = nullptr)
{
    QList<Record> records;
    records.reserve(expected);
    QList<LocalValue> values;
    int skipped = 0;
    // One check of the zone for the whole read (see LocalTimeReuse).
    const LocalTimeReuse times;
    while (stmt.step()) {
        try {
            records.append(readCurrent<Record>(stmt, values));
        } catch (const RowError& error) {
            ++skipped;
            if constexpr (std::is_same_v<Record, Project>) {
                if (leftOut) {
                    if (std::optional<LeftOutAudit> audit = leftOutAudit(values))
                        leftOut->append(std::move(*audit));
                }
            }
            qCWarning(lcDatabase).noquote()
                << QStringLiteral(
                       "[DatabaseService] Left out a row that cannot be read: %1 %2, column %3: %4")
                       .arg(QStringView(table), idOf(Record::localColumns(), values), error.column(),
                           error.reason());
        }
    }
    if (unreadable)
        *unreadable += skipped;
    return records;
}

template <class Record> std::optional<Record> readFirst(Statement& stmt)
{
    if (!stmt.step())
        return std::nullopt;
    QList<LocalValue> values;
    const LocalTimeReuse times;
    return readCurrent<Record>(stmt, values);
}

QList<QVariantMap> readRows(Statement& stmt)
{
    QList<QVariantMap> rows;
    while (stmt.step())
        rows.append(stmt.row());
    return rows;
}

QStringList readTexts(Statement& stmt)
{
    QStringList texts;
    while (stmt.step())
        texts.append(stmt.text(0));
    return texts;
}

std::optional<QString> readFirstText(Statement& stmt)
{
    if (!stmt.step())
        return std::nullopt;
    return stmt.optionalText(0);
}

// `filter` is a column name of the program's own, never data.
qsizetype countRows(
    Database& db, const char16_t* table, const char16_t* filter = nullptr, const QString& value = {})
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QStringView(table));
    if (filter)
        sql += QStringLiteral(" WHERE %1 = ?").arg(QStringView(filter));
    Statement stmt = db.prepare(sql);
    if (filter)
        stmt.bind(1, value);
    return stmt.step() ? stmt.integer(0) : 0;
}

qint64 readSum(Statement& stmt)
{
    return stmt.step() && !stmt.isNull(0) ? stmt.integer(0) : 0;
}

// Only the columns the program knows: a file written by a newer version may hold more.
template <class Record> QString columnsOf(const char16_t* table)
{
    // One table per record type, so the text is built once.
    static const QString select
        = QStringLiteral("SELECT %1 FROM %2 ").arg(Record::localColumns().join(u", "), QStringView(table));
    return select;
}

// One of `parts` runs of the list, newest first; part 0 of 1 is all of it. Equal times keep the index's
// order, so that the runs of one file join up into the list that one read gives.
QList<Project> readProjects(
    Database& db, int* unreadable, QList<LeftOutAudit>* leftOut, int part = 0, int parts = 1)
{
    const qsizetype total = countRows(db, u"projects");
    const qsizetype size = (total + parts - 1) / parts;
    const qsizetype first = std::min(total, part * size);
    // The last run takes whatever follows.
    const qint64 limit = part + 1 == parts ? -1 : qint64(size);
    Statement stmt = db.prepare(columnsOf<Project>(u"projects")
        + QStringLiteral("ORDER BY updatedAt DESC, rowid DESC LIMIT ? OFFSET ?"));
    stmt.bind(1, limit);
    stmt.bind(2, qint64(first));
    return readAll<Project>(stmt, limit < 0 ? total - first : limit, u"projects", unreadable, leftOut);
}

// Of all audits from the group index alone, every entry of it; of `onlyIds`, each found by its id.
QList<AuditGroupCount> countGroups(Database& db, const std::optional<QSet<QString>>& onlyIds)
{
    QString sql = QStringLiteral("SELECT status, creatorUserId, deviceId, COUNT(*) FROM projects ");
    if (onlyIds)
        sql += QStringLiteral("WHERE id IN (SELECT value FROM json_each(?)) ");
    Statement stmt = db.prepare(sql + QStringLiteral("GROUP BY status, creatorUserId, deviceId"));
    if (onlyIds) {
        const QStringList ids(onlyIds->cbegin(), onlyIds->cend());
        stmt.bind(1,
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
    }
    QList<AuditGroupCount> counts;
    while (stmt.step()) {
        // As the list reads a status: none is a draft; one it does not know leaves the row out.
        const qint64 status = stmt.isNull(0) ? 0 : stmt.integer(0);
        if (status < 0 || status > 2)
            continue;
        counts.append({status == 2, stmt.optionalText(1), stmt.optionalText(2), int(stmt.integer(3))});
    }
    return counts;
}

// Threads that read the list ahead: one alone took longer over 10,000 audits than the rest of start-up.
constexpr int aheadParts = 3;

// A read ahead of its use, on a connection of its own to `path` and in one read transaction, so that the
// version and the rows are of the same moment; none when the file is of another version or the read
// fails, which is logged after `failedText`. Never waits for a lock: the main connection's read is the way
// round a busy file.
template <class T, class Read>
std::optional<T> readAheadOnOwnConnection(const QString& path, const char* failedText, Read read)
{
    try {
        std::unique_ptr<Database> db = Database::open(path, 0, Database::Access::readOnly);
        db->exec(QStringLiteral("BEGIN"));
        if (db->userVersion() != DatabaseSchema::kVersion)
            return std::nullopt;
        T value = read(*db);
        db->exec(QStringLiteral("COMMIT"));
        return value;
    } catch (const std::exception& error) {
        qCInfo(lcDatabase) << failedText << error.what();
        return std::nullopt;
    }
}

} // namespace

void DatabaseService::readProjectsAhead()
{
    const QString path = databasePath();
    if (m_projectsAhead || !QFileInfo::exists(path))
        return;
    // This connection is opened first: its opening can write, and a write waits for every reader.
    try {
        database();
    } catch (const std::exception&) {
        return; // the list's own read opens it again, and says what happened
    }
    auto ahead = std::make_unique<ProjectsAhead>();
    ahead->changesBefore = m_db->totalChanges();
    try {
        ahead->changeNumber = projectChangeNumber();
    } catch (const std::exception&) {
        return; // as a failed opening: the list's own read says what happened
    }
    try {
        for (int part = 0; part < aheadParts; ++part) {
            ahead->parts.push_back(std::async(std::launch::async, [path, part]() {
                return readAheadOnOwnConnection<ProjectsAhead::Read>(
                    path, "[DatabaseService] The audits could not be read ahead:", [part](Database& db) {
                        ProjectsAhead::Read read;
                        read.projects = readProjects(db, &read.unreadable, &read.leftOut, part, aheadParts);
                        return read;
                    });
            }));
        }
    } catch (const std::system_error& error) {
        // No thread to be had: the list is read as it always was, once the threads started are done.
        qCInfo(lcDatabase) << "[DatabaseService] The audits could not be read ahead:" << error.what();
        return;
    }
    m_projectsAhead = std::move(ahead);
}

void DatabaseService::countProjectGroupsAhead()
{
    const QString path = databasePath();
    if (m_groupCountsAhead || !QFileInfo::exists(path))
        return;
    // As the list read ahead: this connection is opened, and so upgrades the file, before the count.
    try {
        database();
    } catch (const std::exception&) {
        return;
    }
    auto ahead = std::make_unique<GroupCountsAhead>();
    ahead->changesBefore = m_db->totalChanges();
    try {
        ahead->counts = std::async(std::launch::async, [path]() {
            return readAheadOnOwnConnection<QList<AuditGroupCount>>(
                path, "[DatabaseService] The audit groups could not be counted ahead:", [](Database& db) {
                    return countGroups(db, std::nullopt);
                });
        });
    } catch (const std::system_error& error) {
        qCInfo(lcDatabase) << "[DatabaseService] The audit groups could not be counted ahead:"
                           << error.what();
        return;
    }
    m_groupCountsAhead = std::move(ahead);
}

bool DatabaseService::projectsAheadReady() const
{
    if (!m_projectsAhead)
        return false;
    return std::all_of(m_projectsAhead->parts.cbegin(), m_projectsAhead->parts.cend(),
        [](const auto& part) { return part.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

qsizetype DatabaseService::projectCount()
{
    return countRows(database(), u"projects");
}

QList<Project> DatabaseService::projectsAfter(const std::optional<ProjectListKey>& after, qsizetype limit,
    int* unreadable, std::optional<ProjectListKey>* last, QList<LeftOutAudit>* leftOut)
{
    // Row values walk the order's index from the key (its entries end in the rowid).
    const QString from = after ? QStringLiteral("WHERE (updatedAt, rowid) < (?, ?) ") : QString();
    const QString order = QStringLiteral("ORDER BY updatedAt DESC, rowid DESC ");
    const auto bindKey = [&](Statement& stmt) {
        if (after) {
            stmt.bind(1, after->updatedAt);
            stmt.bind(2, after->rowid);
        }
    };
    const int next = after ? 3 : 1;
    Statement stmt
        = database().prepare(columnsOf<Project>(u"projects") + from + order + QStringLiteral("LIMIT ?"));
    bindKey(stmt);
    stmt.bind(next, qint64(limit));
    QList<Project> run = readAll<Project>(stmt, limit, u"projects", unreadable, leftOut);
    if (last) {
        // From the index alone, so that a row left out still ends its run.
        Statement key = database().prepare(QStringLiteral("SELECT updatedAt, rowid FROM projects ") + from
            + order + QStringLiteral("LIMIT 1 OFFSET ?"));
        bindKey(key);
        key.bind(next, qint64(limit - 1));
        *last = key.step() ? std::optional(ProjectListKey{key.text(0), key.integer(1)}) : std::nullopt;
    }
    return run;
}

QList<Project> DatabaseService::projectSearchCandidatesAfter(
    const ProjectListKey& after, const QString& lowered)
{
    QStringList tests;
    for (const char* column : {"name", "clientName", "address", "city"}) {
        // SQLite lowers ASCII alone: a text of ASCII only is lowered as the search lowers it, and any
        // other text (its UTF-8 longer than its characters) is left to the caller.
        tests << QStringLiteral("instr(lower(%1), ?3) > 0 OR length(CAST(%1 AS BLOB)) <> length(%1)")
                     .arg(QLatin1String(column));
    }
    Statement stmt = database().prepare(columnsOf<Project>(u"projects")
        + QStringLiteral("WHERE (updatedAt, rowid) < (?1, ?2) AND (%1) ORDER BY updatedAt DESC, rowid DESC")
              .arg(tests.join(u" OR ")));
    stmt.bind(1, after.updatedAt);
    stmt.bind(2, after.rowid);
    stmt.bind(3, lowered);
    return readAll<Project>(stmt, 0, u"projects", nullptr);
}

QList<AuditGroupCount> DatabaseService::projectGroupCounts(const std::optional<QSet<QString>>& onlyIds)
{
    Database& db = database();
    // Waited for, whether it is taken or not: at most what counting here would take.
    if (const std::unique_ptr<GroupCountsAhead> ahead = std::move(m_groupCountsAhead)) {
        std::optional<QList<AuditGroupCount>> counted = ahead->counts.get();
        if (!onlyIds && counted && db.totalChanges() == ahead->changesBefore) {
            qCDebug(lcDatabase) << "[DatabaseService] The audit groups were counted ahead";
            return std::move(*counted);
        }
    }
    return countGroups(db, onlyIds);
}

qint64 DatabaseService::changeCount()
{
    return database().totalChanges();
}

QList<Project> DatabaseService::allProjects(
    int* unreadable, QList<LeftOutAudit>* leftOut, qint64* changeNumber)
{
    Database& db = database();
    if (const std::unique_ptr<ProjectsAhead> ahead = std::move(m_projectsAhead)) {
        // Every part is waited for, whether it is taken or not.
        std::vector<std::optional<ProjectsAhead::Read>> parts;
        for (auto& part : ahead->parts)
            parts.push_back(part.get());
        const bool whole
            = std::all_of(parts.cbegin(), parts.cend(), [](const auto& part) { return part.has_value(); });
        if (whole && db.totalChanges() == ahead->changesBefore) {
            qCDebug(lcDatabase) << "[DatabaseService] The audits were read ahead";
            QList<Project> projects = std::move(parts.front()->projects);
            // Grown once: each growth moved every audit taken so far.
            qsizetype total = 0;
            for (const auto& part : parts)
                total += part->projects.size();
            projects.reserve(total);
            for (auto it = std::next(parts.begin()); it != parts.end(); ++it) {
                projects.append(std::move((*it)->projects));
            }
            for (const auto& part : parts) {
                if (unreadable)
                    *unreadable += part->unreadable;
                if (leftOut)
                    leftOut->append(part->leftOut);
            }
            if (changeNumber)
                *changeNumber = ahead->changeNumber;
            return projects;
        }
    }
    if (changeNumber)
        *changeNumber = projectChangeNumber();
    return readProjects(db, unreadable, leftOut);
}

qint64 DatabaseService::projectChangeNumber()
{
    Statement stmt = database().prepare(QStringLiteral("SELECT MAX(seq) FROM project_changes"));
    return stmt.step() && !stmt.isNull(0) ? stmt.integer(0) : 0;
}

std::optional<QList<ProjectListChange>> DatabaseService::projectChangesSince(
    qint64 since, qsizetype limit, qint64* latest)
{
    Database& db = database();
    QList<ProjectListChange> changes;
    qint64 last = since;
    {
        Statement written = db.prepare(
            QStringLiteral("SELECT seq, projectId FROM project_changes WHERE seq > ? ORDER BY seq LIMIT ?"));
        written.bind(1, since);
        written.bind(2, qint64(limit) + 1);
        while (written.step()) {
            if (changes.size() == limit)
                return std::nullopt;
            last = written.integer(0);
            changes.append({written.text(1), std::nullopt, -1});
        }
    }
    for (ProjectListChange& change : changes) {
        Statement row = db.prepare(columnsOf<Project>(u"projects") + QStringLiteral("WHERE id = ?"));
        row.bind(1, change.id);
        try {
            change.project = readFirst<Project>(row);
        } catch (const RowError&) {
            return std::nullopt;
        }
        if (!change.project)
            continue;
        Statement key = db.prepare(QStringLiteral("SELECT updatedAt, rowid FROM projects WHERE id = ?"));
        key.bind(1, change.id);
        if (!key.step())
            return std::nullopt;
        // The rows before it in the list's order, from the order's index alone.
        Statement before
            = db.prepare(QStringLiteral("SELECT COUNT(*) FROM projects WHERE (updatedAt, rowid) > (?, ?)"));
        before.bind(1, key.text(0));
        before.bind(2, key.integer(1));
        change.place = before.step() ? before.integer(0) : 0;
    }
    if (latest)
        *latest = last;
    return changes;
}

std::optional<Project> DatabaseService::projectById(const QString& id)
{
    Statement stmt = database().prepare(columnsOf<Project>(u"projects") + QStringLiteral("WHERE id = ?"));
    stmt.bind(1, id);
    return readFirst<Project>(stmt);
}

std::optional<Area> DatabaseService::areaById(const QString& id)
{
    Statement stmt = database().prepare(columnsOf<Area>(u"areas") + QStringLiteral("WHERE id = ?"));
    stmt.bind(1, id);
    return readFirst<Area>(stmt);
}

QList<Area> DatabaseService::areasOfProject(const QString& projectId, int* unreadable)
{
    Statement stmt = database().prepare(
        columnsOf<Area>(u"areas") + QStringLiteral("WHERE projectId = ? ORDER BY createdAt ASC, rowid ASC"));
    stmt.bind(1, projectId);
    return readAll<Area>(
        stmt, countRows(database(), u"areas", u"projectId", projectId), u"areas", unreadable);
}

QList<Pole> DatabaseService::polesOfArea(const QString& areaId, int* unreadable)
{
    Statement stmt = database().prepare(
        columnsOf<Pole>(u"poles") + QStringLiteral("WHERE areaId = ? ORDER BY createdAt DESC, rowid DESC"));
    stmt.bind(1, areaId);
    return readAll<Pole>(stmt, countRows(database(), u"poles", u"areaId", areaId), u"poles", unreadable);
}

QList<Fixture> DatabaseService::fixturesOfArea(const QString& areaId, int* unreadable)
{
    Statement stmt = database().prepare(columnsOf<Fixture>(u"fixtures")
        + QStringLiteral("WHERE areaId = ? ORDER BY createdAt DESC, rowid DESC"));
    stmt.bind(1, areaId);
    return readAll<Fixture>(
        stmt, countRows(database(), u"fixtures", u"areaId", areaId), u"fixtures", unreadable);
}

namespace {

// The newest `limit` records of an area, in the order of its full list.
template <class Record>
QList<Record> newestOfArea(Database& db, const char16_t* table, const QString& areaId, int limit)
{
    Statement stmt = db.prepare(columnsOf<Record>(table)
        + QStringLiteral("WHERE areaId = ? ORDER BY createdAt DESC, rowid DESC LIMIT ?"));
    stmt.bind(1, areaId);
    stmt.bind(2, limit);
    return readAll<Record>(stmt, limit, table, nullptr);
}

} // namespace

QList<Fixture> DatabaseService::recentFixturesOfArea(const QString& areaId, int limit)
{
    return newestOfArea<Fixture>(database(), u"fixtures", areaId, limit);
}

QList<Pole> DatabaseService::recentPolesOfArea(const QString& areaId, int limit)
{
    return newestOfArea<Pole>(database(), u"poles", areaId, limit);
}

namespace {

// A run of an area's list after the record `afterId`, by its place in the index rather than an offset, so
// that a run costs its own rows whatever came before it.
template <class Record>
QList<Record> runOfArea(Database& db, const char16_t* table, const QString& areaId,
    const std::optional<QString>& afterId, int limit, int* unreadable)
{
    const QString after = afterId
        ? QStringLiteral("AND (createdAt, rowid) < (SELECT createdAt, rowid FROM %1 WHERE id = ?) ")
              .arg(QStringView(table))
        : QString();
    Statement stmt = db.prepare(columnsOf<Record>(table) + QStringLiteral("WHERE areaId = ? ") + after
        + QStringLiteral("ORDER BY createdAt DESC, rowid DESC LIMIT ?"));
    int at = 1;
    stmt.bind(at++, areaId);
    if (afterId)
        stmt.bind(at++, *afterId);
    stmt.bind(at, limit);
    return readAll<Record>(stmt, limit, table, unreadable);
}

} // namespace

QList<Pole> DatabaseService::polesOfAreaAfter(
    const QString& areaId, const std::optional<QString>& afterId, int limit, int* unreadable)
{
    return runOfArea<Pole>(database(), u"poles", areaId, afterId, limit, unreadable);
}

QList<Fixture> DatabaseService::fixturesOfAreaAfter(
    const QString& areaId, const std::optional<QString>& afterId, int limit, int* unreadable)
{
    return runOfArea<Fixture>(database(), u"fixtures", areaId, afterId, limit, unreadable);
}

AreaTotals DatabaseService::areaTotals(const QString& areaId)
{
    // Kept by the schema's triggers, one row an area: summed from the rows, a large area cost more than
    // the rest of its screen's first frame. Fractional watts added and taken away leave a rest near 0,
    // which is none.
    AreaTotals totals;
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT poles, poleQuantity, heads, fixtures, fixtureQuantity, lamps, "
        "CASE WHEN ABS(watts) < 1e-9 THEN 0.0 ELSE watts END FROM area_totals WHERE areaId = ?"));
    stmt.bind(1, areaId);
    if (stmt.step()) {
        totals.poles = stmt.integer(0);
        totals.poleQuantity = stmt.integer(1);
        totals.heads = stmt.integer(2);
        totals.fixtures = stmt.integer(3);
        totals.fixtureQuantity = stmt.integer(4);
        totals.lamps = stmt.integer(5);
        totals.watts = stmt.real(6);
    }
    return totals;
}

QList<Fixture> DatabaseService::assignableFixturesOfArea(
    const QString& areaId, const std::optional<QString>& poleId)
{
    Statement stmt = database().prepare(columnsOf<Fixture>(u"fixtures")
        + QStringLiteral(
            "WHERE areaId = ? AND (poleId IS NULL OR poleId = ?) ORDER BY createdAt DESC, rowid DESC"));
    stmt.bind(1, areaId);
    stmt.bind(2, poleId);
    return readAll<Fixture>(stmt, 0, u"fixtures", nullptr);
}

QList<Fixture> DatabaseService::fixturesOfPoleOrAmong(
    const QString& areaId, const QString& poleId, const QStringList& ids)
{
    // The ids travel as one bound JSON array. The area is only a check on what the pole's index and the
    // ids find: offered the area's index, SQLite walks every fixture of the area to keep these few.
    Statement stmt = database().prepare(columnsOf<Fixture>(u"fixtures")
        + QStringLiteral("WHERE +areaId = ? AND (poleId = ? OR id IN (SELECT value FROM json_each(?))) "
                         "ORDER BY createdAt DESC, rowid DESC"));
    stmt.bind(1, areaId);
    stmt.bind(2, poleId);
    stmt.bind(
        3, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
    return readAll<Fixture>(stmt, 0, u"fixtures", nullptr);
}

std::optional<Pole> DatabaseService::poleById(const QString& id)
{
    Statement stmt = database().prepare(columnsOf<Pole>(u"poles") + QStringLiteral("WHERE id = ?"));
    stmt.bind(1, id);
    return readFirst<Pole>(stmt);
}

std::optional<Fixture> DatabaseService::fixtureById(const QString& id)
{
    Statement stmt = database().prepare(columnsOf<Fixture>(u"fixtures") + QStringLiteral("WHERE id = ?"));
    stmt.bind(1, id);
    return readFirst<Fixture>(stmt);
}

std::optional<PoleFlood> DatabaseService::poleFloodById(const QString& id)
{
    Statement stmt
        = database().prepare(columnsOf<PoleFlood>(u"pole_floods") + QStringLiteral("WHERE id = ?"));
    stmt.bind(1, id);
    return readFirst<PoleFlood>(stmt);
}

QList<PoleFlood> DatabaseService::floodsOfPole(const QString& poleId, int* unreadable)
{
    Statement stmt = database().prepare(columnsOf<PoleFlood>(u"pole_floods")
        + QStringLiteral("WHERE poleId = ? ORDER BY createdAt ASC, rowid ASC"));
    stmt.bind(1, poleId);
    return readAll<PoleFlood>(
        stmt, countRows(database(), u"pole_floods", u"poleId", poleId), u"pole_floods", unreadable);
}

qint64 DatabaseService::poleQuantityOfArea(const QString& areaId)
{
    Statement stmt
        = database().prepare(QStringLiteral("SELECT SUM(quantity) as total FROM poles WHERE areaId = ?"));
    stmt.bind(1, areaId);
    return readSum(stmt);
}

qint64 DatabaseService::fixtureQuantityOfArea(const QString& areaId)
{
    Statement stmt
        = database().prepare(QStringLiteral("SELECT SUM(quantity) as total FROM fixtures WHERE areaId = ?"));
    stmt.bind(1, areaId);
    return readSum(stmt);
}

std::optional<QString> DatabaseService::lastRoomNameOfArea(const QString& areaId)
{
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT roomName FROM fixtures WHERE areaId = ? ORDER BY createdAt DESC, rowid DESC LIMIT 1"));
    stmt.bind(1, areaId);
    return readFirstText(stmt);
}

std::optional<QString> DatabaseService::lastSpaceNameOfArea(const QString& areaId)
{
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT spaceName FROM poles WHERE areaId = ? ORDER BY createdAt DESC, rowid DESC LIMIT 1"));
    stmt.bind(1, areaId);
    return readFirstText(stmt);
}

namespace {

// A name used several times is listed once, at the place of its latest use; an editor suggests the
// latest names, not every one an area of thousands of records ever had.
constexpr int kSuggestedNames = 200;

// The newest records are walked first and their names taken in order of first sight, which is the order
// of latest use: where names are mostly distinct the list is full after a few hundred rows. Only where
// this many rows leave it short are the names grouped over the whole area, which costs what the area
// holds.
constexpr int kNamesWalked = 4 * kSuggestedNames;

// `table` and `column` are names of the program's own, never data.
QStringList recentNames(Database& db, const char16_t* table, const char16_t* column, const QString& areaId)
{
    const QStringView tableName(table);
    const QStringView columnName(column);
    Statement walk = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE areaId = ? ORDER BY createdAt DESC, rowid DESC LIMIT ?")
            .arg(columnName, tableName));
    walk.bind(1, areaId);
    walk.bind(2, kNamesWalked);
    QStringList names;
    QSet<QString> seen;
    int walked = 0;
    while (names.size() < kSuggestedNames && walk.step()) {
        ++walked;
        const QString name = walk.text(0);
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    if (names.size() == kSuggestedNames || walked < kNamesWalked)
        return names;
    Statement grouped
        = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE areaId = ? AND %1 IS NOT NULL AND %1 != '' "
                                    "GROUP BY %1 ORDER BY MAX(createdAt) DESC LIMIT ?")
                         .arg(columnName, tableName));
    grouped.bind(1, areaId);
    grouped.bind(2, kSuggestedNames);
    return readTexts(grouped);
}

} // namespace

QStringList DatabaseService::recentRoomNames(const QString& areaId)
{
    return recentNames(database(), u"fixtures", u"roomName", areaId);
}

QStringList DatabaseService::recentSpaceNames(const QString& areaId)
{
    return recentNames(database(), u"poles", u"spaceName", areaId);
}

QList<QVariantMap> DatabaseService::fixtureTemplatesOfProject(const QString& projectId)
{
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT * FROM fixture_templates WHERE projectId = ? ORDER BY createdAt DESC, rowid DESC"));
    stmt.bind(1, projectId);
    return readRows(stmt);
}

QList<QVariantMap> DatabaseService::poleTemplatesOfProject(const QString& projectId)
{
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT * FROM pole_templates WHERE projectId = ? ORDER BY createdAt DESC, rowid DESC"));
    stmt.bind(1, projectId);
    return readRows(stmt);
}

std::optional<QVariantMap> DatabaseService::smartDefaultsOfProject(const QString& projectId)
{
    Statement stmt = database().prepare(QStringLiteral("SELECT * FROM smart_defaults WHERE projectId = ?"));
    stmt.bind(1, projectId);
    if (!stmt.step())
        return std::nullopt;
    return stmt.row();
}

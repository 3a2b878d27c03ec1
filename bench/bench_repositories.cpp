// Costs of the repository layer against the bare SQLite work it wraps, in a file as a large customer
// has it: the measured area is one of many, and the sync queue is long.
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/AreaRepository.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/SyncQueue.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/TimeText.h"
#include "support/home/AuditSeeds.h"

namespace {

// One audit of 50 areas: ten of 2,000 poles and 2,000 fixtures, forty of 20 and 20.
constexpr int kAreas = 50;
constexpr int kBigAreas = 10;
constexpr int kBigAreaRecords = 2000;
constexpr int kSmallAreaRecords = 20;
// Entries waiting in the sync queue: one per seeded record, the rest for records of other audits.
constexpr int kQueuedEntries = 50000;

const QString kLoadedArea = QStringLiteral("area-3");
const QString kSavedArea = QStringLiteral("area-saves");

// Records entered by hand: half a minute apart, every other one edited ten minutes later. (Records
// made in one loop would share their times, which flatters any reuse of a converted time.)
template <class Record> Record enteredAt(Record record, int n)
{
    static const QDateTime start(QDate(2026, 11, 2), QTime(7, 30));
    record.createdAt = start.addSecs(30 * n).addMSecs(n % 1000);
    record.updatedAt = n % 2 ? record.createdAt.addSecs(600) : record.createdAt;
    return record;
}

Pole pole(const QString& areaId, int n)
{
    Pole p;
    p.id = QStringLiteral("%1-pole-%2").arg(areaId).arg(n);
    p.areaId = areaId;
    p.spaceName = QStringLiteral("P-%1").arg(n);
    p.height = 25;
    p.headWattage = 150;
    p.notes = QStringLiteral("Base cracked on the north side");
    return p;
}

Fixture fixture(const QString& areaId, int n)
{
    Fixture f;
    f.id = QStringLiteral("%1-fixture-%2").arg(areaId).arg(n);
    f.areaId = areaId;
    f.roomName = QStringLiteral("Room %1").arg(n % 40);
    f.quantity = 2;
    f.wattage = 32;
    return f;
}

void queueEntry(Database& db, const QString& table, const QString& recordId, int n)
{
    static const QDateTime start(QDate(2026, 11, 2), QTime(7, 30));
    db.prepare(
          QStringLiteral("INSERT INTO sync_queue (id, tableName, recordId, operation, projectId, createdAt) "
                         "VALUES (?, ?, ?, 'upsert', 'p1', ?)"))
        .bind(1, QStringLiteral("%1_%2").arg(n).arg(recordId))
        .bind(2, table)
        .bind(3, recordId)
        .bind(4, formatTime(start.addMSecs(n)))
        .run();
}

struct Store
{
    QTemporaryDir dir;
    DatabaseService service{
        {dir.filePath(QStringLiteral("databases")), dir.filePath(QStringLiteral("legacy"))}};
    SyncQueue queue{service};
    int queued = 0;

    Store()
    {
        Project project;
        project.id = QStringLiteral("p1");
        project.name = QStringLiteral("Mall");
        project.deviceId = QStringLiteral("Ann_dev1");
        project.creatorName = QStringLiteral("Ann");
        Database& db = service.database();
        Transaction transaction(db);
        DatabaseService::insertRow(db, QStringLiteral("projects"), project.toMap());
        for (int a = 0; a < kAreas; ++a)
            addArea(QStringLiteral("area-%1").arg(a), a < kBigAreas ? kBigAreaRecords : kSmallAreaRecords);
        // The saves go to another audit, so that they change neither the loaded area nor the sums.
        project.id = QStringLiteral("p2");
        project.name = QStringLiteral("Depot");
        DatabaseService::insertRow(db, QStringLiteral("projects"), project.toMap());
        addArea(kSavedArea, 0, project.id);
        for (int other = 0; queued < kQueuedEntries; ++other)
            queueEntry(db, QStringLiteral("poles"), QStringLiteral("elsewhere-%1").arg(other), queued++);
        transaction.commit();
    }

    // An area with its poles and fixtures, each with its sync entry, as entered on the device.
    void addArea(const QString& areaId, int records, const QString& projectId = QStringLiteral("p1"))
    {
        Database& db = service.database();
        Area area;
        area.id = areaId;
        area.projectId = projectId;
        area.name = areaId;
        DatabaseService::insertRow(db, QStringLiteral("areas"), area.toMap());
        queueEntry(db, QStringLiteral("areas"), areaId, queued++);
        for (int i = 0; i < records; ++i) {
            const Pole p = enteredAt(pole(areaId, i), i);
            DatabaseService::insertRow(db, QStringLiteral("poles"), p.toMap());
            queueEntry(db, QStringLiteral("poles"), p.id, queued++);
            const Fixture f = enteredAt(fixture(areaId, i), i);
            DatabaseService::insertRow(db, QStringLiteral("fixtures"), f.toMap());
            queueEntry(db, QStringLiteral("fixtures"), f.id, queued++);
        }
    }
};

// Written once per run: seeding takes seconds.
Store& largeFile()
{
    static Store* store = new Store;
    return *store;
}

void savePoleThroughRepository(benchmark::State& state)
{
    Store& store = largeFile();
    PoleRepository poles(store.queue);
    // The benchmark runs this function more than once on one file: ids go on counting.
    static int n = 0;
    for (auto _ : state)
        poles.insertPole(pole(kSavedArea, n++));
}

void savePoleRawInsert(benchmark::State& state)
{
    Database& db = largeFile().service.database();
    const QStringList columns = Pole::localColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql
        = QStringLiteral("INSERT INTO poles (%1) VALUES (%2)").arg(columns.join(u", "), marks.join(u", "));
    static int n = 0;
    for (auto _ : state) {
        Pole p = pole(kSavedArea, n++);
        p.id += QStringLiteral("-raw");
        const QVariantMap row = p.toMap();
        Transaction transaction(db);
        Statement stmt = db.prepare(sql);
        for (qsizetype i = 0; i < columns.size(); ++i)
            stmt.bindValue(int(i) + 1, row.value(columns[i]));
        stmt.run();
        transaction.commit();
    }
}

void loadAreaIntoRecords(benchmark::State& state)
{
    DatabaseService& service = largeFile().service;
    for (auto _ : state) {
        const QList<Pole> poles = service.polesOfArea(kLoadedArea);
        const QList<Fixture> fixtures = service.fixturesOfArea(kLoadedArea);
        benchmark::DoNotOptimize(poles.size() + fixtures.size());
    }
}

// The same, with no local time kept from an earlier read: the first load of an area in a run.
void loadAreaIntoRecordsFirstRead(benchmark::State& state)
{
    DatabaseService& service = largeFile().service;
    for (auto _ : state) {
        state.PauseTiming();
        LocalTimeReuse::forget();
        state.ResumeTiming();
        const QList<Pole> poles = service.polesOfArea(kLoadedArea);
        const QList<Fixture> fixtures = service.fixturesOfArea(kLoadedArea);
        benchmark::DoNotOptimize(poles.size() + fixtures.size());
    }
}

// The wrapper's share: the same rows as row maps, before the records' readers turn them into records.
void loadAreaRowMaps(benchmark::State& state)
{
    Database& db = largeFile().service.database();
    for (auto _ : state) {
        qsizetype seen = 0;
        for (const char* table : {"poles", "fixtures"}) {
            Statement stmt
                = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE areaId = ? ORDER BY createdAt DESC")
                                 .arg(QLatin1String(table)));
            stmt.bind(1, kLoadedArea);
            while (stmt.step())
                seen += stmt.row().size();
        }
        benchmark::DoNotOptimize(seen);
    }
}

// The same rows stepped with the bare C API, each column read once in its stored type.
void loadAreaRawSelect(benchmark::State& state)
{
    sqlite3* db = largeFile().service.database().handle();
    for (auto _ : state) {
        qint64 seen = 0;
        for (const char* sql : {"SELECT * FROM poles WHERE areaId = ? ORDER BY createdAt DESC",
                 "SELECT * FROM fixtures WHERE areaId = ? ORDER BY createdAt DESC"}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            const QByteArray area = kLoadedArea.toUtf8();
            sqlite3_bind_text(stmt, 1, area.constData(), int(area.size()), nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const int count = sqlite3_column_count(stmt);
                for (int c = 0; c < count; ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        seen += sqlite3_column_int64(stmt, c);
                        break;
                    case SQLITE_FLOAT:
                        seen += qint64(sqlite3_column_double(stmt, c));
                        break;
                    case SQLITE_TEXT:
                        seen += sqlite3_column_bytes(stmt, c);
                        break;
                    default:
                        break;
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
        benchmark::DoNotOptimize(seen);
    }
}

// What opening the audit reads besides its areas: the pole and fixture sums of each of its 50 areas.
void areaSumsOfAudit(benchmark::State& state)
{
    DatabaseService& service = largeFile().service;
    for (auto _ : state) {
        qint64 total = 0;
        for (const Area& area : service.areasOfProject(QStringLiteral("p1")))
            total += service.poleQuantityOfArea(area.id) + service.fixtureQuantityOfArea(area.id);
        benchmark::DoNotOptimize(total);
    }
}

// Seconds of the last delete of 2,000 + 2,000, or none yet.
double g_smallDeleteSeconds = -1;

// Deleting an area of n poles and n fixtures, each with its sync entry, from the large file: the
// rows go and every record gets its delete entry, in one transaction.
void deleteArea(benchmark::State& state)
{
    Store& store = largeFile();
    Database& db = store.service.database();
    AreaRepository areas(store.queue);
    const int records = int(state.range(0));
    // A delete that scans whole tables per record grows with the square of the area: at 10,000 it
    // would take many minutes.
    if (records > 2000 && g_smallDeleteSeconds > 5) {
        state.SkipWithError("skipped: 2,000 + 2,000 took over 5 s, so 10,000 + 10,000 would take minutes");
        return;
    }
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString areaId = QStringLiteral("deleted-%1-%2").arg(records).arg(n++);
        Transaction transaction(db);
        store.addArea(areaId, records);
        transaction.commit();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        areas.deleteArea(areaId);
        if (records == 2000)
            g_smallDeleteSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
}

} // namespace

BENCHMARK(savePoleThroughRepository)->Unit(benchmark::kMicrosecond);
BENCHMARK(savePoleRawInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadAreaIntoRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAreaIntoRecordsFirstRead)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAreaRowMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAreaRawSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(areaSumsOfAudit)->Unit(benchmark::kMillisecond);
// The home list's read of 10,000 own audits, newest first; Arg(0) drops the order's index first, as
// files before it were, Arg(1) keeps it.
void allProjectsOf10000(benchmark::State& state)
{
    static QTemporaryDir* dir = new QTemporaryDir;
    static DatabaseService* service = [] {
        auto* created = new DatabaseService({dir->filePath(QStringLiteral("audits")), dir->path()});
        AuditSeeds seeds;
        seeds.count = 10000;
        seeds.writeTo(*created);
        return created;
    }();
    Database& db = service->database();
    db.exec(state.range(0)
            ? QStringLiteral("CREATE INDEX IF NOT EXISTS idx_projects_updatedAt ON projects (updatedAt)")
            : QStringLiteral("DROP INDEX IF EXISTS idx_projects_updatedAt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(service->allProjects().size());
}

BENCHMARK(allProjectsOf10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Without the indexes a delete of 10,000 + 10,000 takes seconds: few iterations keep the run bounded.
BENCHMARK(deleteArea)->Arg(2000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(deleteArea)->Arg(10000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reads run in the time-zone setting the application gives itself at start-up.
int main(int argc, char** argv)
{
    pinLocalTimeZone();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

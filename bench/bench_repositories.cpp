// Costs of the repository layer against the bare SQLite work it wraps.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/database/Transaction.h"
#include "core/repositories/FixtureRepository.h"
#include "core/repositories/PoleRepository.h"
#include "core/repositories/SyncQueue.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/TimeText.h"

namespace {

struct Store
{
    QTemporaryDir dir;
    DatabaseService service{
        {dir.filePath(QStringLiteral("databases")), dir.filePath(QStringLiteral("legacy"))}};
    SyncQueue queue{service};

    Store()
    {
        Project project;
        project.id = QStringLiteral("p1");
        project.name = QStringLiteral("Mall");
        project.deviceId = QStringLiteral("Ann_dev1");
        project.creatorName = QStringLiteral("Ann");
        DatabaseService::insertRow(service.database(), QStringLiteral("projects"), project.toMap());
        Area area;
        area.id = QStringLiteral("a1");
        area.projectId = QStringLiteral("p1");
        area.name = QStringLiteral("Lot");
        DatabaseService::insertRow(service.database(), QStringLiteral("areas"), area.toMap());
    }
};

Pole pole(int n)
{
    Pole p;
    p.id = QStringLiteral("pole-%1").arg(n);
    p.areaId = QStringLiteral("a1");
    p.spaceName = QStringLiteral("P-%1").arg(n);
    p.height = 25;
    p.headWattage = 150;
    p.notes = QStringLiteral("Base cracked on the north side");
    return p;
}

void savePoleThroughRepository(benchmark::State& state)
{
    Store store;
    PoleRepository poles(store.queue);
    int n = 0;
    for (auto _ : state)
        poles.insertPole(pole(n++));
}

void savePoleRawInsert(benchmark::State& state)
{
    Store store;
    Database& db = store.service.database();
    const QStringList columns = Pole::localColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql
        = QStringLiteral("INSERT INTO poles (%1) VALUES (%2)").arg(columns.join(u", "), marks.join(u", "));
    int n = 0;
    for (auto _ : state) {
        const QVariantMap row = pole(n++).toMap();
        Transaction transaction(db);
        Statement stmt = db.prepare(sql);
        for (qsizetype i = 0; i < columns.size(); ++i)
            stmt.bindValue(int(i) + 1, row.value(columns[i]));
        stmt.run();
        transaction.commit();
    }
}

// Records entered by hand: half a minute apart, every other one edited ten minutes later. (Records
// made in one loop would share their times, which flatters any reuse of a converted time.)
template <class Record> Record enteredAt(Record record, int n)
{
    static const QDateTime start(QDate(2026, 11, 2), QTime(7, 30));
    record.createdAt = start.addSecs(30 * n).addMSecs(n % 1000);
    record.updatedAt = n % 2 ? record.createdAt.addSecs(600) : record.createdAt;
    return record;
}

// An exterior area of 2,000 poles next to 2,000 fixtures, written once per benchmark.
Store& bigArea()
{
    static Store* store = [] {
        auto* s = new Store;
        Database& db = s->service.database();
        Transaction transaction(db);
        for (int i = 0; i < 2000; ++i) {
            DatabaseService::insertRow(db, QStringLiteral("poles"), enteredAt(pole(i), i).toMap());
            Fixture f;
            f.id = QStringLiteral("fixture-%1").arg(i);
            f.areaId = QStringLiteral("a1");
            f.roomName = QStringLiteral("Room %1").arg(i % 40);
            f.quantity = 2;
            f.wattage = 32;
            DatabaseService::insertRow(db, QStringLiteral("fixtures"), enteredAt(f, i).toMap());
        }
        transaction.commit();
        return s;
    }();
    return *store;
}

void loadAreaIntoRecords(benchmark::State& state)
{
    DatabaseService& service = bigArea().service;
    for (auto _ : state) {
        const QList<Pole> poles = service.polesOfArea(QStringLiteral("a1"));
        const QList<Fixture> fixtures = service.fixturesOfArea(QStringLiteral("a1"));
        benchmark::DoNotOptimize(poles.size() + fixtures.size());
    }
}

// The same, with no local time kept from an earlier read: the first load of an area in a run.
void loadAreaIntoRecordsFirstRead(benchmark::State& state)
{
    DatabaseService& service = bigArea().service;
    for (auto _ : state) {
        state.PauseTiming();
        LocalTimeReuse::forget();
        state.ResumeTiming();
        const QList<Pole> poles = service.polesOfArea(QStringLiteral("a1"));
        const QList<Fixture> fixtures = service.fixturesOfArea(QStringLiteral("a1"));
        benchmark::DoNotOptimize(poles.size() + fixtures.size());
    }
}

// The wrapper's share: the same rows as row maps, before the records' readers turn them into records.
void loadAreaRowMaps(benchmark::State& state)
{
    Database& db = bigArea().service.database();
    for (auto _ : state) {
        qsizetype seen = 0;
        for (const char* table : {"poles", "fixtures"}) {
            Statement stmt
                = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE areaId = ? ORDER BY createdAt DESC")
                                 .arg(QLatin1String(table)));
            stmt.bind(1, QStringLiteral("a1"));
            while (stmt.step())
                seen += stmt.row().size();
        }
        benchmark::DoNotOptimize(seen);
    }
}

// The same rows stepped with the bare C API, each column read once in its stored type.
void loadAreaRawSelect(benchmark::State& state)
{
    sqlite3* db = bigArea().service.database().handle();
    for (auto _ : state) {
        qint64 seen = 0;
        for (const char* sql : {"SELECT * FROM poles WHERE areaId = ? ORDER BY createdAt DESC",
                 "SELECT * FROM fixtures WHERE areaId = ? ORDER BY createdAt DESC"}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, "a1", 2, nullptr);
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

} // namespace

BENCHMARK(savePoleThroughRepository)->Unit(benchmark::kMicrosecond);
BENCHMARK(savePoleRawInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadAreaIntoRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAreaIntoRecordsFirstRead)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAreaRowMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(loadAreaRawSelect)->Unit(benchmark::kMillisecond);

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

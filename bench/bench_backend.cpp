// Our backend client against the stand-in: the cost of the client over raw requests, the sync engine's
// push of a queue over the same raw loop, and how long a realtime change takes from the write to the
// other client's callback. The stand-in runs in its own
// process, as the real service would, so that its work is not counted as the client's.

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <stdexcept>
#include <vector>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "cloud/sync/CloudSyncEngine.h"
#include "cloud/sync/SupabaseAuditCloudClient.h"
#include "core/database/Transaction.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "support/AuditFixture.h"
#include "support/BackendTestClient.h"
#include "support/StandInProcess.h"

namespace {

// Benchmarks send pole rows to one shared backend process by three paths: the client's table
// query, hand-built HTTP posts, and the sync engine draining a local queue. The client and raw
// loops share a row builder and a count, so their times compare directly; the full rows of a
// queued device go through the raw loop as well, to set beside the engine's push. Each case signs
// in its own client before its requests, and writes go one after another, the next starting when
// the last has been answered. The remaining cases read the process's memory while a long queue
// drains, and time a change from one signed-in client to another.
constexpr int kUpserts = 1000;

const QString kAnonKey = QStringLiteral("bench-anon-key");

// Started with one company and one user.
StandInProcess& standIn()
{
    // Started by the first call and then shared by every benchmark in the run, so rows written by
    // one case are still there for the next. The user and password given here have to match those
    // that signedInClient() sends.
    static StandInProcess process(QStringLiteral(VORDA_BACKEND_STANDIN),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--anon-key"), kAnonKey,
            QStringLiteral("--company"), QStringLiteral("acme:ACME"), QStringLiteral("--user"),
            QStringLiteral("ann@acme.test:pw")});
    return process;
}

// Waits for the sign-in to finish before it returns, so callers can time requests without it. Null
// means that the client could not be created; the cases that use Fixture turn that into a skipped
// benchmark.
std::shared_ptr<SupabaseClient> signedInClient()
{
    auto created = SupabaseClient::create(BackendConfig{standIn().url(), kAnonKey}, fastBackendOptions());
    if (!created)
        return nullptr;
    std::shared_ptr<SupabaseClient> client = std::move(created).value();
    const QString email = QStringLiteral("ann@acme.test");
    const QString password = QStringLiteral("pw");
    auto signIn = client->auth().signInWithPassword(email, password);
    QCoro::waitFor(signIn);
    return client;
}

struct Fixture
{
    std::shared_ptr<SupabaseClient> client = signedInClient();
};

// The id repeats after 50 rows: 0 and 50 both give pole-0. A loop of 1,000 upserts therefore
// writes 50 different rows 20 times each, mostly updates of a row already there.
QJsonObject poleRow(int i)
{
    return QJsonObject{{"id", QStringLiteral("pole-%1").arg(i % 50)}, {"area_id", "area-1"},
        {"device_id", "Ann_device"}, {"space_name", "Lot A"}, {"material", 2}, {"color", 1}, {"shape", 0},
        {"height", 25.0}, {"is_tapered", false}, {"heads_per_pole", 2}, {"head_technology", 3},
        {"head_wattage", 150.0}, {"quantity", 1}, {"notes", "Bench"}, {"photo_urls", ""},
        {"created_at", "2026-12-16T10:00:00"}, {"updated_at", "2026-12-16T10:00:00"},
        {"synced_at", "2026-12-16T10:00:00"}};
}

void upsertsThroughClient(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.client) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    // Sign-in is done before this loop and is not timed. Each upsert is awaited before the next,
    // so the time is that of 1,000 sequential round trips, as in rawLoop().
    for (auto _ : state) {
        TableQuery table = fixture.client->table(QStringLiteral("acme_poles"));
        for (int i = 0; i < kUpserts; ++i)
            if (!QCoro::waitFor(table.upsert(poleRow(i))).ok())
                state.SkipWithError("upsert failed");
    }
}

// The request and body are taken by value because the coroutine keeps its parameters across the
// co_await. The network manager is only referenced and must outlive the task, which rawLoop()
// ensures by waiting for each one.
QCoro::Task<int> rawUpsert(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body)
{
    QNetworkReply* reply = network.post(request, body);
    co_await reply;
    // Read before the reply is given up for deletion. With no HTTP answer the attribute is empty
    // and gives 0, which the caller treats as a failure like any status but 201.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    co_return status;
}

// Posts each row as its own request, as a client loop without our client would.
void rawLoop(benchmark::State& state, const std::function<QJsonObject(int)>& rowAt)
{
    Fixture fixture;
    if (!fixture.client) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    // One manager serves all the requests, so connections can be reused and the loop does not pay
    // for a new one per row.
    QNetworkAccessManager network;
    QUrl url(standIn().url());
    url.setPath(QStringLiteral("/rest/v1/acme_poles"));
    url.setQuery(QStringLiteral("on_conflict=id"));
    QNetworkRequest request(url);
    request.setRawHeader("apikey", kAnonKey.toUtf8());
    request.setRawHeader(
        "Authorization", "Bearer " + fixture.client->auth().currentSession()->accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // Together with on_conflict=id this makes the post an upsert: a row whose id exists is merged
    // instead of refused. The minimal return keeps the row out of the answer.
    request.setRawHeader("Prefer", "resolution=merge-duplicates,return=minimal");
    for (auto _ : state) {
        for (int i = 0; i < kUpserts; ++i) {
            // The JSON is built inside the timed loop, so the raw figure includes serialising each
            // row as well as sending it.
            const QByteArray body = QJsonDocument(rowAt(i)).toJson(QJsonDocument::Compact);
            if (QCoro::waitFor(rawUpsert(network, request, body)) != 201)
                state.SkipWithError("upsert failed");
        }
    }
}

void upsertsRawNetworkManager(benchmark::State& state)
{
    // The same rows as upsertsThroughClient(), so the difference between the two is the client's
    // own cost.
    rawLoop(state, poleRow);
}

// A device with one audit, one area and its poles, every record still queued: the project and the area
// are two of the entries.
struct QueuedDevice
{
    // Declared before the engine, which holds plain pointers into it. Members are destroyed in
    // reverse order, so the engine goes first and its pointers stay valid for its whole life.
    AuditFixture local;
    std::shared_ptr<SupabaseClient> client = signedInClient();
    std::unique_ptr<CloudSyncEngine> engine;

    explicit QueuedDevice(int entries)
    {
        local.signIn();
        Project project;
        project.id = QStringLiteral("audit-bench");
        project.name = QStringLiteral("Bench Plaza");
        project.deviceId = local.settings.load().deviceTag();
        project.creatorName = QStringLiteral("Dana");
        local.projects->createProject(project);
        const QString areaId = local.addArea(project.id, QStringLiteral("Lot"), AreaType::exterior).id;
        // One transaction around all the poles saves a commit for each.
        Transaction seeding(local.database.database());
        // Starts at 2 for the project and the area already queued: 1,000 entries means 998 poles.
        for (int i = 2; i < entries; ++i)
            local.addPoles(areaId, 1);
        seeding.commit();
        std::shared_ptr<SupabaseClient> held = client;
        auto cloud = std::make_shared<SupabaseAuditCloudClient>(
            SupabaseAuditCloudClient::SilentRefresh{}, [held] { return held; });
        // The queue belongs to `local`, so the shared pointer gets a deleter that does nothing; an
        // ordinary one would delete a member of the fixture.
        engine
            = std::make_unique<CloudSyncEngine>(std::shared_ptr<SyncQueue>(&local.queue, [](SyncQueue*) {}),
                &local.settings, &local.company, cloud, nullptr);
    }

    // Runs until no more than `left` entries wait.
    void pushUntil(int left)
    {
        // The count is checked between runs, so a run may take the queue below `left`; a queue
        // already that short starts none. A failed run throws, since retrying it here could loop
        // without end.
        while (local.queue.pendingCount() > left)
            if (!QCoro::waitFor(engine->syncNow()))
                throw std::runtime_error("a run failed");
    }

    // The poles as the engine sends them.
    std::vector<QJsonObject> poleRows()
    {
        const QString tag = local.settings.load().deviceTag();
        std::vector<QJsonObject> rows;
        for (const Pole& pole :
            local.database.polesOfArea(local.database.areasOfProject("audit-bench").first().id))
            rows.push_back(pole.toCloudRow(tag));
        return rows;
    }
};

// The yardstick of the engine's push: the same full pole rows through the raw loop, each a new row.
void upsertsRawFullPoleRows(benchmark::State& state)
{
    // The two extra entries are the project and the area, which leaves exactly 1,000 poles for the
    // indexes 0 to 999 that rawLoop() asks for.
    QueuedDevice device(kUpserts + 2);
    const std::vector<QJsonObject> rows = device.poleRows();
    rawLoop(state, [&rows](int i) { return rows.at(std::size_t(i)); });
}

// 1,000 queued entries pushed by the sync engine, run after run of 50, until the queue is empty.
void queuePushedByEngine(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that it can be destroyed at a chosen point: seeding, sign-in and
        // teardown all fall in paused time, and only the push is measured.
        auto device = std::make_unique<QueuedDevice>(kUpserts);
        state.ResumeTiming();
        try {
            device->pushUntil(0);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
        state.PauseTiming();
        device.reset();
        state.ResumeTiming();
    }
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read whole and then split. A line such
    // as "VmRSS:   1234 kB" loses its six-character label, is trimmed, and gives 1234. The result
    // is -1 when the file or the line is not there.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The engine's memory over a queue of 10,000: resident size once 1,000 entries are pushed and once all are.
void engineMemoryOver10000Entries(benchmark::State& state)
{
    for (auto _ : state) {
        QueuedDevice device(10000);
        try {
            // Leaves 9,000 of 10,000, so 1,000 have gone. The reading is of the whole process,
            // local database included, so the change between the two counters says more than
            // either alone.
            device.pushUntil(9000);
            state.counters["rss_after_1000_kb"] = double(residentKb());
            device.pushUntil(0);
            state.counters["rss_after_10000_kb"] = double(residentKb());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    }
}

void realtimeWriteToOtherClient(benchmark::State& state)
{
    Fixture fixture;
    auto other = signedInClient();
    if (!fixture.client || !other) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    RealtimeChannel* channel = other->realtime().channel(QStringLiteral("acme_data_bench"));
    PostgresChangesFilter filter;
    filter.table = QStringLiteral("acme_poles");
    QElapsedTimer clock;
    std::vector<qint64> latencies;
    bool arrived = false;
    // Declared after the variables that the callback captures, so it is destroyed before them and
    // the connection ends while they still exist.
    QObject context;
    QObject::connect(
        channel->listenToPostgresChanges(filter, &context), &PostgresChangesListener::changed, &context, [&] {
            latencies.push_back(clock.nsecsElapsed());
            arrived = true;
        });
    channel->subscribe();
    // The first write waits for the join; a change made earlier could pass unseen, and its
    // iteration would wait for a callback that never comes.
    while (channel->state() != RealtimeChannel::State::Joined)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    TableQuery table = fixture.client->table(QStringLiteral("acme_poles"));
    int i = 0;
    for (auto _ : state) {
        // Cleared before the write because the wait for the upsert runs the event loop, and the
        // change may arrive during it. Clearing it afterwards could lose that arrival and leave
        // the loop below waiting.
        arrived = false;
        clock.start();
        QCoro::waitFor(table.upsert(poleRow(i++)));
        while (!arrived)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::sort(latencies.begin(), latencies.end());
    // With 500 latencies this takes index 250 of the sorted list, the upper of the two middle
    // values, and turns nanoseconds into microseconds.
    if (!latencies.empty())
        state.counters["median_us"] = static_cast<double>(latencies[latencies.size() / 2]) / 1000.0;
}

} // namespace

BENCHMARK(upsertsThroughClient)->Unit(benchmark::kMillisecond);
BENCHMARK(upsertsRawNetworkManager)->Unit(benchmark::kMillisecond);
BENCHMARK(upsertsRawFullPoleRows)->Unit(benchmark::kMillisecond);
BENCHMARK(queuePushedByEngine)->Unit(benchmark::kMillisecond);
// A single iteration, as each one seeds and drains 10,000 entries and would overwrite the counters
// of the one before.
BENCHMARK(engineMemoryOver10000Entries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(realtimeWriteToOtherClient)->Unit(benchmark::kMicrosecond)->Iterations(500);

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, since their network requests and waits depend on the
    // Qt event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

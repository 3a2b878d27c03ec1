// Our backend client against the stand-in: the cost of the client over raw requests, and how long a
// realtime change takes from the write to the other client's callback. The stand-in runs in its own
// process, as the real service would, so that its work is not counted as the client's.

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "cloud/backend/AuthClient.h"
#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "support/BackendTestClient.h"

namespace {

constexpr int kUpserts = 1000;

const QString kAnonKey = QStringLiteral("bench-anon-key");

// The stand-in's executable, started with one company and one user; the first line it prints is
// the address it listens on.
class StandInProcess
{
public:
    StandInProcess()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VORDA_BACKEND_STANDIN),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--anon-key"), kAnonKey,
                QStringLiteral("--company"), QStringLiteral("acme:ACME"), QStringLiteral("--user"),
                QStringLiteral("ann@acme.test:pw")});
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        m_url = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~StandInProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

StandInProcess& standIn()
{
    static StandInProcess process;
    return process;
}

std::shared_ptr<SupabaseClient> signedInClient()
{
    auto created = SupabaseClient::create(BackendConfig{standIn().url(), kAnonKey}, fastBackendOptions());
    if (!created)
        return nullptr;
    std::shared_ptr<SupabaseClient> client = created.takeValue();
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
    for (auto _ : state) {
        TableQuery table = fixture.client->table(QStringLiteral("acme_poles"));
        for (int i = 0; i < kUpserts; ++i)
            if (!QCoro::waitFor(table.upsert(poleRow(i))).ok())
                state.SkipWithError("upsert failed");
    }
}

QCoro::Task<int> rawUpsert(QNetworkAccessManager& network, QNetworkRequest request, QByteArray body)
{
    QNetworkReply* reply = network.post(request, body);
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    co_return status;
}

void upsertsRawNetworkManager(benchmark::State& state)
{
    Fixture fixture;
    if (!fixture.client) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    QNetworkAccessManager network;
    QUrl url(standIn().url());
    url.setPath(QStringLiteral("/rest/v1/acme_poles"));
    url.setQuery(QStringLiteral("on_conflict=id"));
    QNetworkRequest request(url);
    request.setRawHeader("apikey", kAnonKey.toUtf8());
    request.setRawHeader(
        "Authorization", "Bearer " + fixture.client->auth().currentSession()->accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Prefer", "resolution=merge-duplicates,return=minimal");
    for (auto _ : state) {
        for (int i = 0; i < kUpserts; ++i) {
            const QByteArray body = QJsonDocument(poleRow(i)).toJson(QJsonDocument::Compact);
            if (QCoro::waitFor(rawUpsert(network, request, body)) != 201)
                state.SkipWithError("upsert failed");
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
    QObject context;
    channel->onPostgresChanges(filter, &context, [&](const RealtimeChange&) {
        latencies.push_back(clock.nsecsElapsed());
        arrived = true;
    });
    channel->subscribe();
    while (channel->state() != RealtimeChannel::State::Joined)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    TableQuery table = fixture.client->table(QStringLiteral("acme_poles"));
    int i = 0;
    for (auto _ : state) {
        arrived = false;
        clock.start();
        QCoro::waitFor(table.upsert(poleRow(i++)));
        while (!arrived)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        state.counters["median_us"] = static_cast<double>(latencies[latencies.size() / 2]) / 1000.0;
}

} // namespace

BENCHMARK(upsertsThroughClient)->Unit(benchmark::kMillisecond);
BENCHMARK(upsertsRawNetworkManager)->Unit(benchmark::kMillisecond);
BENCHMARK(realtimeWriteToOtherClient)->Unit(benchmark::kMicrosecond)->Iterations(500);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

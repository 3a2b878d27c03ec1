// Two installations of one company on the backend stand-in over loopback: how long a pole changed and
// pushed by one takes to reach the other's open area, from the cloud write to the list that the area
// screen is handed (written to the local database first). 200 changes, median and 99th percentile.

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/state/services/LiveSyncService.h"
#include "model/Area.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "support/BackendStandIn.h"
#include "support/LiveDevice.h"

namespace {

constexpr int kChanges = 200;

void changeToTheOthersOpenArea(benchmark::State& state)
{
    BackendStandIn standIn;
    standIn.start();
    const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
    const auto annUser = standIn.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
    const auto bobUser = standIn.addUser(QStringLiteral("bob@acme.test"), QStringLiteral("pw"), company);
    LiveDevice ann(standIn, {annUser.email, QStringLiteral("Ann"), company, annUser.companyUserId});
    LiveDevice bob(standIn, {bobUser.email, QStringLiteral("Bob"), company, bobUser.companyUserId});

    Project audit;
    audit.name = QStringLiteral("Bench site");
    audit.deviceId = ann.deviceTag();
    audit.creatorName = QStringLiteral("Ann");
    audit.creatorUserId = annUser.companyUserId;
    ann.saveProject(audit);
    const Area lot{.projectId = audit.id, .name = QStringLiteral("Lot"), .areaType = AreaType::exterior};
    ann.saveArea(lot);
    Pole pole;
    pole.areaId = lot.id;
    ann.savePole(pole);
    ann.push();

    auto live = bob.live();
    QCoro::waitFor(live->enterProject(audit.id));
    QCoro::waitFor(live->enterArea(audit.id, lot.id));
    RealtimeChannel* data = bob.client().realtime().channel(QStringLiteral("acme_data_") + audit.id);
    while (data->state() != RealtimeChannel::State::Joined)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QString wanted;
    bool arrived = false;
    QObject context;
    QObject::connect(&live->areaDetailSync(), &AreaDetailLiveSync::polesStream, &context,
        [&](const QList<Pole>& poles) {
            for (const Pole& p : poles)
                if (p.id == pole.id && p.spaceName == wanted)
                    arrived = true;
        });

    std::vector<qint64> latencies;
    QElapsedTimer clock;
    int i = 0;
    for (auto _ : state) {
        Pole changed = pole.copyWith();
        wanted = QStringLiteral("P-%1").arg(i++);
        changed.spaceName = wanted;
        arrived = false;
        clock.start();
        QCoro::waitFor(ann.client().table(QStringLiteral("acme_poles")).upsert(changed.toCloudRow(ann.deviceTag())));
        while (!arrived && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        latencies.push_back(clock.nsecsElapsed());
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_ms"] = static_cast<double>(latencies[latencies.size() / 2]) / 1e6;
        state.counters["p99_ms"] = static_cast<double>(latencies[latencies.size() * 99 / 100]) / 1e6;
    }
}

} // namespace

BENCHMARK(changeToTheOthersOpenArea)->Unit(benchmark::kMillisecond)->Iterations(kChanges);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

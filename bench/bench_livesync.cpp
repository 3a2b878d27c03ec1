// Two installations of one company on the backend stand-in over loopback: how long a pole changed in the
// cloud by one takes to be painted on the other's open area screen, in an area of 1, 500 and 2,000 poles.
// Bob has Ann's audit open from the team list, its area screen in a window of its own under the offscreen
// platform; the change runs through Bob's realtime channel, his live-sync handler and his local writer as
// in the application. Each of 200 changes is timed from Ann's write to the paint of the pole's card with
// the new name; the same run also gives the time to the list handed to the screen (written to the local
// database first) and, as the yardstick, the write's own round trip. Medians and 99th percentiles, and
// the commits and pole rows Bob's database took per change.

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "cloud/backend/RealtimeChannel.h"
#include "cloud/backend/RealtimeClient.h"
#include "cloud/backend/SupabaseClient.h"
#include "core/database/DatabaseService.h"
#include "core/services/LiveSyncService.h"
#include "model/Area.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/RecordCard.h"
#include "support/BackendStandIn.h"
#include "support/DatabaseWrites.h"
#include "support/LiveDevice.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

namespace {

constexpr int kChanges = 200;

// Sees a paint of one card, or of a widget inside it, once the card shows the wanted title.
class PaintWatch : public QObject
{
public:
    RecordCard* card = nullptr;
    QString wanted;
    const QElapsedTimer* clock = nullptr;
    qint64 paintedAt = -1;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && card && event->type() == QEvent::Paint && card->content().title == wanted)
            for (QObject* up = watched; up; up = up->parent())
                if (up == card) {
                    painted = true;
                    paintedAt = clock->nsecsElapsed();
                    break;
                }
        return QObject::eventFilter(watched, event);
    }
};

double percentile(std::vector<qint64> values, int percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return static_cast<double>(values[values.size() * percent / 100]) / 1e6;
}

void waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void changeToTheOthersPaintedRow(benchmark::State& state)
{
    const int poles = int(state.range(0));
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
    ann.push();
    // The area's poles in the cloud at once, a millisecond apart; the newest, on top of Bob's list, is the
    // one that changes.
    Pole pole;
    QJsonArray rows;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < poles; ++i) {
        Pole seeded;
        seeded.areaId = lot.id;
        seeded.spaceName = QStringLiteral("P-start-%1").arg(i);
        seeded.createdAt = start.addMSecs(i);
        seeded.updatedAt = seeded.createdAt;
        rows.append(seeded.toCloudRow(ann.deviceTag()));
        pole = seeded;
        if (rows.size() == 500 || i + 1 == poles) {
            const BackendStatus written
                = QCoro::waitFor(ann.client().table(QStringLiteral("acme_poles")).upsert(rows));
            if (!written.ok()) {
                state.SkipWithError("the poles were not seeded");
                return;
            }
            rows = QJsonArray();
        }
    }

    QWidget window;
    window.resize(1000, 760);
    auto* navigator = new Navigator(&bob.providers(),
        {{AppRoutes::home, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }},
            {AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build}},
        NavigatorOptions{0, 0}, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    navigator->push(AppRoutes::home);
    window.show();

    auto live = bob.live();
    QCoro::waitFor(live->enterProject(audit.id));
    navigator->push(AppRoutes::areaLocation(audit.id, lot.id, true));
    auto* screen = qobject_cast<AreaDetailScreen*>(navigator->currentPage());
    if (!screen) {
        state.SkipWithError("Bob's area screen did not open");
        return;
    }
    waitUntil([&] { return !screen->state().isLoading; }, 30000);
    screen->selectTab(AreaDetailScreen::Tab::poles);
    RealtimeChannel* data = bob.client().realtime().channel(QStringLiteral("acme_data_") + audit.id);
    waitUntil(
        [&] { return screen->card(pole.id) && data->state() == RealtimeChannel::State::Joined; }, 30000);
    if (!screen->card(pole.id) || data->state() != RealtimeChannel::State::Joined) {
        state.SkipWithError("Bob's area screen did not show the pole");
        return;
    }
    // The join reads everything open once more, for most of a second at 2,000 poles: a change timed
    // while that runs times the opening of the area, not a live change.
    waitUntil([&] { return live->status() == LiveSyncStatus::synced; }, 30000);

    QElapsedTimer clock;
    PaintWatch watch;
    watch.clock = &clock;
    QCoreApplication::instance()->installEventFilter(&watch);
    qint64 listedAt = -1;
    QObject context;
    QObject::connect(
        &live->areaDetailSync(), &AreaDetailLiveSync::polesStream, &context, [&](const QList<Pole>& listed) {
            for (const Pole& p : listed)
                if (listedAt < 0 && p.id == pole.id && p.spaceName == watch.wanted)
                    listedAt = clock.nsecsElapsed();
        });

    if (screen->state().poles.size() != poles) {
        state.SkipWithError("Bob's area screen did not show every pole");
        return;
    }
    DatabaseWrites bobWrites(bob.database().database());
    std::vector<qint64> toPaint;
    std::vector<qint64> toList;
    std::vector<qint64> writes;
    int i = 0;
    for (auto _ : state) {
        Pole changed = pole.copyWith();
        changed.spaceName = QStringLiteral("P-%1").arg(i++);
        watch.wanted = changed.spaceName;
        watch.card = screen->card(pole.id);
        watch.painted = false;
        listedAt = -1;
        clock.start();
        QCoro::waitFor(
            ann.client().table(QStringLiteral("acme_poles")).upsert(changed.toCloudRow(ann.deviceTag())));
        writes.push_back(clock.nsecsElapsed());
        waitUntil([&] { return watch.painted; }, 5000);
        if (!watch.painted || listedAt < 0) {
            state.SkipWithError("a change was not painted within 5 s");
            break;
        }
        toPaint.push_back(watch.paintedAt);
        toList.push_back(listedAt);
    }
    // Whatever the change set going after the paint (the counts of the audit's areas) is its own too.
    waitUntil([] { return false; }, 200);
    QCoreApplication::instance()->removeEventFilter(&watch);
    const double changes = std::max<double>(1, double(toPaint.size()));
    state.counters["commits_per_change"] = bobWrites.commits() / changes;
    state.counters["pole_rows_per_change"] = bobWrites.rowsWritten(QStringLiteral("poles")) / changes;
    state.counters["paint_median_ms"] = percentile(toPaint, 50);
    state.counters["paint_p99_ms"] = percentile(toPaint, 99);
    state.counters["list_median_ms"] = percentile(toList, 50);
    state.counters["list_p99_ms"] = percentile(toList, 99);
    state.counters["write_median_ms"] = percentile(writes, 50);
    state.counters["write_p99_ms"] = percentile(writes, 99);
}

} // namespace

BENCHMARK(changeToTheOthersPaintedRow)
    ->Arg(1)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kChanges);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerFonts();
    AppTheme::apply(buildAppTheme());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The pole editor on a stored pole with 12 floods and 40 assigned fixtures: from the push of its route
// to the first paint of its form, and the save of that pole (pole, floods, assignments and their sync
// entries in one transaction). A real database in a temporary folder, under the offscreen platform.

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <memory>

#include "core/controllers/PoleEditorController.h"
#include "core/repositories/PoleFloodRepository.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/pole/PoleEditorScreen.h"
#include "support/ScreenBench.h"
#include "support/model/ModelSamples.h"
#include "ui/editor/EditorDependencies.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"

namespace {

// The pole editor's world, with the area screen a pole is opened from; a paint counts once it is inside
// the editor's form, or inside the area screen while `waitForArea` is set.
class SeededPole : public ScreenBench
{
public:
    SeededPole()
        : ScreenBench({.window = QSize(800, 1000),
            .routes = {{AppRoutes::pole, RouteTransition::FadeSlide, &PoleEditorScreen::build},
                {AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build}},
            .moreProviders = areaScreenProviders(),
            .paints = [this](const QObject* o) {
                return o->objectName()
                    == (waitForArea ? QLatin1String("area_screen") : QLatin1String("pole_form"));
            }})
    {
        Pole p{.areaId = audit.exteriorId,
            .spaceName = QStringLiteral("North Yard"),
            .height = 30.0,
            .quantity = 1};
        p.floodsPerPole = 12;
        audit.poles.insertPole(p);
        poleId = p.id;
        PoleFloodRepository floods(audit.queue);
        for (int i = 0; i < 12; ++i) {
            floods.insertFlood(PoleFlood{.poleId = p.id, .wattage = 100.0 + i});
        }
        for (int i = 0; i < 40; ++i) {
            Fixture f = samples::wallPack(audit.exteriorId, QStringLiteral("Fixture %1").arg(i));
            f.poleId = p.id;
            audit.fixtures.insertFixture(f);
        }
    }

    QString poleId;
    bool waitForArea = false;
};

std::unique_ptr<SeededPole> g_pole;

// The push of the pole's route to the first paint inside its form: what is timed, and what a profile
// collects (`--toggle-collect='*pushPoleToPaint*'`), so never inlined.
[[gnu::noinline]] bool pushPoleToPaint(SeededPole& s)
{
    s.watch.painted = false;
    s.navigator->pushPage(AppRoutes::poleLocation(QStringLiteral("audit-1"), s.audit.exteriorId, s.poleId));
    return s.waitForPaint();
}

// One open, timed, and the pop after it; false when the pole was not shown.
bool openOnce(SeededPole& s, double& wallMs, double& cpuMs)
{
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const bool painted = pushPoleToPaint(s);
    wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    cpuMs = (threadCpuSeconds() - cpuBefore) * 1e3;
    auto* screen = qobject_cast<PoleEditorScreen*>(s.navigator->currentPage());
    const bool shown = painted && screen && screen->controller()->floods().size() == 12
        && screen->controller()->assignedFixtures().size() == 40;
    s.navigator->pop();
    s.settle();
    return shown;
}

void openPoleToFirstPaint(benchmark::State& state)
{
    SeededPole& s = *g_pole;
    // The first open in a process also pays for what is done once (the style sheet's rules for each kind
    // of widget, the glyphs of its fonts): about twice a later one. It is what the first pole of a
    // session waits for, so it is given on its own, and the iterations are the opens after it; folded into
    // their mean it moved the figure with the number of iterations and repetitions.
    static double firstWallMs = -1;
    static double firstCpuMs = 0;
    if (firstWallMs < 0) {
        // As in the application, the first pole comes from its area's screen, which has met much of what
        // a screen does once (the fonts of its sizes, the common widgets' rules) before.
        s.waitForArea = true;
        s.watch.painted = false;
        s.navigator->pushPage(AppRoutes::areaLocation(QStringLiteral("audit-1"), s.audit.exteriorId, false));
        const bool areaShown = s.waitForPaint();
        s.settle();
        s.waitForArea = false;
        const bool shown = areaShown && openOnce(s, firstWallMs, firstCpuMs);
        s.navigator->pop();
        s.settle();
        if (!shown) {
            state.SkipWithError("the area or the pole was not shown");
            return;
        }
    }
    double cpuMs = 0;
    for (auto _ : state) {
        double wallMs = 0;
        double iterationCpuMs = 0;
        const bool shown = openOnce(s, wallMs, iterationCpuMs);
        state.SetIterationTime(wallMs / 1e3);
        cpuMs += iterationCpuMs;
        if (!shown) {
            state.SkipWithError("the pole was not shown");
            return;
        }
    }
    state.counters["openCpuMs"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    state.counters["firstOpenMs"] = firstWallMs;
    state.counters["firstOpenCpuMs"] = firstCpuMs;
}

void savePole(benchmark::State& state)
{
    SeededPole& s = *g_pole;
    timeEditorSaves<PoleEditorController>(state, [&s] {
        return std::make_unique<PoleEditorController>(QStringLiteral("audit-1"), s.audit.exteriorId, s.poleId,
            false, poleEditorDependencies(*s.providers));
    });
}

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(
        argc, argv,
        [] {
            g_pole = std::make_unique<SeededPole>();
            benchmark::RegisterBenchmark("openPoleToFirstPaint/12floods/40fixtures", openPoleToFirstPaint)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            benchmark::RegisterBenchmark("savePole/12floods/40fixtures", savePole)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        },
        [] { g_pole.reset(); });
}

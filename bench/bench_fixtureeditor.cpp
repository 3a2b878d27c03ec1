// The fixture editor on a stored fixture with both label photos and three more, in an area of 60
// fixtures and an audit of 10 templates: from the push of its route to the first paint of its form,
// and the save of that fixture (fixture, photo queue entries and smart defaults in one transaction).
// A real database in a temporary folder, under the offscreen platform.

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <memory>

#include "core/controllers/FixtureEditorController.h"
#include "core/repositories/TemplateRepository.h"
#include "screens/fixture/FixtureEditorScreen.h"
#include "support/ScreenBench.h"
#include "support/model/ModelSamples.h"
#include "ui/editor/EditorDependencies.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"

namespace {

// The fixture editor's world; a paint counts once it is inside the editor's form.
class SeededFixture : public ScreenBench
{
public:
    SeededFixture()
        : ScreenBench({.window = QSize(1100, 900),
            .routes = {{AppRoutes::fixture, RouteTransition::Fade, &FixtureEditorScreen::build}},
            .paints = [](const QObject* o) { return o->objectName() == QLatin1String("fixture_form"); }})
    {
        for (int i = 0; i < 60; ++i) {
            audit.fixtures.insertFixture(
                samples::recessedCans(audit.interiorId, QStringLiteral("Suite %1").arg(i)));
        }
        TemplateRepository templates(audit.database, audit.cloud.get(), audit.company);
        for (int i = 0; i < 10; ++i) {
            const Fixture t = samples::recessedCans(audit.interiorId, QStringLiteral("Template %1").arg(i));
            templates.insertLocalFixtureTemplate(QStringLiteral("audit-1"),
                QStringLiteral("Template %1").arg(i),
                QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(t.toMap())).toJson()));
        }
        Fixture f = samples::recessedCans(audit.interiorId, QStringLiteral("Lobby"));
        f.fixturePhotoUrl = QStringLiteral("/nonexistent/VORDA Audits/a/b/label.jpg");
        f.lampPhotoUrl = QStringLiteral("/nonexistent/VORDA Audits/a/b/lamp.jpg");
        f.fixturePartNumber = QStringLiteral("P/N: LX-400 | Acme");
        f.photoUrls = {QStringLiteral("/nonexistent/VORDA Audits/a/b/1.jpg"),
            QStringLiteral("/nonexistent/VORDA Audits/a/b/2.jpg"),
            QStringLiteral("/nonexistent/VORDA Audits/a/b/3.jpg")};
        audit.fixtures.insertFixture(f);
        fixtureId = f.id;
    }

    QString fixtureId;
};

std::unique_ptr<SeededFixture> g_fixture;

void openFixtureToFirstPaint(benchmark::State& state)
{
    SeededFixture& s = *g_fixture;
    double openCpu = 0;
    for (auto _ : state) {
        s.watch.painted = false;
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        s.navigator->pushPage(
            AppRoutes::fixtureLocation(QStringLiteral("audit-1"), s.audit.interiorId, s.fixtureId, false));
        const bool painted = s.waitForPaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        openCpu += threadCpuSeconds() - cpuBefore;
        auto* screen = qobject_cast<FixtureEditorScreen*>(s.navigator->currentPage());
        if (!painted || !screen || screen->controller().isNew()) {
            state.SkipWithError("the fixture was not shown");
            return;
        }
        s.navigator->pop();
        s.settle();
    }
    // The CPU column also holds the pop after each open; this is the open alone, in ms.
    state.counters["openCpuMs"] = benchmark::Counter(openCpu * 1e3, benchmark::Counter::kAvgIterations);
}

void saveFixture(benchmark::State& state)
{
    SeededFixture& s = *g_fixture;
    timeEditorSaves<FixtureEditorController>(state, [&s] {
        return std::make_unique<FixtureEditorController>(QStringLiteral("audit-1"), s.audit.interiorId,
            s.fixtureId, false, fixtureEditorDependencies(*s.providers));
    });
}

} // namespace

int main(int argc, char** argv)
{
    return runScreenBenchmarks(
        argc, argv,
        [] {
            g_fixture = std::make_unique<SeededFixture>();
            benchmark::RegisterBenchmark(
                "openFixtureToFirstPaint/5photos/60fixtures/10templates", openFixtureToFirstPaint)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            benchmark::RegisterBenchmark("saveFixture/5photos", saveFixture)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        },
        [] { g_fixture.reset(); });
}

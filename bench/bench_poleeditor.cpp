// The pole editor on a stored pole with 12 floods and 40 assigned fixtures: from the push of its route
// to the first paint of its form, and the save of that pole (pole, floods, assignments and their sync
// entries in one transaction). A real database in a temporary folder, under the offscreen platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <memory>

#include "core/providers/ProviderContainer.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/settings/CurrentCompany.h"
#include "core/state/CoreProviders.h"
#include "core/state/PoleEditorController.h"
#include "core/state/services/ServiceProviders.h"
#include "screens/pole/PoleEditorScreen.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "support/AuditFixture.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"

namespace {

// Sees the first paint of a widget inside the pole editor's form.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (QObject* up = watched; up; up = up->parent()) {
                if (up->objectName() == QLatin1String("pole_form")) {
                    painted = true;
                    break;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class SeededPole
{
public:
    SeededPole()
    {
        fixture.signIn();
        fixture.seedAudit();
        Pole p {.areaId = fixture.exteriorId, .spaceName = QStringLiteral("North Yard"), .height = 30.0, .quantity = 1};
        p.floodsPerPole = 12;
        fixture.poles.insertPole(p);
        poleId = p.id;
        PoleFloodRepository floods(fixture.queue);
        for (int i = 0; i < 12; ++i) {
            floods.insertFlood(PoleFlood {.poleId = p.id, .wattage = 100.0 + i});
        }
        for (int i = 0; i < 40; ++i) {
            Fixture f {.areaId = fixture.exteriorId, .roomName = QStringLiteral("Fixture %1").arg(i),
                .fixtureType = FixtureType::wallPack, .quantity = 1, .lampTechnology = LampTechnology::led,
                .lampsPerFixture = 1, .colorTemperature = ColorTemperature::k4000, .wattage = 40,
                .mountingType = MountingType::wall, .mountingSurface = MountingSurface::concrete,
                .controlType = ControlType::photocell, .voltage = Voltage::v120};
            f.poleId = p.id;
            fixture.fixtures.insertFixture(f);
        }
        providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride> {
            localDbProvider.overrideWithValue(&fixture.database),
            settingsStoreProvider.overrideWithValue(&fixture.settings),
            areaRepositoryProvider.overrideWithValue(fixture.areas),
            projectRepositoryProvider.overrideWithValue(fixture.projects),
            liveSyncProvider.overrideWithValue(live),
            syncEngineProvider.overrideWithValue(engine),
            photoUploadQueueProvider.overrideWithValue(photos),
            currentCompanyProvider.overrideWithValue(&company),
        });
        window = std::make_unique<QWidget>();
        window->resize(800, 1000);
        navigator = new Navigator(providers.get(),
            {{AppRoutes::home, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }},
                {AppRoutes::pole, RouteTransition::FadeSlide, &PoleEditorScreen::build}},
            NavigatorOptions {0, 0}, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        navigator->push(AppRoutes::home);
        window->show();
        settle();
        QCoreApplication::instance()->installEventFilter(&watch);
    }
    ~SeededPole() { QCoreApplication::instance()->removeEventFilter(&watch); }

    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    AuditFixture fixture;
    CurrentCompany company;
    std::shared_ptr<FakeLiveSyncService> live = std::make_shared<FakeLiveSyncService>();
    std::shared_ptr<FakeSyncEngine> engine = std::make_shared<FakeSyncEngine>();
    std::shared_ptr<PhotoUploadQueue> photos = std::make_shared<PhotoUploadQueue>(fixture.database);
    std::unique_ptr<ProviderContainer> providers;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    PaintWatch watch;
    QString poleId;
};

std::unique_ptr<SeededPole> g_pole;

void openPoleToFirstPaint(benchmark::State& state)
{
    SeededPole& s = *g_pole;
    for (auto _ : state) {
        s.watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        s.navigator->pushPage(AppRoutes::poleLocation(QStringLiteral("audit-1"), s.fixture.exteriorId, s.poleId));
        QElapsedTimer guard;
        guard.start();
        while (!s.watch.painted && guard.elapsed() < 20000) {
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        auto* screen = qobject_cast<PoleEditorScreen*>(s.navigator->currentPage());
        if (!s.watch.painted || !screen || screen->controller()->floods().size() != 12
            || screen->controller()->assignedFixtures().size() != 40) {
            state.SkipWithError("the pole was not shown");
            return;
        }
        s.navigator->pop();
        s.settle();
    }
}

void savePole(benchmark::State& state)
{
    SeededPole& s = *g_pole;
    for (auto _ : state) {
        state.PauseTiming();
        PoleEditorController editor(QStringLiteral("audit-1"), s.fixture.exteriorId, s.poleId, false,
            {.database = &s.fixture.database, .settings = &s.fixture.settings, .projects = s.fixture.projects,
                .areas = s.fixture.areas, .poles = s.providers->read(poleRepositoryProvider),
                .floods = s.providers->read(poleFloodRepositoryProvider),
                .fixtures = s.providers->read(fixtureRepositoryProvider), .photos = s.photos, .syncEngine = s.engine});
        editor.load();
        editor.setText(PoleEditorController::Text::notes, QStringLiteral("checked %1").arg(state.iterations()));
        bool finished = false;
        QObject::connect(&editor, &PoleEditorController::finished, &editor, [&finished] { finished = true; });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto task = editor.save();
        QCoro::waitFor(task);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!finished) {
            state.SkipWithError("the save did not finish");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    AppFonts::registerFonts();
    AppTheme::apply(buildAppTheme());
    g_pole = std::make_unique<SeededPole>();
    benchmark::RegisterBenchmark("openPoleToFirstPaint/12floods/40fixtures", openPoleToFirstPaint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("savePole/12floods/40fixtures", savePole)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pole.reset();
    return 0;
}

/*
 * Builds the application and the seeded world in which a screen is opened and timed, and tells
 * when the awaited paint arrives. runScreenBenchmarks makes the QApplication, fonts and theme
 * before setUp, because a ScreenBench creates and shows a window at once. From then on an
 * application-wide event filter raises watch.painted, and waitForPaint turns the event loop until
 * it does. The flag stays raised, so a caller must clear it before waiting for another paint.
 */
#include "support/ScreenBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <ctime>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "cloud/lookup/LookupProviders.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/services/CoreProviders.h"
#include "core/services/ServiceProviders.h"
#include "support/screens/ScreenHarness.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakePresenceService.h"
#include "support/services/FakeSyncEngine.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!painted && counts && event->type() == QEvent::Paint && watched->isWidgetType()) {
        // A paint may reach only a child: for a label inside a card that `counts` accepts, the
        // climb goes from label to card and matches there.
        for (const QObject* up = watched; up; up = up->parent()) {
            if (counts(up)) {
                painted = true;
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

ScreenBench::ScreenBench(Options options)
    : live(std::make_shared<FakeLiveSyncService>())
    , engine(std::make_shared<FakeSyncEngine>())
{
    audit.signIn();
    audit.seedAudit();
    photos = std::make_shared<PhotoUploadQueue>(audit.database);
    std::vector<ProviderOverride> overrides{
        localDbProvider.overrideWithValue(&audit.database),
        settingsStoreProvider.overrideWithValue(&audit.settings),
        areaRepositoryProvider.overrideWithValue(audit.areas),
        projectRepositoryProvider.overrideWithValue(audit.projects),
        liveSyncProvider.overrideWithValue(live),
        syncEngineProvider.overrideWithValue(engine),
        photoUploadQueueProvider.overrideWithValue(photos),
        currentCompanyProvider.overrideWithValue(&audit.company),
    };
    for (ProviderOverride& extra : options.moreProviders)
        overrides.push_back(std::move(extra));
    providers = std::make_unique<ProviderContainer>(std::move(overrides));
    window = std::make_unique<QWidget>();
    window->resize(options.window);
    navigator = ScreenHarness::showNavigator(*window, providers.get(), options.routes);
    settle();
    // The watch starts after settling, so that paints delivered while the home page comes up
    // cannot raise the flag.
    watch.counts = std::move(options.paints);
    QCoreApplication::instance()->installEventFilter(&watch);
}

// After this body the members go in reverse order of declaration: the window before the providers
// its navigator was given, and those before the audit data they point to.
ScreenBench::~ScreenBench()
{
    QCoreApplication::instance()->removeEventFilter(&watch);
}

void ScreenBench::settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Outside an event loop a deleteLater() made by the benchmark's own call (a pop that ends the
    // transition at once) is never delivered: every closed page would stay alive to the end of the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ScreenBench::waitForPaint()
{
    QElapsedTimer guard;
    guard.start();
    // processEvents() does not block, so this loop polls, and its spinning counts towards
    // threadCpuSeconds().
    while (!watch.painted && guard.elapsed() < 20000)
        QCoreApplication::processEvents();
    return watch.painted;
}

std::vector<ProviderOverride> areaScreenProviders()
{
    OutsideServiceSettings offline;
    offline.places.apiKey.clear();
    offline.chatCompletions.apiKey.clear();
    return {presenceServiceProvider.overrideWithValue(std::make_shared<FakePresenceService>()),
        outsideServicesProvider.overrideWithValue(std::make_shared<OutsideServices>(offline))};
}

// Only the difference between two calls on the same thread is a measurement; time spent asleep is
// not in it.
double threadCpuSeconds()
{
#ifdef Q_OS_WIN
    // Kernel and user times in 100 ns units.
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    // Widened before the shift, so that the high half is kept: high 1 and low 5 give 4294967301
    // ticks.
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<quint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

int runScreenBenchmarks(
    int argc, char** argv, const std::function<void()>& setUp, const std::function<void()>& tearDown)
{
    // Must precede the QApplication, which picks its platform plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppFonts::registerFonts();
    AppTheme::apply(buildAppTheme());
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while the QApplication still exists, since widgets must not outlive it.
    tearDown();
    return 0;
}

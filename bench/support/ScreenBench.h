#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <vector>

#include "core/providers/ProviderContainer.h"
#include "core/settings/CurrentCompany.h"
#include "support/AuditFixture.h"
#include "ui/router/RouteDefinition.h"

class FakeLiveSyncService;
class FakeSyncEngine;
class Navigator;
class PhotoUploadQueue;
class QWidget;

// Sees the first paint of a widget that `counts`, or of any widget inside one.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    std::function<bool(const QObject*)> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A screen benchmark's world: the seeded audit of AuditFixture (signed in), its real database and
// repositories behind the providers, a fake live sync and sync engine, the photo upload queue, and a shown
// window whose navigator starts at a blank home page and knows the routes given. The paint watch sees every
// paint of the application from the end of construction on; a benchmark seeds its own records after it.
class ScreenBench
{
public:
    struct Options
    {
        QSize window;
        QList<RouteDefinition> routes;
        // Providers of this benchmark alone, on top of the ones above.
        std::vector<ProviderOverride> moreProviders{};
        std::function<bool(const QObject*)> paints;
    };

    explicit ScreenBench(Options options);
    ~ScreenBench();
    ScreenBench(const ScreenBench&) = delete;
    ScreenBench& operator=(const ScreenBench&) = delete;

    // Turns the event loop a few times, then deletes the pages popped meanwhile.
    void settle();
    // Turns the event loop until the watch sees its paint; false after 20 s.
    bool waitForPaint();

    AuditFixture audit;
    std::shared_ptr<FakeLiveSyncService> live;
    std::shared_ptr<FakeSyncEngine> engine;
    std::shared_ptr<PhotoUploadQueue> photos;
    std::unique_ptr<ProviderContainer> providers;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    PaintWatch watch;
};

// The providers the area screen needs on top of ScreenBench's: a fake presence service and the outside
// services offline.
std::vector<ProviderOverride> areaScreenProviders();

// This thread's CPU time so far, in seconds: a screen's own work, apart from the machine's load.
double threadCpuSeconds();

// The save of an editor, timed alone once an iteration: an editor that `open` makes is loaded and its notes
// changed (a text of its own each time, so that every save writes), then saved. Skips with an error when a
// save does not finish.
template <typename Editor>
void timeEditorSaves(benchmark::State& state, const std::function<std::unique_ptr<Editor>()>& open)
{
    for (auto _ : state) {
        state.PauseTiming();
        bool finished = false;
        const std::unique_ptr<Editor> editor = open();
        editor->load();
        editor->setText(Editor::Text::notes, QStringLiteral("checked %1").arg(state.iterations()));
        QObject::connect(editor.get(), &Editor::finished, editor.get(), [&finished] { finished = true; });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        auto task = editor->save();
        QCoro::waitFor(task);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!finished) {
            state.SkipWithError("the save did not finish");
            return;
        }
    }
}

// A screen benchmark's main(): the offscreen platform unless one is given, the application's fonts and
// theme, then `setUp` (which makes the world and registers the cases), the run, and `tearDown`.
int runScreenBenchmarks(
    int argc, char** argv, const std::function<void()>& setUp, const std::function<void()>& tearDown);

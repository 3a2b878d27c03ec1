// The area screen on an exterior area of 2,000 poles and 2,000 fixtures: from the push of its route to
// the first painted card, every frame of a scroll through the pole list, and one pole changed by live
// sync until its card is painted again. The audit screen of an audit of 200 areas (20 poles and 20
// fixtures each) in the same file, from the push of its route to the first painted area card, beside
// the seeded audit of three areas. A real database in a temporary folder, under the offscreen platform;
// frames are timed to the window's own paint events.

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

#include "core/database/Transaction.h"
#include "core/state/AreaDetailController.h"
#include "core/state/services/ServiceProviders.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/RecordCard.h"
#include "screens/project/AreaCard.h"
#include "screens/project/ProjectScreen.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/widgets/KeyedList.h"
#include "support/ScreenBench.h"

namespace {

constexpr int kRecords = 2000;
constexpr int kAreas = 200;
constexpr int kRecordsPerArea = 20;
const QString kLargeAudit = QStringLiteral("audit-200");

// An audit of this device with many areas, each with a few poles and fixtures.
void seedLargeAudit(AuditFixture& fixture)
{
    Project large = *fixture.database.projectById(QStringLiteral("audit-1"));
    large.id = kLargeAudit;
    large.name = QStringLiteral("Riverside Distribution Center");
    fixture.projects->createProject(large);
    Database& db = fixture.database.database();
    Transaction transaction(db);
    const QDateTime start(QDate(2026, 10, 1), QTime(8, 0));
    for (int a = 0; a < kAreas; ++a) {
        Area area{.projectId = kLargeAudit, .name = QStringLiteral("Dock %1").arg(a),
            .areaType = a % 3 == 0 ? AreaType::interior : AreaType::exterior};
        if (a % 3 == 0)
            area.floor = QStringLiteral("Level %1").arg(1 + a % 4);
        area.createdAt = start.addSecs(60 * a);
        area.updatedAt = area.createdAt;
        DatabaseService::insertRow(db, QStringLiteral("areas"), area.toMap());
        for (int i = 0; i < kRecordsPerArea; ++i) {
            Pole p{.areaId = area.id, .spaceName = QStringLiteral("Pole %1").arg(i), .headsPerPole = 2,
                .quantity = 1 + i % 3};
            p.createdAt = area.createdAt.addSecs(i);
            p.updatedAt = p.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("poles"), p.toMap());
            Fixture f{.areaId = area.id, .roomName = QStringLiteral("Bay %1").arg(i),
                .fixtureType = FixtureType::highBay, .quantity = 1 + i % 5, .lampTechnology = LampTechnology::led,
                .lampsPerFixture = 1, .wattage = 150};
            f.createdAt = p.createdAt;
            f.updatedAt = f.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("fixtures"), f.toMap());
        }
    }
    transaction.commit();
}

// The area screen's world. A paint counts once it is inside a pole or fixture card (only the card of
// `only` when that is set), or with `areaCards` set inside an area card of the audit screen.
class SeededArea : public ScreenBench
{
public:
    SeededArea()
        : ScreenBench({.window = QSize(1000, 900),
            .routes = {{AppRoutes::project, RouteTransition::Fade, &ProjectScreen::build},
                {AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build}},
            .moreProviders = areaScreenProviders(),
            .paints = [this](const QObject* o) { return areaCards ? qobject_cast<const AreaCard*>(o) != nullptr
                                                                  : isRecordCard(o); }})
    {
        Database& db = audit.database.database();
        Transaction transaction(db);
        const QDateTime start(QDate(2026, 11, 1), QTime(8, 0));
        for (int i = 0; i < kRecords; ++i) {
            Pole p{.areaId = audit.exteriorId, .spaceName = QStringLiteral("Lot pole %1").arg(i), .height = 20.0 + i % 15,
                .headsPerPole = 1 + i % 4, .quantity = 1 + i % 3};
            p.createdAt = start.addSecs(30 * i);
            p.updatedAt = p.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("poles"), p.toMap());
            Fixture f{.areaId = audit.exteriorId, .roomName = QStringLiteral("Walkway %1").arg(i),
                .fixtureType = FixtureType::wallPack, .quantity = 1 + i % 5, .lampTechnology = LampTechnology::led,
                .lampsPerFixture = 1, .wattage = 40};
            f.createdAt = start.addSecs(30 * i + 15);
            f.updatedAt = f.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("fixtures"), f.toMap());
        }
        transaction.commit();
        seedLargeAudit(audit);
    }

    AreaDetailScreen* openArea()
    {
        navigator->pushPage(AppRoutes::areaLocation(QStringLiteral("audit-1"), audit.exteriorId, false));
        return qobject_cast<AreaDetailScreen*>(navigator->currentPage());
    }

    // The area open at its poles tab after its first paint; null when it was not shown.
    AreaDetailScreen* openPolesTab()
    {
        AreaDetailScreen* screen = openArea();
        only.clear();
        watch.painted = false;
        if (!screen || !waitForPaint())
            return nullptr;
        screen->selectTab(AreaDetailScreen::Tab::poles);
        settle();
        return screen;
    }

    QString only;
    bool areaCards = false;

private:
    bool isRecordCard(const QObject* object) const
    {
        const QString name = object->objectName();
        return name.startsWith(QLatin1String("record_card_")) && qobject_cast<const RecordCard*>(object)
            && (only.isEmpty() || name == QLatin1String("record_card_") + only);
    }
};

std::unique_ptr<SeededArea> g_area;

// One open to its first paint, timed, and the pop after it; false when the area was not shown whole.
bool openOnce(SeededArea& s, double& wallMs, int& made)
{
    s.watch.painted = false;
    s.only.clear();
    QElapsedTimer clock;
    clock.start();
    AreaDetailScreen* screen = s.openArea();
    const bool painted = s.waitForPaint();
    wallMs = double(clock.nsecsElapsed()) / 1e6;
    made = 0;
    if (screen) {
        for (const KeyedList* list : screen->findChildren<KeyedList*>())
            made += list->madeCount();
    }
    // The seeded audit's own pole of this area comes on top of the 2,000.
    const bool shown = painted && screen && screen->state().poles.size() >= kRecords
        && screen->state().fixtures.size() >= kRecords;
    s.navigator->pop();
    s.settle();
    return shown;
}

// The slowest open is in the counters, the cards made by the first paint, and the widgets still alive after
// the last close beyond those before the first open (a closed area that stays alive makes every later open
// slower). The first open of the process also pays for what is done once (the style sheet's rules for each
// kind of widget, the glyphs and sizes of its fonts, the file's first read): it is given on its own, made
// from the audit's screen as a session makes it, and the iterations are the opens after it.
void openAreaToFirstPaint(benchmark::State& state)
{
    SeededArea& s = *g_area;
    static double firstWallMs = -1;
    if (firstWallMs < 0) {
        s.areaCards = true;
        s.watch.painted = false;
        s.navigator->push(AppRoutes::projectLocation(QStringLiteral("audit-1"), false));
        const bool auditShown = s.waitForPaint();
        s.settle();
        s.areaCards = false;
        int made = 0;
        const bool shown = auditShown && openOnce(s, firstWallMs, made);
        s.navigator->pop();
        s.settle();
        if (!shown) {
            state.SkipWithError("the audit or the area was not shown");
            return;
        }
    }
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    double slowest = 0;
    int made = 0;
    for (auto _ : state) {
        double ms = 0;
        const bool shown = openOnce(s, ms, made);
        state.SetIterationTime(ms / 1e3);
        slowest = std::max(slowest, ms);
        if (!shown) {
            state.SkipWithError("the area was not shown");
            return;
        }
    }
    state.counters["firstOpenMs"] = firstWallMs;
    state.counters["slowest_ms"] = slowest;
    state.counters["cards_made"] = made;
    state.counters["widgets_left"] = double(QApplication::allWidgets().size() - widgetsBefore);
}

// One iteration is one frame: the pole list moved by 90 px (about two thirds of a card), to its paint.
// The slowest frame and the count of frames over 16 ms are in the counters.
void scrollPolesFrame(benchmark::State& state)
{
    SeededArea& s = *g_area;
    AreaDetailScreen* screen = s.openPolesTab();
    if (!screen) {
        state.SkipWithError("the area was not shown");
        return;
    }
    QScrollBar* bar = screen->listScroll(AreaDetailScreen::Tab::poles)->verticalScrollBar();
    double slowest = 0;
    int over = 0;
    int frames = 0;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        s.watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->value() + 90);
        if (!s.waitForPaint()) {
            state.SkipWithError("the list was not painted");
            break;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        slowest = std::max(slowest, ms);
        over += ms > 16.0 ? 1 : 0;
        ++frames;
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["frames_over_16ms"] = over;
    state.counters["frames"] = frames;
    s.navigator->pop();
    s.settle();
}

// One pole renamed by live sync, to the paint of its card; the scroll position must not move.
void livePoleUpdateToPaint(benchmark::State& state)
{
    SeededArea& s = *g_area;
    AreaDetailScreen* screen = s.openPolesTab();
    if (!screen) {
        state.SkipWithError("the area was not shown");
        return;
    }
    QScrollBar* bar = screen->listScroll(AreaDetailScreen::Tab::poles)->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    s.settle();
    const int position = bar->value();
    // A pole in view: the first card whose top lies inside the viewport.
    QScrollArea* scroll = screen->listScroll(AreaDetailScreen::Tab::poles);
    Pole pole;
    for (const Pole& p : screen->state().poles) {
        RecordCard* card = screen->card(p.id);
        if (card && card->isVisible()
            && scroll->viewport()->rect().contains(card->mapTo(scroll->viewport(), QPoint(0, 0)))) {
            pole = p;
            break;
        }
    }
    if (!screen->card(pole.id)) {
        state.SkipWithError("no pole in view");
        return;
    }
    s.only = pole.id;
    int n = 0;
    for (auto _ : state) {
        pole.spaceName = QStringLiteral("Renamed by Sam %1").arg(++n);
        s.watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        screen->controller()->applyLivePole(pole);
        if (!s.waitForPaint()) {
            state.SkipWithError("the card was not painted");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (bar->value() != position) {
            state.SkipWithError("the scroll position moved");
            break;
        }
    }
    s.only.clear();
    s.navigator->pop();
    s.settle();
}

void openAuditToFirstPaint(benchmark::State& state, const QString& projectId, int areas)
{
    SeededArea& s = *g_area;
    s.areaCards = true;
    s.only.clear();
    int made = 0;
    for (auto _ : state) {
        s.watch.painted = false;
        QElapsedTimer clock;
        clock.start();
        s.navigator->push(AppRoutes::projectLocation(projectId, false));
        auto* screen = qobject_cast<ProjectScreen*>(s.navigator->currentPage());
        const bool painted = s.waitForPaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        auto* list = screen ? screen->findChild<KeyedList*>() : nullptr;
        if (!painted || !list || list->keys().size() != areas) {
            state.SkipWithError("the audit was not shown");
            break;
        }
        made = list->madeCount();
        s.navigator->pop();
        s.settle();
    }
    s.areaCards = false;
    state.counters["cards_made"] = made;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    return runScreenBenchmarks(
        argc, argv,
        [] {
            g_area = std::make_unique<SeededArea>();
            benchmark::RegisterBenchmark("openAreaToFirstPaint/2000poles/2000fixtures", openAreaToFirstPaint)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(10);
            benchmark::RegisterBenchmark("scrollPolesFrame/2000poles", scrollPolesFrame)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(200);
            benchmark::RegisterBenchmark("livePoleUpdateToPaint/2000poles", livePoleUpdateToPaint)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(50);
            benchmark::RegisterBenchmark(
                "openAuditToFirstPaint/3areas", openAuditToFirstPaint, QStringLiteral("audit-1"), 3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            benchmark::RegisterBenchmark(
                "openAuditToFirstPaint/200areas", openAuditToFirstPaint, kLargeAudit, kAreas)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        },
        [] { g_area.reset(); });
}

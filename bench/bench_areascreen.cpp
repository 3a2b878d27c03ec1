// The area screen on exterior areas of 2,000 poles + 2,000 fixtures and of 8,000 + 8,000: from the push of
// its route to the first painted card; the pole and fixture editors opened from it to the first paint of
// their forms; a save in each editor to the paint of the saved card on the area screen, with the commits
// it makes; and every frame of a scroll through 2,000 poles. The audit screen of an audit of 200 areas
// (20 poles and 20 fixtures each) in the same file, from the push of its route to the first painted area
// card, beside the seeded audit of three areas. A real database in a temporary folder, under the
// offscreen platform; frames are timed to the window's own paint events.

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/controllers/AreaDetailController.h"
#include "core/controllers/FixtureEditorController.h"
#include "core/controllers/PoleEditorController.h"
#include "core/database/Transaction.h"
#include "core/services/ServiceProviders.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/RecordCard.h"
#include "screens/fixture/FixtureEditorScreen.h"
#include "screens/pole/PoleEditorScreen.h"
#include "screens/project/AreaCard.h"
#include "screens/project/ProjectScreen.h"
#include "support/DatabaseWrites.h"
#include "support/ScreenBench.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/widgets/KeyedList.h"

namespace {

constexpr int kRecords = 2000;
constexpr int kLargeRecords = 8000;
// Fixtures on the newest pole of each area, which the pole editor shows.
constexpr int kAssigned = 4;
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
        Area area{.projectId = kLargeAudit,
            .name = QStringLiteral("Dock %1").arg(a),
            .areaType = a % 3 == 0 ? AreaType::interior : AreaType::exterior};
        if (a % 3 == 0)
            area.floor = QStringLiteral("Level %1").arg(1 + a % 4);
        area.createdAt = start.addSecs(60 * a);
        area.updatedAt = area.createdAt;
        DatabaseService::insertRow(db, QStringLiteral("areas"), area.toMap());
        for (int i = 0; i < kRecordsPerArea; ++i) {
            Pole p{.areaId = area.id,
                .spaceName = QStringLiteral("Pole %1").arg(i),
                .headsPerPole = 2,
                .quantity = 1 + i % 3};
            p.createdAt = area.createdAt.addSecs(i);
            p.updatedAt = p.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("poles"), p.toMap());
            Fixture f{.areaId = area.id,
                .roomName = QStringLiteral("Bay %1").arg(i),
                .fixtureType = FixtureType::highBay,
                .quantity = 1 + i % 5,
                .lampTechnology = LampTechnology::led,
                .lampsPerFixture = 1,
                .wattage = 150};
            f.createdAt = p.createdAt;
            f.updatedAt = f.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("fixtures"), f.toMap());
        }
    }
    transaction.commit();
}

// Poles and fixtures in an area, newest last; the newest pole carries the first few fixtures.
void seedRecords(Database& db, const QString& areaId, int count)
{
    // After the seeded audit's own records (some made now), so that the newest pole and fixture are these.
    const QDateTime start = QDateTime::currentDateTime().addDays(1);
    QString newestPole;
    for (int i = 0; i < count; ++i) {
        Pole p{.areaId = areaId,
            .spaceName = QStringLiteral("Lot pole %1").arg(i),
            .height = 20.0 + i % 15,
            .headsPerPole = 1 + i % 4,
            .quantity = 1 + i % 3};
        p.createdAt = start.addSecs(30 * i);
        p.updatedAt = p.createdAt;
        DatabaseService::insertRow(db, QStringLiteral("poles"), p.toMap());
        newestPole = p.id;
    }
    for (int i = 0; i < count; ++i) {
        Fixture f{.areaId = areaId,
            .roomName = QStringLiteral("Walkway %1").arg(i),
            .fixtureType = FixtureType::wallPack,
            .quantity = 1 + i % 5,
            .lampTechnology = LampTechnology::led,
            .lampsPerFixture = 1,
            .wattage = 40};
        if (i < kAssigned)
            f.poleId = newestPole;
        f.createdAt = start.addSecs(30 * i + 15);
        f.updatedAt = f.createdAt;
        DatabaseService::insertRow(db, QStringLiteral("fixtures"), f.toMap());
    }
}

// The area screen's world: the seeded exterior area with 2,000 + 2,000 more, a second exterior area of
// 8,000 + 8,000, and the audit of 200 areas. A paint counts when `counts` says so.
class SeededArea : public ScreenBench
{
public:
    SeededArea()
        : ScreenBench({.window = QSize(1000, 900),
            .routes = {{AppRoutes::project, RouteTransition::Fade, &ProjectScreen::build},
                {AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build},
                {AppRoutes::pole, RouteTransition::FadeSlide, &PoleEditorScreen::build},
                {AppRoutes::fixture, RouteTransition::Fade, &FixtureEditorScreen::build}},
            .moreProviders = areaScreenProviders(),
            .paints = [this](const QObject* o) { return counts && counts(o); }})
    {
        largeAreaId
            = audit
                  .addArea(QStringLiteral("audit-1"), QStringLiteral("Distribution yard"), AreaType::exterior)
                  .id;
        Database& db = audit.database.database();
        Transaction transaction(db);
        seedRecords(db, audit.exteriorId, kRecords);
        seedRecords(db, largeAreaId, kLargeRecords);
        transaction.commit();
        seedLargeAudit(audit);
    }

    AreaDetailScreen* openArea(const QString& areaId)
    {
        navigator->pushPage(AppRoutes::areaLocation(QStringLiteral("audit-1"), areaId, false));
        return qobject_cast<AreaDetailScreen*>(navigator->currentPage());
    }

    // The area open after its first paint, at the tab given; null when it was not shown.
    AreaDetailScreen* openAt(const QString& areaId, AreaDetailScreen::Tab tab)
    {
        countRecordCards();
        watch.painted = false;
        AreaDetailScreen* screen = openArea(areaId);
        if (!screen || !waitForPaint())
            return nullptr;
        screen->selectTab(tab);
        // The cases after an open start from the whole lists, not from a read still under way.
        QPointer<AreaDetailScreen> open(screen);
        QDeadlineTimer deadline(20000);
        while (open && open->state().isPartial() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
        return open;
    }

    void countRecordCards(const QString& only = {}, const QString& title = {})
    {
        counts = [only, title](const QObject* o) {
            const QString name = o->objectName();
            const auto* card = qobject_cast<const RecordCard*>(o);
            return card && name.startsWith(QLatin1String("record_card_"))
                && (only.isEmpty() || name == QLatin1String("record_card_") + only)
                && (title.isEmpty() || card->content().title == title);
        };
    }

    void countNamed(const QString& name)
    {
        counts = [name](const QObject* o) { return o->objectName() == name; };
    }

    QString largeAreaId;
    std::function<bool(const QObject*)> counts;
};

std::unique_ptr<SeededArea> g_area;

// One open to its first paint, timed, and the pop after it; false when the area was not shown whole.
bool openOnce(
    SeededArea& s, const QString& areaId, int records, double& wallMs, int& made, double* wholeMs = nullptr)
{
    s.watch.painted = false;
    s.countRecordCards();
    QElapsedTimer clock;
    clock.start();
    AreaDetailScreen* screen = s.openArea(areaId);
    const bool painted = s.waitForPaint();
    wallMs = double(clock.nsecsElapsed()) / 1e6;
    made = 0;
    if (screen) {
        for (const KeyedList* list : screen->findChildren<KeyedList*>())
            made += list->madeCount();
    }
    // The first paint counts the whole area; the rest of its rows follow behind it.
    bool shown = painted && screen && screen->state().poleCount() >= records
        && screen->state().fixtureCount() >= records;
    QPointer<AreaDetailScreen> open(screen);
    QDeadlineTimer deadline(20000);
    while (shown && open && open->state().isPartial() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (wholeMs)
        *wholeMs = double(clock.nsecsElapsed()) / 1e6;
    shown
        = shown && open && open->state().poles.size() >= records && open->state().fixtures.size() >= records;
    s.navigator->pop();
    s.settle();
    return shown;
}

// What a session does once before its first area (the fonts and style rules that the audit screen meets
// first): the audit screen opened and left, so that no case below pays for it.
bool warmUp(SeededArea& s)
{
    static bool warm = false;
    if (warm)
        return true;
    s.counts = [](const QObject* o) { return qobject_cast<const AreaCard*>(o) != nullptr; };
    s.watch.painted = false;
    s.navigator->push(AppRoutes::projectLocation(QStringLiteral("audit-1"), false));
    warm = s.waitForPaint();
    s.settle();
    s.navigator->pop();
    s.settle();
    return warm;
}

// The area open at its poles' or fixtures' tab, its lists whole; null, the case failed, when it was not
// shown.
AreaDetailScreen* openAtTab(SeededArea& s, benchmark::State& state, const QString& areaId, bool pole)
{
    AreaDetailScreen* area = warmUp(s)
        ? s.openAt(areaId, pole ? AreaDetailScreen::Tab::poles : AreaDetailScreen::Tab::fixtures)
        : nullptr;
    if (!area)
        state.SkipWithError("the area was not shown");
    return area;
}

double percentile(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// The slowest open and the 90th percentile are in the counters, the cards made by the first paint, and the
// widgets still alive after the last close beyond those before the first open (a closed area that stays
// alive makes every later open slower). The first open of an area is given on its own (the file's first
// read of its rows), and the iterations are the opens after it.
void openAreaToFirstPaint(benchmark::State& state, bool large)
{
    SeededArea& s = *g_area;
    const QString areaId = large ? s.largeAreaId : s.audit.exteriorId;
    const int records = large ? kLargeRecords : kRecords;
    double firstWallMs = 0;
    int made = 0;
    if (!warmUp(s) || !openOnce(s, areaId, records, firstWallMs, made)) {
        state.SkipWithError("the audit or the area was not shown");
        return;
    }
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    std::vector<double> times;
    std::vector<double> wholeTimes;
    for (auto _ : state) {
        double ms = 0;
        double wholeMs = 0;
        const bool shown = openOnce(s, areaId, records, ms, made, &wholeMs);
        state.SetIterationTime(ms / 1e3);
        times.push_back(ms);
        wholeTimes.push_back(wholeMs);
        if (!shown) {
            state.SkipWithError("the area was not shown");
            return;
        }
    }
    state.counters["firstOpenMs"] = firstWallMs;
    state.counters["median_ms"] = percentile(times, 50);
    state.counters["p90_ms"] = percentile(times, 90);
    state.counters["slowest_ms"] = percentile(times, 100);
    state.counters["whole_list_median_ms"] = percentile(wholeTimes, 50);
    state.counters["cards_made"] = made;
    state.counters["widgets_left"] = double(QApplication::allWidgets().size() - widgetsBefore);
}

// The editor of the area's newest pole or fixture, opened by the area screen as a tap on its card opens
// it (`opening` is the screen's wait for the editor's answer), to the first paint of its form; null when
// it was not shown.
QWidget* pushEditor(SeededArea& s, AreaDetailScreen& area, bool pole, std::optional<QCoro::Task<>>& opening)
{
    s.countNamed(pole ? QStringLiteral("pole_form") : QStringLiteral("fixture_form"));
    s.watch.painted = false;
    opening.emplace(pole ? area.openPole(area.state().poles.first().id)
                         : area.openFixture(area.state().fixtures.first().id));
    QWidget* page = s.navigator->currentPage();
    if (!s.waitForPaint() || page == &area)
        return nullptr;
    return page;
}

// The pole or fixture editor from the area's screen to the first paint of its form, the area open
// beneath it as in a session.
void openEditorToFirstPaint(benchmark::State& state, bool pole, bool large)
{
    SeededArea& s = *g_area;
    const QString areaId = large ? s.largeAreaId : s.audit.exteriorId;
    AreaDetailScreen* area = openAtTab(s, state, areaId, pole);
    if (!area)
        return;
    std::vector<double> times;
    double cpuMs = 0;
    for (auto _ : state) {
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        std::optional<QCoro::Task<>> opening;
        QWidget* editor = pushEditor(s, *area, pole, opening);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        cpuMs += (threadCpuSeconds() - cpuBefore) * 1e3;
        state.SetIterationTime(ms / 1e3);
        times.push_back(ms);
        const auto* poleEditor = qobject_cast<PoleEditorScreen*>(editor);
        if (!editor || (poleEditor && poleEditor->controller()->assignedFixtures().size() != kAssigned)) {
            state.SkipWithError("the editor was not shown with its record");
            return;
        }
        s.navigator->pop();
        s.settle();
    }
    state.counters["median_ms"] = percentile(times, 50);
    state.counters["p90_ms"] = percentile(times, 90);
    state.counters["openCpuMs"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    s.navigator->pop();
    s.settle();
}

// One write timed from its start to the next paint the case counts; its commits are counted. False when
// nothing was painted.
bool timeWriteToPaint(SeededArea& s, benchmark::State& state, const std::function<void()>& write,
    std::vector<double>& times, int& commits)
{
    s.watch.painted = false;
    DatabaseWrites writes(s.audit.database.database());
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    write();
    const bool painted = s.waitForPaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1e3);
    times.push_back(ms);
    commits = writes.commits();
    state.PauseTiming();
    return painted;
}

void reportWrites(SeededArea& s, benchmark::State& state, const std::vector<double>& times, int commits)
{
    state.counters["median_ms"] = percentile(times, 50);
    state.counters["p90_ms"] = percentile(times, 90);
    state.counters["commits"] = commits;
    s.navigator->pop();
    s.settle();
}

// Save in the editor of the area's newest pole or fixture, from the press of its button to the paint of
// that record's card on the area's screen with the new name. The commits of the save and of the area's
// update are counted.
void saveToPaintedArea(benchmark::State& state, bool pole, bool large)
{
    SeededArea& s = *g_area;
    const QString areaId = large ? s.largeAreaId : s.audit.exteriorId;
    AreaDetailScreen* area = openAtTab(s, state, areaId, pole);
    if (!area)
        return;
    std::vector<double> times;
    int commits = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QCoro::Task<>> opening;
        QWidget* editor = pushEditor(s, *area, pole, opening);
        if (!editor) {
            state.SkipWithError("the editor was not shown");
            return;
        }
        const QString name = QStringLiteral("Saved %1").arg(++n);
        QString id;
        // Typed into the name field, as a person does.
        auto* field = editor->findChild<QLineEdit*>(
            pole ? QStringLiteral("pole_form_space") : QStringLiteral("fixture_form_room"));
        if (field)
            field->setText(name);
        if (auto* poleEditor = qobject_cast<PoleEditorScreen*>(editor)) {
            poleEditor->controller()->setText(PoleEditorController::Text::spaceName, name);
            id = area->state().poles.first().id;
        } else if (auto* fixtureEditor = qobject_cast<FixtureEditorScreen*>(editor)) {
            fixtureEditor->controller().setText(FixtureEditorController::Text::room, name);
            id = area->state().fixtures.first().id;
        }
        auto* save = editor->findChild<QPushButton*>(
            pole ? QStringLiteral("pole_form_save") : QStringLiteral("fixture_form_save"));
        if (!save) {
            state.SkipWithError("no save button");
            return;
        }
        s.countRecordCards(id, name);
        const bool painted = timeWriteToPaint(
            s, state, [save] { save->click(); }, times, commits);
        if (!painted || s.navigator->currentPage() != area) {
            state.SkipWithError("the saved card was not painted on the area");
            return;
        }
        s.settle();
        state.ResumeTiming();
    }
    reportWrites(s, state, times, commits);
}

// The list moved by `step` to its paint, in ms; negative when it did not move or was not painted. A
// function of its own, so that a profiler can collect the frames alone (callgrind's --toggle-collect).
Q_NEVER_INLINE double scrollOneFrame(SeededArea& s, QScrollBar& bar, int step)
{
    const int before = bar.value();
    s.watch.painted = false;
    QElapsedTimer clock;
    clock.start();
    bar.setValue(bar.value() + step);
    if (bar.value() == before || !s.waitForPaint())
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// One iteration is one frame: the pole list moved by 90 px (about two thirds of a card), to its paint,
// down to the end of the list and back up, so that every frame scrolls. The slowest frame and the count
// of frames over 16 ms are in the counters, and the frames that did not move (none, or the case fails).
void scrollPolesFrame(benchmark::State& state)
{
    SeededArea& s = *g_area;
    AreaDetailScreen* screen
        = warmUp(s) ? s.openAt(s.audit.exteriorId, AreaDetailScreen::Tab::poles) : nullptr;
    if (!screen) {
        state.SkipWithError("the area was not shown");
        return;
    }
    QScrollBar* bar = screen->listScroll(AreaDetailScreen::Tab::poles)->verticalScrollBar();
    s.countRecordCards();
    double slowest = 0;
    int over = 0;
    int frames = 0;
    int step = 90;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        const double ms = scrollOneFrame(s, *bar, step);
        if (ms < 0) {
            state.SkipWithError("the list did not scroll or was not painted");
            break;
        }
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

// Delete of the area's newest pole or fixture (the first card, in view), from the controller's delete as
// the confirmation's Delete starts it to the next paint of the cards moved up in its place, with the tab's
// count right. The small area is made here, after the audit cases, which count the audit's areas.
void deleteToPaintedArea(benchmark::State& state, bool pole, bool large)
{
    SeededArea& s = *g_area;
    static QString smallAreaId;
    if (!large && smallAreaId.isEmpty()) {
        smallAreaId
            = s.audit.addArea(QStringLiteral("audit-1"), QStringLiteral("Gate"), AreaType::exterior).id;
        Database& db = s.audit.database.database();
        Transaction transaction(db);
        seedRecords(db, smallAreaId, AreaDetailController::kFirstRead);
        transaction.commit();
    }
    const QString areaId = large ? s.largeAreaId : smallAreaId;
    AreaDetailScreen* area = openAtTab(s, state, areaId, pole);
    if (!area)
        return;
    std::vector<double> times;
    int commits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const AreaDetailState& shown = area->state();
        const qsizetype before = pole ? shown.poleCount() : shown.fixtureCount();
        const QString id = pole ? shown.poles.first().id : shown.fixtures.first().id;
        s.countRecordCards();
        const std::shared_ptr<AreaDetailController> controller = area->controller();
        const bool painted = timeWriteToPaint(
            s, state,
            [&] {
                QCoro::Task<> deleting = pole ? controller->deletePole(id) : controller->deleteFixture(id);
                QCoro::waitFor(deleting);
            },
            times, commits);
        const qsizetype after = pole ? area->state().poleCount() : area->state().fixtureCount();
        if (!painted || after != before - 1) {
            state.SkipWithError("the area was not painted without the deleted record");
            return;
        }
        s.settle();
        state.ResumeTiming();
    }
    reportWrites(s, state, times, commits);
}

void openAuditToFirstPaint(benchmark::State& state, const QString& projectId, int areas)
{
    SeededArea& s = *g_area;
    s.counts = [](const QObject* o) { return qobject_cast<const AreaCard*>(o) != nullptr; };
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
            for (const bool large : {false, true}) {
                const QString size = large ? QStringLiteral("8000+8000") : QStringLiteral("2000+2000");
                benchmark::RegisterBenchmark(
                    qPrintable(QStringLiteral("openAreaToFirstPaint/") + size), openAreaToFirstPaint, large)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(10);
                for (const bool pole : {true, false}) {
                    const QString kind = pole ? QStringLiteral("pole/") : QStringLiteral("fixture/");
                    benchmark::RegisterBenchmark(
                        qPrintable(QStringLiteral("openEditorToFirstPaint/") + kind + size),
                        openEditorToFirstPaint, pole, large)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(20);
                    benchmark::RegisterBenchmark(
                        qPrintable(QStringLiteral("saveToPaintedArea/") + kind + size), saveToPaintedArea,
                        pole, large)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(20);
                }
            }
            benchmark::RegisterBenchmark("scrollPolesFrame/2000poles", scrollPolesFrame)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(200);
            benchmark::RegisterBenchmark("openAuditToFirstPaint/4areas", openAuditToFirstPaint,
                QStringLiteral("audit-1"),
                // The seeded audit's three and the yard added above.
                int(g_area->audit.database.areasOfProject(QStringLiteral("audit-1")).size()))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            benchmark::RegisterBenchmark(
                "openAuditToFirstPaint/200areas", openAuditToFirstPaint, kLargeAudit, kAreas)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            for (const bool large : {false, true}) {
                for (const bool pole : {true, false}) {
                    const QString name = QStringLiteral("deleteToPaintedArea/")
                        + (pole ? QStringLiteral("pole/") : QStringLiteral("fixture/"))
                        + (large ? QStringLiteral("8000+8000") : QStringLiteral("40+40"));
                    benchmark::RegisterBenchmark(qPrintable(name), deleteToPaintedArea, pole, large)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(20);
                }
            }
        },
        [] { g_area.reset(); });
}

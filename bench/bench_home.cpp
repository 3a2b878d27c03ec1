// The home screen of an auditor with 1,000, 10,000 or 50,000 own audits and 200 team audits: from a
// reload of the audit list to the painted page, and from one keystroke in the search field to the
// painted result, with cards the screen has made before (warm) and without (cold). The screen runs on
// a real database and settings store in a temporary folder (see HomeFixture), under the offscreen
// platform and with the application's theme. A case ends when the window's own paint has drawn the new
// list with its first cards, as the event loop delivers it; the counters give the median, the 90th
// percentile and the worst case.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "core/services/AuditListProviders.h"
#include "model/TimeText.h"
#include "screens/home/HomeListsView.h"
#include "screens/home/HomeScreen.h"
#include "support/home/AuditSeeds.h"
#include "support/home/HomeFixture.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/KeyedList.h"

namespace {

constexpr int kTeamAudits = 200;

int madeCards(const HomeListsView* lists)
{
    return lists->list()->madeCount();
}

// Sees the window paint the list view with an input newer than the one marked as seen, and with cards:
// the new result is on screen once that paint has finished.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted && watched->isWidgetType()) {
            for (QObject* up = watched; up; up = up->parent()) {
                if (auto* lists = qobject_cast<HomeListsView*>(up)) {
                    const QVariant seen = lists->property("bench_seen");
                    painted
                        = (!seen.isValid() || seen.toInt() != lists->generation()) && madeCards(lists) > 0;
                    break;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class SeededHome
{
public:
    explicit SeededHome(int audits);
    ~SeededHome() { QCoreApplication::instance()->removeEventFilter(&m_watch); }

    // One seeded screen at a time: seeding 10,000 audits takes longer than any case.
    static SeededHome& forSize(int audits)
    {
        if (!s_current || s_current->m_audits != audits) {
            s_current.reset();
            s_current = std::make_unique<SeededHome>(audits);
        }
        return *s_current;
    }
    // Before the application object goes.
    static void release() { s_current.reset(); }

    HomeFixture fixture;

    QWidget* window() const { return fixture.window.get(); }
    QLineEdit* search() const { return window()->findChild<QLineEdit*>(QStringLiteral("home_search")); }

    // Notes which input the list view shows now, so that the next one can be told apart: the view stays
    // for the life of the screen and takes each new input in place.
    void markCurrent()
    {
        for (HomeListsView* lists : window()->findChildren<HomeListsView*>()) {
            lists->setProperty("bench_seen", lists->generation());
        }
        m_watch.painted = false;
    }

    // Runs the event loop until the list holds every audit: a large one is read in runs behind the
    // newest, which are painted first.
    bool waitForWholeList()
    {
        QElapsedTimer guard;
        guard.start();
        while (!fixture.providers->read(projectsProvider).isWhole()) {
            QCoreApplication::processEvents();
            if (guard.elapsed() > 20000) {
                return false;
            }
        }
        return true;
    }

    // Runs the event loop until the window has painted a new list view with its first cards.
    bool waitForPaintedLists(qint64 patienceMs = 20000)
    {
        QElapsedTimer guard;
        guard.start();
        while (!m_watch.painted) {
            QCoreApplication::processEvents();
            if (guard.elapsed() > patienceMs) {
                return false;
            }
        }
        return true;
    }

    // Every audit saved again, as after a sync: the cards made so far show old input, so the next
    // result has to make its cards anew.
    bool staleAllCards()
    {
        Statement touch
            = fixture.database->database().prepare(QStringLiteral("UPDATE projects SET updatedAt = ?"));
        touch.bind(1, formatTime(QDateTime::currentDateTime()));
        touch.run();
        markCurrent();
        auto reload = fixture.providers->notifier(projectsProvider).reload();
        QCoro::waitFor(reload);
        const bool painted = waitForPaintedLists() && waitForWholeList();
        fixture.settle(2);
        return painted;
    }

private:
    static inline std::unique_ptr<SeededHome> s_current;
    int m_audits;
    PaintWatch m_watch;
};

SeededHome::SeededHome(int audits)
    : m_audits(audits)
{
    const AppSettings settings = fixture.signedIn();
    fixture.saveSettings(settings);
    AuditSeeds seeds;
    seeds.count = audits;
    seeds.deviceTag = settings.deviceTag();
    seeds.creatorName = settings.userName;
    seeds.creatorUserId = settings.companyUserId;
    seeds.writeTo(*fixture.database);
    QList<CloudAudit> team;
    for (int i = 0; i < kTeamAudits; ++i) {
        CloudAudit audit = HomeFixture::teamAudit(QStringLiteral("t-%1").arg(i),
            QStringLiteral("Team site %1").arg(i), QStringLiteral("Creator %1").arg(i % 8));
        audit.city = QStringLiteral("Shelbyville");
        team.append(audit);
    }
    fixture.live->current = team;
    QCoreApplication::instance()->installEventFilter(&m_watch);
    fixture.open({900, 1400});
    QElapsedTimer guard;
    guard.start();
    while ((!fixture.home || !fixture.home->liveStarted() || !window()->findChild<HomeListsView*>())
        && guard.elapsed() < 30000) {
        QCoreApplication::processEvents();
    }
    waitForWholeList();
    fixture.settle();
}

// Milliseconds of each iteration, reported as median, 90th percentile and worst.
class Percentiles
{
public:
    void add(qint64 nanoseconds, benchmark::State& state)
    {
        const double seconds = static_cast<double>(nanoseconds) / 1e9;
        m_ms.push_back(seconds * 1e3);
        state.SetIterationTime(seconds);
    }

    // A time given beside the iteration's own.
    void note(qint64 nanoseconds) { m_ms.push_back(static_cast<double>(nanoseconds) / 1e6); }

    void report(benchmark::State& state, const std::string& prefix = {})
    {
        if (m_ms.empty()) {
            return;
        }
        std::sort(m_ms.begin(), m_ms.end());
        const auto at = [this](double fraction) {
            const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(m_ms.size())));
            return m_ms[std::clamp<size_t>(rank, 1, m_ms.size()) - 1];
        };
        state.counters[prefix + "p50_ms"] = at(0.5);
        state.counters[prefix + "p90_ms"] = at(0.9);
        state.counters[prefix + "max_ms"] = m_ms.back();
    }

private:
    std::vector<double> m_ms;
};

// Each iteration saves one audit again first (outside the timing), as an edit would: a reload that
// reads what the screen already shows publishes nothing. The iteration ends with the paint of the newest
// audits; the time until the list is whole again (read in runs behind them) is given as whole_*.
void reloadToPaintedList(benchmark::State& state, int audits)
{
    SeededHome& home = SeededHome::forSize(audits);
    Database& db = home.fixture.database->database();
    Percentiles times;
    Percentiles wholeTimes;
    int next = 0;
    int unchanged = 0;
    for (auto _ : state) {
        db.prepare(QStringLiteral("UPDATE projects SET updatedAt = ? WHERE id = ?"))
            .bind(1, formatTime(QDateTime::currentDateTime()))
            .bind(2, QStringLiteral("seed-%1").arg(next++ % audits))
            .run();
        home.markCurrent();
        QElapsedTimer clock;
        clock.start();
        auto reload = home.fixture.providers->notifier(projectsProvider).reload();
        QCoro::waitFor(reload);
        // A saved audit that is completed moves inside its folded group: nothing on screen changes, so
        // no paint shows it. Counted, not timed.
        if (!home.waitForPaintedLists(2000)) {
            ++unchanged;
            state.SetIterationTime(0);
            home.waitForWholeList();
            home.fixture.settle(2);
            continue;
        }
        times.add(clock.nsecsElapsed(), state);
        if (!home.waitForWholeList()) {
            state.SkipWithError("the list was not read whole");
            return;
        }
        wholeTimes.note(clock.nsecsElapsed());
        home.fixture.settle(2);
    }
    times.report(state);
    wholeTimes.report(state, "whole_");
    state.counters["reloads_not_shown"] = unchanged;
}

// One key into the search field, or a backspace, so every keystroke changes the result: "Depot 1"
// and "Depot " in turn (15 and 143 matches at 1,000 audits).
qint64 keystroke(SeededHome& home, bool typing)
{
    QLineEdit* search = home.search();
    home.markCurrent();
    QElapsedTimer clock;
    clock.start();
    const int key = typing ? Qt::Key_1 : Qt::Key_Backspace;
    const QString typed = typing ? QStringLiteral("1") : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(search, &press);
    if (!home.waitForPaintedLists()) {
        return -1;
    }
    const qint64 elapsed = clock.nsecsElapsed();
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(search, &release);
    home.fixture.settle(2);
    return elapsed;
}

// Warm: both results have been shown before, so their cards are kept. Cold: every audit was saved
// again before the keystroke, so no card of the result is kept.
void searchKeystrokeToPaintedResult(benchmark::State& state, int audits, bool cold)
{
    SeededHome& home = SeededHome::forSize(audits);
    QLineEdit* search = home.search();
    search->setFocus();
    search->setText(QStringLiteral("Depot "));
    home.fixture.settle();
    bool typing = true;
    for (int warmUp = 0; warmUp < 2 && !cold; ++warmUp) {
        keystroke(home, typing);
        typing = !typing;
    }
    Percentiles times;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            const bool staled = home.staleAllCards();
            state.ResumeTiming();
            if (!staled) {
                state.SkipWithError("the list was not rebuilt");
                return;
            }
        }
        const qint64 elapsed = keystroke(home, typing);
        if (elapsed < 0) {
            state.SkipWithError("the search result was not drawn");
            return;
        }
        times.add(elapsed, state);
        typing = !typing;
    }
    times.report(state);
    search->clear();
    home.fixture.settle();
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages.at(1).toLong() * 4 : 0;
}

// Down the list a viewport at a time for 200 jumps (the end of 1,000 audits, a fifth of 10,000), as
// Page Down goes: each jump to the list drawn at its new place. The counters give the most cards made at once
// and how far the resident memory grew over the whole way down.
void scrollThroughList(benchmark::State& state, int audits)
{
    SeededHome& home = SeededHome::forSize(audits);
    auto* area = home.window()->findChild<QScrollArea*>(QStringLiteral("home_scroll"));
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(0);
    home.fixture.settle();
    const long startKb = residentKb();
    int mostMade = 0;
    Percentiles times;
    // Down to the end and back up: every timed frame scrolls.
    int direction = 1;
    int still = 0;
    for (auto _ : state) {
        const int step = area->viewport()->height();
        if ((direction > 0 && bar->value() >= bar->maximum()) || (direction < 0 && bar->value() <= 0))
            direction = -direction;
        const int before = bar->value();
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->value() + direction * step);
        still += bar->value() == before ? 1 : 0;
        QCoreApplication::processEvents();
        times.add(clock.nsecsElapsed(), state);
        // The cards let go are deleted as the event loop would, which this loop is not.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const HomeListsView* lists : home.window()->findChildren<HomeListsView*>()) {
            mostMade = std::max(mostMade, madeCards(lists));
        }
    }
    times.report(state);
    state.counters["most_made_cards"] = mostMade;
    state.counters["rss_growth_kb"] = static_cast<double>(residentKb() - startKb);
    state.counters["frames_not_scrolled"] = still;
    bar->setValue(0);
    home.fixture.settle();
}

} // namespace

int main(int argc, char** argv)
{
    // As the application does first thing: without it every local time read stats the zone file.
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The fixture's database lives in a RAM folder, so that seeding and the saves between cases take
    // no disk flushes. Reading the audits back comes from the page cache either way.
    if (qEnvironmentVariableIsEmpty("TMPDIR")) {
        qputenv("TMPDIR", "/dev/shm");
    }
    QApplication app(argc, argv);
    // The application's style, palette and style sheet: every widget a card is made of is matched against
    // the style sheet, which is part of what a person waits for.
    AppTheme::apply(buildAppTheme());
    // Grouped by size, so that each size is seeded once.
    for (const int audits : {1000, 10000, 50000}) {
        const auto name = [audits](const char* cases) {
            return QStringLiteral("%1/%2").arg(QLatin1String(cases)).arg(audits).toStdString();
        };
        benchmark::RegisterBenchmark(name("ReloadToPaintedList").c_str(),
            [audits](benchmark::State& state) { reloadToPaintedList(state, audits); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30);
        benchmark::RegisterBenchmark(name("SearchKeystrokeWarm").c_str(),
            [audits](benchmark::State& state) { searchKeystrokeToPaintedResult(state, audits, false); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(60);
        benchmark::RegisterBenchmark(name("SearchKeystrokeCold").c_str(),
            [audits](benchmark::State& state) { searchKeystrokeToPaintedResult(state, audits, true); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30);
        benchmark::RegisterBenchmark(name("ScrollThroughList").c_str(),
            [audits](benchmark::State& state) { scrollThroughList(state, audits); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    SeededHome::release();
    benchmark::Shutdown();
    return 0;
}

// The home screen of an auditor with 1,000 own audits and 200 team audits: from a reload of the audit
// list to the painted page, and from one keystroke in the search field to the painted result. The
// screen runs on a real database and settings store in a temporary folder (see HomeFixture), under
// the offscreen platform; a frame counts as painted once the whole window has been drawn.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <memory>

#include "core/repositories/ProjectRepository.h"
#include "core/state/AuditListProviders.h"
#include "core/state/CoreProviders.h"
#include "screens/home/HomeListsView.h"
#include "screens/home/HomeScreen.h"
#include "screens/home/LazyCardList.h"
#include "support/home/HomeFixture.h"

namespace {

constexpr int kOwnAudits = 1000;
constexpr int kTeamAudits = 200;

// One home screen for all cases: seeding a thousand audits takes far longer than any case.
class SeededHome
{
public:
    SeededHome();

    static SeededHome& instance() { return *s_instance; }
    static inline SeededHome* s_instance = nullptr;

    HomeFixture fixture;

    QWidget* window() const { return fixture.window.get(); }

    // The list view now in the page (the one being replaced may still wait for deletion).
    HomeListsView* currentLists() const
    {
        HomeListsView* newest = nullptr;
        for (HomeListsView* lists : window()->findChildren<HomeListsView*>()) {
            if (lists->isVisibleTo(window())) {
                newest = lists;
            }
        }
        return newest;
    }

    // Marks the list view on screen now, so that its successor can be told apart (a new one may be
    // made at the address of the old).
    HomeListsView* markCurrent() const
    {
        HomeListsView* lists = currentLists();
        if (lists) {
            lists->setProperty("bench_seen", true);
        }
        return lists;
    }

    // Runs the event loop until the marked list view has been replaced by one with its first cards
    // made, then paints the window.
    bool paintNewLists()
    {
        QElapsedTimer guard;
        guard.start();
        for (;;) {
            QCoreApplication::processEvents();
            HomeListsView* now = currentLists();
            if (now && !now->property("bench_seen").toBool() && madeCards(now) > 0) {
                break;
            }
            if (guard.elapsed() > 10000) {
                return false;
            }
        }
        // The offscreen platform never exposes the window, so repaint() would draw nothing; grab()
        // draws the whole widget tree as a frame would.
        window()->grab();
        return true;
    }

    static int madeCards(const HomeListsView* lists)
    {
        int made = 0;
        for (const LazyCardList* column : lists->findChildren<LazyCardList*>()) {
            made += column->madeCount();
        }
        return made;
    }
};

SeededHome::SeededHome()
{
    fixture.saveSettings(fixture.signedIn());
    const QStringList kinds{"Depot", "Clinic", "Garage", "School", "Parking", "Warehouse", "Arena"};
    for (int i = 0; i < kOwnAudits; ++i) {
        const AuditStatus status = i % 3 == 0 ? AuditStatus::completed
            : i % 3 == 1                      ? AuditStatus::inProgress
                                              : AuditStatus::draft;
        fixture.addAudit(QStringLiteral("%1 %2").arg(kinds.at(i % kinds.size())).arg(i), status,
            {.address = QStringLiteral("%1 Harbor Blvd").arg(100 + i),
                .city = QStringLiteral("Springfield"),
                .clientName = QStringLiteral("Client %1").arg(i % 40)});
    }
    QList<CloudAudit> team;
    for (int i = 0; i < kTeamAudits; ++i) {
        CloudAudit audit = HomeFixture::teamAudit(QStringLiteral("t-%1").arg(i),
            QStringLiteral("Team site %1").arg(i), QStringLiteral("Creator %1").arg(i % 8));
        audit.city = QStringLiteral("Shelbyville");
        team.append(audit);
    }
    fixture.live->current = team;
    fixture.open({900, 1400});
    QElapsedTimer guard;
    guard.start();
    while ((!fixture.home || !fixture.home->liveStarted() || !currentLists()) && guard.elapsed() < 20000) {
        QCoreApplication::processEvents();
    }
    fixture.settle();
}

// Each iteration saves one audit again first (outside the timing), as an edit would: a reload that
// reads what the screen already shows publishes nothing.
void BM_ReloadToPaintedList(benchmark::State& state)
{
    SeededHome& home = SeededHome::instance();
    auto repository = home.fixture.providers->read(projectRepositoryProvider);
    QList<Project> audits = home.fixture.database->allProjects();
    int next = 0;
    for (auto _ : state) {
        Project& edited = audits[next++ % audits.size()];
        edited.updatedAt = QDateTime::currentDateTime();
        repository->updateProjectRow(edited);
        home.markCurrent();
        QElapsedTimer clock;
        clock.start();
        auto reload = home.fixture.providers->notifier(projectsProvider).reload();
        QCoro::waitFor(reload);
        if (!home.paintNewLists()) {
            state.SkipWithError("the list was not rebuilt");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        home.fixture.settle(2);
    }
}

// Each iteration types one letter into the search field or takes it away again, so every keystroke
// changes the result: "Depot 1" and "Depot " in turn.
void BM_SearchKeystrokeToPaintedResult(benchmark::State& state)
{
    SeededHome& home = SeededHome::instance();
    auto* search = home.window()->findChild<QLineEdit*>(QStringLiteral("home_search"));
    search->setFocus();
    search->setText(QStringLiteral("Depot "));
    home.fixture.settle();
    bool typing = true;
    for (auto _ : state) {
        home.markCurrent();
        QElapsedTimer clock;
        clock.start();
        const int key = typing ? Qt::Key_1 : Qt::Key_Backspace;
        const QString typed = typing ? QStringLiteral("1") : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(search, &press);
        if (!home.paintNewLists()) {
            state.SkipWithError("the search result was not drawn");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(search, &release);
        home.fixture.settle(2);
        typing = !typing;
    }
    search->clear();
    home.fixture.settle();
}

} // namespace

BENCHMARK(BM_ReloadToPaintedList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SearchKeystrokeToPaintedResult)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Seeding writes a thousand audits one transaction each; on a RAM folder that takes seconds, not
    // minutes. Reading them back comes from the page cache either way.
    if (qEnvironmentVariableIsEmpty("TMPDIR")) {
        qputenv("TMPDIR", "/dev/shm");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        SeededHome home;
        SeededHome::s_instance = &home;
        benchmark::RunSpecifiedBenchmarks();
        SeededHome::s_instance = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

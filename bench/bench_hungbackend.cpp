// The presses of a shared area while the backend hangs (it takes every connection and request and never
// answers): a pole and a fixture saved in their editors, a pole copied, a pole deleted and a pole added
// from a template, each from the press to the window's own paint of its result. Ann's audit is in a live
// session on the backend stand-in, reached through a relay that then hangs; her area of 500 poles and
// 500 fixtures is open on its screen, and the presses go through the real screens, controllers, database
// and sync engine. Medians and 90th percentiles, and the commits each press makes.

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <vector>

#include "core/controllers/AreaDetailController.h"
#include "core/controllers/FixtureEditorController.h"
#include "core/controllers/PoleEditorController.h"
#include "core/database/DatabaseService.h"
#include "core/database/Transaction.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/CoreProviders.h"
#include "core/services/LiveSyncService.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/Pole.h"
#include "model/Project.h"
#include "model/TemplateData.h"
#include "screens/area/AreaDetailScreen.h"
#include "screens/area/RecordCard.h"
#include "screens/fixture/FixtureEditorScreen.h"
#include "screens/pole/PoleEditorScreen.h"
#include "support/BackendStandIn.h"
#include "support/DatabaseWrites.h"
#include "support/LiveDevice.h"
#include "support/ScreenBench.h"
#include "support/network/NetworkConditions.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/widgets/TintedBox.h"

namespace {

constexpr int kRecords = 500;

double percentileMs(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Ann's device in a live session of her audit, its backend behind a relay that hangs once the area is
// open. `paints` says which widget's paint is the awaited result.
class HungArea
{
public:
    BackendStandIn standIn;
    std::unique_ptr<NetworkConditions> network;
    std::unique_ptr<LiveDevice> device;
    QWidget window;
    Navigator* navigator = nullptr;
    AreaDetailScreen* screen = nullptr;
    PaintWatch watch;
    Project audit;
    Area lot;

    bool start()
    {
        if (!standIn.start())
            return false;
        const QString company = standIn.addCompany(QStringLiteral("acme"), QStringLiteral("ACME"));
        const auto ann = standIn.addUser(QStringLiteral("ann@acme.test"), QStringLiteral("pw"), company);
        network = std::make_unique<NetworkConditions>(standIn.port());
        if (!network->start())
            return false;
        device = std::make_unique<LiveDevice>(standIn,
            LiveDevice::Account{ann.email, QStringLiteral("Ann"), company, ann.companyUserId},
            network->url());

        audit.name = QStringLiteral("Harbor View Hotel");
        audit.deviceId = device->deviceTag();
        audit.creatorName = QStringLiteral("Ann");
        audit.creatorUserId = ann.companyUserId;
        audit.isCollaborationActive = true;
        audit.activeCollaborationId = QStringLiteral("1765000000000");
        device->saveProject(audit);
        lot = Area{
            .projectId = audit.id, .name = QStringLiteral("North lot"), .areaType = AreaType::exterior};
        device->saveArea(lot);
        if (!device->push())
            return false;
        seedRecords();
        device->providers()
            .read(templateRepositoryProvider)
            ->insertLocalPoleTemplate(
                audit.id, QStringLiteral("Lot pole"), templateDataOf(Pole{.height = 25}));

        window.resize(1000, 900);
        navigator = new Navigator(&device->providers(),
            {{AppRoutes::home, RouteTransition::Fade, [](const ScreenContext&) { return new QWidget; }},
                {AppRoutes::area, RouteTransition::Fade, &AreaDetailScreen::build},
                {AppRoutes::pole, RouteTransition::FadeSlide, &PoleEditorScreen::build},
                {AppRoutes::fixture, RouteTransition::Fade, &FixtureEditorScreen::build}},
            NavigatorOptions{0, 0}, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        navigator->push(AppRoutes::home);
        window.show();

        // The session joined on a good line; then the line hangs, its open connections with it.
        auto live = device->live();
        QCoro::waitFor(live->enterProject(audit.id));
        network->set(NetworkConditions::Condition::hung);

        navigator->push(AppRoutes::areaLocation(audit.id, lot.id, false));
        screen = qobject_cast<AreaDetailScreen*>(navigator->currentPage());
        if (!screen || !waitFor([this] {
                return !screen->state().isLoading && screen->state().poles.size() == kRecords;
            }))
            return false;
        screen->selectTab(AreaDetailScreen::Tab::poles);
        settle();
        QCoreApplication::instance()->installEventFilter(&watch);
        return true;
    }

    ~HungArea() { QCoreApplication::instance()->removeEventFilter(&watch); }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Until the watch sees its paint; false after 20 s.
    bool waitForPaint()
    {
        return waitFor([this] { return watch.painted; });
    }

    void expect(std::function<bool(const QObject*)> counts)
    {
        watch.counts = std::move(counts);
        watch.painted = false;
    }

    static std::function<bool(const QObject*)> cardTitled(const QString& id, const QString& title)
    {
        return [name = QStringLiteral("record_card_") + id, title](const QObject* o) {
            const auto* card = qobject_cast<const RecordCard*>(o);
            return card && o->objectName() == name && card->content().title == title;
        };
    }

    static std::function<bool(const QObject*)> named(const QString& name)
    {
        return [name](const QObject* o) { return o->objectName() == name; };
    }

private:
    // Straight into the device's file, as stored by earlier syncs: nothing of it waits in the queue.
    void seedRecords()
    {
        Database& db = device->database().database();
        Transaction transaction(db);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < kRecords; ++i) {
            Pole p{.areaId = lot.id,
                .spaceName = QStringLiteral("Lot pole %1").arg(i),
                .height = 20.0 + i % 15,
                .headsPerPole = 1 + i % 4,
                .quantity = 1 + i % 3};
            p.createdAt = start.addSecs(30 * i);
            p.updatedAt = p.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("poles"), p.toMap());
            Fixture f{.areaId = lot.id,
                .roomName = QStringLiteral("Walkway %1").arg(i),
                .fixtureType = FixtureType::wallPack,
                .quantity = 1 + i % 5,
                .lampTechnology = LampTechnology::led,
                .lampsPerFixture = 1,
                .wattage = 40};
            f.createdAt = p.createdAt.addSecs(15);
            f.updatedAt = f.createdAt;
            DatabaseService::insertRow(db, QStringLiteral("fixtures"), f.toMap());
        }
        transaction.commit();
    }
};

std::unique_ptr<HungArea> g_area;

void report(benchmark::State& state, const std::vector<double>& times, double commits)
{
    state.counters["median_ms"] = percentileMs(times, 50);
    state.counters["p90_ms"] = percentileMs(times, 90);
    state.counters["commits"] = commits / std::max<double>(1, double(times.size()));
}

// One press timed to the awaited paint, with the commits made meanwhile; false when the paint never came.
bool timePress(benchmark::State& state, HungArea& s, const std::function<void()>& press,
    std::vector<double>& times, double& commits)
{
    DatabaseWrites writes(s.device->database().database());
    QElapsedTimer clock;
    clock.start();
    press();
    const bool painted = s.waitForPaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(ms / 1e3);
    times.push_back(ms);
    commits += writes.commits();
    return painted;
}

// Save in the editor of the area's newest pole or fixture, from the press of Save to the paint of its
// card on the area screen with the new name.
void editorSaveToPaintedCard(benchmark::State& state, bool pole)
{
    HungArea& s = *g_area;
    s.screen->selectTab(pole ? AreaDetailScreen::Tab::poles : AreaDetailScreen::Tab::fixtures);
    s.settle();
    std::vector<double> times;
    double commits = 0;
    int n = 0;
    for (auto _ : state) {
        const QString id = pole ? s.screen->state().poles.first().id : s.screen->state().fixtures.first().id;
        s.expect(HungArea::named(pole ? QStringLiteral("pole_form") : QStringLiteral("fixture_form")));
        QCoro::Task<> opening = pole ? s.screen->openPole(id) : s.screen->openFixture(id);
        QWidget* editor = s.navigator->currentPage();
        if (editor == s.screen || !s.waitForPaint()) {
            state.SkipWithError("the editor was not shown");
            return;
        }
        const QString name = QStringLiteral("Saved %1").arg(++n);
        if (auto* poleEditor = qobject_cast<PoleEditorScreen*>(editor)) {
            if (auto* field = editor->findChild<QLineEdit*>(QStringLiteral("pole_form_space")))
                field->setText(name);
            poleEditor->controller()->setText(PoleEditorController::Text::spaceName, name);
        } else if (auto* fixtureEditor = qobject_cast<FixtureEditorScreen*>(editor)) {
            if (auto* field = editor->findChild<QLineEdit*>(QStringLiteral("fixture_form_room")))
                field->setText(name);
            fixtureEditor->controller().setText(FixtureEditorController::Text::room, name);
        }
        auto* save = editor->findChild<QAbstractButton*>(
            pole ? QStringLiteral("pole_form_save") : QStringLiteral("fixture_form_save"));
        if (!save) {
            state.SkipWithError("no save button");
            return;
        }
        s.expect(HungArea::cardTitled(id, name));
        const bool painted = timePress(
            state, s, [save] { save->click(); }, times, commits);
        if (!painted || s.navigator->currentPage() != s.screen) {
            state.SkipWithError("the saved card was not painted on the area");
            return;
        }
        s.settle();
    }
    report(state, times, commits);
}

// Copy on the newest pole's card: the press of its button to the paint of the copy's card.
void copyToPaintedCard(benchmark::State& state)
{
    HungArea& s = *g_area;
    s.screen->selectTab(AreaDetailScreen::Tab::poles);
    s.settle();
    std::vector<double> times;
    double commits = 0;
    for (auto _ : state) {
        const Pole original = s.screen->state().poles.first();
        QSet<QString> before;
        for (const Pole& p : s.screen->state().poles)
            before.insert(p.id);
        RecordCard* card = s.screen->card(original.id);
        auto* copy = card ? card->findChild<TintedBox*>(QStringLiteral("record_card_copy")) : nullptr;
        if (!copy) {
            state.SkipWithError("no Copy on the pole's card");
            return;
        }
        s.expect([before](const QObject* o) {
            const QString name = o->objectName();
            return qobject_cast<const RecordCard*>(o) && name.startsWith(QLatin1String("record_card_"))
                && !before.contains(name.mid(12));
        });
        const bool painted = timePress(
            state, s, [copy] { Q_EMIT copy->tapped(); }, times, commits);
        s.settle();
        if (!painted || s.screen->state().poles.size() != before.size() + 1) {
            state.SkipWithError("the copy was not painted, or not once");
            return;
        }
    }
    report(state, times, commits);
}

// Delete of the newest pole, from the call the confirmed dialog makes to the paint of the list without
// its card.
void deleteToPaintedList(benchmark::State& state)
{
    HungArea& s = *g_area;
    s.screen->selectTab(AreaDetailScreen::Tab::poles);
    s.settle();
    std::vector<double> times;
    double commits = 0;
    for (auto _ : state) {
        const qsizetype before = s.screen->state().poles.size();
        const QString id = s.screen->state().poles.first().id;
        AreaDetailScreen* screen = s.screen;
        s.expect([screen, id](const QObject* o) {
            return o->objectName() == QLatin1String("area_pole_list") && !screen->card(id);
        });
        std::optional<QCoro::Task<>> deleting;
        const bool painted = timePress(
            state, s, [&] { deleting.emplace(s.screen->controller()->deletePole(id)); }, times, commits);
        s.settle();
        if (!painted || s.screen->state().poles.size() != before - 1) {
            state.SkipWithError("the delete was not painted");
            return;
        }
    }
    report(state, times, commits);
}

// Add From Pole Template: the press of the add menu's template button to the paint of the picker with
// the device's template, then the tap on that template to the paint of the new pole's editor. The
// iteration is both; each is in the counters.
void templateToPaintedEditor(benchmark::State& state)
{
    HungArea& s = *g_area;
    s.screen->selectTab(AreaDetailScreen::Tab::poles);
    s.settle();
    std::vector<double> times;
    std::vector<double> pickerTimes;
    std::vector<double> createdTimes;
    double commits = 0;
    for (auto _ : state) {
        const qsizetype before = s.screen->state().poles.size();
        // The add menu is made again for each tab: the button shown is the one pressed.
        QAbstractButton* press = nullptr;
        for (auto* button :
            s.screen->findChildren<QAbstractButton*>(QStringLiteral("area_add_from_template")))
            if (button->isVisible())
                press = button;
        if (!press) {
            state.SkipWithError("no template button on the area");
            return;
        }
        s.expect(HungArea::named(QStringLiteral("template_row_0")));
        QElapsedTimer clock;
        clock.start();
        press->click();
        const bool picked = s.waitForPaint();
        const double pickerMs = double(clock.nsecsElapsed()) / 1e6;
        // The open sheet's row: the sheet of the last press may not be gone yet.
        TintedBox* row = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* shown : top->findChildren<TintedBox*>(QStringLiteral("template_row_0")))
                if (picked && shown->isVisible())
                    row = shown;
        if (!row) {
            state.SkipWithError("the picker did not show the device's template");
            return;
        }
        // The form of the page now on top: the editor of the last press may still be fading out.
        s.expect([navigator = s.navigator](const QObject* o) {
            if (o->objectName() != QLatin1String("pole_form"))
                return false;
            QWidget* page = navigator->currentPage();
            for (const QObject* up = o; up; up = up->parent())
                if (up == page)
                    return qobject_cast<PoleEditorScreen*>(page) != nullptr;
            return false;
        });
        DatabaseWrites writes(s.device->database().database());
        clock.restart();
        Q_EMIT row->tapped();
        const bool opened = s.waitForPaint();
        const double createdMs = double(clock.nsecsElapsed()) / 1e6;
        commits += writes.commits();
        state.SetIterationTime((pickerMs + createdMs) / 1e3);
        times.push_back(pickerMs + createdMs);
        pickerTimes.push_back(pickerMs);
        createdTimes.push_back(createdMs);
        auto* editor = qobject_cast<PoleEditorScreen*>(s.navigator->currentPage());
        auto* save = editor ? editor->findChild<QAbstractButton*>(QStringLiteral("pole_form_save")) : nullptr;
        if (!opened || !save) {
            state.SkipWithError("the new pole's editor was not shown");
            return;
        }
        // Named, as the form asks, and kept through the editor's own close.
        const QString name = QStringLiteral("From template %1").arg(times.size());
        if (auto* field = editor->findChild<QLineEdit*>(QStringLiteral("pole_form_space")))
            field->setText(name);
        editor->controller()->setText(PoleEditorController::Text::spaceName, name);
        save->click();
        if (!waitFor([&] { return s.navigator->currentPage() == s.screen; })) {
            state.SkipWithError("the new pole's editor did not close on Save");
            return;
        }
        s.settle();
        if (s.screen->state().poles.size() != before + 1) {
            state.SkipWithError("the template did not make one pole");
            return;
        }
    }
    report(state, times, commits);
    state.counters["picker_median_ms"] = percentileMs(pickerTimes, 50);
    state.counters["picker_p90_ms"] = percentileMs(pickerTimes, 90);
    state.counters["created_median_ms"] = percentileMs(createdTimes, 50);
    state.counters["created_p90_ms"] = percentileMs(createdTimes, 90);
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    return runScreenBenchmarks(
        argc, argv,
        [] {
            g_area = std::make_unique<HungArea>();
            if (!g_area->start())
                qFatal("the shared area was not shown with the backend hung");
            const auto add = [](const char* name, auto&& run) {
                benchmark::RegisterBenchmark(name, run)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(20);
            };
            add("poleSaveToPaintedCard",
                [](benchmark::State& state) { editorSaveToPaintedCard(state, true); });
            add("fixtureSaveToPaintedCard",
                [](benchmark::State& state) { editorSaveToPaintedCard(state, false); });
            add("copyPoleToPaintedCard", copyToPaintedCard);
            add("deletePoleToPaintedList", deleteToPaintedList);
            add("addFromPoleTemplateToPaintedEditor", templateToPaintedEditor);
        },
        [] { g_area.reset(); });
}

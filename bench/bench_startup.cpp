// Process start to a painted frame, against a minimal Qt Widgets program that shows one dark window:
// the application's first frame (its loading page), and the first frame that shows the home list of
// an auditor with 1,000 or 10,000 audits, which is what the user waits for. Both programs run under
// the offscreen platform in a private home folder, so no user data is touched, and they take turns
// in one run, so that the load of a shared machine falls on both alike. A second yardstick, the dark
// window with the home's texts in the program's fonts and nothing else, shows what that text costs.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

#include "core/database/DatabaseService.h"
#include "core/settings/SettingsStore.h"
#include "support/home/AuditSeeds.h"
#include "support/home/PrivateHome.h"

namespace {

QString binary(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative;
}

// Seconds from the start of the process to its "first-frame" line, or a negative value without one.
double firstFrame(const QString& program, const QProcessEnvironment& env, const QStringList& probe = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    // What the programs log (QT_LOGGING_RULES reaches them) shows where their time goes.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList{QStringLiteral("--first-frame-probe")} + probe);
    bool seen = false;
    QByteArray out;
    while (!seen && process.waitForReadyRead(10000)) {
        out += process.readAll();
        seen = out.contains("first-frame");
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    process.kill();
    process.waitForFinished(5000);
    return seen ? seconds : -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A home folder of its own, as the application finds it under XDG: preferences and the database.
struct PrivateHome
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    PrivateHome()
    {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    }

    // The audits of this device's auditor, not signed in to a company, so that start-up needs no network.
    void seedAudits(int count) const
    {
        SettingsStore store(std::make_unique<QSettings>(
            dir.filePath(QStringLiteral("config/VORDA/VORDA.conf")), QSettings::IniFormat));
        const QString appData = dir.filePath(QStringLiteral("data/VORDA/VORDA"));
        DatabaseService database({QDir(appData).filePath(QStringLiteral("databases")), appData});
        AuditSeeds seeds;
        seeds.count = count;
        seeds.deviceTag = store.deviceId();
        seeds.writeTo(database);
    }
};

// Each iteration starts the yardstick and then the measured program (the application unless told);
// the iteration's time is the program's, and the counters give both medians and their ratio.
void runAgainstMinimal(benchmark::State& state, const PrivateHome& home, const QStringList& probe,
    const QString& program = QStringLiteral("src/vorda"),
    const QString& yardstickProgram = QStringLiteral("bench/minimal_dark_window"))
{
    const QString minimal = binary(yardstickProgram);
    const QString measured = binary(program);
    std::vector<double> minimalTimes;
    std::vector<double> vordaTimes;
    for (auto _ : state) {
        const double yardstick = firstFrame(minimal, home.env);
        const double application = firstFrame(measured, home.env, probe);
        if (yardstick < 0 || application < 0) {
            state.SkipWithError("no first frame reported");
            return;
        }
        minimalTimes.push_back(yardstick);
        vordaTimes.push_back(application);
        state.SetIterationTime(application);
    }
    const double m = median(minimalTimes);
    const double v = median(vordaTimes);
    state.counters["minimal_ms"] = m * 1e3;
    state.counters[program == QStringLiteral("src/vorda") ? "vorda_ms" : "program_ms"] = v * 1e3;
    state.counters["ratio"] = v / m;
}

// The second yardstick against the first: the home's texts alone, in the program's fonts, before any
// of the program's own work.
void BM_TextWindowAgainstMinimal(benchmark::State& state)
{
    const PrivateHome home;
    runAgainstMinimal(state, home, {}, QStringLiteral("bench/minimal_text_window"));
}

// The first frame: the loading page, drawn before the bootstrap.
void BM_VordaRootViewAgainstMinimal(benchmark::State& state)
{
    const PrivateHome home;
    runAgainstMinimal(state, home, {});
}

// The first frame that draws an audit card of the home list, against the window with the home's texts:
// what any program pays to draw them is not the home's own.
void BM_VordaPaintedHomeAgainstTextWindow(benchmark::State& state)
{
    PrivateHome home;
    home.seedAudits(int(state.range(0)));
    runAgainstMinimal(state, home, {QStringLiteral("--probe-widget"), QStringLiteral("my_audit_card")},
        QStringLiteral("src/vorda"), QStringLiteral("bench/minimal_text_window"));
}

double percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// The painted home of a signed-in auditor whose backend refuses connections (range 1: 0) or takes them
// and never answers (1), against the same start signed out, in turns: the start must not wait on the
// cloud. Both homes hold the same number of audits of this device.
void BM_PaintedHomeBackendUnreachable(benchmark::State& state)
{
    const bool hung = state.range(1) != 0;
    // A listening socket that nobody serves: the kernel takes the connections and their requests.
    QTcpServer backend;
    if (!backend.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no port for the backend");
        return;
    }
    const quint16 port = backend.serverPort();
    if (!hung)
        backend.close();
    ::PrivateHome signedOut;
    signedOut.seedAudits(int(state.range(0)), false);
    ::PrivateHome offline;
    offline.seedAudits(int(state.range(0)), true);
    offline.pointAtBackend(port);
    const QString program = binary(QStringLiteral("src/vorda"));
    const QString probe = QStringLiteral("my_audit_card");
    std::vector<double> signedOutTimes;
    std::vector<double> offlineTimes;
    for (auto _ : state) {
        const double yardstick = secondsToFirstFrame(program, signedOut.env, probe);
        const double measured = secondsToFirstFrame(program, offline.env, probe);
        if (yardstick < 0 || measured < 0) {
            state.SkipWithError("no painted home reported");
            return;
        }
        signedOutTimes.push_back(yardstick);
        offlineTimes.push_back(measured);
        state.SetIterationTime(measured);
        // The connections of the process just ended leave the queue, so that every start finds room in it.
        while (hung && backend.waitForNewConnection(0))
            while (QTcpSocket* held = backend.nextPendingConnection())
                delete held;
    }
    state.counters["signed_out_ms"] = median(signedOutTimes) * 1e3;
    state.counters["signed_out_p90_ms"] = percentile(signedOutTimes, 90) * 1e3;
    state.counters["unreachable_ms"] = median(offlineTimes) * 1e3;
    state.counters["unreachable_p90_ms"] = percentile(offlineTimes, 90) * 1e3;
    state.counters["ratio"] = median(offlineTimes) / median(signedOutTimes);
}

} // namespace

BENCHMARK(BM_TextWindowAgainstMinimal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_VordaRootViewAgainstMinimal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_VordaPaintedHomeAgainstTextWindow)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

BENCHMARK(BM_PaintedHomeBackendUnreachable)
    ->ArgNames({"audits", "hung"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

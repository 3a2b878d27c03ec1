// Process start to the first painted frame: the application (loading page, then the root view on
// "/") against a minimal Qt Widgets program that shows one dark window. Both run under the offscreen
// platform in a private home folder, so no user data is touched. The two programs take turns in one
// run, so that the load of a shared machine falls on both alike.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

QString binary(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative;
}

// Seconds from the start of the process to its "first-frame" line, or a negative value without one.
double firstFrame(const QString& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {QStringLiteral("--first-frame-probe")});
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

// Each iteration starts the yardstick and then the application; the iteration's time is the
// application's, and the counters give both medians and their ratio.
void BM_VordaRootViewAgainstMinimal(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    const QString minimal = binary(QStringLiteral("bench/minimal_dark_window"));
    const QString vorda = binary(QStringLiteral("src/vorda"));
    std::vector<double> minimalTimes;
    std::vector<double> vordaTimes;
    for (auto _ : state) {
        const double yardstick = firstFrame(minimal, env);
        const double application = firstFrame(vorda, env);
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
    state.counters["vorda_ms"] = v * 1e3;
    state.counters["ratio"] = v / m;
}

} // namespace

BENCHMARK(BM_VordaRootViewAgainstMinimal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

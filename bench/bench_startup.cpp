// Process start to the first painted frame: the application (loading page, then the root view on
// "/") against a minimal Qt Widgets program that shows one dark window. Both run under the offscreen
// platform in a private home folder, so no user data is touched.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString binary(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative;
}

void firstFrame(benchmark::State& state, const QString& program)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {QStringLiteral("--first-frame-probe")});
        bool seen = false;
        while (!seen && process.waitForReadyRead(10000)) {
            seen = process.readAll().contains("first-frame");
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        process.kill();
        process.waitForFinished(5000);
        if (!seen) {
            state.SkipWithError("no first frame reported");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_MinimalDarkWindow(benchmark::State& state)
{
    firstFrame(state, binary(QStringLiteral("bench/minimal_dark_window")));
}

void BM_VordaRootView(benchmark::State& state)
{
    firstFrame(state, binary(QStringLiteral("src/vorda")));
}

} // namespace

BENCHMARK(BM_MinimalDarkWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_VordaRootView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

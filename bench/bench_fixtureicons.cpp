// Drawing the whole set of fixture-type pictures at the size of the copy-from list's tiles, as one list
// of every type repaints: all 21 types into one 48 px image each, under the offscreen platform.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "model/FixtureEnums.h"
#include "ui/fixturetypes/FixtureTypeIconPainter.h"
#include "ui/theme/AppFonts.h"

namespace {

void drawAllTypesAt48(benchmark::State& state)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    const QColor tint = FixtureTypeIconPainter::tintFor(ColorTemperature::k3000);
    for (auto _ : state) {
        for (const auto& entry : EnumTable<FixtureType>::entries) {
            image.fill(0xFF1A1A1A);
            QPainter painter(&image);
            FixtureTypeIconPainter(entry.value, 3, tint).paint(painter, QRectF(0, 0, 48, 48));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(drawAllTypesAt48)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    AppFonts::registerFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

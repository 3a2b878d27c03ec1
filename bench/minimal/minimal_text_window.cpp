// A second yardstick of the start-up benchmark: the dark window of minimal_dark_window, plus a line of
// text in each family, size and weight that the home's first frame draws, in the program's own fonts
// registered as the program registers them. It reads no database and builds no screen, so its time is
// what drawing the home's text costs any program on this machine's fonts before it does anything else.
// With --first-frame-probe it prints "first-frame" once its first frame is drawn and quits.

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "ProbeWindow.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"

namespace {

struct Line
{
    QFont font;
    QString text;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ProbeWindow window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::WindowText, QColor(0xFFF2F2F2));
    window.setPalette(palette);

    AppFonts::registerFonts();
    const QString sample = QStringLiteral("Riverside Logistics Park, 1200 Harbor Way");
    const QString icons = AppFonts::iconText(AppIcons::plus) + AppFonts::iconText(AppIcons::caretDown)
        + AppFonts::iconText(AppIcons::check);
    // The families, sizes and weights of the home's first frame, one font engine each.
    const Line lines[] = {
        {AppFonts::sansFont(26, 700), sample},
        {AppFonts::sansFont(16, 600), sample},
        {AppFonts::sansFont(15, 600), sample},
        {AppFonts::sansFont(14, 600), sample},
        {AppFonts::sansFont(14, 400), sample},
        {AppFonts::sansFont(13, 600), sample},
        {AppFonts::sansFont(13, 500), sample},
        {AppFonts::sansFont(12, 400), sample},
        {AppFonts::sansFont(11, 600), sample},
        {AppFonts::monoFont(12, 400), sample},
        {AppFonts::iconFont(24), icons},
        {AppFonts::iconFont(22), icons},
        {AppFonts::iconFont(20), icons},
        {AppFonts::iconFont(17), icons},
        {AppFonts::iconFont(16), icons},
        {AppFonts::iconFont(15), icons},
        {AppFonts::iconFont(9), icons},
    };
    auto* layout = new QVBoxLayout(&window);
    for (const Line& line : lines) {
        auto* label = new QLabel(line.text, &window);
        label->setTextFormat(Qt::PlainText);
        label->setFont(line.font);
        layout->addWidget(label);
    }
    layout->addStretch();
    window.show();
    return QApplication::exec();
}

// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show one dark
// window. With --first-frame-probe it prints "first-frame" once its first frame is drawn and quits.

#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class ProbeWindow : public QWidget
{
public:
    bool probe = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (probe && !m_reported) {
            m_reported = true;
            QTimer::singleShot(0, [] {
                std::puts("first-frame");
                std::fflush(stdout);
                QApplication::quit();
            });
        }
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ProbeWindow window;
    window.probe = app.arguments().contains(QStringLiteral("--first-frame-probe"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xFF0D0D0D));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

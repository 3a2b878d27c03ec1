#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORDA"));
    QApplication::setOrganizationName(QStringLiteral("VORDA"));

    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xFF0D0D0D));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setWindowTitle(QStringLiteral("VORDA"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show one dark
// window. With --first-frame-probe it prints "first-frame" once its first frame is drawn and quits.

#include <QApplication>

#include "ProbeWindow.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ProbeWindow window;
    window.show();
    return QApplication::exec();
}

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include "shell/FirstWindowPlacement.h"

// The first window on the screens auditors have: a 1366x768 laptop, 1920x1080 at 150 % (1280x720 in
// the window's pixels) and a large monitor. The offscreen platform is given those screens, with frames.
class TestFirstWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstWindowFitsTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768 laptop") << "laptop" << QSize(1366, 768) << QSize(1280, 720);
        QTest::newRow("1920x1080 at 150 %") << "full-hd-150" << QSize(1280, 720) << QSize(1264, 672);
        QTest::newRow("2560x1440 monitor") << "monitor" << QSize(2560, 1440) << QSize(1280, 800);
    }
    void theFirstWindowFitsTheScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        const QList<QScreen*> screens = QGuiApplication::screens();
        const auto found = std::find_if(
            screens.begin(), screens.end(), [&](const QScreen* each) { return each->name() == screen; });
        QVERIFY(found != screens.end());
        QScreen* on = *found;
        QCOMPARE(on->availableGeometry().size(), available);

        QWidget window;
        window.setWindowTitle(QStringLiteral("VORDA"));
        placeFirstWindow(&window, QSize(1280, 800), on);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), size);
        QCOMPARE(window.screen(), on);
        // The whole window, title bar and borders too, is inside the area the taskbar leaves free.
        QVERIFY2(on->availableGeometry().contains(window.frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(window.frameGeometry().x())
                           .arg(window.frameGeometry().y())
                           .arg(window.frameGeometry().width())
                           .arg(window.frameGeometry().height())));
    }
};

int main(int argc, char* argv[])
{
    // Before the application exists, which is when the platform reads its screens.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the screen configuration");
    file.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "full-hd-150", "x": 1366, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 144},
        {"name": "monitor", "x": 3286, "y": 0, "width": 2560, "height": 1440, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestFirstWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstwindowplacement.moc"

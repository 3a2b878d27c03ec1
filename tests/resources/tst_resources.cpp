#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

// The program's fonts and assets are compiled in; a build that lost one would start with boxes for
// icons or fall back to another font without a word.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontIsCompiledIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::newRow("sans") << QStringLiteral(":/fonts/NotoSans-Regular.ttf")
                              << QStringLiteral("Noto Sans");
        QTest::newRow("mono") << QStringLiteral(":/fonts/JetBrainsMono-Regular.ttf")
                              << QStringLiteral("JetBrains Mono");
        QTest::newRow("icons") << QStringLiteral(":/fonts/Phosphor-Bold.ttf")
                               << QStringLiteral("Phosphor-Bold");
    }

    void fontIsCompiledIn()
    {
        QFETCH(QString, path);
        QFETCH(QString, family);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const int id = QFontDatabase::addApplicationFont(path);
        QVERIFY(id >= 0);
        QVERIFY2(QFontDatabase::applicationFontFamilies(id).contains(family),
            qPrintable(QFontDatabase::applicationFontFamilies(id).join(u',')));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"

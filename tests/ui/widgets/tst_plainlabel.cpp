#include <QLabel>
#include <QtTest>

#include <functional>

#include "ui/widgets/PlainLabel.h"

// Clamped labels in layouts: the height a layout asks for follows the text, the width and the font.
class TestPlainLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heightFollowsTextWidthAndFont()
    {
        PlainLabel label(QStringLiteral("Depot"));
        label.setMaxLines(2);
        const int line = QFontMetrics(label.font()).lineSpacing();
        QCOMPARE(label.heightForWidth(400), line);

        const QString longName = QStringLiteral("Riverside Plaza Garage and the Parking Decks of the Harbor");
        label.setText(longName);
        QCOMPARE(label.heightForWidth(120), 2 * line);
        QCOMPARE(label.heightForWidth(2000), line);

        // Asked again at the same width after a change: measured again, not remembered.
        label.setText(QStringLiteral("Depot"));
        QCOMPARE(label.heightForWidth(120), line);
        QFont bigger = label.font();
        bigger.setPixelSize(40);
        label.setFont(bigger);
        QCOMPARE(label.heightForWidth(120), QFontMetrics(bigger).lineSpacing());
    }

    // A label wrapped by QLabel itself remembers its last height; each change that moves its lines has to
    // measure it again, as a QLabel given the same changes does.
    void aWrappedLabelsHeightFollowsEachChange()
    {
        PlainLabel label(QStringLiteral("Additional fixtures mounted partway up the pole"));
        QLabel reference(label.text());
        const QList<std::pair<const char*, std::function<void(QLabel&)>>> changes{
            {"wrapped", [](QLabel& l) { l.setWordWrap(true); }},
            {"text", [](QLabel& l) { l.setText(QStringLiteral("None")); }},
            {"text again",
                [](QLabel& l) {
                    l.setText(QStringLiteral("No floods added to this pole yet, tap Add Flood to add one"));
                }},
            {"margin", [](QLabel& l) { l.setMargin(9); }},
            {"indent", [](QLabel& l) { l.setIndent(40); }},
            {"contents margins", [](QLabel& l) { l.setContentsMargins(0, 16, 0, 16); }},
            {"font",
                [](QLabel& l) {
                    QFont f = l.font();
                    f.setPixelSize(30);
                    l.setFont(f);
                }},
            {"not wrapped", [](QLabel& l) { l.setWordWrap(false); }},
        };
        for (const auto& [name, change] : changes) {
            change(label);
            change(reference);
            for (int width : {140, 600, 140}) { // each change is asked first at the width asked last
                QVERIFY2(label.heightForWidth(width) == reference.heightForWidth(width), name);
            }
        }
    }

    void shownTextIsCutOnItsLastLine()
    {
        PlainLabel label(QStringLiteral("Riverside Plaza Garage and the Parking Decks of the Harbor"));
        label.setMaxLines(2);
        label.resize(120, 100);
        label.show(); // a hidden widget hears of its size only when shown
        const QStringList lines = label.shownText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QCOMPARE(
            label.fullText(), QStringLiteral("Riverside Plaza Garage and the Parking Decks of the Harbor"));

        label.resize(2000, 100);
        QCOMPARE(label.shownText(), label.fullText());
    }

    // A word wider than the label is broken inside itself: no line is drawn past the label's edges.
    void aWordWiderThanTheLabelStaysWithinIt_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::newRow("two lines") << 2;
        QTest::newRow("three lines") << 3;
    }
    void aWordWiderThanTheLabelStaysWithinIt()
    {
        QFETCH(int, maxLines);
        PlainLabel label(QStringLiteral("Polycarbonate"));
        label.setMaxLines(maxLines);
        label.setAlignment(Qt::AlignCenter);
        const int width = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("Polycarbonate")) / 2;
        label.resize(width, 200);
        label.show();
        const QStringList lines = label.shownText().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 2 && lines.size() <= maxLines, qPrintable(lines.join(u'|')));
        for (const QString& line : lines)
            QVERIFY2(QFontMetrics(label.font()).horizontalAdvance(line) <= width, qPrintable(line));
        QCOMPARE(label.heightForWidth(width),
            QFontMetrics(label.font()).lineSpacing() * static_cast<int>(lines.size()));
    }

    // Names typed on other devices carry line feeds; a clamped label never draws more lines than
    // the height it asked its layout for.
    void lineFeedsStayWithinTheLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("two lines in two") << QStringLiteral("Depot\nNorth") << 2
                                          << QStringList{QStringLiteral("Depot"), QStringLiteral("North")};
        QTest::newRow("three lines in two") << QStringLiteral(
            "Depot\nNorth\nYard") << 2 << QStringList{QStringLiteral("Depot"), QStringLiteral("North Yard")};
        QTest::newRow("carriage returns")
            << QStringLiteral("Depot\r\nNorth\rYard") << 2
            << QStringList{QStringLiteral("Depot"), QStringLiteral("North Yard")};
        QTest::newRow("one line") << QStringLiteral("Depot\nNorth") << 1
                                  << QStringList{QStringLiteral("Depot North")};
    }
    void lineFeedsStayWithinTheLines()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(QStringList, shown);
        PlainLabel label(text);
        label.setMaxLines(maxLines);
        label.resize(2000, 200);
        label.show();
        QCOMPARE(label.shownText().split(QLatin1Char('\n')), shown);
        if (maxLines > 1) {
            const int line = QFontMetrics(label.font()).lineSpacing();
            QCOMPARE(label.heightForWidth(2000), line * static_cast<int>(shown.size()));
        }
        QCOMPARE(label.fullText(), text);
    }
};

QTEST_MAIN(TestPlainLabel)
#include "tst_plainlabel.moc"

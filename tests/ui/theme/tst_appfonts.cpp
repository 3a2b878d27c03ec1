/*
 * Checks that the application's font names, text styles and theme end up in the intended font
 * faces, and that characters missing from the text face still get a real glyph. The fonts are
 * registered once for the whole run, and the test slots then build fonts by name, through the text
 * styles or through themed widgets. They compare what Qt actually matched, through QFontInfo,
 * QRawFont or laid-out glyph runs, because a QFont on its own only holds the request.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTextStyles.h"
#include "ui/theme/AppTheme.h"

class TestAppFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to come before any font lookup; if it fails, Qt Test skips the test functions instead of
    // running them against substitute fonts.
    void initTestCase() { QVERIFY(AppFonts::registerFonts()); }

    void programNamesResolveToTheCompiledInFamilies_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("probe");
        QTest::newRow("text") << AppFonts::sans << "Noto Sans" << int('A');
        QTest::newRow("numbers") << AppFonts::mono << "JetBrains Mono" << int('0');
        // The trash icon of the bold icon set.
        QTest::newRow("icons") << AppFonts::icon << "Phosphor-Bold" << 0xE4A6;
        QTest::newRow("text, short name") << "NotoSans"
                                          << "Noto Sans" << int('A');
        QTest::newRow("numbers, short name") << "JetBrainsMono"
                                             << "JetBrains Mono" << int('0');
        QTest::newRow("icons, short name") << "PhosphorBold"
                                           << "Phosphor-Bold" << 0xE4A6;
    }
    void programNamesResolveToTheCompiledInFamilies()
    {
        QFETCH(QString, requested);
        QFETCH(QString, declared);
        QFETCH(int, probe);
        QFont font(requested);
        font.setPixelSize(20);
        // An unknown family does not fail in Qt but is silently replaced, so the matched family is
        // compared, not the requested one.
        QCOMPARE(QFontInfo(font).family(), declared);
        QVERIFY(QRawFont::fromFont(font).supportsCharacter(static_cast<char32_t>(probe)));
    }

    // Audit names come in any script, and room names and notes hold emoji: a letter the text face lacks
    // is still drawn, by a face of the system (on Windows its own, on Debian the packages that setup
    // installs), never as an empty box.
    void lettersTheTextFaceLacksAreDrawnByAnother_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Han") << QStringLiteral("\u6F22\u5B57");
        // Both code points lie above U+FFFF and take two QChars each, hence the UCS-4 literal.
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F4A1\U0001F527");
    }
    void lettersTheTextFaceLacksAreDrawnByAnother()
    {
        QFETCH(QString, text);
        QFont font = AppFonts::sansFont(16);
        // Guards the premise of the test: if the text face had the character, no fallback would be
        // exercised. Going through UCS-4 tests the whole code point, not half of a surrogate pair.
        QVERIFY(!QRawFont::fromFont(font).supportsCharacter(text.toUcs4().first()));
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun& run : runs) {
            QVERIFY2(run.rawFont().familyName() != AppFonts::sans, qPrintable(run.rawFont().familyName()));
            // Glyph index 0 is the font's missing-character glyph, the empty box.
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY(glyph != 0);
        }
    }

    void monospaceStylesUseTheMonospaceFamily()
    {
        QVERIFY(QFontInfo(AppTextStyles::caption().font()).fixedPitch());
        QVERIFY(QFontInfo(AppTextStyles::editorInput().font()).fixedPitch());
        QVERIFY(!QFontInfo(AppTextStyles::optionLabel().font()).fixedPitch());
    }

    void textWithoutAFamilyIsDrawnInTheTextFamily()
    {
        AppTheme::apply(buildAppTheme());
        QWidget page;
        auto* label = new QLabel(QStringLiteral("Areas"), &page);
        auto* edit = new QLineEdit(&page);
        auto* button = new QPushButton(QStringLiteral("Save"), &page);
        page.show();
        for (QWidget* w :
            {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
            // Style sheet fonts reach a widget when it is polished, so this comes before its font
            // is read.
            w->ensurePolished();
            QCOMPARE(QFontInfo(w->font()).family(), QStringLiteral("Noto Sans"));
        }
        QCOMPARE(page.palette().color(QPalette::Window), QColor(0xFF0D0D0D));
    }

    void boldWeightPicksTheBoldFile()
    {
        QFont bold = AppTextStyles::title().withWeight(700).font();
        QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Noto Sans"));
        QVERIFY(QFontInfo(bold).bold());
    }
};

QTEST_MAIN(TestAppFonts)
#include "tst_appfonts.moc"

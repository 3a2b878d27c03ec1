#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include "support/FocusWalk.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"

namespace {

// One control of the theme in its normal look, by kind.
QWidget* makeControl(const QString& kind, QWidget* parent)
{
    if (kind.endsWith(QLatin1String("button"))) {
        auto* button = new QPushButton(QStringLiteral("+ Assign"), parent);
        if (kind.startsWith(QLatin1String("outlined")))
            button->setProperty("variant", "outlined");
        else if (kind.startsWith(QLatin1String("text")))
            button->setProperty("variant", "text");
        return button;
    }
    if (kind == QLatin1String("line edit")) {
        auto* edit = new QLineEdit(QStringLiteral("24\""), parent);
        return edit;
    }
    if (kind == QLatin1String("text area")) {
        auto* edit = new QPlainTextEdit(QStringLiteral("Rust at the base"), parent);
        edit->setFixedHeight(70);
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->addItems({QStringLiteral("Aluminum"), QStringLiteral("Steel")});
    return combo;
}

} // namespace

// What a person sees of a control's state: a disabled control and a field marked invalid must look
// different from the normal one, by a change that stands out (3:1) along at least its outline or its
// text, not a shade only its maker notices. The pictures are saved side by side for a person to compare.
class TestThemeStates : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Pixels whose colour moved far enough to be told apart at a glance (a grey for a gold), the measure for
    // a text that dims; an outline that marks an error must stand out by 3:1 (visiblyChanged).
    static int clearlyRecoloured(const QImage& a, const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                const int moved = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                    std::abs(p.blue() - q.blue())});
                n += moved >= 64 ? 1 : 0;
            }
        }
        return n;
    }

    QImage shot(QWidget* control)
    {
        QApplication::processEvents();
        return control->grab().toImage();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
    }
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(360, 120);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void statesLookDifferent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        // How much of the control must change: its text, or its outline (a width and a height at least).
        QTest::addColumn<QString>("changes");
        for (const char* kind :
            {"filled button", "outlined button", "text button", "line edit", "text area", "dropdown"})
            QTest::newRow(qPrintable(QStringLiteral("%1 disabled").arg(QString::fromLatin1(kind))))
                << QString::fromLatin1(kind) << "disabled"
                << "text";
        QTest::newRow("line edit invalid") << "line edit"
                                           << "invalid"
                                           << "outline";
        QTest::newRow("text area invalid") << "text area"
                                           << "invalid"
                                           << "outline";
    }
    void statesLookDifferent()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(QString, changes);
        auto* row = new QWidget(m_window.get());
        auto* layout = new QHBoxLayout(row);
        QWidget* control = makeControl(kind, row);
        control->setFixedWidth(160);
        layout->addWidget(control);
        row->setGeometry(0, 0, 360, 120);
        row->show();
        const QImage normal = shot(control);
        if (state == QLatin1String("disabled")) {
            control->setEnabled(false);
        } else {
            control->setProperty("error", true);
            control->style()->unpolish(control);
            control->style()->polish(control);
        }
        const QImage changed = shot(control);
        QImage pair(normal.width() * 2 + 8, normal.height(), QImage::Format_ARGB32);
        pair.fill(QColor(AppColors::background));
        {
            QPainter p(&pair);
            p.drawImage(0, 0, normal);
            p.drawImage(normal.width() + 8, 0, changed);
        }
        QString file = QStringLiteral("theme_state_%1_%2.png").arg(kind, state);
        pair.save(QDir(QStringLiteral(VORDA_TEST_OUTPUT_DIR)).filePath(file.replace(u' ', u'_')));
        const int seen = changes == QLatin1String("outline") ? visiblyChanged(normal, changed)
                                                             : clearlyRecoloured(normal, changed);
        const int needed = changes == QLatin1String("outline") ? control->width() + control->height() : 20;
        QVERIFY2(
            seen >= needed, qPrintable(QStringLiteral("%1 pixels changed, %2 needed").arg(seen).arg(needed)));
    }
};

QTEST_MAIN(TestThemeStates)
#include "tst_themestates.moc"

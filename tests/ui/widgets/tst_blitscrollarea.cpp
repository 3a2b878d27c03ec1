#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/widgets/BlitScrollArea.h"

namespace {

// A row of 60 px drawn with antialiased shapes and text, so that a pixel off by one shows; it counts its
// paints.
class Row : public QWidget
{
public:
    Row(int index, QWidget* parent)
        : QWidget(parent)
        , m_index(index)
    {
        setFixedHeight(60);
    }
    int paints = 0;
    QColor fill{40, 90, 160};

    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(fill.lighter(100 + m_index * 7));
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(4.5, 2.5, -4.5, -2.5), 12, 12);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("row %1").arg(m_index));
    }

private:
    int m_index;
};

// What the window shows now, as drawn in its backing store, not painted anew.
QImage shown(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage renderedAnew(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestBlitScrollArea : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    BlitScrollArea* m_scroll = nullptr;
    QWidget* m_floating = nullptr;
    QList<Row*> m_rows;

    // A window of 300 x 300 filled with its own colour, the area over all of it with 30 rows, and a
    // floating box over its lower right as the floating buttons lie over a list.
    void makeWindow(bool effect)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(300, 300);
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, QColor(18, 20, 24));
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
        auto* page = new QWidget(m_window.get());
        page->setGeometry(m_window->rect());
        if (effect) {
            auto* opacity = new QGraphicsOpacityEffect(page);
            opacity->setOpacity(0.7);
            page->setGraphicsEffect(opacity);
        }
        m_scroll = new BlitScrollArea(page);
        m_scroll->setGeometry(page->rect());
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        auto* content = new QWidget(m_scroll);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        m_rows.clear();
        for (int i = 0; i < 30; ++i) {
            m_rows << new Row(i, content);
            column->addWidget(m_rows.last());
        }
        m_scroll->setWidget(content);
        m_scroll->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        m_floating = new QWidget(page);
        m_floating->setGeometry(180, 220, 100, 60);
        m_floating->setStyleSheet(QStringLiteral("background: #c8a040; border-radius: 16px;"));
        m_floating->raise();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
    }

    int scrollAndPaint(int step)
    {
        for (Row* row : std::as_const(m_rows))
            row->paints = 0;
        QScrollBar* bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->value() + step);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return bar->value();
    }

    // Rows in view repainted that neither the strip come into view nor the floating box touch.
    QStringList repaintedApart(int step) const
    {
        QRect strip = m_scroll->viewport()->rect();
        if (step > 0)
            strip.setTop(strip.bottom() - step + 1);
        else
            strip.setBottom(-step - 1);
        const QRect floating(
            m_scroll->viewport()->mapFrom(m_window.get(), m_floating->pos()), m_floating->size());
        QStringList apart;
        for (const Row* row : m_rows) {
            const QRect box(row->mapTo(m_scroll->viewport(), QPoint()), row->size());
            // What lay under the floating box is not the list's to move: where it would go is painted.
            if (row->paints > 0 && box.intersects(m_scroll->viewport()->rect()) && !box.intersects(strip)
                && !box.intersects(floating) && !box.intersects(floating.translated(0, -step)))
                apart << QString::number(m_rows.indexOf(row));
        }
        return apart;
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    // Down and up by less than the view, by more, and with a row changed but not yet painted when the
    // scroll comes: what the window shows is what it would paint anew.
    void showsWhatItWouldPaintAnew_data()
    {
        QTest::addColumn<bool>("effect");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<bool>("changeFirst");
        QTest::addColumn<bool>("onlyStrip");
        QTest::newRow("down and up") << false << QList<int>{90, 90, -45, 1} << false << true;
        QTest::newRow("more than the view") << false << QList<int>{400, -350} << false << true;
        QTest::newRow("a row changed before the scroll") << false << QList<int>{90, -90} << true << false;
        QTest::newRow("through an effect") << true << QList<int>{90, -30} << false << false;
    }

    void showsWhatItWouldPaintAnew()
    {
        QFETCH(bool, effect);
        QFETCH(QList<int>, steps);
        QFETCH(bool, changeFirst);
        QFETCH(bool, onlyStrip);
        makeWindow(effect);
        if (QTest::currentTestFailed())
            return;
        int value = m_scroll->verticalScrollBar()->value();
        for (const int step : steps) {
            if (changeFirst) {
                // In view, away from the strip and the floating box.
                Row* middle = m_rows.at((value + 100) / 68);
                middle->fill = QColor(160, 40, 60);
                middle->update();
            }
            const int before = value;
            value = scrollAndPaint(step);
            QCOMPARE(value, std::max(0, before + step));
            if (onlyStrip && std::abs(step) < m_scroll->viewport()->height()) {
                const QStringList apart = repaintedApart(step);
                QVERIFY2(apart.isEmpty(),
                    qPrintable(
                        QStringLiteral("by %1 px, rows %2 repainted").arg(step).arg(apart.join(u','))));
            }
            QCOMPARE(shown(m_window.get()), renderedAnew(m_window.get()));
        }
    }
};

QTEST_MAIN(TestBlitScrollArea)
#include "tst_blitscrollarea.moc"

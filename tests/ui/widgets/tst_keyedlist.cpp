#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "core/models/KeyedListModel.h"
#include "ui/widgets/KeyedList.h"

namespace {

// The count of made rows when the list is first painted.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(KeyedList* list)
        : m_list(list)
    {
        list->installEventFilter(this);
    }
    int madeThen = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::Paint && madeThen < 0)
            madeThen = m_list->madeCount();
        return false;
    }

private:
    KeyedList* m_list;
};

} // namespace

// Rows are buttons named after their key, 50 pixels high; `updates` records each update handed out.
class TestKeyedList : public QObject
{
    Q_OBJECT

    std::unique_ptr<QScrollArea> m_scroll;
    KeyedList* m_list = nullptr;
    QStringList m_updates;

    QStringList rowOrder() const
    {
        QStringList order;
        for (const QString& key : m_list->keys()) {
            QWidget* row = m_list->row(key);
            order << (row ? row->objectName() : QStringLiteral("-"));
        }
        return order;
    }

    // In a scroll area of 300 x 400, not shown yet.
    void makeList()
    {
        m_updates.clear();
        m_scroll = std::make_unique<QScrollArea>();
        m_scroll->setWidgetResizable(true);
        m_scroll->resize(300, 400);
        m_list = new KeyedList({.make =
                                       [](const QString& key, QWidget* parent) {
                                           auto* button = new QPushButton(key, parent);
                                           button->setObjectName(key);
                                           button->setFixedHeight(50);
                                           return button;
                                       },
                                   .update = [this](QWidget*, const QString& key) { m_updates << key; },
                                   .spacing = 0},
            m_scroll.get());
        m_scroll->setWidget(m_list);
    }

    static QStringList keys(int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << QStringLiteral("k%1").arg(i);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        makeList();
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        m_scroll->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_scroll.get()));
    }

    void cleanup() { m_scroll.reset(); }

    void keptRowsAreUpdatedAndMovedNotMadeAgain()
    {
        m_list->setKeys({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QPointer<QWidget> b = m_list->row(QStringLiteral("b"));
        QVERIFY(b);
        m_updates.clear();
        m_list->setKeys({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d")});
        QCOMPARE(m_list->row(QStringLiteral("b")), b.data());
        QCOMPARE(m_updates, (QStringList{QStringLiteral("c"), QStringLiteral("b")}));
        QCOMPARE(rowOrder(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d")}));
        QTRY_VERIFY(
            m_list->row(QStringLiteral("c"))->mapTo(m_list, QPoint()).y() < b->mapTo(m_list, QPoint()).y());
        QVERIFY(!m_list->row(QStringLiteral("a")));
        QCOMPARE(m_list->madeCount(), 3);
    }

    void focusStaysOnAKeptRowAndMovesOnFromARemovedOne()
    {
        m_list->setKeys(keys(4));
        QWidget* k1 = m_list->row(QStringLiteral("k1"));
        k1->setFocus();
        QCOMPARE(QApplication::focusWidget(), k1);
        m_list->setKeys({QStringLiteral("k3"), QStringLiteral("k1"), QStringLiteral("k0")});
        QCOMPARE(QApplication::focusWidget(), k1);
        // k1 goes: the row now in its place takes the focus.
        m_list->setKeys({QStringLiteral("k3"), QStringLiteral("k0")});
        QCOMPARE(QApplication::focusWidget(), m_list->row(QStringLiteral("k0")));
    }

    // Driven by a model: a changed value updates only its own row, a row that stays is never made again
    // and keeps the focus, a new row is made where it is inserted.
    void followsAModel()
    {
        using Entry = std::pair<QString, int>;
        KeyedListModel<Entry> model([](const Entry& entry) { return entry.first; });
        const auto entry = [](const char* key, int value) { return Entry{QString::fromLatin1(key), value}; };
        model.setRows({entry("a", 0), entry("b", 0), entry("c", 0)});
        m_list->setModel(&model);
        QCOMPARE(rowOrder(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QPointer<QWidget> b = m_list->row(QStringLiteral("b"));
        b->setFocus();
        m_updates.clear();

        model.setRows({entry("c", 0), entry("b", 1), entry("d", 0)});
        QCOMPARE(m_updates, QStringList{QStringLiteral("b")});
        QCOMPARE(rowOrder(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d")}));
        QCOMPARE(m_list->row(QStringLiteral("b")), b.data());
        QCOMPARE(QApplication::focusWidget(), b.data());
        QTRY_VERIFY(
            m_list->row(QStringLiteral("c"))->mapTo(m_list, QPoint()).y() < b->mapTo(m_list, QPoint()).y());

        model.setRows({});
        QVERIFY(m_list->keys().isEmpty());
    }

    // Up and Down walk the rows, also onto rows not made yet; at either end the focus stays.
    void arrowKeysMoveBetweenRows()
    {
        m_list->setKeys(keys(40));
        m_list->row(QStringLiteral("k0"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("k0"));
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("k30"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("k29"));
        for (int i = 0; i < 11; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("k39"));
    }

    // A list shown with its keys: its first frame waits only for the rows in view (eight of 50 px in
    // 400), the rows of the view ahead come after it.
    void rowsAheadWaitForTheFirstFrame()
    {
        makeList();
        m_list->setKeys(keys(100));
        FirstPaint first(m_list);
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        QTRY_VERIFY(first.madeThen >= 0);
        QVERIFY2(first.madeThen >= 8 && first.madeThen <= 9, qPrintable(QString::number(first.madeThen)));
        QTRY_VERIFY(m_list->madeCount() >= 16);
    }

    void rowsAreMadeAsTheyComeNear()
    {
        m_list->setKeys(keys(100));
        QTRY_VERIFY(m_list->row(QStringLiteral("k7")));
        // Made: the view and one view ahead, not the list.
        QVERIFY2(m_list->madeCount() < 30, qPrintable(QString::number(m_list->madeCount())));
        QVERIFY(!m_list->row(QStringLiteral("k99")));
        QScrollBar* bar = m_scroll->verticalScrollBar();
        // The end moves while rows are made and measured: kept at the end until the last row is there.
        QTRY_VERIFY((bar->setValue(bar->maximum()), m_list->row(QStringLiteral("k99")) != nullptr));
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(m_list->row(QStringLiteral("k99"))->visibleRegion().boundingRect().height() > 0);
    }
};

QTEST_MAIN(TestKeyedList)
#include "tst_keyedlist.moc"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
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
    void makeList(bool releaseFar = false)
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
                                   .spacing = 0,
                                   .releaseFar = releaseFar},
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

    // Whoever keeps its own widgets after the rows in the Tab chain (the floating buttons) hears of every
    // row made: one that no longer fits its changed record or the list's look and is made again
    // in its place, and one made for an arrow key before the fill reached it.
    void everyRowMadeIsTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("made again for its change") << "change";
        QTest::newRow("made again by a refit") << "refit";
        QTest::newRow("made for an arrow key") << "arrow";
    }
    void everyRowMadeIsTold()
    {
        QFETCH(QString, how);
        using Entry = std::pair<QString, int>;
        KeyedListModel<Entry> model([](const Entry& entry) { return entry.first; });
        QString look = QStringLiteral("a");
        const auto text = [&model, &look](const QModelIndex& index) {
            return look + QString::number(model.at(index.row()).second);
        };
        m_list = new KeyedList({.spacing = 0,
                                   .makeAt =
                                       [&text](const QModelIndex& index, QWidget* parent) {
                                           auto* button = new QPushButton(text(index), parent);
                                           button->setObjectName(QStringLiteral("row"));
                                           button->setFixedHeight(50);
                                           return button;
                                       },
                                   .fits =
                                       [&text](QWidget* row, const QModelIndex& index) {
                                           return static_cast<QPushButton*>(row)->text() == text(index);
                                       }},
            m_scroll.get());
        m_scroll->setWidget(m_list); // in place of the shown list of keys
        QList<Entry> entries;
        for (int i = 0; i < 100; ++i)
            entries.append({QStringLiteral("k%1").arg(i), 0});
        model.setRows(entries);
        m_list->setModel(&model);
        QTRY_VERIFY(m_list->row(QStringLiteral("k7")));
        QTest::qWait(50);
        int last = 0;
        while (m_list->row(QStringLiteral("k%1").arg(last + 1)))
            ++last;
        QVERIFY(last < 99);
        QSignalSpy made(m_list, &KeyedList::rowsMade);

        QPointer<QWidget> before = m_list->row(QStringLiteral("k1"));
        if (how == QLatin1String("change")) {
            entries[1].second = 1;
            model.setRows(entries);
        } else if (how == QLatin1String("refit")) {
            look = QStringLiteral("b");
            m_list->refit();
        } else {
            m_list->row(QStringLiteral("k%1").arg(last))->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QVERIFY(m_list->row(QStringLiteral("k%1").arg(last + 1)));
        }
        // Told at once, before the next fill could tell it instead.
        QCOMPARE(made.count(), 1);
        if (how != QLatin1String("arrow"))
            QVERIFY(m_list->row(QStringLiteral("k1")) != before.data());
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

    void rowsAheadWaitForTheFrame_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::newRow("the list's first frame") << false;
        QTest::newRow("the frame of a change") << true;
    }

    // A list shown with its keys, or a shown list given other keys: the frame that shows them waits only
    // for the rows in view (eight of 50 px in 400), the rows of the view ahead come after it.
    void rowsAheadWaitForTheFrame()
    {
        QFETCH(bool, shownFirst);
        makeList(true);
        if (shownFirst) {
            m_list->setKeys(keys(100));
            m_scroll->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
            QTRY_VERIFY(m_list->madeCount() >= 16);
            QStringList others;
            for (int i = 0; i < 100; ++i)
                others << QStringLiteral("other%1").arg(i);
            m_list->setKeys(others);
        } else {
            m_list->setKeys(keys(100));
        }
        FirstPaint first(m_list);
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        QTRY_VERIFY(first.madeThen >= 0);
        QVERIFY2(first.madeThen >= 8 && first.madeThen <= 9, qPrintable(QString::number(first.madeThen)));
        QTRY_VERIFY(m_list->madeCount() >= 16);
    }

    // A short list in a scroll area lower than its window, as an audit's areas below its card, given its
    // rows once on screen: all are made, so Tab and Shift+Tab reach the last one however fast the keys come.
    void aShortListUnderATallWindowIsWholeForTab()
    {
        QWidget window;
        window.resize(300, 800);
        auto* layout = new QVBoxLayout(&window);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setFixedHeight(300);
        layout->addWidget(scroll);
        layout->addStretch();
        auto* list = new KeyedList({.make =
                                           [](const QString& key, QWidget* parent) {
                                               auto* button = new QPushButton(key, parent);
                                               button->setObjectName(key);
                                               button->setFixedHeight(50);
                                               return button;
                                           },
                                       .spacing = 0},
            scroll);
        scroll->setWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50); // painted once: the rows come as a change to a list on screen
        list->setKeys(keys(20));
        QTRY_COMPARE(list->madeCount(), 20);
    }

    // A filter typed and taken back: the rows of the keys that went are kept aside, hidden, and taken
    // again when their keys come back; a row whose value changed meanwhile is made anew, and
    // only the last `keepAside` rows are kept.
    // Rows made in any order, moved, or changed so that they make a part again, are walked by Tab and
    // Shift+Tab in the model's order, between the stops before and after the list; a row's own stops keep
    // their order inside it.
    void rowsFollowTheModelInTheTabChain()
    {
        QWidget window;
        window.resize(300, 800);
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("before"), &window);
        before->setObjectName(QStringLiteral("before"));
        layout->addWidget(before);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(scroll);
        using Entry = std::pair<QString, int>;
        KeyedListModel<Entry> model([](const Entry& entry) { return entry.first; });
        // A row is a box holding two buttons, "key:1" and "key:2", made in that order.
        // Its update makes the second button again, as a card that rebuilds a part.
        const auto remakeSecond = [](QWidget* row, const QString& key) {
            delete row->findChild<QPushButton*>(key + QStringLiteral(":2"));
            auto* button = new QPushButton(key + QStringLiteral(":2"), row);
            button->setObjectName(key + QStringLiteral(":2"));
            row->layout()->addWidget(button);
            button->show();
        };
        auto* list = new KeyedList({.update = remakeSecond,
                                       .spacing = 0,
                                       .makeAt =
                                           [](const QModelIndex& index, QWidget* parent) {
                                               const QString key
                                                   = index.data(KeyedListModelBase::KeyRole).toString();
                                               auto* row = new QWidget(parent);
                                               auto* inside = new QHBoxLayout(row);
                                               for (const char* part : {":1", ":2"}) {
                                                   auto* button = new QPushButton(key + part, row);
                                                   button->setObjectName(key + part);
                                                   inside->addWidget(button);
                                               }
                                               row->setFixedHeight(50);
                                               return row;
                                           }},
            scroll);
        scroll->setWidget(list);
        list->setModel(&model);
        // Made before any row, as a page's buttons below a list are.
        auto* after = new QPushButton(QStringLiteral("after"), &window);
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const auto entry = [](const char* key) { return Entry{QString::fromLatin1(key), 0}; };
        const auto walk = [&](bool forward) {
            QStringList names;
            (forward ? before : after)->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 40 && names.size() < 2 * model.rowCount() + 1; ++i) {
                QTest::keyClick(
                    QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                names << QApplication::focusWidget()->objectName();
            }
            if (!forward)
                std::reverse(names.begin(), names.end());
            return names.join(u' ');
        };

        model.setRows({entry("c")});
        QTRY_VERIFY(list->row(QStringLiteral("c")));
        // Inserted above and between the made rows, so made after them.
        model.setRows({entry("a"), entry("c")});
        model.setRows({entry("a"), entry("b"), entry("c"), entry("d")});
        QTRY_COMPARE(list->madeCount(), 4);
        QCOMPARE(walk(true), QStringLiteral("a:1 a:2 b:1 b:2 c:1 c:2 d:1 d:2 after"));
        QCOMPARE(walk(false), QStringLiteral("before a:1 a:2 b:1 b:2 c:1 c:2 d:1 d:2"));

        // Moved down, and to the top.
        model.setRows({entry("b"), entry("c"), entry("a"), entry("d")});
        QCOMPARE(walk(true), QStringLiteral("b:1 b:2 c:1 c:2 a:1 a:2 d:1 d:2 after"));
        model.setRows({entry("d"), entry("b"), entry("c"), entry("a")});
        QCOMPARE(walk(false), QStringLiteral("before d:1 d:2 b:1 b:2 c:1 c:2 a:1 a:2"));

        // Another model of the same keys in another order, as a reset brings.
        KeyedListModel<Entry> reordered([](const Entry& row) { return row.first; });
        reordered.setRows({entry("a"), entry("c"), entry("b"), entry("d")});
        list->setModel(&reordered);
        QCOMPARE(list->madeCount(), 4);
        QCOMPARE(walk(true), QStringLiteral("a:1 a:2 c:1 c:2 b:1 b:2 d:1 d:2 after"));

        // A changed row whose update made a part again: the new part is in the row's place.
        reordered.setRows({entry("a"), Entry{QStringLiteral("c"), 1}, entry("b"), entry("d")});
        QCOMPARE(walk(true), QStringLiteral("a:1 a:2 c:1 c:2 b:1 b:2 d:1 d:2 after"));
        QCOMPARE(walk(false), QStringLiteral("before a:1 a:2 c:1 c:2 b:1 b:2 d:1 d:2"));
    }

    void rowsOfKeysThatComeBackAreTakenFromAside()
    {
        using Entry = std::pair<QString, int>;
        KeyedListModel<Entry> model([](const Entry& entry) { return entry.first; });
        const auto value = [](const QModelIndex& index) {
            return index.data(KeyedListModelBase::RecordRole).value<Entry>().second;
        };
        int made = 0;
        m_scroll = std::make_unique<QScrollArea>();
        m_scroll->setWidgetResizable(true);
        m_scroll->resize(300, 400);
        m_list = new KeyedList(
            {.spacing = 0,
                .makeAt =
                    [&made, value](const QModelIndex& index, QWidget* parent) {
                        ++made;
                        auto* row = new QPushButton(parent);
                        row->setObjectName(index.data(KeyedListModelBase::KeyRole).toString());
                        row->setProperty("value", value(index));
                        row->setFixedHeight(50);
                        return row;
                    },
                .fits = [value](QWidget* row,
                            const QModelIndex& index) { return row->property("value") == value(index); },
                .keepAside = 3},
            m_scroll.get());
        m_scroll->setWidget(m_list);
        QList<Entry> all;
        for (int i = 0; i < 6; ++i)
            all.append({QStringLiteral("k%1").arg(i), 0});
        model.setRows(all);
        m_list->setModel(&model);
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        QTRY_COMPARE(m_list->madeCount(), 6);
        QList<QPointer<QWidget>> rows;
        for (const Entry& entry : std::as_const(all))
            rows << m_list->row(entry.first);

        model.setRows({all.first()});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // k1 and k2 were put aside first and went when k5 came; the rows kept are hidden where they
        // were, not moved to another parent, which would match them against the style sheet again.
        QVERIFY(!rows[1] && !rows[2]);
        QVERIFY(rows[3] && rows[4] && rows[5]);
        QCOMPARE(m_scroll->findChildren<QPushButton*>().size(), 4);
        for (int i = 3; i < 6; ++i) {
            QVERIFY(rows[i]->isHidden());
            QCOMPARE(rows[i]->parentWidget(), m_list);
        }
        QCOMPARE(m_list->madeCount(), 1);

        all[3].second = 1;
        model.setRows(all);
        QTRY_COMPARE(m_list->madeCount(), 6);
        QCOMPARE(made, 6 + 3);
        QCOMPARE(m_list->row(QStringLiteral("k0")), rows[0].data());
        QCOMPARE(m_list->row(QStringLiteral("k4")), rows[4].data());
        QCOMPARE(m_list->row(QStringLiteral("k5")), rows[5].data());
        QCOMPARE(m_list->row(QStringLiteral("k3"))->property("value").toInt(), 1);
        QTRY_VERIFY(m_list->row(QStringLiteral("k5"))->isVisible());
        QCOMPARE(m_list->row(QStringLiteral("k5"))->y(), 250);
    }

    // Rows of three heights, let go far from the view, scrolled as a person would: down the whole list,
    // then a jump to the middle and back up. Rows exist only near the view, every row in view is in its
    // own place, rows measured above the view do not move what is on screen, and the focused row stays.
    void longListKeepsOnlyTheRowsNearTheView()
    {
        constexpr int kRows = 3000;
        constexpr int kSpacing = 10;
        m_scroll = std::make_unique<QScrollArea>();
        m_scroll->setWidgetResizable(true);
        m_scroll->resize(400, 600);
        int made = 0;
        m_list = new KeyedList({.make =
                                       [&made](const QString& key, QWidget* parent) {
                                           ++made;
                                           auto* row = new QPushButton(key, parent);
                                           row->setObjectName(QStringLiteral("row"));
                                           row->setFixedHeight(60 + (key.toInt() % 3) * 40);
                                           return row;
                                       },
                                   .spacing = kSpacing,
                                   .releaseFar = true},
            m_scroll.get());
        m_scroll->setWidget(m_list);
        QStringList numbers;
        for (int i = 0; i < kRows; ++i)
            numbers << QString::number(i);
        m_list->setKeys(numbers);
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        QWidget* viewport = m_scroll->viewport();
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const auto settle = [] {
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
        };
        settle();

        // What the view shows, top to bottom: every row whose box meets the viewport.
        const auto shown = [&] {
            QList<QPushButton*> rows;
            for (QPushButton* row : m_list->findChildren<QPushButton*>(QStringLiteral("row"))) {
                const QRect box(row->mapTo(viewport, QPoint()), row->size());
                if (row->isVisible() && box.intersects(viewport->rect()))
                    rows << row;
            }
            std::sort(
                rows.begin(), rows.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
            return rows;
        };
        const auto checkView = [&] {
            const QList<QPushButton*> rows = shown();
            QVERIFY(!rows.isEmpty());
            for (qsizetype i = 1; i < rows.size(); ++i) {
                QCOMPARE(rows.at(i)->text().toInt(), rows.at(i - 1)->text().toInt() + 1);
                QCOMPARE(rows.at(i)->y(), rows.at(i - 1)->geometry().bottom() + 1 + kSpacing);
            }
            QVERIFY2(m_list->madeCount() < 60, qPrintable(QString::number(m_list->madeCount())));
        };

        int mostMade = 0;
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + 500);
            settle();
            checkView();
            mostMade = std::max(mostMade, m_list->madeCount());
        }
        QTRY_COMPARE(shown().last()->text().toInt(), kRows - 1);
        QVERIFY(made > kRows / 2);
        // Memory stays flat: what is made at once does not grow with what has been scrolled past.
        QVERIFY2(mostMade < 60, qPrintable(QString::number(mostMade)));

        // Rows above a jump are measured only on the way back up; the top row of the view stays put.
        QStringList again;
        for (int i = 0; i < kRows; ++i)
            again << QString::number(i + 3 * kRows);
        m_list->setKeys(again);
        bar->setValue(0);
        settle();
        bar->setValue(bar->maximum() / 2);
        settle();
        for (int step = 0; step < 20; ++step) {
            QPushButton* top = shown().first();
            const int onScreen = top->mapTo(viewport, QPoint()).y();
            bar->setValue(bar->value() - 100);
            settle();
            QCOMPARE(top->mapTo(viewport, QPoint()).y(), onScreen + 100);
            checkView();
        }

        // The focused row stays made however far the view goes, so the focus is not passed on.
        m_scroll->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_scroll.get()));
        QPushButton* focused = shown().first();
        focused->setFocus();
        bar->setValue(bar->maximum());
        settle();
        QVERIFY(m_list->findChildren<QPushButton*>(QStringLiteral("row")).contains(focused));
        QCOMPARE(QApplication::focusWidget(), focused);
    }

    // Driven by a model of 50,000 rows, a move and a change touch only what they change: the made rows
    // stay, and nothing else is made.
    void followsALongModelByItsChanges()
    {
        using Entry = std::pair<QString, int>;
        KeyedListModel<Entry> model([](const Entry& entry) { return entry.first; });
        QList<Entry> entries;
        for (int i = 0; i < 50000; ++i)
            entries.append({QStringLiteral("k%1").arg(i), 0});
        model.setRows(entries);
        m_list->setModel(&model);
        QTRY_VERIFY(m_list->row(QStringLiteral("k7")));
        const int made = m_list->madeCount();
        QVERIFY2(made < 40, qPrintable(QString::number(made)));
        QPointer<QWidget> k0 = m_list->row(QStringLiteral("k0"));
        QPointer<QWidget> k3 = m_list->row(QStringLiteral("k3"));
        m_updates.clear();

        // The last row saved again: it comes first and shows its new value.
        entries.move(entries.size() - 1, 0);
        entries[0].second = 1;
        model.setRows(entries);
        QCOMPARE(m_updates, QStringList{QStringLiteral("k49999")});
        QCOMPARE(m_list->keys().first(), QStringLiteral("k49999"));
        QCOMPARE(m_list->keys().size(), 50000);
        QCOMPARE(m_list->row(QStringLiteral("k0")), k0.data());
        QCOMPARE(m_list->row(QStringLiteral("k3")), k3.data());
        QTRY_VERIFY(m_list->row(QStringLiteral("k49999"))->y() < k0->y());
        QVERIFY2(m_list->madeCount() <= made + 1, qPrintable(QString::number(m_list->madeCount())));
    }

    void aRowThatChangesSizeIsMeasuredAgain_data()
    {
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<bool>("whileScrolling");
        QTest::newRow("a row's label gains lines") << true << false;
        QTest::newRow("a row's label gains lines as rows come into view") << true << true;
        QTest::newRow("a row without a layout is given a height") << false << false;
        QTest::newRow("a row without a layout is given a height as rows come into view") << false << true;
    }

    // A made row grows after it was measured: the rows below it move down to clear it, also when the
    // change comes in the same turn as rows made and shown by a scroll.
    void aRowThatChangesSizeIsMeasuredAgain()
    {
        QFETCH(bool, laidOut);
        QFETCH(bool, whileScrolling);
        m_scroll = std::make_unique<QScrollArea>();
        m_scroll->setWidgetResizable(true);
        m_scroll->resize(300, 400);
        m_list = new KeyedList({.make = [laidOut](const QString& key, QWidget* parent) -> QWidget* {
                                    if (!laidOut) {
                                        auto* button = new QPushButton(key, parent);
                                        button->setObjectName(key);
                                        button->setFixedHeight(30);
                                        return button;
                                    }
                                    auto* row = new QWidget(parent);
                                    row->setObjectName(key);
                                    auto* column = new QVBoxLayout(row);
                                    column->setContentsMargins(0, 0, 0, 0);
                                    auto* label = new QLabel(key, row);
                                    label->setObjectName(QStringLiteral("text"));
                                    column->addWidget(label);
                                    return row;
                                },
                                   .spacing = 4},
            m_scroll.get());
        m_scroll->setWidget(m_list);
        m_list->setKeys(keys(200));
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        QTRY_VERIFY(m_list->row(QStringLiteral("k1")) && m_list->row(QStringLiteral("k2")));
        QWidget* k1 = m_list->row(QStringLiteral("k1"));
        QWidget* k2 = m_list->row(QStringLiteral("k2"));
        QTRY_VERIFY(k2->y() >= k1->geometry().bottom());
        const int before = k1->height();
        if (laidOut)
            k1->findChild<QLabel*>(QStringLiteral("text"))
                ->setText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
        else
            k1->setFixedHeight(150);
        if (whileScrolling)
            m_scroll->verticalScrollBar()->setValue(60);
        QTRY_VERIFY2(k1->height() > before, qPrintable(QString::number(k1->height())));
        QTRY_VERIFY2(k2->y() > k1->geometry().bottom(),
            qPrintable(
                QStringLiteral("k1 ends at %1, k2 starts at %2").arg(k1->geometry().bottom()).arg(k2->y())));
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

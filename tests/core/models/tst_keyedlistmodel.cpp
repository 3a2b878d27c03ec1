#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/models/KeyedListModel.h"

namespace {

struct Item
{
    QString id;
    QString name;
    bool operator==(const Item&) const = default;
};

// "a1 b1 c2": ids a, b and c, the digit standing for the rest of each record.
QList<Item> itemsOf(const QString& text)
{
    QList<Item> items;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        items.append({word.left(1), word.mid(1)});
    }
    return items;
}

QString textOf(const QList<Item>& items)
{
    QStringList words;
    for (const Item& item : items) {
        words << item.id + item.name;
    }
    return words.join(u' ');
}

int rowsIn(const QSignalSpy& spy)
{
    int rows = 0;
    for (const QList<QVariant>& call : spy) {
        rows += call.at(2).toInt() - call.at(1).toInt() + 1;
    }
    return rows;
}

} // namespace

class TestKeyedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsNewRowsWithoutReset_data();
    void followsNewRowsWithoutReset();
    void keptRowKeepsItsIndexThroughChanges();
    void servesKeyAndRecord();
};

void TestKeyedListModel::followsNewRowsWithoutReset_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("changed");

    QTest::newRow("first rows") << ""
                                << "a1 b1 c1" << 3 << 0 << 0 << 0;
    QTest::newRow("all gone") << "a1 b1"
                              << "" << 0 << 2 << 0 << 0;
    QTest::newRow("same rows: nothing said") << "a1 b1 c1"
                                             << "a1 b1 c1" << 0 << 0 << 0 << 0;
    QTest::newRow("one record changed") << "a1 b1 c1"
                                        << "a1 b2 c1" << 0 << 0 << 0 << 1;
    QTest::newRow("new rows at top, middle and end") << "b1 d1"
                                                     << "a1 b1 c1 d1 e1" << 3 << 0 << 0 << 0;
    QTest::newRow("rows gone from top, middle and end") << "a1 b1 c1 d1 e1"
                                                        << "b1 d1" << 0 << 3 << 0 << 0;
    QTest::newRow("edited row moves to the top") << "a1 b1 c1 d1"
                                                 << "c2 a1 b1 d1" << 0 << 0 << 1 << 1;
    QTest::newRow("reversed") << "a1 b1 c1 d1"
                              << "d1 c1 b1 a1" << 0 << 0 << 3 << 0;
    QTest::newRow("gone, new, moved and changed at once") << "a1 b1 c1 d1"
                                                          << "d2 x1 b1 y1" << 2 << 2 << 1 << 1;
    QTest::newRow("an id given twice is listed once") << "a1"
                                                      << "a1 b1 a2 c1" << 2 << 0 << 0 << 0;
    QTest::newRow("an id given twice on the first rows") << ""
                                                         << "a1 b1 a2" << 2 << 0 << 0 << 0;
}

void TestKeyedListModel::followsNewRowsWithoutReset()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    KeyedListModel<Item> model;
    model.setRows(itemsOf(before));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRows(itemsOf(after));

    QList<Item> expected;
    for (const Item& item : itemsOf(after)) {
        if (std::none_of(expected.begin(), expected.end(), [&](const Item& e) { return e.id == item.id; })) {
            expected.append(item);
        }
    }
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    QFETCH(int, changed);
    QCOMPARE(textOf(model.rows()), textOf(expected));
    QCOMPARE(reset.count(), 0);
    QCOMPARE(rowsIn(insertedSpy), inserted);
    QCOMPARE(rowsIn(removedSpy), removed);
    QCOMPARE(rowsIn(movedSpy), moved);
    QCOMPARE(changedSpy.count(), changed);
}

void TestKeyedListModel::keptRowKeepsItsIndexThroughChanges()
{
    // What a view's current row and scroll anchor hold on to: the row of the same id, wherever it went.
    KeyedListModel<Item> model;
    model.setRows(itemsOf("a1 b1 c1 d1"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QPersistentModelIndex current(model.index(2));
    model.setRows(itemsOf("x1 d1 a1 c2"));
    QVERIFY(current.isValid());
    QCOMPARE(current.data(KeyedListModelBase::KeyRole).toString(), QStringLiteral("c"));
    QCOMPARE(current.row(), 3);
    model.setRows(itemsOf("x1 d1"));
    QVERIFY(!current.isValid());
}

void TestKeyedListModel::servesKeyAndRecord()
{
    KeyedListModel<Item> model;
    model.setRows(itemsOf("a1 b2"));
    const QModelIndex second = model.index(1);
    QCOMPARE(second.data(Qt::DisplayRole).toString(), QStringLiteral("2"));
    QCOMPARE(second.data(KeyedListModelBase::KeyRole).toString(), QStringLiteral("b"));
    QCOMPARE(second.data(KeyedListModelBase::RecordRole).value<Item>(), (Item{"b", "2"}));
    QVERIFY(!model.index(2).data(KeyedListModelBase::KeyRole).isValid());
}

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"

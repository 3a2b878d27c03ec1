#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/models/JoinedRowsModel.h"
#include "core/models/KeyedListModel.h"

namespace {

struct Item
{
    QString id;
    QString name;
    bool operator==(const Item&) const = default;
};

QList<Item> itemsOf(const QString& ids)
{
    QList<Item> items;
    for (const QString& id : ids.split(u' ', Qt::SkipEmptyParts)) {
        items.append({id, id});
    }
    return items;
}

QStringList keysOf(const QAbstractItemModel& model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row) {
        keys << model.index(row, 0).data(JoinedRowsModel::KeyRole).toString();
    }
    return keys;
}

} // namespace

// Lists with headers between them, as one list: every change of a part's list reaches the joined rows
// at their place, and new parts keep the rows of the parts that stay.
class TestJoinedRowsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsItsPartsInPlace()
    {
        KeyedListModel<Item> first;
        KeyedListModel<Item> second;
        first.setRows(itemsOf("a b"));
        second.setRows(itemsOf("x"));
        JoinedRowsModel joined;
        QAbstractItemModelTester tester(&joined, QAbstractItemModelTester::FailureReportingMode::QtTest);
        joined.setParts(
            {{"head", nullptr, "2"}, {"one", &first, {}}, {"mid", nullptr, "1"}, {"two", &second, {}}});
        QCOMPARE(keysOf(joined), (QStringList{"head", "one/a", "one/b", "mid", "two/x"}));
        QCOMPARE(joined.index(4, 0).data(JoinedRowsModel::PartRole).toString(), QString("two"));
        QCOMPARE(joined.index(2, 0).data(KeyedListModelBase::RecordRole).value<Item>().id, QString("b"));

        QSignalSpy reset(&joined, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&joined, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&joined, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&joined, &QAbstractItemModel::dataChanged);
        // A row of the first list moves and one comes; the second list's row changes.
        first.setRows(itemsOf("b a c"));
        second.setRows({{"x", "renamed"}});
        QCOMPARE(keysOf(joined), (QStringList{"head", "one/b", "one/a", "one/c", "mid", "two/x"}));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 3);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 5);

        // A header's count changes, a part goes and one comes: the rows of the parts that stay are kept.
        const QPersistentModelIndex kept = joined.index(5, 0);
        changed.clear();
        joined.setParts({{"head", nullptr, "3"}, {"two", &second, {}}, {"tail", nullptr, {}}});
        QCOMPARE(keysOf(joined), (QStringList{"head", "two/x", "tail"}));
        QCOMPARE(kept.row(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(joined.index(0, 0).data(JoinedRowsModel::SignatureRole).toString(), QString("3"));
        QCOMPARE(reset.size(), 0);

        // A part that left no longer reaches the joined rows.
        first.setRows(itemsOf("q"));
        QCOMPARE(keysOf(joined), (QStringList{"head", "two/x", "tail"}));
    }
};

QTEST_MAIN(TestJoinedRowsModel)
#include "tst_joinedrowsmodel.moc"

/*
 * Gives a list model two record lists in a row and checks that the second arrives as insert,
 * remove, move and change signals and leaves the right keys, order and records. Each data row
 * spells both lists as short text, which entries() parses and keysOf() reduces to the expected key
 * order. The first setRows() brings the model to its starting state. The spies are attached after
 * it, so their counts belong to the second call alone, while the consistency tester watches both.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "core/models/KeyedRowsModel.h"

namespace {

// A record is "key=value"; a changed value is a changed row.
struct Entry
{
    QString key;
    QString value;

    bool operator==(const Entry&) const = default;
};

QList<Entry> entries(const QString& spec)
{
    QList<Entry> out;
    for (const QString& part : spec.split(u' ', Qt::SkipEmptyParts)) {
        // "a b=1" gives {a, ""} and {b, "1"}: value(1) falls back to an empty string where there
        // is no "=", and at(0) is valid because split() returns at least one part.
        const QStringList kv = part.split(u'=');
        out.append(Entry{kv.at(0), kv.value(1)});
    }
    return out;
}

QStringList keysOf(const QList<Entry>& list)
{
    QStringList keys;
    for (const Entry& entry : list) {
        // A repeated key keeps the place of its first record, so "a=1 b a=2" gives a, b.
        if (!keys.contains(entry.key))
            keys << entry.key;
    }
    return keys;
}

using Model = KeyedRecordModel<Entry>;

} // namespace

class TestKeyedRowsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        const auto row = [](const char* name, QString before, QString after, QStringList changed,
                             int inserted, int removed, int moved) {
            QTest::newRow(name) << before << after << changed << inserted << removed << moved;
        };

        row("first fill", "", "a b c", QStringList{}, 3, 0, 0);
        row("same list, nothing said", "a b c", "a b c", QStringList{}, 0, 0, 0);
        row("one value changed", "a b=1 c", "a b=2 c", QStringList{"b"}, 0, 0, 0);
        row("middle row gone", "a b c", "a c", QStringList{}, 0, 1, 0);
        row("runs gone", "a b c d e", "c", QStringList{}, 0, 4, 0);
        row("new in between", "a d", "a b c d", QStringList{}, 2, 0, 0);
        // Two moves are enough: c goes to the front, giving c a b, then b goes before a.
        row("reversed", "a b c", "c b a", QStringList{}, 0, 0, 2);
        row("moved and changed", "a b=1 c", "b=2 a c", QStringList{"b"}, 0, 0, 1);
        // The net effect is that a and c go, d passes b in one move, e and f come in, and b is
        // told as changed.
        row("all at once", "a b=1 c d", "e d b=2 f", QStringList{"b"}, 2, 2, 1);
        row("emptied", "a b", "", QStringList{}, 0, 2, 0);
        row("duplicate key, first wins", "", "a=1 b a=2", QStringList{}, 2, 0, 0);
    }

    // Rows are moved and told in place, never reset; the tester checks every signal is consistent.
    void followsTheList()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, changed);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);

        Model model([](const Entry& entry) { return entry.key; });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(entries(before));
        QCOMPARE(model.keys(), keysOf(entries(before)));

        QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
        model.setRows(entries(after));

        const QStringList order = keysOf(entries(after));
        QCOMPARE(model.keys(), order);
        for (int row = 0; row < order.size(); ++row)
            QCOMPARE(model.index(row).data(KeyedRowsModel::KeyRole).toString(), order.at(row));
        int rowsInserted = 0;
        // The arguments are parent, first and last row, with both ends included. Summing rows
        // instead of signals lets b and c arrive as one signal for rows 1 to 2 or as two signals;
        // the count is 2 either way.
        for (const QList<QVariant>& call : std::as_const(insertedSpy))
            rowsInserted += call.at(2).toInt() - call.at(1).toInt() + 1;
        int rowsRemoved = 0;
        for (const QList<QVariant>& call : std::as_const(removedSpy))
            rowsRemoved += call.at(2).toInt() - call.at(1).toInt() + 1;
        QCOMPARE(rowsInserted, inserted);
        QCOMPARE(rowsRemoved, removed);
        QCOMPARE(int(movedSpy.size()), moved);
        QVERIFY(resetSpy.isEmpty());
        QStringList told;
        for (const QList<QVariant>& call : std::as_const(changedSpy)) {
            // Rows are turned into keys with the final order, so a change has to be told at the
            // row's final place. In "moved and changed" b ends at row 0; told at its old row 1, it
            // would be read as a.
            const int first = call.at(0).toModelIndex().row();
            const int last = call.at(1).toModelIndex().row();
            for (int row = first; row <= last; ++row)
                told << model.keys().at(row);
        }
        QCOMPARE(told, changed);
        // Each key holds the first record of that key.
        QHash<QString, Entry> first;
        for (const Entry& entry : entries(after)) {
            if (!first.contains(entry.key))
                first.insert(entry.key, entry);
        }
        for (const QString& key : order) {
            QVERIFY(model.find(key));
            QCOMPARE(*model.find(key), first.value(key));
        }
        QVERIFY(!model.find(QStringLiteral("missing")));
    }
};

QTEST_GUILESS_MAIN(TestKeyedRowsModel)
#include "tst_keyedrowsmodel.moc"

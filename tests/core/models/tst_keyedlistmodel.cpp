/*
 * Takes a keyed list model from one list of records to another and checks both the rows it ends
 * with and the signals it sends on the way, which views depend on to keep their place. Short texts
 * such as "a1 b2" are turned into records, and the model's rows back into text, so that one table
 * row can state a whole change. Two ways in are covered: a full new list, and only the rows that
 * changed. The table-driven tests fill the model before they attach the spies, so the counts hold
 * the second change alone.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/models/KeyedListModel.h"

namespace {

// Keyed by its `id`, the model's default.
struct Item
{
    QString id;
    QString name;
    // Compares both members, so the same id with another name is a different record.
    bool operator==(const Item&) const = default;
};

// Keyed by a function given to the model, as a record is whose key is not an `id`.
struct Entry
{
    QString key;
    QString value;
    bool operator==(const Entry&) const = default;
};

// Overloads chosen by record type let the templates below read a key without knowing which member
// holds it.
QString keyOf(const Item& item)
{
    return item.id;
}

QString keyOf(const Entry& entry)
{
    return entry.key;
}

// Undoes recordsOf: id "a" and name "1" give "a1" again.
QString textOf(const Item& item)
{
    return item.id + item.name;
}

QString textOf(const Entry& entry)
{
    return entry.key + entry.value;
}

// "a1 b1 c2": keys a, b and c, the digit standing for the rest of each record.
template <typename Record> QList<Record> recordsOf(const QString& text)
{
    QList<Record> records;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // Members are filled by position, so a record type used here must declare its key first
        // and the rest second: "b2" gives key "b" and rest "2".
        records.append({word.left(1), word.mid(1)});
    }
    return records;
}

QList<Item> itemsOf(const QString& text)
{
    return recordsOf<Item>(text);
}

// The first record of each key, in order.
template <typename Record> QList<Record> firstOfEachKey(const QList<Record>& records)
{
    QList<Record> first;
    for (const Record& record : records) {
        // A later record of a known key is dropped even if its contents differ: "a1 b1 a2" gives
        // "a1 b1".
        if (std::none_of(
                first.begin(), first.end(), [&](const Record& r) { return keyOf(r) == keyOf(record); })) {
            first.append(record);
        }
    }
    return first;
}

// The rows as the model serves them, "a1 b1": the key role, then the rest of the record role.
template <typename Record> QString shownText(const KeyedListModel<Record>& model)
{
    QStringList words;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const auto record = index.data(KeyedListModelBase::RecordRole).template value<Record>();
        const QString key = index.data(KeyedListModelBase::KeyRole).toString();
        // The key is served by a role of its own and could disagree with the record; "?" then
        // makes the comparison of the texts fail.
        words << (key == keyOf(record) ? textOf(record) : QStringLiteral("?"));
    }
    return words.join(u' ');
}

int rowsIn(const QSignalSpy& spy)
{
    int rows = 0;
    for (const QList<QVariant>& call : spy) {
        // Inserted, removed and moved signals all carry the first and last row as their second and
        // third arguments, both inclusive: rows 1 to 2 make 2 - 1 + 1 = 2. Summing rows instead of
        // signals means a run may be told in one signal or in several.
        rows += call.at(2).toInt() - call.at(1).toInt() + 1;
    }
    return rows;
}

// Brings `model` from the row's `before` to its `after` and checks what it said on the way: never a
// reset, the counts of rows inserted, removed and moved, the keys told as changed, and what find gives.
template <typename Record> void followBeforeToAfter(KeyedListModel<Record>& model)
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    QFETCH(QStringList, changed);

    // Comes before the tester and the spies, so that the rows inserted here are not counted.
    model.setRows(recordsOf<Record>(before));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRows(recordsOf<Record>(after));

    const QList<Record> expected = firstOfEachKey(recordsOf<Record>(after));
    QStringList expectedText;
    for (const Record& record : expected) {
        expectedText << textOf(record);
    }
    QCOMPARE(shownText(model), expectedText.join(u' '));
    QCOMPARE(model.rows(), expected);
    // A reset would leave the right rows too, but views would lose their current row and scroll
    // place, so it has to be ruled out separately.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(rowsIn(insertedSpy), inserted);
    QCOMPARE(rowsIn(removedSpy), removed);
    QCOMPARE(rowsIn(movedSpy), moved);
    QStringList told;
    for (const QList<QVariant>& call : std::as_const(changedSpy)) {
        // The row numbers were recorded when the signal came but are looked up in the finished
        // list. The keys therefore match only if changes are told at final rows: in "c2 a1 b1 d1"
        // c must be told at row 0, not at its old row 2, where b now stands.
        for (int row = call.at(0).toModelIndex().row(); row <= call.at(1).toModelIndex().row(); ++row) {
            told << keyOf(model.at(row));
        }
    }
    QCOMPARE(told, changed);
    for (const Record& record : expected) {
        // The result is a pointer that is null for an unknown key, so it is checked before it is
        // dereferenced.
        QVERIFY(model.find(keyOf(record)));
        QCOMPARE(*model.find(keyOf(record)), record);
    }
    QVERIFY(!model.find(QStringLiteral("missing")));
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
    void findFollowsMovesAndChanges();
    void placesChangedRowsAlone_data();
    void placesChangedRowsAlone();
};

void TestKeyedListModel::followsNewRowsWithoutReset_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");
    QTest::addColumn<QStringList>("changed");
    // Rows that leave out the last argument expect no dataChanged at all.
    const auto row = [](const char* name, const char* before, const char* after, int inserted, int removed,
                         int moved, QStringList changed = {}) {
        QTest::newRow(name) << QString::fromLatin1(before) << QString::fromLatin1(after) << inserted
                            << removed << moved << changed;
    };

    row("first rows", "", "a1 b1 c1", 3, 0, 0);
    row("all gone", "a1 b1", "", 0, 2, 0);
    row("same rows: nothing said", "a1 b1 c1", "a1 b1 c1", 0, 0, 0);
    row("one record changed", "a1 b1 c1", "a1 b2 c1", 0, 0, 0, {"b"});
    row("new rows at top, middle and end", "b1 d1", "a1 b1 c1 d1 e1", 3, 0, 0);
    row("a run of new rows in between", "a1 d1", "a1 b1 c1 d1", 2, 0, 0);
    row("rows gone from top, middle and end", "a1 b1 c1 d1 e1", "b1 d1", 0, 3, 0);
    row("runs gone at both ends", "a1 b1 c1 d1 e1", "c1", 0, 4, 0);
    row("edited row moves to the top", "a1 b1 c1 d1", "c2 a1 b1 d1", 0, 0, 1, {"c"});
    // Four rows need only three moves, since one of them can stay while the others go around it.
    row("reversed", "a1 b1 c1 d1", "d1 c1 b1 a1", 0, 0, 3);
    // a and c go, x and y come, and of the two that stay d passes b, which is one move. Only d has
    // new contents.
    row("gone, new, moved and changed at once", "a1 b1 c1 d1", "d2 x1 b1 y1", 2, 2, 1, {"d"});
    row("new at the top, gone, moved and changed", "a1 b1 c1 d1", "e1 d1 b2 f1", 2, 2, 1, {"b"});
    // The second a is ignored, contents included: only b and c are inserted, and a is not told as
    // changed.
    row("a key given twice is listed once", "a1", "a1 b1 a2 c1", 2, 0, 0);
    row("a key given twice on the first rows: the first wins", "", "a1 b1 a2", 2, 0, 0);
}

// The same cases keyed by `id` and keyed by a function.
void TestKeyedListModel::followsNewRowsWithoutReset()
{
    KeyedListModel<Item> byId;
    followBeforeToAfter(byId);
    // A failed check inside the helper returns from the helper only, so the test has to stop
    // itself before the second model runs.
    if (QTest::currentTestFailed()) {
        return;
    }
    KeyedListModel<Entry> byFunction([](const Entry& entry) { return entry.key; });
    followBeforeToAfter(byFunction);
}

void TestKeyedListModel::keptRowKeepsItsIndexThroughChanges()
{
    // What a view's current row and scroll anchor hold on to: the row of the same id, wherever it went.
    KeyedListModel<Item> model;
    model.setRows(itemsOf("a1 b1 c1 d1"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A persistent index follows moved rows but becomes invalid when its row is removed. Taking c
    // out and putting it back would therefore fail here, although the final rows would be the
    // same.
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
    // The display text is the name where the record has one.
    QCOMPARE(second.data(Qt::DisplayRole).toString(), QStringLiteral("2"));
    QCOMPARE(second.data(KeyedListModelBase::KeyRole).toString(), QStringLiteral("b"));
    QCOMPARE(second.data(KeyedListModelBase::RecordRole).value<Item>(), (Item{"b", "2"}));
    // Row 2 lies past the end of a list of two and must give no data.
    QVERIFY(!model.index(2).data(KeyedListModelBase::KeyRole).isValid());

    // A record without a name shows its key.
    KeyedListModel<Entry> entries([](const Entry& entry) { return entry.key; });
    entries.setRows(recordsOf<Entry>("a1 b2"));
    QCOMPARE(entries.index(1).data(Qt::DisplayRole).toString(), QStringLiteral("b"));
    QCOMPARE(entries.index(1).data(KeyedListModelBase::KeyRole).toString(), QStringLiteral("b"));
}

void TestKeyedListModel::findFollowsMovesAndChanges()
{
    // A find between two lists must not answer with the row that was at the key's old place.
    KeyedListModel<Item> model;
    model.setRows(itemsOf("a1 b1 c1"));
    // Asking before the next list comes gives the model a chance to remember c at row 2, which the
    // following lookups must not reuse.
    QCOMPARE(model.find(QStringLiteral("c"))->name, QStringLiteral("1"));
    model.setRows(itemsOf("c2 a1"));
    QCOMPARE(*model.find(QStringLiteral("c")), (Item{"c", "2"}));
    QCOMPARE(*model.find(QStringLiteral("a")), (Item{"a", "1"}));
    QVERIFY(!model.find(QStringLiteral("b")));
    model.setRows({});
    QVERIFY(!model.find(QStringLiteral("a")));

    // From inside a move's signal, as a view asks, find already knows the new places.
    model.setRows(itemsOf("a1 b1 c1"));
    // Stays empty if no move is signalled, so the comparison below fails in that case as well.
    QString seen;
    connect(&model, &QAbstractItemModel::rowsMoved, this, [&] {
        // Compares addresses, not contents: find must point at the very row that now stands first.
        seen
            = model.find(QStringLiteral("c")) == &model.at(0) ? QStringLiteral("new") : QStringLiteral("old");
    });
    model.setRows(itemsOf("c1 a1 b1"));
    QCOMPARE(seen, QStringLiteral("new"));
}

void TestKeyedListModel::placesChangedRowsAlone_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Keys handed to the model as changed, separated by spaces, whereas "told" lists the keys it
    // is expected to report through dataChanged, in the order of the signals.
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");
    QTest::addColumn<QStringList>("told");
    const auto row = [](const char* name, const char* before, const char* after, const char* changed,
                         int inserted, int removed, int moved, QStringList told = {}) {
        QTest::newRow(name) << QString::fromLatin1(before) << QString::fromLatin1(after)
                            << QString::fromLatin1(changed) << inserted << removed << moved << told;
    };
    row("edited row moves to the top", "a1 b1 c1 d1", "c2 a1 b1 d1", "c", 0, 0, 1, {"c"});
    row("top row moves to the end", "a1 b1 c1", "b1 c1 a2", "a", 0, 0, 1, {"a"});
    row("changed in its place", "a1 b1 c1", "a1 b2 c1", "b", 0, 0, 0, {"b"});
    // Being named as changed is not enough for a signal: b is equal to the record held, so nothing
    // is told.
    row("written as it was: nothing said", "a1 b1 c1", "a1 b1 c1", "b", 0, 0, 0);
    row("gone", "a1 b1 c1", "a1 c1", "b", 0, 1, 0);
    row("new in the middle and at the end", "a1 c1", "a1 b1 c1 d1", "b d", 2, 0, 0);
    // Two moves would do, d to the top and b to the end, but three moved rows are expected. The
    // counts thus fix the way the model goes about it, not the smallest number of moves.
    row("gone, new, moved both ways and changed at once", "a1 b1 c1 d1 e1", "d2 a1 x1 c1 e1 b1", "b d x", 1,
        0, 3, {"d"});
    // Told in the order of the new list, b before a, and not in the order of the old one.
    row("all of them changed", "a1 b1", "b2 a2", "a b", 0, 0, 1, {"b", "a"});
}

// What setRows would make of the same change, told by row: a row that stays moves, never goes and comes
// back (a view would lose its widget and the focus in it).
void TestKeyedListModel::placesChangedRowsAlone()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, changed);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    QFETCH(QStringList, told);
    const QStringList changedKeys = changed.split(u' ');
    KeyedListModel<Item> model;
    model.setRows(itemsOf(before));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
    // Each record goes with its row in the finished list. A changed key missing from that list
    // gets no entry, which is how a deletion is expressed.
    QList<std::pair<int, Item>> placed;
    const QList<Item> wanted = itemsOf(after);
    for (int i = 0; i < wanted.size(); ++i) {
        if (changedKeys.contains(wanted.at(i).id)) {
            placed.append({i, wanted.at(i)});
        }
    }
    // Given last first: the model places them in their order.
    std::reverse(placed.begin(), placed.end());
    // Rows of the changed keys in the old list, highest first because each is put at the front.
    // For "a1 b1 c1 d1 e1" with "b d x" this gives 3, 1; x is new and has no old row.
    std::vector<int> changedAt;
    for (int i = 0; i < model.rowCount(); ++i) {
        if (changedKeys.contains(model.at(i).id)) {
            changedAt.insert(changedAt.begin(), i);
        }
    }
    // Old rows and new places are both worked out before this call, as the model's row numbers
    // shift once it starts.
    model.placeRows(model.rowCount(), changedAt, placed);
    QCOMPARE(model.rows(), wanted);
    QCOMPARE(rowsIn(insertedSpy), inserted);
    QCOMPARE(rowsIn(removedSpy), removed);
    QCOMPARE(rowsIn(movedSpy), moved);
    QStringList toldKeys;
    for (const QList<QVariant>& call : std::as_const(changedSpy)) {
        // Reads only the first row of each signal, so every changed row has to be told by a signal
        // of its own.
        toldKeys << keyOf(model.at(call.at(0).toModelIndex().row()));
    }
    QCOMPARE(toldKeys, told);
    // Goes through the unchanged rows as well, since their places shift when others are inserted,
    // removed or moved.
    for (const Item& item : wanted) {
        QCOMPARE(*model.find(item.id), item);
    }
}

// Runs with a core application only, as a model and its signals need no window system.
QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include "core/database/Database.h"
#include "core/database/DatabaseService.h"
#include "core/database/Statement.h"
#include "model/Area.h"
#include "model/Fixture.h"
#include "model/LocalRow.h"
#include "model/Pole.h"
#include "model/PoleFlood.h"
#include "model/Project.h"
#include "model/RowError.h"
#include "support/BackendStandInSchema.h"
#include "support/model/ModelSamples.h"

// Every record through every row it has: the local row read by position from a real database file, the
// row map, a template's JSON text, and the cloud row as the wire carries it. The records have every
// field away from its default, so a field one path leaves behind shows.

namespace {

// Passed to toCloudRow() for every record but Project, which supplies its own device id.
const QString deviceTag = QStringLiteral("ana_dev");

// The samples with photo references the cloud keeps: local paths are cleaned on the way out.
Project everyField(const Project*)
{
    return samples::fullProject();
}

Area everyField(const Area*)
{
    Area a = samples::fullPanelArea();
    // One storage path and one web address, the two kinds of reference that cleaning keeps. A
    // local path here would vanish from the cloud row, and the record read back would no longer
    // equal this one.
    a.panelPhotoUrls
        = {QStringLiteral("s/a/b/panel/x/p1.jpg"), QStringLiteral("https://cdn.example.test/2.jpg")};
    return a;
}

Pole everyField(const Pole*)
{
    Pole p = samples::fullPole();
    p.lampPhotoUrl = QStringLiteral("s/p/a/lamp_photo/x/lamp.jpg");
    p.photoUrls = {QStringLiteral("https://cdn.example.test/a.jpg"), QStringLiteral("s/p/a/pole/x/b.jpg")};
    return p;
}

// Floods go to the cloud in UTC and come back so.
PoleFlood everyField(const PoleFlood*)
{
    PoleFlood f = samples::fullPoleFlood();
    f.createdAt = samples::localTime().toUTC();
    return f;
}

Fixture everyField(const Fixture*)
{
    Fixture f = samples::fullFixture();
    f.lampPhotoUrl = QStringLiteral("s/p/a/lamp_photo/x/lamp.jpg");
    f.photoUrls
        = {QStringLiteral("https://cdn.example.test/f1.jpg"), QStringLiteral("s/p/a/fixture/x/f2.jpg")};
    return f;
}

// Lets generic code name only the type: everyField<Area>() passes a null const Area*, and overload
// resolution picks the matching function above. The pointer is never read, so null is enough.
template <class Record> Record everyField()
{
    return everyField(static_cast<const Record*>(nullptr));
}

QJsonObject cloudRowOf(const Project& p)
{
    // The ids come from the record itself, so that the row read back can equal it. The value_or()
    // fallbacks matter for Project{}, which the first test also converts.
    return p.toCloudRow(p.deviceId.value_or(QString()), p.creatorName.value_or(QString()), p.creatorUserId,
        samples::utcTime());
}

QJsonObject cloudRowOf(const PoleFlood& f)
{
    return f.toCloudRow(deviceTag);
}

// Serves Area, Pole and Fixture. For Project and PoleFlood the plain overloads above match equally
// well, and C++ then prefers the non-template. The sync time is fixed, so two calls give
// comparable rows.
template <class Record> QJsonObject cloudRowOf(const Record& r)
{
    return r.toCloudRow(deviceTag, samples::utcTime());
}

// Calls f with a value-initialised pointer of the record type the row names.
template <class F> void withRecord(const QByteArray& table, F&& f)
{
    // The lambda is compiled for all five types, so whatever it uses must exist on each of them. A
    // failed check inside it leaves only the lambda, which is enough because each test ends with
    // its withRecord() call.
    if (table == "projects")
        f(static_cast<Project*>(nullptr));
    else if (table == "areas")
        f(static_cast<Area*>(nullptr));
    else if (table == "poles")
        f(static_cast<Pole*>(nullptr));
    else if (table == "pole_floods")
        f(static_cast<PoleFlood*>(nullptr));
    else if (table == "fixtures")
        f(static_cast<Fixture*>(nullptr));
    else
        QFAIL("no such record");
}

struct TableColumn
{
    QString name;
    QString type;
};

QList<TableColumn> tableColumns(Database& db, const QString& table)
{
    QList<TableColumn> columns;
    Statement stmt = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (stmt.step())
        columns.append({stmt.text(1), stmt.text(2)});
    return columns;
}

// The result points into the caller's list, which must outlive it; null means that no table has
// this base name.
const standin::TableDef* cloudTable(const QList<standin::TableDef>& tables, const QString& name)
{
    for (const standin::TableDef& table : tables) {
        if (table.baseName() == name)
            return &table;
    }
    return nullptr;
}

// Either integer width will do, as SQLite stores both alike. A bool variant does not count.
bool isInteger(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong;
}

// JSON has one number type, so isDouble() is true for integers too and the fraction decides: 3
// passes, 3.5 fails, and the text "3" fails.
bool isWholeNumber(const QJsonValue& value)
{
    return value.isDouble() && value.toDouble() == std::trunc(value.toDouble());
}

} // namespace

class TestRecordColumns : public QObject
{
    Q_OBJECT

private:
    // Declared before the service whose files lie in it, so that even without cleanup() the
    // service is destroyed first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_service;

    // Valid only between init() and cleanup().
    Database& database() { return m_service->database(); }

    // Not a slot, so Qt Test does not run it as a test; the _data slots below forward to it.
    static void records_data();

private Q_SLOTS:
    // Qt Test calls this before every data row, not once per test function.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir->filePath(QStringLiteral("databases")), m_dir->filePath(QStringLiteral("legacy"))});
    }
    void cleanup()
    {
        // The service goes first: deleting the directory while database files are still open can
        // fail on some platforms.
        m_service.reset();
        m_dir.reset();
    }

    void everyFieldIsAwayFromItsDefault();
    void everyFieldIsAwayFromItsDefault_data() { records_data(); }
    void localColumnsAreTheTables();
    void localColumnsAreTheTables_data() { records_data(); }
    void cloudRowIsTheCloudTable();
    void cloudRowIsTheCloudTable_data() { records_data(); }
    void roundTripsThroughEveryRow();
    void roundTripsThroughEveryRow_data() { records_data(); }
};

void TestRecordColumns::records_data()
{
    // The name has three uses: the local table, the base name of the cloud table and the key in
    // withRecord(). A new record needs a row here and a branch there.
    QTest::addColumn<QByteArray>("table");
    // Columns a file still has from earlier versions and no record reads.
    QTest::addColumn<QStringList>("unread");
    const QStringList none;
    QTest::newRow("project") << QByteArray("projects") << none;
    QTest::newRow("area") << QByteArray("areas") << none;
    QTest::newRow("pole") << QByteArray("poles")
                          << QStringList{QStringLiteral("goosenecksPerPole"),
                                 QStringLiteral("gooseneckTechnology"), QStringLiteral("gooseneckVoltage"),
                                 QStringLiteral("customGooseneckVoltage"),
                                 QStringLiteral("gooseneckWattage")};
    QTest::newRow("pole flood") << QByteArray("pole_floods") << none;
    QTest::newRow("fixture") << QByteArray("fixtures") << none;
}

void TestRecordColumns::everyFieldIsAwayFromItsDefault()
{
    QFETCH(QByteArray, table);
    withRecord(table, [&]<class Record>(Record*) {
        const Record full = everyField<Record>();
        const QVariantMap map = full.toMap();
        const QVariantMap defaults = Record{}.toMap();
        // Walks the column list, not the map: a column missing from both maps gives two invalid
        // variants, which compare equal and fail the check.
        for (const QString& column : Record::localColumns())
            QVERIFY2(map.value(column) != defaults.value(column), qPrintable(column));

        const QJsonObject row = cloudRowOf(full);
        const QJsonObject defaultRow = cloudRowOf(Record{});
        for (auto it = row.begin(); it != row.end(); ++it) {
            // These two can be equal in both rows without a field being lost, because the caller
            // passes the same time and tag for the full and the default record.
            if (it.key() != QLatin1String("synced_at") && it.key() != QLatin1String("device_id"))
                QVERIFY2(it.value() != defaultRow.value(it.key()), qPrintable(it.key()));
        }
    });
}

void TestRecordColumns::localColumnsAreTheTables()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, unread);
    withRecord(table, [&]<class Record>(Record*) {
        const QList<TableColumn> columns = tableColumns(database(), QString::fromLatin1(table));
        QStringList names;
        for (const TableColumn& column : columns)
            names.append(column.name);
        const QStringList& read = Record::localColumns();
        QCOMPARE(QSet<QString>(read.begin(), read.end()) + QSet<QString>(unread.begin(), unread.end()),
            QSet<QString>(names.begin(), names.end()));
        // The sets hide repeats. With read columns a, b, b and table columns a, b the sets are
        // equal, but the counts 3 and 2 are not. A column listed both as read and as unread is
        // caught the same way.
        QCOMPARE(read.size() + unread.size(), names.size());

        // Each value goes into a column of its own type, so SQLite keeps it as written.
        const QVariantMap map = everyField<Record>().toMap();
        QCOMPARE(map.size(), read.size());
        for (const TableColumn& column : columns) {
            const QVariant value = map.value(column.name);
            // Unread columns have no entry in the map, so there is no value to check.
            if (!value.isValid())
                continue;
            // A mismatch would be converted on storage: a REAL column turns the integer 3 into
            // 3.0, and a text column turns it into "3".
            if (column.type.startsWith(QLatin1String("INTEGER")))
                QVERIFY2(isInteger(value), qPrintable(column.name));
            else if (column.type.startsWith(QLatin1String("REAL")))
                QVERIFY2(value.metaType().id() == QMetaType::Double, qPrintable(column.name));
            else
                QVERIFY2(value.metaType().id() == QMetaType::QString, qPrintable(column.name));
        }
    });
}

void TestRecordColumns::cloudRowIsTheCloudTable()
{
    QFETCH(QByteArray, table);
    withRecord(table, [&]<class Record>(Record*) {
        const QList<standin::TableDef> tables = standin::companyTables(QStringLiteral("acme"));
        const standin::TableDef* cloud = cloudTable(tables, QString::fromLatin1(table));
        QVERIFY(cloud);
        const QJsonObject row = cloudRowOf(everyField<Record>());
        QStringList names;
        for (const standin::ColumnDef& column : cloud->columns)
            names.append(column.name);
        const QStringList keys = row.keys();
        // Compared both ways, so a key without a column fails as well as a column without a key.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(names.begin(), names.end()));

        for (const standin::ColumnDef& column : cloud->columns) {
            const QJsonValue value = row.value(column.name);
            // A null carries no type to compare with the column.
            if (value.isNull())
                continue;
            switch (column.type) {
            case standin::ColumnType::Integer:
                QVERIFY2(isWholeNumber(value), qPrintable(column.name));
                break;
            case standin::ColumnType::Real:
                QVERIFY2(value.isDouble(), qPrintable(column.name));
                break;
            case standin::ColumnType::Boolean:
                // A flag has to be a JSON true or false; 0 or 1 does not pass.
                QVERIFY2(value.isBool(), qPrintable(column.name));
                break;
            case standin::ColumnType::Text:
                QVERIFY2(value.isString(), qPrintable(column.name));
                break;
            }
        }
    });
}

void TestRecordColumns::roundTripsThroughEveryRow()
{
    QFETCH(QByteArray, table);
    withRecord(table, [&]<class Record>(Record*) {
        // A row that cannot be read says which column.
        try {
            const Record full = everyField<Record>();
            const QVariantMap map = full.toMap();
            const QStringList& columns = Record::localColumns();

            // The local row: written to a file of the current layout, read back by position as the
            // repositories read it.
            Database& db = database();
            // The record is inserted alone, without rows it may refer to, and an enforced
            // reference could refuse it.
            db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            const QString name = QString::fromLatin1(table);
            Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(name, columns.join(u", "), marks.join(u", ")));
            // Parameters are numbered from 1 and the list from 0, so columns.at(0) goes to
            // parameter 1.
            for (qsizetype i = 0; i < columns.size(); ++i)
                insert.bindValue(int(i + 1), map.value(columns.at(i)));
            insert.step();
            // No WHERE is needed, as this is the only row the test inserts. The columns are named
            // in the same order as in the list given to LocalRow, since the values are matched to
            // names by position alone.
            Statement select = db.prepare(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u", "), name));
            QVERIFY(select.step());
            QList<LocalValue> values;
            select.readValues(values);
            const Record fromFile = Record::fromRow(LocalRow(columns, values));
            QCOMPARE(fromFile, full);

            QCOMPARE(Record::fromMap(map), full);

            // A template keeps the local row as JSON text.
            const QByteArray templateText = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
            // JSON text does not keep the exact number types of the map, so fromMap() must also
            // accept the variants that JSON produces.
            const Record fromTemplate
                = Record::fromMap(QJsonDocument::fromJson(templateText).object().toVariantMap());
            QCOMPARE(fromTemplate, full);

            // Going through bytes, not just the object, also shows values that change when written
            // and parsed as JSON.
            const QByteArray wire = QJsonDocument(cloudRowOf(full)).toJson(QJsonDocument::Compact);
            const Record fromCloud = Record::fromJson(QJsonDocument::fromJson(wire).object());
            QCOMPARE(fromCloud, full);
        } catch (const RowError& error) {
            QFAIL(error.what());
        }
    });
}

// Runs without a GUI, so no display is needed. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecordColumns)
#include "tst_recordcolumns.moc"

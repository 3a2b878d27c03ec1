#include <QTest>

#include <ctime>

#include "model/EnumLists.h"
#include "model/LocalRow.h"
#include "model/PhotoReferences.h"
#include "model/Project.h"
#include "model/Result.h"
#include "model/TimeText.h"

class TestRowConventions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitizePhotoReference_data();
    void sanitizePhotoReference();
    void sanitizePhotoReferencesDropsRepeats();
    void parseCloudPhotoList();
    void tryParseIndex_data();
    void tryParseIndex();
    void cloudEnumLists();
    void localEnumListsAreStrict_data();
    void localEnumListsAreStrict();
    void timeTextIsWrittenInOneForm_data();
    void timeTextIsWrittenInOneForm();
    void timeTextReadsAnyIsoForm_data();
    void timeTextReadsAnyIsoForm();
    void writtenFormReadsLikeTheIsoParser_data();
    void writtenFormReadsLikeTheIsoParser();
    void keptLocalTimesReadLikeTheIsoParser_data() { writtenFormReadsLikeTheIsoParser_data(); }
    void keptLocalTimesReadLikeTheIsoParser();
    void keptLocalTimesFollowAZoneChange();
    void sameTimeNeedsTheUtcFlag();
    void failedReadAsValue();
};

void TestRowConventions::sanitizePhotoReference_data()
{
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<std::optional<QString>>("expected");
    using T = std::optional<QString>;
    QTest::newRow("https with blanks")
        << T(QStringLiteral("  https://h.test/a.jpg \t")) << T(QStringLiteral("https://h.test/a.jpg"));
    QTest::newRow("http") << T(QStringLiteral("http://h.test/a.jpg"))
                          << T(QStringLiteral("http://h.test/a.jpg"));
    QTest::newRow("storage path") << T(QStringLiteral("schema/audit/area/pole/id/photo.jpg"))
                                  << T(QStringLiteral("schema/audit/area/pole/id/photo.jpg"));
    QTest::newRow("drive letter backslash") << T(QStringLiteral("C:\\Users\\a\\p.jpg")) << T();
    QTest::newRow("drive letter slash") << T(QStringLiteral("d:/photos/p.jpg")) << T();
    QTest::newRow("absolute path") << T(QStringLiteral("/home/a/p.jpg")) << T();
    QTest::newRow("file url") << T(QStringLiteral("file:///home/a/p.jpg")) << T();
    QTest::newRow("bare file name") << T(QStringLiteral("photo.jpg")) << T();
    QTest::newRow("all blank") << T(QStringLiteral("   ")) << T();
    QTest::newRow("absent") << T() << T();
    // Not a URL for isHttpUrl, but no local path either and it has a "/": kept as a storage path.
    QTest::newRow("capital scheme") << T(QStringLiteral("HTTPS://h.test/a.jpg"))
                                    << T(QStringLiteral("HTTPS://h.test/a.jpg"));
}

void TestRowConventions::sanitizePhotoReference()
{
    QFETCH(std::optional<QString>, input);
    QTEST(::sanitizePhotoReference(input), "expected");
    QVERIFY(!isHttpUrl(QStringLiteral("HTTPS://h.test/a.jpg")));
    QVERIFY(isLocalFilePath(QStringLiteral("Z:\\x")));
    QVERIFY(!isLocalFilePath(QStringLiteral("1:\\x")));
}

void TestRowConventions::sanitizePhotoReferencesDropsRepeats()
{
    const QStringList input{QStringLiteral("a/b"), QStringLiteral("a/b"), QStringLiteral("c/d"),
        QStringLiteral("  a/b  "), QString(), QStringLiteral("/local.jpg")};
    QCOMPARE(sanitizePhotoReferences(input), QStringList({QStringLiteral("a/b"), QStringLiteral("c/d")}));
}

void TestRowConventions::parseCloudPhotoList()
{
    QCOMPARE(::parseCloudPhotoList(std::nullopt), QStringList());
    QCOMPARE(::parseCloudPhotoList(QString()), QStringList());
    QCOMPARE(::parseCloudPhotoList(QStringLiteral("x/1.jpg|| x/1.jpg |C:/2.jpg|https://h.test/3.jpg")),
        QStringList({QStringLiteral("x/1.jpg"), QStringLiteral("https://h.test/3.jpg")}));
}

void TestRowConventions::tryParseIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("digit") << "3" << std::optional<int>(3);
    QTest::newRow("two digits") << "12" << std::optional<int>(12);
    QTest::newRow("negative") << "-1" << std::optional<int>(-1);
    QTest::newRow("empty") << "" << std::optional<int>();
    QTest::newRow("letter") << "x" << std::optional<int>();
    QTest::newRow("blank around") << " 3" << std::optional<int>();
    QTest::newRow("plus") << "+3" << std::optional<int>();
    QTest::newRow("fraction") << "1.0" << std::optional<int>();
    QTest::newRow("minus alone") << "-" << std::optional<int>();
    QTest::newRow("too large") << "99999999999" << std::optional<int>();
}

void TestRowConventions::tryParseIndex()
{
    QFETCH(QString, text);
    QTEST(::tryParseIndex(text), "expected");
}

void TestRowConventions::cloudEnumLists()
{
    QCOMPARE(parseCloudSensors(QStringLiteral("0,3,x,9,6")),
        QList<SensorType>({SensorType::occupancy, SensorType::motionPir, SensorType::other}));
    QCOMPARE(parseCloudTrofferSubtypes(QStringLiteral("4,5")), QList<TrofferSubtype>{TrofferSubtype::other});
    QCOMPARE(parseCloudSensors(QString()), QList<SensorType>());
    QCOMPARE(parseCloudMountingOptions(std::nullopt), QList<PoleMountingOption>());
    QCOMPARE(parseCloudMountingOptions(QStringLiteral("1,1,,-2")),
        QList<PoleMountingOption>({PoleMountingOption::knuckle, PoleMountingOption::knuckle}));
    QVERIFY(isSevenValueIndex(6) && !isSevenValueIndex(7) && !isSevenValueIndex(std::nullopt));
    QVERIFY(isTrofferSubtypeIndex(4) && !isTrofferSubtypeIndex(5) && !isTrofferSubtypeIndex(-1));
    QCOMPARE(joinIndexes(QList<SensorType>{SensorType::audio, SensorType::occupancy}), QStringLiteral("5,0"));
    QCOMPARE(joinIndexes(QList<SensorType>{}), QString());
}

void TestRowConventions::localEnumListsAreStrict_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("count");
    QTest::newRow("NULL") << QVariant() << false << 0;
    QTest::newRow("empty") << QVariant(QString()) << false << 0;
    QTest::newRow("two") << QVariant(QStringLiteral("0,6")) << false << 2;
    QTest::newRow("empty piece") << QVariant(QStringLiteral("0,,6")) << true << 0;
    QTest::newRow("trailing comma") << QVariant(QStringLiteral("0,")) << true << 0;
    QTest::newRow("out of range") << QVariant(QStringLiteral("7")) << true << 0;
    QTest::newRow("not a text") << QVariant(3) << true << 0;
}

void TestRowConventions::localEnumListsAreStrict()
{
    QFETCH(QVariant, value);
    QFETCH(bool, fails);
    QFETCH(int, count);
    const LocalRow row(QVariantMap{{QStringLiteral("sensors"), value}});
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(RowError, row.enumList<SensorType>(QStringLiteral("sensors")));
    } else {
        QCOMPARE(row.enumList<SensorType>(QStringLiteral("sensors")).size(), count);
    }
}

void TestRowConventions::timeTextIsWrittenInOneForm_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local, no suffix")
        << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime) << "2026-01-02T03:04:05.006";
    QTest::newRow("UTC ends in Z") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                   << "2026-01-02T03:04:05.000Z";
    QTest::newRow("offset written as UTC") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC,
        7200) << "2026-01-02T01:04:05.000Z";
    QTest::newRow("early year keeps four digits")
        << QDateTime(QDate(987, 6, 5), QTime(4, 3, 2, 100), Qt::UTC) << "0987-06-05T04:03:02.100Z";
}

void TestRowConventions::timeTextIsWrittenInOneForm()
{
    QFETCH(QDateTime, time);
    QTEST(formatTime(time), "expected");
}

void TestRowConventions::timeTextReadsAnyIsoForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5, 123), Qt::UTC);
    QTest::newRow("Z") << "2026-01-02T03:04:05.123Z" << utc;
    QTest::newRow("+00:00 with six digits") << "2026-01-02T03:04:05.123456+00:00" << utc;
    QTest::newRow("+02:00") << "2026-01-02T05:04:05.123+02:00" << utc;
    QTest::newRow("no fraction") << "2026-01-02T03:04:05Z" << utc.addMSecs(-123);
    QTest::newRow("local") << "2026-01-02T03:04:05.123" << QDateTime(utc.date(), utc.time(), Qt::LocalTime);
    QTest::newRow("written form") << formatTime(utc) << utc;
}

void TestRowConventions::timeTextReadsAnyIsoForm()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> read = parseTime(text);
    QVERIFY(read);
    QVERIFY2(sameTime(*read, expected), qPrintable(formatTime(*read)));
    QVERIFY(!parseTime(QStringLiteral("not a time")));
    QVERIFY(!parseTime(QString()));
    QVERIFY(!parseTime(QStringLiteral("2026-02-30T00:00:00Z")));
}

// The written form has a shortcut reader; on every text of that shape it must agree with the general parser.
void TestRowConventions::writtenFormReadsLikeTheIsoParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << "2026-01-02T03:04:05.123Z";
    QTest::newRow("local") << "2026-07-08T21:59:58.007";
    QTest::newRow("early year") << "0987-06-05T04:03:02.100Z";
    QTest::newRow("leap day") << "2024-02-29T23:59:59.999Z";
    QTest::newRow("no leap day") << "2026-02-29T00:00:00.000Z";
    QTest::newRow("month 13") << "2026-13-01T00:00:00.000";
    QTest::newRow("midnight as 24:00") << "2026-01-02T24:00:00.000Z";
    QTest::newRow("leap second") << "2026-12-31T23:59:60.000Z";
    QTest::newRow("minute 60") << "2026-01-02T03:60:00.000";
    QTest::newRow("letter in a field") << "2026-01-0xT03:04:05.123Z";
    QTest::newRow("space for T") << "2026-01-02 03:04:05.123Z";
    QTest::newRow("other suffix") << "2026-01-02T03:04:05.123+";
    QTest::newRow("spring-forward gap, local") << "2026-03-08T02:30:00.000";
    QTest::newRow("fall-back overlap, local") << "2026-11-01T01:30:00.000";
}

void TestRowConventions::writtenFormReadsLikeTheIsoParser()
{
    QFETCH(QString, text);
    const QDateTime general = QDateTime::fromString(text, Qt::ISODateWithMs);
    const std::optional<QDateTime> read = parseTime(text);
    QCOMPARE(read.has_value(), general.isValid());
    if (read) {
        QVERIFY2(sameTime(*read, general),
            qPrintable(formatTime(*read) + QLatin1String(" vs ") + formatTime(general)));
        QCOMPARE(read->toMSecsSinceEpoch(), general.toMSecsSinceEpoch());
    }
}

void TestRowConventions::keptLocalTimesReadLikeTheIsoParser()
{
    QFETCH(QString, text);
    const QDateTime general = QDateTime::fromString(text, Qt::ISODateWithMs);
    const LocalTimeReuse scope;
    LocalTimeReuse::forget();
    // The first read converts and keeps, the second is the kept one.
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<QDateTime> read = parseTime(text);
        QCOMPARE(read.has_value(), general.isValid());
        if (!read)
            continue;
        QVERIFY(sameTime(*read, general) || general.timeSpec() == Qt::OffsetFromUTC);
        QCOMPARE(read->toMSecsSinceEpoch(), general.toMSecsSinceEpoch());
        QCOMPARE(read->isDaylightTime(), general.isDaylightTime());
    }
}

// A local time keeps the daylight-saving flag of the zone it was converted in, so a time kept from
// before a zone change would differ from a fresh one.
void TestRowConventions::keptLocalTimesFollowAZoneChange()
{
    const QString text = QStringLiteral("2026-07-08T21:59:58.007");
    const auto fresh = [&] { return QDateTime::fromString(text, Qt::ISODateWithMs); };
    const auto kept = [&] {
        const LocalTimeReuse scope;
        return *parseTime(text);
    };
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray before = qgetenv("TZ");
    const QDateTime here = kept();
    // Over to a zone whose summer differs from this one's.
    qputenv("TZ", here.isDaylightTime() ? "Asia/Tokyo" : "America/New_York");
    tzset();
    const QDateTime there = fresh();
    const QDateTime keptThere = kept();
    if (wasSet)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
    if (there.isDaylightTime() == here.isDaylightTime())
        QSKIP("no zone data for the other zone here");
    QCOMPARE(keptThere.isDaylightTime(), there.isDaylightTime());
    QCOMPARE(keptThere.toMSecsSinceEpoch(), there.toMSecsSinceEpoch());
    QCOMPARE(kept().isDaylightTime(), here.isDaylightTime());
}

void TestRowConventions::sameTimeNeedsTheUtcFlag()
{
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QVERIFY(utc == utc.toLocalTime()); // what QDateTime alone says
    QVERIFY(!sameTime(utc, utc.toLocalTime()));
    QVERIFY(sameTime(utc, utc));
    QVERIFY(sameTime(std::optional<QDateTime>(), std::optional<QDateTime>()));
    QVERIFY(!sameTime(std::optional<QDateTime>(utc), std::optional<QDateTime>()));
}

void TestRowConventions::failedReadAsValue()
{
    const Result<Project> failed = tryRead([] { return Project::fromMap({{QStringLiteral("id"), 1}}); });
    QVERIFY(!failed.ok());
    QCOMPARE(failed.error().detail, QStringLiteral("id"));
    QCOMPARE(failed.error().code, QStringLiteral("row"));

    const Project p{.name = QStringLiteral("x")};
    const Result<Project> read = tryRead([&] { return Project::fromMap(p.toMap()); });
    QVERIFY(read.ok());
    QCOMPARE(read->name, QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestRowConventions)
#include "tst_rowconventions.moc"

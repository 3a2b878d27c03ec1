/*
 * Checks the shared rules for values in rows: which photo references are kept, how index lists and
 * time texts are read and written, and how a failed read becomes a value. Most tests take their
 * cases from a _data function. Cloud lists drop bad pieces, while local lists fail on them. The
 * time tests compare parseTime() with fixed instants or with Qt's own ISO parser. They depend on
 * two pieces of shared state, the process-wide TZ variable and the local times kept by
 * LocalTimeReuse, so tests that change the zone put it back.
 */
#include <QTest>

#include <ctime>

#include "model/EnumLists.h"
#include "model/LocalRow.h"
#include "model/PhotoReferences.h"
#include "model/Project.h"
#include "model/Result.h"
#include "model/TimeText.h"

namespace {

// Runs the local-time conversions of its lifetime in another zone.
class ZoneScope
{
public:
    // Remembers whether TZ was set at all, because an unset variable and an empty one can both
    // read as empty text.
    explicit ZoneScope(const QByteArray& zone)
        : m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; without it, conversions could go on in the old zone.
        tzset();
    }
    // Scopes must end in the reverse order of their creation, as each one puts back the value it
    // found.
    ~ZoneScope()
    {
        // Unset and empty are different states: without TZ the system's zone applies, while an
        // empty TZ can mean UTC.
        if (m_wasSet)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time, possibly in the middle of another scope.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_wasSet;
    QByteArray m_before;
};

} // namespace

// Some tests bear the name of the function they check. Inside the class that name finds the
// member, so the calls need a leading :: to reach the free function.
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
    void textsThatAreNotDateTimesFail_data();
    void textsThatAreNotDateTimesFail();
    void localTimesInAClockChangeGapReadPastIt_data();
    void localTimesInAClockChangeGapReadPastIt();
    void writtenFormReadsLikeTheIsoParser_data();
    void writtenFormReadsLikeTheIsoParser();
    // The same texts serve both tests, so a case added for the direct reader also covers the kept
    // times.
    void keptLocalTimesReadLikeTheIsoParser_data() { writtenFormReadsLikeTheIsoParser_data(); }
    void keptLocalTimesReadLikeTheIsoParser();
    void keptLocalTimesFollowAZoneChange();
    void sameTimeNeedsTheUtcFlag();
    void failedReadAsValue();
};

void TestRowConventions::sanitizePhotoReference_data()
{
    QTest::addColumn<std::optional<QString>>("input");
    // An empty optional means that the reference is dropped.
    QTest::addColumn<std::optional<QString>>("expected");
    using T = std::optional<QString>;
    // Blanks are removed before the kind of reference is decided, and the result is the trimmed
    // text.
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
    // Without a "/" the text is neither an address nor a storage path.
    QTest::newRow("bare file name") << T(QStringLiteral("photo.jpg")) << T();
    // Pieces of local paths: bucket paths hold neither a backslash nor the cloud list's "|".
    QTest::newRow("network share") << T(QStringLiteral("\\\\server\\share\\Documents/pole_1.jpg")) << T();
    QTest::newRow("piece of a Windows path")
        << T(QStringLiteral(" Inc\\Documents/VORDA Audits/pole_1.jpg")) << T();
    QTest::newRow("two references joined")
        << T(QStringLiteral("s/a/b/pole/x/1.jpg|s/a/b/pole/x/2.jpg")) << T();
    // Trimming leaves nothing, which counts the same as an absent reference.
    QTest::newRow("all blank") << T(QStringLiteral("   ")) << T();
    QTest::newRow("absent") << T() << T();
    // Not a URL for isHttpUrl, but no local path either and it has a "/": kept as a storage path.
    QTest::newRow("capital scheme") << T(QStringLiteral("HTTPS://h.test/a.jpg"))
                                    << T(QStringLiteral("HTTPS://h.test/a.jpg"));
}

void TestRowConventions::sanitizePhotoReference()
{
    QFETCH(std::optional<QString>, input);
    // QTEST compares with the "expected" column of the current row.
    QTEST(::sanitizePhotoReference(input), "expected");
    QVERIFY(!isHttpUrl(QStringLiteral("HTTPS://h.test/a.jpg")));
    // Only a letter before the colon makes a drive: "Z:\x" is local, "1:\x" is not.
    QVERIFY(isLocalFilePath(QStringLiteral("Z:\\x")));
    QVERIFY(!isLocalFilePath(QStringLiteral("1:\\x")));
}

void TestRowConventions::sanitizePhotoReferencesDropsRepeats()
{
    const QStringList input{QStringLiteral("a/b"), QStringLiteral("a/b"), QStringLiteral("c/d"),
        QStringLiteral("  a/b  "), QString(), QStringLiteral("/local.jpg")};
    // Repeats are found after trimming, so "  a/b  " is the third a/b. The null text and the local
    // path are dropped, and the rest keep the order of their first appearance.
    QCOMPARE(sanitizePhotoReferences(input), QStringList({QStringLiteral("a/b"), QStringLiteral("c/d")}));
}

void TestRowConventions::parseCloudPhotoList()
{
    // An absent or null text gives an empty list, not a list holding one empty reference.
    QCOMPARE(::parseCloudPhotoList(std::nullopt), QStringList());
    QCOMPARE(::parseCloudPhotoList(QString()), QStringList());
    // Splitting at "|" gives five pieces. The empty one and the drive path are dropped, and the
    // second x/1.jpg is a repeat once trimmed, which leaves two.
    QCOMPARE(::parseCloudPhotoList(QStringLiteral("x/1.jpg|| x/1.jpg |C:/2.jpg|https://h.test/3.jpg")),
        QStringList({QStringLiteral("x/1.jpg"), QStringLiteral("https://h.test/3.jpg")}));
}

void TestRowConventions::tryParseIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("digit") << "3" << std::optional<int>(3);
    QTest::newRow("two digits") << "12" << std::optional<int>(12);
    // A negative number is still a number here; whether it fits an enum is decided by the range
    // checks, such as isSevenValueIndex().
    QTest::newRow("negative") << "-1" << std::optional<int>(-1);
    QTest::newRow("empty") << "" << std::optional<int>();
    QTest::newRow("letter") << "x" << std::optional<int>();
    // The text must be the number and nothing else: no blanks, no plus sign, no fraction.
    QTest::newRow("blank around") << " 3" << std::optional<int>();
    QTest::newRow("plus") << "+3" << std::optional<int>();
    QTest::newRow("fraction") << "1.0" << std::optional<int>();
    QTest::newRow("minus alone") << "-" << std::optional<int>();
    // Larger than an int can hold, which gives no value rather than a wrapped one.
    QTest::newRow("too large") << "99999999999" << std::optional<int>();
}

void TestRowConventions::tryParseIndex()
{
    QFETCH(QString, text);
    QTEST(::tryParseIndex(text), "expected");
}

void TestRowConventions::cloudEnumLists()
{
    // Bad pieces are skipped and the rest is kept: x is no number and 9 is above the highest index
    // 6, so 0, 3 and 6 remain.
    QCOMPARE(parseCloudSensors(QStringLiteral("0,3,x,9,6")),
        QList<SensorType>({SensorType::occupancy, SensorType::motionPir, SensorType::other}));
    // This enum ends at 4, so 5 is dropped here although the seven-value enums accept it.
    QCOMPARE(parseCloudTrofferSubtypes(QStringLiteral("4,5")), QList<TrofferSubtype>{TrofferSubtype::other});
    QCOMPARE(parseCloudSensors(QString()), QList<SensorType>());
    QCOMPARE(parseCloudMountingOptions(std::nullopt), QList<PoleMountingOption>());
    // Unlike photo lists, index lists keep repeats: both 1s stay, while the empty piece and -2 are
    // dropped.
    QCOMPARE(parseCloudMountingOptions(QStringLiteral("1,1,,-2")),
        QList<PoleMountingOption>({PoleMountingOption::knuckle, PoleMountingOption::knuckle}));
    // The valid range is 0 to 6, and an absent index is not valid.
    QVERIFY(isSevenValueIndex(6) && !isSevenValueIndex(7) && !isSevenValueIndex(std::nullopt));
    QVERIFY(isTrofferSubtypeIndex(4) && !isTrofferSubtypeIndex(5) && !isTrofferSubtypeIndex(-1));
    // Indexes are written in list order, not sorted.
    QCOMPARE(joinIndexes(QList<SensorType>{SensorType::audio, SensorType::occupancy}), QStringLiteral("5,0"));
    QCOMPARE(joinIndexes(QList<SensorType>{}), QString());
}

void TestRowConventions::localEnumListsAreStrict_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("fails");
    // The expected list size, read only by rows that do not fail.
    QTest::addColumn<int>("count");
    // NULL and an empty text both mean an empty list; neither is an error.
    QTest::newRow("NULL") << QVariant() << false << 0;
    QTest::newRow("empty") << QVariant(QString()) << false << 0;
    QTest::newRow("two") << QVariant(QStringLiteral("0,6")) << false << 2;
    // The cloud reader skips an empty piece, but here a single bad piece fails the whole list.
    QTest::newRow("empty piece") << QVariant(QStringLiteral("0,,6")) << true << 0;
    QTest::newRow("trailing comma") << QVariant(QStringLiteral("0,")) << true << 0;
    QTest::newRow("out of range") << QVariant(QStringLiteral("7")) << true << 0;
    // 3 would be a valid index, but a number in place of a text is refused and not converted.
    QTest::newRow("not a text") << QVariant(3) << true << 0;
}

void TestRowConventions::localEnumListsAreStrict()
{
    QFETCH(QVariant, value);
    QFETCH(bool, fails);
    QFETCH(int, count);
    // The row is built from a map, so the key must be the name that enumList() is asked for.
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
    // Milliseconds are padded to three digits, so 6 becomes 006. The missing suffix is what marks
    // the time as local.
    QTest::newRow("local, no suffix")
        << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime) << "2026-01-02T03:04:05.006";
    // The fraction is written even when it is zero.
    QTest::newRow("UTC ends in Z") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                   << "2026-01-02T03:04:05.000Z";
    // 7200 seconds are two hours, so 03:04:05 at that offset is 01:04:05 in UTC. The offset itself
    // is not kept in the text.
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
    // Digits past the milliseconds are cut: .123456 reads as .123.
    QTest::newRow("+00:00 with six digits") << "2026-01-02T03:04:05.123456+00:00" << utc;
    // 05:04:05 less two hours is 03:04:05 in UTC.
    QTest::newRow("+02:00") << "2026-01-02T05:04:05.123+02:00" << utc;
    QTest::newRow("no fraction") << "2026-01-02T03:04:05Z" << utc.addMSecs(-123);
    // Without a suffix the same clock reading is taken as local time, so the expected instant
    // depends on the zone the test runs in.
    QTest::newRow("local") << "2026-01-02T03:04:05.123" << QDateTime(utc.date(), utc.time(), Qt::LocalTime);
    QTest::newRow("written form") << formatTime(utc) << utc;
    QTest::newRow("offset hours only") << "2026-01-02T05:04:05.123+02" << utc;
    // A negative offset is added back: 00:04:05 plus three hours is 03:04:05.
    QTest::newRow("offset without colon") << "2026-01-02T00:04:05.123-0300" << utc;
    QTest::newRow("comma fraction") << "2026-01-02T03:04:05,123Z" << utc;
    // Missing seconds count as zero, hence 5 seconds and 123 milliseconds less than the full time.
    QTest::newRow("minutes only") << "2026-01-02T03:04Z" << utc.addMSecs(-5123);
}

void TestRowConventions::textsThatAreNotDateTimesFail_data()
{
    QTest::addColumn<QString>("text");
    // Qt's ISO parser accepts a date alone as the start of that day; parseTime() does not.
    QTest::newRow("date alone") << "2024-03-05";
    QTest::newRow("date and T") << "2024-03-05T";
    QTest::newRow("one-digit offset") << "2024-03-05T01:00:00+2";
    QTest::newRow("offset with one minute digit") << "2024-03-05T01:00:00+02:0";
    QTest::newRow("time alone") << "01:00:00";
    QTest::newRow("one-digit month") << "2024-3-05T01:00:00";
    QTest::newRow("trailing text") << "2024-03-05T01:00:00Zjunk";
    QTest::newRow("blank around") << " 2024-03-05T01:00:00Z";
    QTest::newRow("fraction without digits") << "2024-03-05T01:00:00.Z";
    // The shape is right here and in the next row, but the values are out of range.
    QTest::newRow("day 32") << "2024-03-32T01:00:00";
    QTest::newRow("hour 25") << "2024-03-05T25:00:00";
    QTest::newRow("empty") << "";
}

void TestRowConventions::textsThatAreNotDateTimesFail()
{
    QFETCH(QString, text);
    const std::optional<QDateTime> read = parseTime(text);
    // On failure the message shows what was read. The conditional keeps formatTime() away from an
    // empty optional.
    QVERIFY2(!read, qPrintable(read ? formatTime(*read) : QString()));
}

// The wall-clock times that a zone skips when its clocks go forward arrive from teammates in other
// zones; they read as the same wall time moved forward by the gap, never as no time.
void TestRowConventions::localTimesInAClockChangeGapReadPastIt_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("instant");
    // All instants lie in 2024 with zero seconds, so a row gives only the parts that differ.
    const auto utc = [](int month, int day, int hour, int minute, int msec = 0) {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute, 0, msec), Qt::UTC);
    };
    // New York jumps from 02:00 to 03:00 that night. Read with the offset before the jump, five
    // hours behind UTC, 02:30 is 07:30 UTC, which the clock there shows as 03:30.
    QTest::newRow("written form") << QByteArray("America/New_York") << "2024-03-10T02:30:00.000"
                                  << utc(3, 10, 7, 30);
    QTest::newRow("start of the gap")
        << QByteArray("America/New_York") << "2024-03-10T02:00:00.000" << utc(3, 10, 7, 0);
    QTest::newRow("without fraction")
        << QByteArray("America/New_York") << "2024-03-10T02:30:00" << utc(3, 10, 7, 30);
    QTest::newRow("six fraction digits")
        << QByteArray("America/New_York") << "2024-03-10T02:30:00.250000" << utc(3, 10, 7, 30, 250);
    // The clocks go from 10:30 to 11 hours ahead of UTC. 02:15 less 10:30 is 15:45 UTC on the day
    // before, shown locally as 02:45.
    QTest::newRow("half-hour gap") << QByteArray("Australia/Lord_Howe") << "2024-10-06T02:15:00.000"
                                   << utc(10, 5, 15, 45);
}

void TestRowConventions::localTimesInAClockChangeGapReadPastIt()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QDateTime, instant);
    // Must come before the first conversion, so that everything below happens in the row's zone.
    const ZoneScope scope(zone);
    // Both zones are away from UTC all year, so an offset of zero means that the system does not
    // know the zone and fell back to UTC.
    if (QDateTime(instant.date(), QTime(12, 0), Qt::UTC).toLocalTime().offsetFromUtc() == 0)
        QSKIP("no zone data here");
    // Once converted, and once kept and reused.
    const LocalTimeReuse reuse;
    // Drops times kept by earlier tests, so that the first pass really converts and only the
    // second can reuse.
    LocalTimeReuse::forget();
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<QDateTime> read = parseTime(text);
        QVERIFY(read);
        QCOMPARE(read->timeSpec(), Qt::LocalTime);
        QCOMPARE(read->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
        // The time moved past the gap lies in daylight time, and the kept copy must carry that
        // flag too.
        QVERIFY(read->isDaylightTime());
    }
}

void TestRowConventions::timeTextReadsAnyIsoForm()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> read = parseTime(text);
    QVERIFY(read);
    // sameTime() also compares the UTC flag, which == ignores. A text with an offset must
    // therefore come back as UTC, not merely as the same instant.
    QVERIFY2(sameTime(*read, expected), qPrintable(formatTime(*read)));
    QVERIFY(!parseTime(QStringLiteral("not a time")));
    QVERIFY(!parseTime(QString()));
    // The shape is correct but February has no day 30, so the date itself is checked.
    QVERIFY(!parseTime(QStringLiteral("2026-02-30T00:00:00Z")));
}

// The written form has a shortcut reader; on every text of that shape it must agree with the general parser.
void TestRowConventions::writtenFormReadsLikeTheIsoParser_data()
{
    // There is no expected column: Qt's parser supplies the answer, for valid and invalid texts
    // alike.
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << "2026-01-02T03:04:05.123Z";
    QTest::newRow("local") << "2026-07-08T21:59:58.007";
    QTest::newRow("early year") << "0987-06-05T04:03:02.100Z";
    QTest::newRow("leap day") << "2024-02-29T23:59:59.999Z";
    // 2026 is no leap year, so a reader that checks only for days up to 31 would wrongly accept
    // this.
    QTest::newRow("no leap day") << "2026-02-29T00:00:00.000Z";
    QTest::newRow("month 13") << "2026-13-01T00:00:00.000";
    QTest::newRow("midnight as 24:00") << "2026-01-02T24:00:00.000Z";
    QTest::newRow("leap second") << "2026-12-31T23:59:60.000Z";
    QTest::newRow("minute 60") << "2026-01-02T03:60:00.000";
    QTest::newRow("letter in a field") << "2026-01-0xT03:04:05.123Z";
    QTest::newRow("space for T") << "2026-01-02 03:04:05.123Z";
    // As long as the UTC form, so the length alone does not tell them apart; the last character
    // must be checked.
    QTest::newRow("other suffix") << "2026-01-02T03:04:05.123+";
    // In zones that leave daylight time that night, such as New York, 01:30 occurs twice, and both
    // readers must choose the same one.
    QTest::newRow("fall-back overlap, local") << "2026-11-01T01:30:00.000";
}

void TestRowConventions::writtenFormReadsLikeTheIsoParser()
{
    QFETCH(QString, text);
    const QDateTime general = QDateTime::fromString(text, Qt::ISODateWithMs);
    const std::optional<QDateTime> read = parseTime(text);
    // Both must accept or both must refuse; only accepted texts have times to compare.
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
    // Without this the first pass might get a time kept by an earlier test and never exercise the
    // conversion.
    LocalTimeReuse::forget();
    // The first read converts and keeps, the second is the kept one.
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<QDateTime> read = parseTime(text);
        // Checked on both passes, so a refused text must be refused again and not come back as a
        // kept time.
        QCOMPARE(read.has_value(), general.isValid());
        if (!read)
            continue;
        // Where the general parser keeps an offset, the two may differ in how the time is flagged.
        // The instant must still match, as the next check demands.
        QVERIFY(sameTime(*read, general) || general.timeSpec() == Qt::OffsetFromUTC);
        QCOMPARE(read->toMSecsSinceEpoch(), general.toMSecsSinceEpoch());
        QCOMPARE(read->isDaylightTime(), general.isDaylightTime());
    }
}

// A local time keeps the daylight-saving flag of the zone it was converted in, so a time kept from
// before a zone change would differ from a fresh one.
void TestRowConventions::keptLocalTimesFollowAZoneChange()
{
    // A July time, when northern zones with daylight saving have it on and the others do not.
    const QString text = QStringLiteral("2026-07-08T21:59:58.007");
    const auto fresh = [&] { return QDateTime::fromString(text, Qt::ISODateWithMs); };
    // Each call opens its own reuse scope and none calls forget(), so noticing the zone change is
    // left to the reuse itself.
    const auto kept = [&] {
        const LocalTimeReuse scope;
        return *parseTime(text);
    };
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray before = qgetenv("TZ");
    // The flag of this first read picks the other zone: Tokyo has no daylight time, New York has
    // it in July. One of the two is bound to differ from a starting zone with the opposite flag.
    const QDateTime here = kept();
    // Over to a zone whose summer differs from this one's.
    qputenv("TZ", here.isDaylightTime() ? "Asia/Tokyo" : "America/New_York");
    tzset();
    const QDateTime there = fresh();
    const QDateTime keptThere = kept();
    // TZ is put back before the first check, because a failed check or a skip returns at once and
    // would leave later tests in the other zone.
    if (wasSet)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    tzset();
    // Equal flags mean that the change of zone had no visible effect, so the checks below would
    // prove nothing.
    if (there.isDaylightTime() == here.isDaylightTime())
        QSKIP("no zone data for the other zone here");
    QCOMPARE(keptThere.isDaylightTime(), there.isDaylightTime());
    QCOMPARE(keptThere.toMSecsSinceEpoch(), there.toMSecsSinceEpoch());
    // Back in the first zone, the time kept for the other one must not be used either.
    QCOMPARE(kept().isDaylightTime(), here.isDaylightTime());
}

void TestRowConventions::sameTimeNeedsTheUtcFlag()
{
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QVERIFY(utc == utc.toLocalTime()); // what QDateTime alone says
    QVERIFY(!sameTime(utc, utc.toLocalTime()));
    QVERIFY(sameTime(utc, utc));
    // Two absent times are the same, while an absent one never equals a present one.
    QVERIFY(sameTime(std::optional<QDateTime>(), std::optional<QDateTime>()));
    QVERIFY(!sameTime(std::optional<QDateTime>(utc), std::optional<QDateTime>()));
}

void TestRowConventions::failedReadAsValue()
{
    // The id is given as a number where a text is expected. The read fails on that column, and
    // tryRead() hands the failure back as a value instead of letting it throw.
    const Result<Project> failed = tryRead([] { return Project::fromMap({{QStringLiteral("id"), 1}}); });
    QVERIFY(!failed.ok());
    // The detail names the column that could not be read, and the code marks the kind of error.
    QCOMPARE(failed.error().detail, QStringLiteral("id"));
    QCOMPARE(failed.error().code, QStringLiteral("row"));

    // Only the name is set, so this also shows that a record with defaults everywhere else can be
    // written to a map and read back.
    const Project p{.name = QStringLiteral("x")};
    const Result<Project> read = tryRead([&] { return Project::fromMap(p.toMap()); });
    QVERIFY(read.ok());
    QCOMPARE(read->name, QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestRowConventions)
#include "tst_rowconventions.moc"

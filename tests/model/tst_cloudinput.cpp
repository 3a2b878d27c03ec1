/*
 * Checks the rules a cloud row meets on its way in: which photo references belong to the company,
 * how long texts and lists may be, which numbers count, and which characters are shown. Photo
 * columns pass keepCompanyPhotos() first, which takes out foreign references, and then
 * Fixture::fromJson(), which refuses oversized values and treats numbers out of range as not
 * given. displayText() works on its own, on text about to be shown.
 */
#include <QJsonObject>
#include <QTest>

#include "model/CloudRowLimits.h"
#include "model/DisplayText.h"
#include "model/Fixture.h"
#include "model/PhotoOrigin.h"
#include "model/RowError.h"

namespace {

// The references in the tables are measured against this company prefix, backend address and
// bucket. The port is part of the address.
const PhotoOrigin kAcme{
    QStringLiteral("acme"), QUrl(QStringLiteral("http://127.0.0.1:54321")), QStringLiteral("audit-photos")};

// Built by the model's own writer, so the row is readable until a test changes a column.
QJsonObject fixtureRow()
{
    Fixture fixture;
    fixture.areaId = QStringLiteral("area-1");
    fixture.roomName = QStringLiteral("Lobby");
    return fixture.toCloudRow(QStringLiteral("device-1"));
}

QString repeated(qsizetype count, QChar c = QLatin1Char('x'))
{
    return QString(count, c);
}

} // namespace

// What a teammate's cloud row may make this device fetch, store and draw.
class TestCloudInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void photoReferencesOutsideTheCompany_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("allowed");
        // A storage path is allowed when its first segment is exactly the prefix and more follows.
        // "acme" alone and "acmeX/p.jpg" both fail this.
        QTest::newRow("own storage path") << "acme/p/a/pole/x/photo.jpg" << true;
        QTest::newRow("own public URL")
            << "http://127.0.0.1:54321/storage/v1/object/public/audit-photos/acme/p/a/photo.jpg" << true;
        // The token in the query does not count against the address.
        QTest::newRow("own signed URL")
            << "http://127.0.0.1:54321/storage/v1/object/sign/audit-photos/acme/p/photo.jpg?token=t" << true;
        QTest::newRow("another company's path") << "beta/p/secret.jpg" << false;
        QTest::newRow("climbing out") << "acme/../beta/secret.jpg" << false;
        QTest::newRow("a dot segment") << "acme/./p.jpg" << false;
        QTest::newRow("an empty segment") << "acme//p.jpg" << false;
        QTest::newRow("a home segment") << "acme/~/p.jpg" << false;
        // Undecoded, the part after the prefix looks like one harmless name; decoded, it climbs
        // out to another company's folder.
        QTest::newRow("an encoded slash") << "acme/..%2F..%2Fbeta/p.jpg" << false;
        QTest::newRow("a backslash") << "acme/..\\beta/p.jpg" << false;
        QTest::newRow("the prefix alone") << "acme" << false;
        QTest::newRow("a longer prefix") << "acmeX/p.jpg" << false;
        QTest::newRow("capital scheme") << "HTTP://127.0.0.1:54321/x.jpg" << false;
        QTest::newRow("metadata address") << "http://169.254.169.254/latest/meta-data" << false;
        QTest::newRow("another port")
            << "http://127.0.0.1:54322/storage/v1/object/public/audit-photos/acme/p.jpg" << false;
        QTest::newRow("another scheme")
            << "https://127.0.0.1:54321/storage/v1/object/public/audit-photos/acme/p.jpg" << false;
        // The host and port are the right ones here, yet a user name in the address is enough for
        // a refusal.
        QTest::newRow("a user before the host")
            << "http://evil@127.0.0.1:54321/storage/v1/object/public/audit-photos/acme/p.jpg" << false;
        QTest::newRow("another company at the backend")
            << "http://127.0.0.1:54321/storage/v1/object/public/audit-photos/beta/p.jpg" << false;
        QTest::newRow("another bucket")
            << "http://127.0.0.1:54321/storage/v1/object/public/other/acme/p.jpg" << false;
        // %2E%2E is an encoded "..". The first one leaves acme and the second leaves audit-photos,
        // so the path would end at public/beta/p.jpg.
        QTest::newRow("climbing out of the bucket")
            << "http://127.0.0.1:54321/storage/v1/object/public/audit-photos/acme/%2E%2E/%2E%2E/beta/p.jpg"
            << false;
        // The right host is not enough: the address must also point to an object in the bucket.
        QTest::newRow("not an object address") << "http://127.0.0.1:54321/rest/v1/acme_poles" << false;
    }
    void photoReferencesOutsideTheCompany()
    {
        QFETCH(QString, reference);
        QFETCH(bool, allowed);
        QCOMPARE(kAcme.allows(reference), allowed);
    }

    void noCompanyAllowsNoStoragePath()
    {
        PhotoOrigin none = kAcme;
        // Without a prefix no storage path can be matched to a company, so even a well-formed one
        // is refused.
        none.companyPrefix.clear();
        QVERIFY(!none.allows(QStringLiteral("acme/p/photo.jpg")));
        // A cache that does not know the company still keeps to the backend's bucket.
        QVERIFY(none.allowsUrl(
            QUrl(QStringLiteral("http://127.0.0.1:54321/storage/v1/object/public/audit-photos/acme/p.jpg"))));
        // Knowing no company does not open other addresses: the port differs, and so the backend
        // does too.
        QVERIFY(!none.allowsUrl(QUrl(QStringLiteral("http://127.0.0.1:1/x.jpg"))));
    }

    void rowsKeepOnlyTheCompanysPhotos()
    {
        QJsonObject row = fixtureRow();
        // Of the five entries, the foreign host, the blank and the other company's path go. The
        // two that stay keep their order.
        row[QStringLiteral("photo_urls")]
            = QStringLiteral("acme/a/1.jpg|http://10.0.0.1/x.jpg| |beta/b/2.jpg|acme/a/3.jpg");
        row[QStringLiteral("fixture_photo_url")] = QStringLiteral("http://169.254.169.254/x");
        row[QStringLiteral("lamp_photo_url")] = QStringLiteral("acme/a/lamp.jpg");
        // Changes the row in place and returns the names of the columns it altered. The lamp photo
        // was fine, so its column is not among them.
        const QStringList changed = keepCompanyPhotos(row, kAcme);
        QCOMPARE(QSet<QString>(changed.cbegin(), changed.cend()),
            (QSet<QString>{QStringLiteral("photo_urls"), QStringLiteral("fixture_photo_url")}));
        const Fixture read = Fixture::fromJson(row);
        QCOMPARE(
            read.photoUrls, (QStringList{QStringLiteral("acme/a/1.jpg"), QStringLiteral("acme/a/3.jpg")}));
        // A single photo that was taken out reads as not given, and the rest of the row stays
        // readable.
        QCOMPARE(read.fixturePhotoUrl, std::nullopt);
        QCOMPARE(read.lampPhotoUrl, std::optional<QString>(QStringLiteral("acme/a/lamp.jpg")));
    }

    void rowsOverTheLimitsAreRefused_data()
    {
        using namespace CloudRowLimits;
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("readable");
        // "acme/a/" has 7 characters, so the whole reference is exactly as long as the limit
        // allows. One more x puts it over.
        const QString photo = QStringLiteral("acme/a/") + repeated(maxPhotoReferenceChars - 7);
        QStringList photos;
        for (int i = 0; i < maxPhotos; ++i)
            photos << QStringLiteral("acme/a/%1.jpg").arg(i);
        QTest::newRow("name at the limit") << "room_name" << repeated(maxTextChars) << true;
        QTest::newRow("name over it") << "room_name" << repeated(maxTextChars + 1) << false;
        QTest::newRow("notes at the limit") << "notes" << repeated(maxLongTextChars) << true;
        QTest::newRow("notes over it") << "notes" << repeated(maxLongTextChars + 1) << false;
        QTest::newRow("a short text over the name limit")
            << "custom_voltage" << repeated(maxTextChars + 1) << false;
        QTest::newRow("a photo at the limit") << "lamp_photo_url" << photo << true;
        QTest::newRow("a photo over it") << "lamp_photo_url" << photo + u'x' << false;
        // One oversized entry refuses the whole row, although the entry before it is good.
        QTest::newRow("a list entry over it")
            << "photo_urls" << QStringLiteral("acme/a/1.jpg|") + photo + u'x' << false;
        QTest::newRow("a full photo list") << "photo_urls" << photos.join(u'|') << true;
        // The list above holds exactly maxPhotos entries. This one is just as well formed, so only
        // the count can refuse it.
        QTest::newRow("one photo more")
            << "photo_urls" << (photos + QStringList{QStringLiteral("acme/a/x.jpg")}).join(u'|') << false;
    }
    void rowsOverTheLimitsAreRefused()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, readable);
        QJsonObject row = fixtureRow();
        row[column] = value;
        // The boundary leaves an oversized value for the reader to refuse, rather than shrinking it.
        keepCompanyPhotos(row, kAcme);
        bool read = true;
        try {
            Fixture::fromJson(row);
        } catch (const RowError& error) {
            read = false;
            // The error must name the changed column; otherwise a refusal for some other reason
            // would pass unnoticed.
            QCOMPARE(error.column(), column);
        }
        QCOMPARE(read, readable);
    }

    // Unlike an oversized text, a number out of range does not refuse the row. A quantity falls
    // back to 1 and a wattage to no value.
    void numbersOutsideTheirFieldReadAsNotGiven_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<std::optional<double>>("wattage");
        QTest::newRow("a quantity of -1") << "quantity" << -1.0 << 1 << std::optional<double>();
        // The upper bound is included: 1000000 is kept, and 1000001 in the next row becomes 1.
        QTest::newRow("a large quantity") << "quantity" << 1000000.0 << 1000000 << std::optional<double>();
        QTest::newRow("a quantity beyond it") << "quantity" << 1000001.0 << 1 << std::optional<double>();
        QTest::newRow("a wattage of 1e308") << "wattage" << 1e308 << 1 << std::optional<double>();
        QTest::newRow("a negative wattage") << "wattage" << -5.0 << 1 << std::optional<double>();
        QTest::newRow("a real wattage") << "wattage" << 32.5 << 1 << std::optional<double>(32.5);
    }
    void numbersOutsideTheirFieldReadAsNotGiven()
    {
        QFETCH(QString, column);
        QFETCH(double, value);
        QFETCH(int, quantity);
        QFETCH(std::optional<double>, wattage);
        QJsonObject row = fixtureRow();
        // Taken out before the tested value is set, so the quantity rows see no wattage. In the
        // opposite order this would erase the value under test in the wattage rows.
        row.remove(QStringLiteral("wattage"));
        row[column] = value;
        const Fixture read = Fixture::fromJson(row);
        QCOMPARE(read.quantity, quantity);
        QCOMPARE(read.wattage, wattage);
    }

    void shownTextHasNoControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Bob Smith"
                               << "Bob Smith";
        // Characters that steer the direction of text are invisible, so they are dropped without a
        // mark. The blank before this one stays.
        QTest::newRow("right-to-left override") << QStringLiteral("Bob \u202Eevil") << "Bob evil";
        QTest::newRow("embeddings and isolates")
            << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069") << "abcdefg";
        QTest::newRow("marks") << QStringLiteral("a\u200Eb\u200Fc\u061Cd") << "abcd";
        // Other control characters are replaced by a visible sign instead. The "[31m" after the
        // escape stays as ordinary text.
        QTest::newRow("bell and escape")
            << QStringLiteral("a\u0007b\u001B[31m") << QStringLiteral("a\uFFFDb\uFFFD[31m");
        QTest::newRow("lines and tabs stay") << "a\nb\tc"
                                             << "a\nb\tc";
        // A carriage return with its line feed is one line break, and a carriage return alone is
        // one too. Treating the pair as two characters would give an empty line.
        QTest::newRow("carriage returns") << "a\r\nb\rc"
                                          << "a\nb\nc";
        // Hebrew letters have their direction by nature and are no controls, so the text must come
        // through unchanged.
        QTest::newRow("right-to-left letters stay")
            << QStringLiteral("\u05E9\u05DC\u05D5\u05DD") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    }
    void shownTextHasNoControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(displayText(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestCloudInput)
#include "tst_cloudinput.moc"

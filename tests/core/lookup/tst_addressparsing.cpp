/*
 * Checks, table by table, how address text and a place answer are taken apart: a postal code found
 * in free text, a suggestion split at its commas, and JSON components with the formatted address
 * to fall back on for the zip. Each test slot runs once for every row of the `_data` slot that
 * shares its name and reads its cells by column name. Expected cells are optional strings, so that
 * "not found" stays distinct from an empty text.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "core/lookup/AddressParsing.h"

using Opt = std::optional<QString>;
// Makes the optional usable as the type of a table column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Opt)

namespace {

// Null gives an unset optional, while "" would give a set but empty one, and the two compare
// unequal.
Opt o(const char* text)
{
    return text ? Opt(QString::fromUtf8(text)) : std::nullopt;
}

// Text that does not parse, or whose top level is no object, ends as an empty object instead of an
// error, so a typo in a row's JSON shows only as unexpected fields.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestAddressParsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extractsZip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Opt>("zip");
        QTest::newRow("plain") << "IL 62704" << o("62704");
        QTest::newRow("extension") << "IL 62704-1234" << o("62704-1234");
        QTest::newRow("first of two") << "62704 and 10001" << o("62704");
        // The first five digits, 62704, would do as a zip, but the 1 after them rules the match
        // out: a code must not be cut from a longer number.
        QTest::newRow("six digits are no zip") << "IL 627041" << o(nullptr);
        QTest::newRow("four digits") << "IL 6270" << o(nullptr);
        QTest::newRow("inside a formatted address") << "12 Oak St, Springfield, IL 62704, USA" << o("62704");
    }
    void extractsZip()
    {
        QFETCH(QString, text);
        QFETCH(Opt, zip);
        QCOMPARE(extractZip(text), zip);
    }

    void splitsSuggestion_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("firstPart");
        QTest::addColumn<Opt>("city");
        QTest::addColumn<Opt>("state");
        QTest::addColumn<Opt>("zip");
        QTest::newRow("street address") << "12 Oak Street, Springfield, IL 62704, USA"
                                        << "12 Oak Street" << o("Springfield") << o("IL") << o("62704");
        // "USA" matches neither pattern, so state and postal code are left alone.
        QTest::newRow("city only") << "Springfield, IL, USA"
                                   << "Springfield" << o("IL") << o(nullptr) << o(nullptr);
        // State and zip are judged apart: "il" is refused for its case, yet 61602 from the same
        // part is kept.
        QTest::newRow("lower-case state") << "1 Main St, Peoria, il 61602"
                                          << "1 Main St" << o("Peoria") << o(nullptr) << o("61602");
        QTest::newRow("zip with extension") << "1 Main St, Springfield, IL 62704-1234"
                                            << "1 Main St" << o("Springfield") << o("IL") << o("62704-1234");
        QTest::newRow("one part") << "Springfield"
                                  << "Springfield" << o(nullptr) << o(nullptr) << o(nullptr);
        // Without any text the first part is still an empty string, while the other fields are
        // unset.
        QTest::newRow("empty") << ""
                               << "" << o(nullptr) << o(nullptr) << o(nullptr);
        QTest::newRow("three capitals are no state") << "1 A St, Town, ILL 62704"
                                                     << "1 A St" << o("Town") << o(nullptr) << o("62704");
    }
    void splitsSuggestion()
    {
        QFETCH(QString, description);
        const SuggestionFields fields = parseSuggestionText(description);
        QCOMPARE(fields.address, description);
        // QTEST fetches the expected cell itself, so the field and its column must have the same
        // type.
        QTEST(fields.firstPart, "firstPart");
        QTEST(fields.city, "city");
        QTEST(fields.state, "state");
        QTEST(fields.postalCode, "zip");
    }

    void readsPlaceDetails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Opt>("zip");
        QTest::addColumn<Opt>("city");
        QTest::addColumn<Opt>("state");
        QTest::addColumn<bool>("fromComponents");
        // The city is the long text but the state is the short one: "IL" is expected, not
        // "Illinois".
        QTest::newRow("components") << QByteArray(R"({"addressComponents":[
            {"types":["street_number"],"longText":"12","shortText":"12"},
            {"types":["locality","political"],"longText":"Springfield","shortText":"Springfield"},
            {"types":["administrative_area_level_1"],"longText":"Illinois","shortText":"IL"},
            {"types":["postal_code"],"longText":"62704","shortText":"62704"}],
            "formattedAddress":"12 Oak St, Springfield, IL 62704, USA"})")
                                    << o("62704") << o("Springfield") << o("IL") << true;
        QTest::newRow("no components, zip in formatted address")
            << QByteArray(R"({"formattedAddress":"Springfield, IL 62701, USA"})") << o("62701") << o(nullptr)
            << o(nullptr) << false;
        // An empty list counts as no components, so the flag stays false. One component sets it,
        // even one without types, as the last row shows.
        QTest::newRow("empty components list")
            << QByteArray(R"({"addressComponents":[],"formattedAddress":"Nowhere"})") << o(nullptr)
            << o(nullptr) << o(nullptr) << false;
        // Only the zip falls back on the formatted address: "IL" stands there too, but the state
        // stays unset.
        QTest::newRow("no postal component: zip from formatted address")
            << QByteArray(R"({"addressComponents":[{"types":["locality"],"longText":"Peoria"}],
                 "formattedAddress":"Peoria, IL 61602, USA"})")
            << o("61602") << o("Peoria") << o(nullptr) << true;
        // A component's value is taken as it stands, without the five-digit pattern that
        // extractZip asks for.
        QTest::newRow("four-character postal code")
            << QByteArray(R"({"addressComponents":[{"types":["postal_code"],"longText":"1234"}]})")
            << o("1234") << o(nullptr) << o(nullptr) << true;
        QTest::newRow("later component of a kind wins")
            << QByteArray(R"({"addressComponents":[{"types":["locality"],"longText":"First"},
                 {"types":["locality"],"longText":"Second"}]})")
            << o(nullptr) << o("Second") << o(nullptr) << true;
        // A component is counted for its first matching kind only.
        QTest::newRow("postal code before locality") << QByteArray(
            R"({"addressComponents":[{"types":["locality","postal_code"],"longText":"62704"}]})")
                                                     << o("62704") << o(nullptr) << o(nullptr) << true;
        // A postal component with an empty text still bars the fallback, so the 62704 in the
        // address is not used. In the next row the text is absent altogether, and there the
        // fallback applies.
        QTest::newRow("empty values leave fields alone")
            << QByteArray(R"({"addressComponents":[{"types":["locality"],"longText":""},
                 {"types":["administrative_area_level_1"],"shortText":""},{"types":["postal_code"],"longText":""}],
                 "formattedAddress":"X 62704"})")
            << o(nullptr) << o(nullptr) << o(nullptr) << true;
        QTest::newRow("postal component without text: zip from formatted address")
            << QByteArray(R"({"addressComponents":[{"types":["postal_code"]}],"formattedAddress":"X 62704"})")
            << o("62704") << o(nullptr) << o(nullptr) << true;
        QTest::newRow("control characters in values") << QByteArray(R"({"addressComponents":[
            {"types":["locality"],"longText":"Spring\nfield\u0000"},
            {"types":["administrative_area_level_1"],"shortText":"\tIL\r\n"},
            {"types":["postal_code"],"longText":"\u0007"}],"formattedAddress":"X 62704"})")
                                                      << o(nullptr) << o("Spring field") << o("IL") << true;
        QTest::newRow("components without types") << QByteArray(R"({"addressComponents":[{"longText":"x"}]})")
                                                  << o(nullptr) << o(nullptr) << o(nullptr) << true;
    }
    void readsPlaceDetails()
    {
        QFETCH(QByteArray, answer);
        const PlaceDetailsFields fields = readPlaceDetails(json(answer.constData()));
        QTEST(fields.postalCode, "zip");
        QTEST(fields.city, "city");
        QTEST(fields.state, "state");
        QTEST(fields.fromComponents, "fromComponents");
    }
};

QTEST_GUILESS_MAIN(TestAddressParsing)
#include "tst_addressparsing.moc"

/*
 * Puts stored template rows into a TemplateLibraryState, has templateTab build the tab for one
 * kind, and checks the cards that come out. Local rows are variant maps with keys such as
 * poleData, cloud rows are JSON objects with keys such as pole_data, and both normally hold the
 * template itself as one text made by templateDataOf. Rights come from the state together with the
 * row's uploader, while chips and codes come from the decoded template.
 */
#include <QJsonDocument>
#include <QTest>

#include "core/records/TemplateLibraryCards.h"
#include "model/TemplateData.h"
#include "support/model/ModelSamples.h"

namespace {

QVariantMap localPoleRow(
    const QString& id, const QString& data, const QString& name = QStringLiteral("Lot pole"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("projectId"), QStringLiteral("audit-1")},
        {QStringLiteral("name"), name}, {QStringLiteral("poleData"), data},
        {QStringLiteral("createdAt"), QStringLiteral("2026-12-16T09:00:00.000")}};
}

// Without createdById the key is left out altogether, not set to null, as in a row that has no
// such column.
QJsonObject cloudPoleRow(const QString& id, const QString& data, const std::optional<QString>& createdById)
{
    QJsonObject row{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("Shared ") + id},
        {QStringLiteral("pole_data"), data}, {QStringLiteral("created_by_name"), QStringLiteral("Ann")}};
    if (createdById)
        row.insert(QStringLiteral("created_by_id"), *createdById);
    return row;
}

// Starts from the minimal sample pole, so height and heads are the only values that differ from
// one text to another.
QString poleData(std::optional<double> height, int heads)
{
    Pole pole = samples::minimalPole();
    pole.height = height;
    pole.headsPerPole = heads;
    return templateDataOf(pole);
}

QStringList chipTexts(const TemplateCardModel& card)
{
    QStringList texts;
    for (const TemplateSpecChip& chip : card.chips)
        texts << chip.text;
    return texts;
}

QStringList ids(const QList<TemplateCardModel>& cards)
{
    QStringList out;
    for (const TemplateCardModel& card : cards)
        out << card.id;
    return out;
}

} // namespace

// What each card of the library shows and allows, read from the stored rows.
class TestTemplateLibraryCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rightsPerRow_data()
    {
        QTest::addColumn<bool>("cloudEnabled");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("createdBy"); // empty: the row has no created_by_id
        QTest::addColumn<bool>("localMakeGlobal");
        QTest::addColumn<bool>("globalDelete");
        QTest::addColumn<bool>("globalMakeLocal");
        // An admin may delete a template that someone else shared, but making it local again is
        // left to the one who shared it.
        QTest::newRow("admin, someone else's") << true << true << "u-admin"
                                               << "u-other" << true << true << false;
        QTest::newRow("admin who shared it") << true << true << "u-admin"
                                             << "u-admin" << true << true << true;
        // Being the uploader does not give a member the right to delete, only to make the template
        // local.
        QTest::newRow("member who shared it") << true << false << "u-1"
                                              << "u-1" << true << false << true;
        QTest::newRow("other member") << true << false << "u-2"
                                      << "u-1" << true << false << false;
        // With no uploader recorded the row belongs to nobody, so u-1 can neither delete it nor
        // make it local.
        QTest::newRow("no uploader column") << true << false << "u-1"
                                            << "" << true << false << false;
        // Without the cloud the local card can still be deleted, which the test checks for all
        // rows, but nothing can be shared or taken back.
        QTest::newRow("no company") << false << false << ""
                                    << "u-1" << false << false << false;
    }

    void rightsPerRow()
    {
        QFETCH(bool, cloudEnabled);
        QFETCH(bool, admin);
        QFETCH(QString, userId);
        QFETCH(QString, createdBy);
        QFETCH(bool, localMakeGlobal);
        QFETCH(bool, globalDelete);
        QFETCH(bool, globalMakeLocal);
        TemplateLibraryState state;
        state.cloudEnabled = cloudEnabled;
        state.isCompanyAdmin = admin;
        if (!userId.isEmpty())
            state.companyUserId = userId;
        state.localPoleTemplates = {localPoleRow(QStringLiteral("l1"), poleData(20, 1))};
        state.cloudPoleTemplates = {cloudPoleRow(QStringLiteral("g1"), poleData(20, 1),
            createdBy.isEmpty() ? std::nullopt : std::optional<QString>(createdBy))};

        const TemplateTab tab = templateTab(state, TemplateKind::pole);
        QCOMPARE(tab.local.size(), 1);
        QCOMPARE(tab.global.size(), 1);
        const TemplateCardModel& local = tab.local.first();
        QVERIFY(local.canDelete);
        QCOMPARE(local.canMakeGlobal, localMakeGlobal);
        QVERIFY(!local.isOwn);
        QVERIFY(!local.isGlobal);
        QVERIFY(!local.creatorName);
        const TemplateCardModel& global = tab.global.first();
        QVERIFY(global.isGlobal);
        QCOMPARE(global.canDelete, globalDelete);
        QVERIFY(!global.canMakeGlobal);
        // The expected right to make it local is checked through isOwn, which is true when the
        // viewer is the uploader.
        QCOMPARE(global.isOwn, globalMakeLocal);
        QCOMPARE(global.creatorName, std::optional<QString>(QStringLiteral("Ann")));
    }

    void poleChips_data()
    {
        QTest::addColumn<std::optional<double>>("height");
        QTest::addColumn<int>("heads");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("no height, one head")
            << std::optional<double>() << 1 << QStringList{"Steel", "?ft", "1 head", "LED"};
        // The fraction is dropped and not rounded, so 25.9 gives 25 and not 26.
        QTest::newRow("25.9 ft is cut to 25")
            << std::optional<double>(25.9) << 2 << QStringList{"Steel", "25ft", "2 heads", "LED"};
        // The plural is used for two but not for zero, which is written like one.
        QTest::newRow("zero heads") << std::optional<double>(30) << 0
                                    << QStringList{"Steel", "30ft", "0 head", "LED"};
    }

    void poleChips()
    {
        QFETCH(std::optional<double>, height);
        QFETCH(int, heads);
        QFETCH(QStringList, chips);
        TemplateLibraryState state;
        state.localPoleTemplates = {localPoleRow(QStringLiteral("l1"), poleData(height, heads))};
        // value(0) gives a default card if the row was skipped, so the comparison below fails
        // instead of reading past the end of the list.
        const TemplateCardModel card = templateTab(state, TemplateKind::pole).local.value(0);
        QCOMPARE(chipTexts(card), chips);
        QVERIFY(card.chips.first().highlighted);
        QVERIFY(!card.chips.last().highlighted);
        QCOMPARE(card.summaryCode, poleFromTemplateData(poleData(height, heads)).shortCode());
    }

    void fixtureChips()
    {
        Fixture fixture = samples::minimalFixture();
        fixture.lampsPerFixture = 2;
        TemplateLibraryState state;
        // These three keys are enough for a card; the projectId and createdAt of the pole rows are
        // not needed.
        state.localFixtureTemplates = {{{QStringLiteral("id"), QStringLiteral("f1")},
            {QStringLiteral("name"), QStringLiteral("Troffer")},
            {QStringLiteral("fixtureData"), templateDataOf(fixture)}}};
        const TemplateCardModel card = templateTab(state, TemplateKind::fixture).local.value(0);
        QCOMPARE(chipTexts(card),
            (QStringList{Fixture::fixtureTypeLabel(fixture.fixtureType),
                Fixture::lampTechnologyLabel(fixture.lampTechnology), QStringLiteral("2 lamps"),
                Fixture::colorTemperatureLabel(fixture.colorTemperature)}));
        QCOMPARE(card.summaryCode, fixture.shortCode());
        // The fixture row must not show up under poles: the kind chooses which rows of the state
        // are used.
        QVERIFY(templateTab(state, TemplateKind::pole).isEmpty());
    }

    void countsAndOrder()
    {
        TemplateLibraryState state;
        // The ids run backwards, so sorting by id would show up below; rows must come out in the
        // order they went in.
        state.localPoleTemplates = {localPoleRow(QStringLiteral("l2"), poleData(10, 1)),
            localPoleRow(QStringLiteral("l1"), poleData(10, 1))};
        state.cloudPoleTemplates = {cloudPoleRow(QStringLiteral("g3"), poleData(10, 1), std::nullopt),
            cloudPoleRow(QStringLiteral("g2"), poleData(10, 1), std::nullopt),
            cloudPoleRow(QStringLiteral("g1"), poleData(10, 1), std::nullopt)};
        const TemplateTab tab = templateTab(state, TemplateKind::pole);
        QCOMPARE(tab.count(), 5);
        QCOMPARE(ids(tab.local), (QStringList{"l2", "l1"}));
        QCOMPARE(ids(tab.global), (QStringList{"g3", "g2", "g1"}));
        QCOMPARE(templateTab(state, TemplateKind::fixture).count(), 0);
    }

    // Cloud data is read only by the record's reader; what it refuses costs one card, not the library.
    void unreadableRowsAreSkipped_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("not JSON") << QJsonValue(QStringLiteral("{\"material\": 1"));
        QTest::newRow("a JSON list") << QJsonValue(QStringLiteral("[1, 2]"));
        // This row works only while templateDataOf writes the key exactly as "notes"; otherwise
        // replace finds nothing, the data stays readable and the test fails.
        QTest::newRow("unknown column") << QJsonValue(poleData(10, 1).replace(
            QStringLiteral("\"notes\""), QStringLiteral("\"notes; DROP TABLE poles\"")));
        // Likewise needs the sample pole to be written with "material":1, without a space after
        // the colon.
        QTest::newRow("enumeration out of range") << QJsonValue(
            poleData(10, 1).replace(QStringLiteral("\"material\":1"), QStringLiteral("\"material\":99")));
        QTest::newRow("data is not a text") << QJsonValue(42);
    }

    void unreadableRowsAreSkipped()
    {
        QFETCH(QJsonValue, data);
        QJsonObject bad = cloudPoleRow(QStringLiteral("bad"), {}, std::nullopt);
        // insert replaces the text set by the helper and also takes a value that is not text, such
        // as 42.
        bad.insert(QStringLiteral("pole_data"), data);
        TemplateLibraryState state;
        state.cloudPoleTemplates = {cloudPoleRow(QStringLiteral("g1"), poleData(10, 1), std::nullopt), bad,
            cloudPoleRow(QStringLiteral("g2"), poleData(10, 1), std::nullopt)};
        // Has to come before templateTab, which logs the warning. The test also fails if the
        // warning does not arrive, so a row cannot be dropped silently.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("Skipped a global template bad")));
        QCOMPARE(ids(templateTab(state, TemplateKind::pole).global), (QStringList{"g1", "g2"}));
    }

    void namesOfAnyScriptAreKept()
    {
        // Markup, accents, non-Latin characters and 300 extra letters must come through unescaped
        // and uncut.
        const QString name = QStringLiteral("<b>Mât</b> 北側 ") + QString(300, u'x');
        TemplateLibraryState state;
        state.localPoleTemplates = {localPoleRow(QStringLiteral("l1"), poleData(10, 1), name)};
        QCOMPARE(templateTab(state, TemplateKind::pole).local.value(0).name, name);
    }
};

QTEST_GUILESS_MAIN(TestTemplateLibraryCards)
#include "tst_templatelibrarycards.moc"

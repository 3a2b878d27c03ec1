/*
 * Drives a FixtureEditorController through its public calls and compares the outcome with what the
 * controller's getters, the audit database, the sync entries and the photo upload queue then hold.
 * A test builds its own EditorFixture, seeds rows through it, opens an editor and waits on the
 * editor's coroutines with QCoro::waitFor. Label readings go to ScriptedAnalysis, whose answers
 * and delays are set before the photo is handed over, so the test decides in which order results
 * arrive. A function ending in _data fills the table that the function of the same name reads back
 * by column name with QFETCH.
 */
#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

#include "core/controllers/FixtureEditorController.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/database/Statement.h"
#include "core/photos/PhotoFiles.h"
#include "core/records/EditorRules.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/TemplateRepository.h"
#include "core/services/ImageAnalysisService.h"
#include "core/settings/CurrentCompany.h"
#include "support/AuditFixture.h"
#include "support/editors/EditorServices.h"
#include "support/model/ModelSamples.h"
#include "support/photos/PhotoSamples.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"

// Some test tables have FixtureType columns, and Qt Test keeps table cells through the meta-type
// system. The macro specialises a global template, so it must stay outside the anonymous namespace
// below.
Q_DECLARE_METATYPE(FixtureType)

using Text = FixtureEditorController::Text;
using Card = FixtureEditorController::LabelCard;

namespace {

// Base for the creation times that stored() writes. It is fixed, so which row counts as newest
// depends on the minute offsets alone and not on the clock of the run.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// Answers each photo after its own delay with the result scripted for it.
class ScriptedAnalysis : public ImageAnalysisService
{
public:
    // The tests fill this as an aggregate, so the member order matters: {200, serialOnly("FIRST")}
    // waits 200 ms and then answers with that serial number.
    struct Script
    {
        int delayMs = 0;
        // A photo without a script: the model found nothing on it.
        PartNumberResult result = PartNumbers{};
    };
    // Keyed by the exact reference string the editor passes on. A reference that is not in the
    // table gets a default Script: no delay and an empty reading.
    QHash<QString, Script> scripts;
    // References in the order they were requested, repeats included. Each is added before the
    // pause, so a request counts even while its answer is still outstanding.
    QStringList asked;
    // Read after the pause, so setting it also affects requests that are already waiting.
    bool throws = false;
    // Changes what isConfigured reports and nothing else. A request made while it is false would
    // still land in asked, which is how a test can tell that the editor kept quiet.
    bool configured = true;

    bool isConfigured() const override { return configured; }

    // The reference is taken by value because the coroutine outlives the call: its frame keeps its
    // own copy while the timer runs.
    QCoro::Task<PartNumberResult> analyzeWithRetries(QString reference) override
    {
        asked.append(reference);
        // Copied before the pause, so replacing the table entry while this request waits does not
        // alter its answer. The test with the retry depends on it: the first request still answers
        // FIRST after the entry has become RETRY.
        const Script script = scripts.value(reference);
        // Even a delay of 0 goes through a timer and so through the event loop. The answer
        // therefore comes after the call has returned, which lets a test see the card in its
        // analyzing state first.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(script.delayMs));
        co_await pause;
        // By now the request is recorded in asked; the exception travels in the task and surfaces
        // where the caller awaits it.
        if (throws)
            throw std::runtime_error("service gone");
        co_return script.result;
    }
    // This and the pole variant hand over to analyzeWithRetries, so the scripts, the record of
    // requests and the throwing switch work the same whichever entry point is used.
    QCoro::Task<PartNumberResult> analyzeFixtureImage(QString reference) override
    {
        auto run = analyzeWithRetries(reference);
        co_return co_await run;
    }
    QCoro::Task<PartNumberResult> analyzePoleImage(QString reference) override
    {
        auto run = analyzeWithRetries(reference);
        co_return co_await run;
    }
};

// A reading in which just the serial number is set. The editor is expected to show it with a
// prefix: S-77 becomes the card text "S/N: S-77".
PartNumberResult serialOnly(const QString& serial)
{
    PartNumbers r;
    r.serialNumber = serial;
    return r;
}

// The services and the helpers for one test. The tests declare it before their editors, so the
// editors are destroyed first and do not outlive the services they were given.
struct EditorFixture : EditorServices<ScriptedAnalysis>
{
    // The analysis service has to exist before open() gathers the dependencies for an editor.
    // Tests then keep changing the same object through f.analysis, also while an editor is open.
    EditorFixture() { analysis = std::make_shared<ScriptedAnalysis>(); }

    // Without a fixture id the editor starts a new fixture. The cloud flag goes straight to the
    // controller and is what brings the read-only rule into play; see readOnlyRefusesTheSave.
    std::unique_ptr<FixtureEditorController> open(
        const QString& areaId, const std::optional<QString>& fixtureId = std::nullopt, bool cloud = false)
    {
        auto editor = std::make_unique<FixtureEditorController>(
            project.id, areaId, fixtureId, cloud, fixtureDependencies());
        // Loading is done when this returns: the tests look at the load state and the form right
        // away, without waiting.
        editor->load();
        return editor;
    }

    // Every call adds another area, so a test that later looks into the area must keep the
    // returned id. The area's name matters too: takingLabelPhotos expects the photo folder to be
    // made from it.
    QString emptyArea()
    {
        return audit.addArea(project.id, QStringLiteral("Empty Hall"), AreaType::interior).id;
    }

    // Inserts a fixture that has a note, a label photo with its part number and one additional
    // photo, and returns the values as inserted. The offset orders the rows: 1 gives 10:01 and 2
    // gives 10:02, so the second counts as newer.
    Fixture stored(const QString& areaId, const QString& room, int minutesAfter = 0)
    {
        Fixture f = samples::recessedCans(areaId, room);
        f.notes = QStringLiteral("stored notes");
        f.fixturePhotoUrl = QStringLiteral("/docs/VORDA Audits/a/b/label.jpg");
        f.fixturePartNumber = QStringLiteral("P/N: STORED");
        f.photoUrls = {QStringLiteral("/docs/VORDA Audits/a/b/extra.jpg")};
        f.createdAt = kNow.addSecs(60 * minutesAfter);
        fixtures->insertFixture(f);
        return f;
    }

    // Saves; true when the editor finished.
    bool save(FixtureEditorController& editor)
    {
        // Connected before save() is called, because a coroutine may run to its end inside the
        // call and the signal would then be missed.
        QSignalSpy finished(&editor, &FixtureEditorController::finished);
        auto task = editor.save();
        QCoro::waitFor(task);
        // A refused save sends no signal and gives false. Asking for exactly 1 also turns an
        // editor that finishes twice into a failure.
        return finished.size() == 1;
    }
};

} // namespace

// The fixture editor's state without widgets: defaults, loading, the checks and the save, copying, the
// template and the label photos, on a real database.
class TestFixtureEditorController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The area has no fixtures and the audit no saved defaults or templates, so what shows here
    // are the built-in values. Number fields are held as text, hence "1" and not 1.
    void aNewFixtureStartsWithTheDefaults()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        QCOMPARE(editor->loadState(), FixtureEditorController::LoadState::ready);
        QVERIFY(editor->isNew());
        QCOMPARE(editor->text(Text::room), QString());
        QCOMPARE(editor->text(Text::quantity), QStringLiteral("1"));
        QCOMPARE(editor->text(Text::lamps), QStringLiteral("1"));
        const Fixture& form = editor->form();
        QCOMPARE(form.fixtureType, FixtureType::troffer2x4);
        QCOMPARE(form.mountingType, MountingType::recessedDropCeiling);
        QCOMPARE(form.colorTemperature, ColorTemperature::k4000);
        QCOMPARE(form.voltage, Voltage::v120);
        QCOMPARE(form.lampType, LampType::integrated);
        QVERIFY(!form.canOrientation);
        QVERIFY(editor->copySources().isEmpty());
    }

    // Both rooms are in the same area; the one stored at minute 2 is newer than the one at minute
    // 1, so its room name is carried into the new form.
    void aNewFixtureTakesTheNewestRoom()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        f.stored(area, QStringLiteral("Lobby"), 1);
        f.stored(area, QStringLiteral("Suite 100"), 2);
        auto editor = f.open(area);
        QCOMPARE(editor->text(Text::room), QStringLiteral("Suite 100"));
    }

    // What one save writes as the audit's smart defaults comes back in the next new fixture, and only there.
    void smartDefaultsRoundTrip()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto first = f.open(area);
        first->updateForm([](Fixture& x) { x.voltage = Voltage::v277; });
        first->setText(Text::mountingHeight, QStringLiteral("12"));
        // Not part of what is compared below, but without valid watts the save would be refused
        // and no defaults written.
        first->setText(Text::wattage, QStringLiteral("40"));
        QVERIFY(f.save(*first));

        auto next = f.open(area);
        QCOMPARE(next->form().voltage, Voltage::v277);
        // Typed as "12", the height went through a number on its way into the defaults and comes
        // back as "12.0".
        QCOMPARE(next->text(Text::mountingHeight), QStringLiteral("12.0"));

        const Fixture stored = f.stored(area, QStringLiteral("Kept"), 5);
        auto editing = f.open(area, stored.id);
        QCOMPARE(editing->form().voltage, Voltage::v277);
        // The height is the telling field. The saved defaults hold 12 and the stored fixture has
        // no height, so an empty text shows that the defaults stay out of a record opened for
        // editing.
        QCOMPARE(editing->text(Text::mountingHeight), QString());
    }

    void partialSmartDefaults()
    {
        EditorFixture f;
        // Entries are judged one by one, so an unusable one does not spoil the rest. Here 3 is
        // read as v277 and 10.0 as the text "10.0", while the null control type and the colour
        // temperature 99 leave the form at wallSwitch and k4000.
        f.templates->saveSmartDefaults(f.project.id,
            {{QStringLiteral("voltage"), 3}, {QStringLiteral("mountingHeight"), 10.0},
                {QStringLiteral("controlType"), QVariant()}, {QStringLiteral("colorTemperature"), 99}});
        auto editor = f.open(f.emptyArea());
        QCOMPARE(editor->form().voltage, Voltage::v277);
        QCOMPARE(editor->text(Text::mountingHeight), QStringLiteral("10.0"));
        QCOMPARE(editor->form().controlType, ControlType::wallSwitch);
        QCOMPARE(editor->form().colorTemperature, ColorTemperature::k4000);
    }

    void quantityAndWattsChecks_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("watts");
        QTest::addColumn<bool>("quantityInvalid");
        QTest::addColumn<bool>("wattsInvalid");
        // Quantity must be a whole number of at least 1, so "0", "-2", "1.5" and a blank are
        // refused. Each of these rows has valid watts, so the mark can come from the quantity
        // alone.
        QTest::newRow("qty 0") << "0"
                               << "40" << true << false;
        QTest::newRow("qty -2") << "-2"
                                << "40" << true << false;
        QTest::newRow("qty 1.5") << "1.5"
                                 << "40" << true << false;
        QTest::newRow("qty empty") << " "
                                   << "40" << true << false;
        QTest::newRow("watts empty, qty 2") << "2"
                                            << "" << false << true;
        QTest::newRow("watts 0") << "2"
                                 << "0" << false << true;
        QTest::newRow("watts abc") << "2"
                                   << "abc" << false << true;
        // Both marks are expected from a single save: the checks must not stop at the first field
        // that fails, or the auditor would find the problems one save at a time.
        QTest::newRow("both") << "x"
                              << "-1" << true << true;
        // The one row that is accepted. Watts may be a fraction as long as they are above zero,
        // unlike the quantity.
        QTest::newRow("watts 0.5") << "2"
                                   << "0.5" << false << false;
    }

    void quantityAndWattsChecks()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, watts);
        QFETCH(bool, quantityInvalid);
        QFETCH(bool, wattsInvalid);
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        editor->setText(Text::quantity, quantity);
        editor->setText(Text::wattage, watts);
        // Taken once the editor is open and directly before the save, so a difference afterwards
        // can come from the save alone.
        const QStringList before = f.audit.syncEntries();
        const bool saved = f.save(*editor);
        QCOMPARE(editor->quantityInvalid(), quantityInvalid);
        QCOMPARE(editor->wattsInvalid(), wattsInvalid);
        QCOMPARE(saved, !quantityInvalid && !wattsInvalid);
        // An accepted row ends here; what follows checks that a refused save left neither a sync
        // entry nor a fixture row.
        if (saved)
            return;
        QCOMPARE(f.audit.syncEntries(), before);
        QVERIFY(f.audit.database.fixturesOfArea(area).isEmpty());
        // Typing clears the mark of that field alone.
        editor->setText(Text::quantity, QStringLiteral("3"));
        QVERIFY(!editor->quantityInvalid());
        // In the row "both" the watts are still marked although the quantity has been mended, so
        // marks are held per field.
        QCOMPARE(editor->wattsInvalid(), wattsInvalid);
    }

    // A height or strip length that does not read as a number would be stored as none and the auditor's
    // figure lost unseen: the save is refused with the field marked, as for the watts.
    void measuresThatDoNotReadAreMarked_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<FixtureType>("type");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("heightInvalid");
        QTest::addColumn<bool>("lengthInvalid");
        const FixtureType troffer = FixtureType::troffer2x4;
        const FixtureType strip = FixtureType::stripLight;
        // The whole text has to read as a number. "10,5" is not taken as 10.5, and "12 ft" in the
        // next row is refused even though it begins with a number.
        QTest::newRow("height with a comma") << "10,5" << troffer << "" << true << false;
        QTest::newRow("height with its unit") << "12 ft" << troffer << "" << true << false;
        QTest::newRow("height with two points") << "1.2.3" << troffer << "" << true << false;
        // The height is optional, so an empty field is no error, unlike empty watts.
        QTest::newRow("no height") << "" << troffer << "" << false << false;
        // Spaces around the number do not count: " 10.5 " passes.
        QTest::newRow("a height") << " 10.5 " << troffer << "" << false << false;
        QTest::newRow("strip length with a comma") << "" << strip << "4,5" << false << true;
        QTest::newRow("a strip length") << "" << strip << "4.5" << false << false;
        // The length is checked only where the chosen type keeps one. A troffer has no strip
        // length, so the unreadable "4,5" must not block its save.
        QTest::newRow("a length the type does not keep") << "" << troffer << "4,5" << false << false;
    }
    void measuresThatDoNotReadAreMarked()
    {
        QFETCH(QString, height);
        QFETCH(FixtureType, type);
        QFETCH(QString, length);
        QFETCH(bool, heightInvalid);
        QFETCH(bool, lengthInvalid);
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        // Valid watts, with the quantity left at its default of 1, make the height or the length
        // the only possible reason for a refusal.
        editor->setText(Text::wattage, QStringLiteral("40"));
        // StripLightLength::other is the choice that brings the custom length text into play. It
        // is set in the troffer rows as well, so that in the last row the type alone decides that
        // "4,5" does not matter.
        editor->updateForm([type](Fixture& x) {
            x.fixtureType = type;
            x.stripLightLength = StripLightLength::other;
        });
        editor->setText(Text::mountingHeight, height);
        editor->setText(Text::customStripLightLength, length);
        const QStringList before = f.audit.syncEntries();
        const bool saved = f.save(*editor);
        QCOMPARE(editor->heightInvalid(), heightInvalid);
        QCOMPARE(editor->lengthInvalid(), lengthInvalid);
        QCOMPARE(saved, !heightInvalid && !lengthInvalid);
        if (saved)
            return;
        QCOMPARE(f.audit.syncEntries(), before);
        QVERIFY(f.audit.database.fixturesOfArea(area).isEmpty());
        // The refusal must be pinned on the field that caused it, with the neighbouring marks left
        // clear.
        QVERIFY(!editor->quantityInvalid());
        QVERIFY(!editor->wattsInvalid());
        // Typing in the marked field clears its mark; mended, the fixture saves with the figure typed.
        editor->setText(Text::mountingHeight, QStringLiteral("10.5"));
        editor->setText(Text::customStripLightLength, QStringLiteral("4.5"));
        QVERIFY(!editor->heightInvalid());
        QVERIFY(!editor->lengthInvalid());
        QVERIFY(f.save(*editor));
        // Both fields were mended above, so this holds for the length rows too: the typed "10.5"
        // is stored as the number 10.5.
        QCOMPARE(f.audit.database.fixturesOfArea(area).first().mountingHeight, std::optional<double>(10.5));
    }

    // setLampType writes the base that goes with the type over whatever was there. updateForm
    // applies no such rule, so a base chosen by hand (gu24) stays until the next change of lamp
    // type replaces it (gu5_3 for mr16).
    void lampTypeBringsItsBase()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        editor->setLampType(LampType::t5);
        QCOMPARE(editor->form().lampBaseType, LampBaseType::g5);
        editor->updateForm([](Fixture& x) { x.lampBaseType = LampBaseType::gu24; });
        QCOMPARE(editor->form().lampBaseType, LampBaseType::gu24);
        editor->setLampType(LampType::mr16);
        QCOMPARE(editor->form().lampBaseType, LampBaseType::gu5_3);
        editor->setLampType(LampType::integrated);
        QCOMPARE(editor->form().lampBaseType, LampBaseType::other);
    }

    void otherTypeIsRequired()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        // Valid watts, so that the missing name of the type is the only thing left to refuse.
        editor->setText(Text::wattage, QStringLiteral("40"));
        editor->updateForm([](Fixture& x) { x.fixtureType = FixtureType::other; });
        // Spaces alone count as empty. A plain emptiness test on the raw text would let this name
        // through.
        editor->setText(Text::customFixtureType, QStringLiteral("   "));
        QVERIFY(!f.save(*editor));
        QCOMPARE(editor->otherTypeError(), QStringLiteral("Required"));
        QVERIFY(f.audit.database.fixturesOfArea(area).isEmpty());
    }

    // The stored record follows the form's rules: hidden choices and blank custom texts are not kept.
    void builtValues()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        editor->setText(Text::wattage, QStringLiteral("40"));
        editor->setText(Text::lamps, QStringLiteral("2"));
        // An orientation is chosen for a recessed can and then the type is changed in a second
        // step. The orientation belongs to the can, so the stored troffer must not carry it.
        editor->updateForm([](Fixture& x) {
            x.fixtureType = FixtureType::recessedCan;
            x.canOrientation = CanOrientation::vertical;
        });
        editor->updateForm([](Fixture& x) {
            x.fixtureType = FixtureType::troffer2x4;
            x.trofferSubtypes = {TrofferSubtype::prismatic, TrofferSubtype::other};
            x.lampTechnology = LampTechnology::other;
        });
        editor->setText(Text::customLampTechnology, QStringLiteral("   "));
        editor->setText(Text::customTrofferSubtype, QString());
        // This text belongs to the type "other". The form's type is a troffer, so the text is
        // dropped even though it is not blank.
        editor->setText(Text::customFixtureType, QStringLiteral("left over"));
        QVERIFY(f.save(*editor));
        const Fixture saved = f.audit.database.fixturesOfArea(area).first();
        // The room was left empty in an area without fixtures, and the record gets this name in
        // its place.
        QCOMPARE(saved.roomName, QStringLiteral("Unnamed"));
        QVERIFY(!saved.canOrientation);
        // The choice "other" stays in the list although its custom text is blank; only the text is
        // left out of the record.
        QCOMPARE(
            saved.trofferSubtypes, (QList<TrofferSubtype>{TrofferSubtype::prismatic, TrofferSubtype::other}));
        QVERIFY(!saved.customTrofferSubtype);
        QVERIFY(!saved.customLampTechnology);
        QVERIFY(!saved.customFixtureType);
        QVERIFY(!saved.stripLightLength);
        QCOMPARE(saved.wattage, std::optional<double>(40));
    }

    // A stored fixture fills the form and is updated in place, its pole link kept.
    void editingAStoredFixture()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        Fixture stored = f.stored(area, QStringLiteral("Lobby"));
        stored.poleId = std::nullopt;
        auto editor = f.open(area, stored.id);
        QVERIFY(!editor->isNew());
        // Watts are shown with a decimal place and the quantity below without one, because the
        // first is a decimal number and the second a count.
        QCOMPARE(editor->text(Text::wattage), QStringLiteral("32.0"));
        QCOMPARE(editor->text(Text::notes), QStringLiteral("stored notes"));
        QCOMPARE(editor->text(Text::quantity), QStringLiteral("4"));
        QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("P/N: STORED")));
        QCOMPARE(editor->form().photoUrls, stored.photoUrls);
        editor->setText(Text::room, QStringLiteral("Lobby West"));
        QVERIFY(f.save(*editor));
        const QList<Fixture> rows = f.audit.database.fixturesOfArea(area);
        // One row with the same id shows that the save updated the record and did not add a second
        // one. The creation time must survive as well, since the newest-first order of fixtures
        // rests on it.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, stored.id);
        QCOMPARE(rows.first().roomName, QStringLiteral("Lobby West"));
        QCOMPARE(rows.first().createdAt, stored.createdAt);
    }

    // The editor has no control for the pole a fixture is assigned to; a pole saved while the fixture was
    // open (here or on another device) may have taken or released it. The save keeps the link as stored.
    void theSaveKeepsThePoleLinkAsStored_data()
    {
        // The two columns are the pole link in the database when the editor loads and the one
        // written behind its back before the save. An empty cell means no pole.
        QTest::addColumn<QString>("linkWhenOpened");
        QTest::addColumn<QString>("linkMeanwhile");
        QTest::newRow("kept") << "pole-1"
                              << "pole-1";
        QTest::newRow("assigned meanwhile") << ""
                                            << "pole-2";
        QTest::newRow("unassigned meanwhile") << "pole-1"
                                              << "";
        QTest::newRow("moved meanwhile") << "pole-1"
                                         << "pole-2";
    }
    void theSaveKeepsThePoleLinkAsStored()
    {
        QFETCH(QString, linkWhenOpened);
        QFETCH(QString, linkMeanwhile);
        // Turns a table cell into the field's type: an empty string becomes no value at all, not a
        // link to a pole with an empty id.
        const auto link = [](const QString& id) {
            return id.isEmpty() ? std::optional<QString>() : std::optional<QString>(id);
        };
        EditorFixture f;
        const QString area = f.emptyArea();
        Fixture stored = f.stored(area, QStringLiteral("Lobby"));
        stored.poleId = link(linkWhenOpened);
        f.fixtures->updateFixture(stored);
        auto editor = f.open(area, stored.id);
        // Written after the editor has loaded, so its form still holds the earlier link. In the
        // row "moved meanwhile" the form knows pole-1 and the table pole-2; the save must end with
        // pole-2 and so cannot simply write the form's link back.
        stored.poleId = link(linkMeanwhile);
        f.fixtures->updateFixture(stored);
        editor->setText(Text::room, QStringLiteral("Lobby West"));
        QVERIFY(f.save(*editor));
        const Fixture saved = *f.audit.database.fixtureById(stored.id);
        // Checked together with the pole, so that keeping the stored link is not achieved by
        // skipping the update altogether.
        QCOMPARE(saved.roomName, QStringLiteral("Lobby West"));
        QCOMPARE(saved.poleId, link(linkMeanwhile));
    }

    // A stored fixture that cannot be read is not offered as a new one: a save would add a second fixture
    // of defaults beside it.
    void anUnreadableFixtureIsNotSavedAsANewOne()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        const Fixture stored = f.stored(area, QStringLiteral("Lobby"));
        // The value goes in by plain SQL, past the typed record, so that the row exists but cannot
        // be turned into a Fixture.
        f.audit.database.database()
            .prepare(QStringLiteral("UPDATE fixtures SET fixtureType = 99 WHERE id = ?"))
            .bind(1, stored.id)
            .run();
        auto editor = f.open(area, stored.id);
        QCOMPARE(editor->loadState(), FixtureEditorController::LoadState::failed);
        QVERIFY(!editor->loadError().isEmpty());
        // The form is given valid watts, so a refused save is due to the failed load and not to
        // one of the field checks.
        editor->setText(Text::wattage, QStringLiteral("40"));
        const QStringList before = f.audit.syncEntries();
        QVERIFY(!f.save(*editor));
        QCOMPARE(f.audit.syncEntries(), before);
        // Counted in SQL because reading the area's fixtures as records would run into the same
        // unreadable row. The expected 1 is that row itself, with nothing added beside it.
        Statement rows = f.audit.database.database().prepare(
            QStringLiteral("SELECT COUNT(*) FROM fixtures WHERE areaId = ?"));
        rows.bind(1, area);
        QVERIFY(rows.step());
        QCOMPARE(rows.integer(0), qint64{1});
    }

    // An id without a row is treated differently from a row that cannot be read: the editor opens
    // as new and may save. The record gets an id of its own and does not take over the unknown
    // one.
    void aFixtureIdNotStoredOpensAsNew()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area, QStringLiteral("no-such-fixture"));
        QVERIFY(editor->isNew());
        editor->setText(Text::wattage, QStringLiteral("10"));
        QVERIFY(f.save(*editor));
        QVERIFY(f.audit.database.fixturesOfArea(area).first().id != QStringLiteral("no-such-fixture"));
    }

    void photosAreQueuedInOrder()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        editor->setText(Text::wattage, QStringLiteral("40"));
        // The label photo is set on the form directly, which starts no reading; the test is about
        // the upload queue alone.
        editor->updateForm(
            [](Fixture& x) { x.fixturePhotoUrl = QStringLiteral("/docs/VORDA Audits/a/b/label.jpg"); });
        // The third entry is a photo that has been uploaded already and not a local file. It may
        // stay in the fixture's list, but must not be queued again.
        editor->addPhotos(
            {QStringLiteral("/docs/VORDA Audits/a/b/1.jpg"), QStringLiteral("/docs/VORDA Audits/a/b/2.jpg"),
                QStringLiteral("acme/p/a/fixture/f/already-uploaded.jpg")});
        QVERIFY(f.save(*editor));
        QStringList kinds;
        // Joins the kind of photo and the bare file name, for example "fixture:1.jpg", so one
        // comparison covers kind, file and order. The label photo is expected ahead of the
        // additional ones.
        for (const PhotoUploadEntry& entry : f.photos->pending())
            kinds.append(entry.assetType + QLatin1Char(':') + entry.localPath.section(QLatin1Char('/'), -1));
        QCOMPARE(kinds,
            (QStringList{QStringLiteral("fixture_photo:label.jpg"), QStringLiteral("fixture:1.jpg"),
                QStringLiteral("fixture:2.jpg")}));
    }

    // A failing disk at any statement of the save leaves nothing written and the form as it was.
    void aFailedSaveWritesNothing()
    {
        // Each pass starts from a fresh database and lets the fault strike one position later. The
        // loop has no upper bound of its own: it ends with the first pass in which the save runs
        // out of statements before the fault is reached.
        for (int n = 0;; ++n) {
            EditorFixture f;
            const QString area = f.emptyArea();
            auto editor = f.open(area);
            editor->setText(Text::wattage, QStringLiteral("40"));
            editor->setText(Text::notes, QStringLiteral("typed"));
            editor->addPhotos({QStringLiteral("/docs/VORDA Audits/a/b/1.jpg")});
            const QStringList entries = f.audit.syncEntries();
            QSignalSpy notices(editor.get(), &FixtureEditorController::notice);
            // Created after the editor is loaded and filled, and attached just before the save, so
            // the positions count the statements of the save and not those of the set-up.
            FaultInjector faults(n);
            f.audit.database.database().setFaultInjector(&faults);
            const bool saved = f.save(*editor);
            // Detached before any check, since the checks read the same database and could be
            // struck themselves. It also keeps the database from holding a pointer to an object
            // that goes away at the end of the pass.
            f.audit.database.database().setFaultInjector(nullptr);
            if (!faults.hit()) {
                QVERIFY(saved);
                // Guards the test itself. If the injector did not see the statements, the very
                // first pass would end here and prove nothing.
                QVERIFY2(n > 3, "the save should run more statements than this");
                return;
            }
            // A save that reports success although the fault was hit is accepted only if the
            // fixture, the photo entry and the sync entries are all there.
            if (saved) {
                // The fault fell after the commit, on the photo queue's published count: the save stands
                // whole.
                QCOMPARE(f.audit.database.fixturesOfArea(area).size(), 1);
                QCOMPARE(f.photos->pendingCount(), 1);
                QVERIFY(f.audit.syncEntries() != entries);
                continue;
            }
            QVERIFY(!saved);
            QCOMPARE(notices.size(), 1);
            QVERIFY(notices[0][0].toString().startsWith(QStringLiteral("Failed to save fixture: ")));
            QVERIFY(notices[0][1].toBool());
            // The saving state must be released on failure too, or the editor would stay locked
            // and the auditor could not try again.
            QVERIFY(!editor->isSaving());
            QCOMPARE(f.audit.syncEntries(), entries);
            QVERIFY(f.audit.database.fixturesOfArea(area).isEmpty());
            QCOMPARE(f.photos->pendingCount(), 0);
            // The smart defaults are written as part of the save, so they have to vanish with the
            // rest. Otherwise the next new fixture would start from values of a save that failed.
            QVERIFY(!f.audit.database.smartDefaultsOfProject(f.project.id));
            QCOMPARE(editor->text(Text::notes), QStringLiteral("typed"));
        }
    }

    // Another device deleted the fixture (or its area) while it was open here: the update would change no
    // row, and a "saved" editor would close on edits that are nowhere.
    void aFixtureDeletedWhileOpenIsNotReportedSaved_data()
    {
        // Both statements take the fixture's id as their one parameter, so the test can bind them
        // alike. The second finds the area through the fixture, and the last check expects the
        // fixture to be gone along with its area.
        QTest::addColumn<QString>("deleted");
        QTest::newRow("the fixture") << QStringLiteral("DELETE FROM fixtures WHERE id = ?");
        QTest::newRow("its area") << QStringLiteral(
            "DELETE FROM areas WHERE id = (SELECT areaId FROM fixtures WHERE id = ?)");
    }
    void aFixtureDeletedWhileOpenIsNotReportedSaved()
    {
        QFETCH(QString, deleted);
        EditorFixture f;
        const QString area = f.emptyArea();
        const Fixture stored = f.stored(area, QStringLiteral("Lobby"));
        auto editor = f.open(area, stored.id);
        editor->setText(Text::notes, QStringLiteral("typed"));
        // Run directly on the database after loading, so the open editor hears nothing of it and
        // has to find out during the save.
        f.audit.database.database().prepare(deleted).bind(1, stored.id).run();
        // Taken after the deletion, so that only what the save itself adds would show up as a
        // difference.
        const QStringList entries = f.audit.syncEntries();
        QSignalSpy notices(editor.get(), &FixtureEditorController::notice);
        QVERIFY(!f.save(*editor));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(),
            QStringLiteral("Failed to save fixture: it is no longer stored on this device (deleted on "
                           "another device?)"));
        QVERIFY(notices[0][1].toBool());
        QVERIFY(!editor->isSaving());
        // The edits exist nowhere but in the form now, so a failed save must not clear it.
        QCOMPARE(editor->text(Text::notes), QStringLiteral("typed"));
        QCOMPARE(f.audit.syncEntries(), entries);
        QCOMPARE(f.photos->pendingCount(), 0);
        QVERIFY(!f.audit.database.fixtureById(stored.id));
    }

    // The last column is the name the notice should ask the auditor to turn to: the creator's name
    // where there is one, otherwise "the owner".
    void readOnlyRefusesTheSave_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<bool>("breakSettings");
        QTest::addColumn<QString>("named");
        QTest::newRow("someone else's audit") << "Demo Member 1" << false << "Demo Member 1";
        QTest::newRow("no creator name") << "" << false << "the owner";
        QTest::newRow("settings unreadable, own audit") << "Dana" << true << "Dana";
    }

    void readOnlyRefusesTheSave()
    {
        QFETCH(QString, creator);
        QFETCH(bool, breakSettings);
        QFETCH(QString, named);
        EditorFixture f;
        Project p = f.project;
        // A foreign device and user id make this someone else's audit. In the row with unreadable
        // settings the ids are left alone: the audit is the device's own, but without settings
        // that cannot be established, and the editor is expected to be read-only then too.
        if (!breakSettings) {
            p.deviceId = QStringLiteral("Sam_dev9");
            p.creatorUserId = QStringLiteral("cu-9");
        }
        p.creatorName = creator.isEmpty() ? std::nullopt : std::optional<QString>(creator);
        f.audit.projects->insertOrReplaceProjectRow(p);
        // Done after the project row is written and before an editor is opened, so the editors
        // below meet the unreadable settings.
        if (breakSettings) {
            f.breakSettings();
        }
        const QString area = f.emptyArea();
        // The same audit opened without the cloud flag can be edited, whoever created it. This
        // shows that the flag, and not the foreign creator alone, leads to the read-only state.
        auto local = f.open(area, std::nullopt, false);
        QVERIFY(!local->isReadOnly());
        auto editor = f.open(area, std::nullopt, true);
        QVERIFY(editor->isReadOnly());
        // Valid watts again, so the notice is about the missing live session and not about a
        // field.
        editor->setText(Text::wattage, QStringLiteral("40"));
        QSignalSpy notices(editor.get(), &FixtureEditorController::notice);
        QVERIFY(!f.save(*editor));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(),
            QStringLiteral("Collaboration must be active to save changes. Ask ") + named
                + QStringLiteral(" to start a live session."));
        QVERIFY(f.audit.database.fixturesOfArea(area).isEmpty());
        // A refusal leaves the typed values in place, so the auditor can save them once a session
        // runs.
        QCOMPARE(editor->text(Text::wattage), QStringLiteral("40"));
    }

    void aSharedAuditIsPushedAfterTheSave()
    {
        EditorFixture f;
        Project p = f.project;
        // This flag on the stored project is what makes the save start a sync. It has to be
        // written before the editor is opened.
        p.isCollaborationActive = true;
        f.audit.projects->insertOrReplaceProjectRow(p);
        auto editor = f.open(f.emptyArea());
        editor->setText(Text::wattage, QStringLiteral("40"));
        QVERIFY(f.save(*editor));
        // The fake engine counts its runs; one save must start one run, not several.
        QCOMPARE(f.sync->runs, 1);
    }

    // The template is the form as it stands, named after its title; the action cycles with edits.
    void saveAsTemplate()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        editor->setText(Text::lamps, QStringLiteral("2"));
        QCOMPARE(editor->templateActionText(), QStringLiteral("Save as Template"));
        editor->saveAsTemplate();
        QCOMPARE(editor->templateActionText(), QStringLiteral("Saved as Template"));
        // Saved again without an edit in between, this adds nothing: the audit still has one
        // template.
        editor->saveAsTemplate();
        QList<QVariantMap> rows = f.audit.database.fixtureTemplatesOfProject(f.project.id);
        QCOMPARE(rows.size(), 1);
        // The title is put together from the form: the type 2x4 Troffer, LED for the integrated
        // lamp, 2L for the two lamps typed above and 4000K for the colour temperature.
        QCOMPARE(rows.first().value(QStringLiteral("name")).toString(),
            QStringLiteral("2x4 Troffer LED 2L 4000K"));
        // Any edit of the form makes it worth saving again, even one to the room, which is not
        // part of the title. The second template is added beside the first and does not replace
        // it.
        editor->setText(Text::room, QStringLiteral("Lab"));
        QCOMPARE(editor->templateActionText(), QStringLiteral("Save as New Template"));
        editor->saveAsTemplate();
        QCOMPARE(f.audit.database.fixtureTemplatesOfProject(f.project.id).size(), 2);
    }

    // The rows of the sheet: the area's five newest fixtures, newest first, then the audit's templates;
    // a template whose data is not a fixture is left out; nothing to copy hides the action; one sheet
    // at a time; a template saved from the open editor waits for the next opening.
    void copySheetRows()
    {
        EditorFixture f;
        QVERIFY(!f.open(f.emptyArea())->canCopy());

        const QString area = f.emptyArea();
        // Room 0 to Room 6 are stored one minute apart, so Room 6 is the newest. With a limit of
        // five, the sheet shows Room 6 down to Room 2 and leaves out Room 1 and Room 0.
        for (int i = 0; i < 7; ++i)
            f.stored(area, QStringLiteral("Room %1").arg(i), i);
        // A template keeps its fixture as JSON text made from the record's map. The area id, room
        // and quantity in it belong to the template and must not reach a form that copies from it.
        const auto addTemplate = [&f](const QString& name, FixtureType type) {
            Fixture t{.areaId = QStringLiteral("elsewhere"),
                .roomName = QStringLiteral("Template room"),
                .fixtureType = type,
                .quantity = 9};
            f.templates->insertLocalFixtureTemplate(f.project.id, name,
                QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(t.toMap())).toJson()));
        };
        addTemplate(QStringLiteral("Pendant"), FixtureType::pendant);
        f.templates->insertLocalFixtureTemplate(
            f.project.id, QStringLiteral("Broken"), QStringLiteral("{not json"));
        addTemplate(QStringLiteral("Wall Pack"), FixtureType::wallPack);

        auto editor = f.open(area);
        QVERIFY(editor->canCopy());
        std::optional<QList<FixtureEditorController::CopySource>> rows = editor->openCopySheet();
        QVERIFY(rows);
        QStringList titles;
        // includeRoomAndQuantity is what tells a recent fixture from a template, so it is written
        // into the title and one comparison checks both order and kind. Wall Pack, added after
        // Pendant, comes before it.
        for (const auto& row : *rows)
            titles << row.title + (row.includeRoomAndQuantity ? QStringLiteral(" (recent)") : QString());
        QCOMPARE(titles,
            (QStringList{QStringLiteral("Room 6 (recent)"), QStringLiteral("Room 5 (recent)"),
                QStringLiteral("Room 4 (recent)"), QStringLiteral("Room 3 (recent)"),
                QStringLiteral("Room 2 (recent)"), QStringLiteral("Wall Pack"), QStringLiteral("Pendant")}));
        QVERIFY(editor->isCopySheetOpen());
        // While the sheet is open, a second request gets no rows. copySheetClosed must be called
        // before the sheet can be opened again.
        QVERIFY(!editor->openCopySheet());
        editor->copySheetClosed();

        editor->setText(Text::wattage, QStringLiteral("12"));
        editor->saveAsTemplate();
        rows = editor->openCopySheet();
        QVERIFY(rows);
        // Still five fixtures and two templates, although a third template has just been saved.
        // The editor opened on the next line reads the sources anew and gets 5 + 3 = 8.
        QCOMPARE(rows->size(), 7);
        QCOMPARE(f.open(area)->copySources().size(), 8);
    }

    // What a row copies: a RECENT row its room and quantity with the fixture's values, a TEMPLATES row the
    // values alone; a stored fixture copied from itself returns to what is stored. Notes, label photos,
    // part numbers and additional photos stay as the form had them, and nothing is written.
    void copyRules_data()
    {
        // The first two columns say which editor is opened and which title is picked from the
        // sheet; the others are what the form should show after copying.
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<FixtureType>("type");
        QTest::newRow("recent row, new fixture") << "new"
                                                 << "Suite 100"
                                                 << "Suite 100"
                                                 << "4" << FixtureType::recessedCan;
        // The template holds another room and a quantity of 9, yet "Lobby" and "1" are expected:
        // these are the values typed into the form before copying.
        QTest::newRow("template row, new fixture") << "new"
                                                   << "Pendant"
                                                   << "Lobby"
                                                   << "1" << FixtureType::pendant;
        QTest::newRow("recent row, stored fixture") << "stored"
                                                    << "Suite 100"
                                                    << "Suite 100"
                                                    << "4" << FixtureType::recessedCan;
        QTest::newRow("template row, stored fixture") << "stored"
                                                      << "Pendant"
                                                      << "Lobby"
                                                      << "1" << FixtureType::pendant;
        // The form has been edited by the time this row is picked, so copying the fixture onto
        // itself works as a return to the stored values.
        QTest::newRow("the stored fixture itself") << "stored"
                                                   << "Hall 2"
                                                   << "Hall 2"
                                                   << "3" << FixtureType::highBay;
    }

    void copyRules()
    {
        QFETCH(QString, opened);
        QFETCH(QString, row);
        QFETCH(QString, room);
        QFETCH(QString, quantity);
        QFETCH(FixtureType, type);
        EditorFixture f;
        const QString area = f.emptyArea();
        Fixture itself = f.stored(area, QStringLiteral("Hall 2"), 1);
        // Type, quantity and watts are set apart from those of Suite 100, which comes from the
        // same sample. Otherwise a copy from the wrong fixture would look right.
        itself.fixtureType = FixtureType::highBay;
        itself.quantity = 3;
        itself.wattage = 150;
        f.fixtures->updateFixture(itself);
        f.stored(area, QStringLiteral("Suite 100"), 2);
        Fixture templated{.areaId = area,
            .roomName = QStringLiteral("Template room"),
            .fixtureType = FixtureType::pendant,
            .quantity = 9,
            .wattage = 60};
        // The note, part number and lamp photo are there as bait: if copying took them along, the
        // checks at the end would see them in place of the auditor's own.
        templated.notes = QStringLiteral("template notes");
        templated.fixturePartNumber = QStringLiteral("P/N: TEMPLATE");
        templated.lampPhotoUrl = QStringLiteral("/docs/VORDA Audits/t/t/lamp.jpg");
        f.templates->insertLocalFixtureTemplate(f.project.id, QStringLiteral("Pendant"),
            QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(templated.toMap())).toJson()));

        auto editor = f.open(
            area, opened == QLatin1String("stored") ? std::optional<QString>(itself.id) : std::nullopt);
        // Room, quantity, watts and type are first set to values that none of the sources has. A
        // field that copying passed over would keep its old value and be noticed.
        editor->setText(Text::room, QStringLiteral("Lobby"));
        editor->setText(Text::quantity, QStringLiteral("1"));
        editor->setText(Text::wattage, QStringLiteral("7"));
        editor->updateForm([](Fixture& x) { x.fixtureType = FixtureType::wallPack; });
        editor->setText(Text::notes, QStringLiteral("my notes"));
        editor->updateForm(
            [](Fixture& x) { x.lampPhotoUrl = QStringLiteral("/docs/VORDA Audits/a/b/mine.jpg"); });
        editor->setPartNumber(Card::lamp, QStringLiteral("L-1"));
        // Taken after the edits, so it holds the photos and numbers that copying must leave
        // untouched, whether they came from the stored fixture or were entered above.
        const Fixture before = editor->form();
        const int storedRows = f.audit.database.fixturesOfArea(area).size();

        const auto rows = editor->openCopySheet();
        QVERIFY(rows);
        const auto chosen
            = std::find_if(rows->cbegin(), rows->cend(), [&row](const auto& r) { return r.title == row; });
        QVERIFY(chosen != rows->cend());
        // Closing the sheet does not invalidate the chosen row, because the iterator points into
        // the test's own list.
        editor->copySheetClosed();
        editor->copyFrom(*chosen);

        QCOMPARE(editor->text(Text::room), room);
        QCOMPARE(editor->text(Text::quantity), quantity);
        QCOMPARE(editor->form().fixtureType, type);
        QCOMPARE(editor->text(Text::wattage), decimalText(chosen->fixture.wattage));
        QCOMPARE(editor->text(Text::notes), QStringLiteral("my notes"));
        QCOMPARE(editor->form().fixturePhotoUrl, before.fixturePhotoUrl);
        QCOMPARE(editor->form().fixturePartNumber, before.fixturePartNumber);
        QCOMPARE(editor->labelPhoto(Card::lamp), before.lampPhotoUrl);
        QCOMPARE(editor->partNumber(Card::lamp), std::optional<QString>(QStringLiteral("L-1")));
        QCOMPARE(editor->form().photoUrls, before.photoUrls);
        // The values may come from another fixture, but the identity may not. With the id of Suite
        // 100 the next save would write over that fixture instead.
        if (opened == QLatin1String("stored"))
            QCOMPARE(editor->buildFixture().id, itself.id);
        // Copying changes the form alone; rows are written by the save, so the count stays the
        // same.
        QCOMPARE(f.audit.database.fixturesOfArea(area).size(), storedRows);
    }

    void labelPhotoResults()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        f.analysis->scripts.insert(QStringLiteral("/p/serial.jpg"), {0, serialOnly(QStringLiteral("S-77"))});
        // A reading that succeeded but found no number. For the card this counts as a failed
        // analysis.
        f.analysis->scripts.insert(
            QStringLiteral("/p/blank.jpg"), {0, PartNumbers::none(QStringLiteral("none"))});

        auto first = editor->setLabelPhoto(Card::fixture, QStringLiteral("/p/serial.jpg"));
        // Checked before waiting: the card shows that it is being read as soon as the photo is
        // set, not when the service answers.
        QVERIFY(editor->isAnalyzing(Card::fixture));
        QCoro::waitFor(first);
        QVERIFY(!editor->isAnalyzing(Card::fixture));
        QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("S/N: S-77")));

        auto second = editor->setLabelPhoto(Card::lamp, QStringLiteral("/p/blank.jpg"));
        QCoro::waitFor(second);
        QVERIFY(editor->analysisFailed(Card::lamp));
        QVERIFY(!editor->partNumber(Card::lamp));
        // The failed reading of the lamp card must not touch the number already found for the
        // fixture card.
        QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("S/N: S-77")));

        auto retry = editor->retryLabelAnalysis(Card::lamp);
        QVERIFY(editor->isAnalyzing(Card::lamp));
        // A retry takes the failed mark away at once, so the card does not show as failed and as
        // being read at the same time.
        QVERIFY(!editor->analysisFailed(Card::lamp));
        QCoro::waitFor(retry);
        // Three requests in all: the serial photo, the blank photo, and the blank photo again on
        // the retry.
        QCOMPARE(f.analysis->asked.size(), 3);

        // A typed number is kept letter for letter, spaces included, and also clears the failed
        // mark left by the reading. An empty text further down means no number at all.
        editor->setPartNumber(Card::lamp, QStringLiteral("  typed  "));
        QCOMPARE(editor->partNumber(Card::lamp), std::optional<QString>(QStringLiteral("  typed  ")));
        QVERIFY(!editor->analysisFailed(Card::lamp));
        editor->setPartNumber(Card::lamp, QString());
        QVERIFY(!editor->partNumber(Card::lamp));

        // The number was read from the photo, so it goes when the photo is removed.
        editor->removeLabelPhoto(Card::fixture);
        QVERIFY(!editor->labelPhoto(Card::fixture));
        QVERIFY(!editor->partNumber(Card::fixture));
    }

    // A taken or picked file is copied into the area's folder under the audit, area, room and fixture code,
    // the copy is what the card holds and what is read; the lamp card's photo is read on its own.
    void takingLabelPhotos()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        // Emptied on purpose: the file name then uses the word "Room" where the room's name would
        // stand.
        editor->setText(Text::room, QString());
        const QString picked = writeSampleJpeg(f.picks.path(), QStringLiteral("label.jpg"));
        const QString areaFolder = *f.files->areaFolder(f.project.name, QStringLiteral("Empty Hall"));

        auto taking = editor->takeLabelPhoto(Card::fixture, picked);
        // Read before waiting, because copying the file is already done when the call returns;
        // only the reading continues in the background.
        const std::optional<QString> stored = editor->labelPhoto(Card::fixture);
        QVERIFY(stored);
        QCOMPARE(QFileInfo(*stored).absolutePath(), areaFolder);
        // The code in the name follows the form's defaults: LED for the integrated lamp, 2x4 for
        // the troffer, 1L for one lamp and 40K for 4000 K. 001 is the running number.
        QVERIFY2(QFileInfo(*stored).fileName().contains(QStringLiteral("_Room_LED-2x4-1L-40K_001_")),
            qPrintable(*stored));
        QVERIFY(editor->isAnalyzing(Card::fixture));
        QCoro::waitFor(taking);
        // The service is given the path of the copy, not that of the picked file, which may be
        // gone later. The picked file itself is left where it was.
        QCOMPARE(f.analysis->asked, QStringList{*stored});
        QVERIFY(QFile::exists(picked));

        editor->setText(Text::room, QStringLiteral("Lobby"));
        auto lamp = editor->takeLabelPhoto(Card::lamp, picked);
        QCoro::waitFor(lamp);
        QVERIFY(editor->labelPhoto(Card::lamp)->contains(QStringLiteral("_Lobby_")));
        // The same file was picked twice, yet each card gets a copy of its own, so replacing one
        // photo cannot affect the other.
        QVERIFY(editor->labelPhoto(Card::lamp) != stored);
        QCOMPARE(editor->labelPhoto(Card::fixture), stored);
    }

    // A refused file, or a photo while the audit or the area is not loaded: nothing changes, nothing is
    // read; a refusal says why.
    void aRefusedLabelPhotoChangesNothing_data()
    {
        // The last column counts the notices per attempt. A file that is refused gives one; with
        // the area not loaded even a valid image is ignored without a notice.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("areaLoaded");
        QTest::addColumn<int>("notices");
        QTest::newRow("not an image") << "text" << true << 1;
        QTest::newRow("empty file") << "empty" << true << 1;
        QTest::newRow("missing file") << "missing" << true << 1;
        QTest::newRow("area not loaded") << "jpeg" << false << 0;
    }

    void aRefusedLabelPhotoChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(bool, areaLoaded);
        QFETCH(int, notices);
        EditorFixture f;
        auto editor = f.open(areaLoaded ? f.emptyArea() : QStringLiteral("no-such-area"));
        // The row "missing" uses this path as it stands, with no file behind it. The other rows
        // put a text, an empty file or a valid image there.
        QString path = QDir(f.picks.path()).filePath(QStringLiteral("x.jpg"));
        if (file == QLatin1String("text"))
            path = writeNotAnImage(f.picks.path(), QStringLiteral("x.jpg"));
        else if (file == QLatin1String("jpeg"))
            path = writeSampleJpeg(f.picks.path(), QStringLiteral("x.jpg"));
        else if (file == QLatin1String("empty"))
            QFile(path).open(QIODevice::WriteOnly);
        QSignalSpy said(editor.get(), &FixtureEditorController::notice);
        auto taking = editor->takeLabelPhoto(Card::fixture, path);
        QCoro::waitFor(taking);
        // The same file goes through the intake for additional photos as well, which has to follow
        // the same rules.
        editor->takePhotos({path});
        // One attempt for the label card and one for the additional photos, hence twice the number
        // in the table.
        QCOMPARE(said.size(), 2 * notices);
        QVERIFY(!editor->labelPhoto(Card::fixture));
        QVERIFY(!editor->isAnalyzing(Card::fixture));
        QVERIFY(editor->form().photoUrls.isEmpty());
        QVERIFY(f.analysis->asked.isEmpty());
        QCOMPARE(QDir(f.documents.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    }

    // Additional photos are numbered after those in the list; a refused one ends the intake, the ones
    // before it stay; the save queues the label photos and then the others in list order.
    void takingAdditionalPhotos()
    {
        EditorFixture f;
        const QString area = f.emptyArea();
        auto editor = f.open(area);
        editor->setText(Text::wattage, QStringLiteral("10"));
        const auto jpeg
            = [&f](const char* name) { return writeSampleJpeg(f.picks.path(), QString::fromLatin1(name)); };
        // These take the numbers 001 and 002, so the next intake has to continue at 003.
        editor->takePhotos({jpeg("a.jpg"), jpeg("b.jpg")});
        QSignalSpy said(editor.get(), &FixtureEditorController::notice);
        // c.jpg is accepted as 003, the file that is no image is refused with one notice, and
        // d.jpg is not tried any more although it is valid. The list ends up with three photos,
        // not four.
        editor->takePhotos(
            {jpeg("c.jpg"), writeNotAnImage(f.picks.path(), QStringLiteral("n.jpg")), jpeg("d.jpg")});
        QCOMPARE(said.size(), 1);
        const QStringList photos = editor->form().photoUrls;
        QCOMPARE(photos.size(), 3);
        // The number is padded to three digits: index 0 looks for "_001_" and index 2 for "_003_".
        for (int i = 0; i < 3; ++i)
            QVERIFY2(photos[i].contains(QStringLiteral("_%1_").arg(i + 1, 3, 10, QLatin1Char('0'))),
                qPrintable(photos[i]));
        auto label = editor->takeLabelPhoto(Card::lamp, jpeg("lamp.jpg"));
        QCoro::waitFor(label);
        // Takes out the photo numbered 001. The two others keep their names and order, so the
        // saved list is the earlier one without its first entry.
        editor->removePhoto(0);
        QVERIFY(f.save(*editor));
        const Fixture saved = f.audit.database.fixturesOfArea(area).first();
        QCOMPARE(saved.photoUrls, photos.mid(1));
        QCOMPARE(saved.lampPhotoUrl, editor->labelPhoto(Card::lamp));
        QStringList queued;
        for (const auto& entry : f.photos->pending())
            queued << entry.assetType;
        // The lamp photo was taken last but is queued first, ahead of the two additional photos
        // that are left.
        QCOMPARE(queued,
            (QStringList{
                QStringLiteral("fixture_lamp"), QStringLiteral("fixture"), QStringLiteral("fixture")}));
    }

    // A photo taken out before it reached the cloud leaves the upload queue with the save, or the photo
    // pass would put it back into the fixture's cloud row.
    void removedPhotosLeaveTheUploadQueue()
    {
        EditorFixture f;
        const Fixture fixture = f.stored(f.emptyArea(), QStringLiteral("Lobby"));
        auto editor = f.open(fixture.areaId, fixture.id);
        // Saved without a single edit: the stored fixture has a label photo and an additional one
        // that are both still local, so two uploads are queued.
        QVERIFY(f.save(*editor));
        QCOMPARE(f.photos->pending().size(), 2);

        // A second editor on the same fixture, so the entries to be withdrawn were queued by an
        // earlier save and not by this one.
        auto again = f.open(fixture.areaId, fixture.id);
        again->removeLabelPhoto(Card::fixture);
        again->removePhoto(0);
        QVERIFY(f.save(*again));
        QCOMPARE(f.photos->pending().size(), 0);
    }

    // A team audit's area may be known on this device only to live sync until the first save writes it:
    // photos taken meanwhile go to that area's folder instead of vanishing without a word.
    void aTeamAreaKnownOnlyToLiveSyncTakesPhotos()
    {
        EditorFixture f;
        // Neither the audit nor the area is written to the database. They are handed to the live
        // sync fake alone, and the editor has to find them there.
        Project team = samples::minimalProject();
        team.id = QStringLiteral("team-audit");
        team.name = QStringLiteral("Team Audit");
        // This device's own tag makes the audit its own. With a foreign one, the cloud flag below
        // would make the editor read-only and the save would be refused.
        team.deviceId = f.audit.settings.load().deviceTag();
        const Area area{
            .projectId = team.id, .name = QStringLiteral("Back Hall"), .areaType = AreaType::interior};
        f.live->project.value = team;
        f.live->areaDetail.value = area;
        // Built by hand because open() uses the id of the fixture's own project, and this test
        // needs the team audit.
        FixtureEditorController editor(team.id, area.id, std::nullopt, true, f.fixtureDependencies());
        editor.load();
        QVERIFY(!editor.isReadOnly());
        editor.setText(Text::wattage, QStringLiteral("10"));
        editor.takePhotos({writeSampleJpeg(f.picks.path(), QStringLiteral("a.jpg"))});
        QCOMPARE(editor.form().photoUrls.size(), 1);
        // The folders come from the names of the audit and the area, with the spaces turned into
        // underscores: "Back Hall" becomes Back_Hall.
        QVERIFY2(editor.form().photoUrls[0].contains(QStringLiteral("/Team_Audit/Back_Hall/")),
            qPrintable(editor.form().photoUrls[0]));
        QSignalSpy finished(&editor, &FixtureEditorController::finished);
        auto task = editor.save();
        QCoro::waitFor(task);
        QCOMPARE(finished.size(), 1);
        // The save must bring in a fixture for an area the database did not have before, with its
        // photo both in the record and in the upload queue.
        QCOMPARE(f.audit.database.fixturesOfArea(area.id).first().photoUrls, editor.form().photoUrls);
        QCOMPARE(f.photos->pendingCount(), 1);
    }

    // An analysis that throws ends like one that found nothing: the failed mark, no part number.
    void aFailingAnalysisMarksTheCard()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        // Typed before the photo is set. With a reading service at hand, the new photo discards
        // this number, and the failed reading puts nothing in its place.
        editor->setPartNumber(Card::fixture, QStringLiteral("typed"));
        f.analysis->throws = true;
        auto reading = editor->setLabelPhoto(Card::fixture, QStringLiteral("/p/label.jpg"));
        QCoro::waitFor(reading);
        // The exception must not leave the card in its analyzing state for good; waiting on the
        // task also has to return normally.
        QVERIFY(!editor->isAnalyzing(Card::fixture));
        QVERIFY(editor->analysisFailed(Card::fixture));
        QVERIFY(!editor->partNumber(Card::fixture));
    }

    // Without a reading service a label photo is kept as it is: nobody is asked, nothing is marked as
    // failed, and a number typed before stays.
    void aLabelPhotoWithoutAReadingServiceAsksNobody()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        // Switched off after the editor has loaded, so the answer of canReadLabels must follow the
        // service as it is now and not a value noted at loading.
        f.analysis->configured = false;
        QVERIFY(!editor->canReadLabels());
        editor->setPartNumber(Card::fixture, QStringLiteral("typed"));
        auto reading = editor->setLabelPhoto(Card::fixture, QStringLiteral("/p/label.jpg"));
        QVERIFY(!editor->isAnalyzing(Card::fixture));
        QCoro::waitFor(reading);
        // A retry without a service has to be harmless as well: it ends without a request and
        // without marking the card.
        auto retry = editor->retryLabelAnalysis(Card::fixture);
        QCoro::waitFor(retry);
        QVERIFY(f.analysis->asked.isEmpty());
        QVERIFY(!editor->analysisFailed(Card::fixture));
        QCOMPARE(editor->labelPhoto(Card::fixture), std::optional<QString>(QStringLiteral("/p/label.jpg")));
        // The opposite of the test above, where the typed number is lost: here no reading will
        // follow that could replace it.
        QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("typed")));
    }

    // A retry while the first reading runs: only the retry's answer counts.
    void aRetryOutrunsTheFirstReading()
    {
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        // 200 ms are long enough for the retry to be started and answered while the first reading
        // still waits.
        f.analysis->scripts.insert(
            QStringLiteral("/p/label.jpg"), {200, serialOnly(QStringLiteral("FIRST"))});
        auto first = editor->setLabelPhoto(Card::fixture, QStringLiteral("/p/label.jpg"));
        // The first request has taken its script already, so this changes only what the retry will
        // get.
        f.analysis->scripts.insert(QStringLiteral("/p/label.jpg"), {0, serialOnly(QStringLiteral("RETRY"))});
        auto retry = editor->retryLabelAnalysis(Card::fixture);
        QCoro::waitFor(retry);
        QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("S/N: RETRY")));
        // Typed between the two answers. If the late FIRST were let through, it would overwrite
        // this text and be noticed.
        editor->setPartNumber(Card::fixture, QStringLiteral("typed after"));
        // The first reading has to run to its end before the last check, or its late answer would
        // not yet have had a chance to do harm.
        QCoro::waitFor(first);
        QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("typed after")));
    }

    // A result that arrives after the card's photo was replaced, removed or the editor closed changes
    // nothing.
    void aLateResultIsDropped_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("photo replaced") << "replace";
        QTest::newRow("photo removed") << "remove";
        QTest::newRow("editor closed") << "close";
    }

    void aLateResultIsDropped()
    {
        QFETCH(QString, then);
        EditorFixture f;
        auto editor = f.open(f.emptyArea());
        // The old photo's answer takes 300 ms, so the photo is replaced or removed, or the editor
        // closed, while that answer is still on its way.
        f.analysis->scripts.insert(QStringLiteral("/p/old.jpg"), {300, serialOnly(QStringLiteral("OLD"))});
        f.analysis->scripts.insert(QStringLiteral("/p/new.jpg"), {0, serialOnly(QStringLiteral("NEW"))});
        // The task is kept so that the test can wait for the late answer at the end and not merely
        // hope that it has come.
        auto slow = editor->setLabelPhoto(Card::fixture, QStringLiteral("/p/old.jpg"));
        if (then == QLatin1String("replace")) {
            auto fast = editor->setLabelPhoto(Card::fixture, QStringLiteral("/p/new.jpg"));
            QCoro::waitFor(fast);
            QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("S/N: NEW")));
        } else if (then == QLatin1String("remove")) {
            editor->removeLabelPhoto(Card::fixture);
        } else {
            // Closes the editor but leaves the object alive, so the spy below can still count what
            // the late result sets off.
            editor->dispose();
        }
        // Attached after the replacement, removal or closing, so the changes these announce are
        // not counted; from here on, only the late result could cause one.
        QSignalSpy changes(editor.get(), &FixtureEditorController::changed);
        QCoro::waitFor(slow);
        // For the closed editor this is the whole check. In the other two cases the card's number
        // is compared as well.
        QCOMPARE(changes.size(), 0);
        if (then == QLatin1String("replace"))
            QCOMPARE(editor->partNumber(Card::fixture), std::optional<QString>(QStringLiteral("S/N: NEW")));
        else if (then == QLatin1String("remove"))
            QVERIFY(!editor->partNumber(Card::fixture));
    }
};

// Provides main() with an application object, which the timers behind the delays need. The moc
// include after it is required because the class with Q_OBJECT is declared in a .cpp file and not
// in a header.
QTEST_MAIN(TestFixtureEditorController)
#include "tst_fixtureeditorcontroller.moc"

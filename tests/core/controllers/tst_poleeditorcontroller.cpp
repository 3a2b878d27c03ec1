#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "cloud/analysis/ImageAnalysis.h"
#include "core/controllers/PoleEditorController.h"
#include "core/database/Database.h"
#include "core/database/FaultInjector.h"
#include "core/database/Statement.h"
#include "core/photos/PhotoFiles.h"
#include "core/repositories/PhotoUploadQueue.h"
#include "core/repositories/PoleFloodRepository.h"
#include "core/repositories/TemplateRepository.h"
#include "core/settings/CurrentCompany.h"
#include "model/PoleFlood.h"
#include "model/TemplateData.h"
#include "support/AuditFixture.h"
#include "support/chat/ChatStandIn.h"
#include "support/editors/EditorServices.h"
#include "support/model/ModelSamples.h"
#include "support/services/FakeLiveSyncService.h"
#include "support/services/FakeSyncEngine.h"
#include "support/services/GatedImageAnalysis.h"

using Text = PoleEditorController::Text;
using Edit = std::function<void(PoleEditorController&)>;

// QtTest keeps the cells of a data table as QVariant values, so a type used as a column has to be
// known to the metatype system. The macro specializes a Qt template and therefore stands at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Edit)

namespace {

// The fixed time the tests count from. The defaults row expects a new pole's createdAt to equal it
// exactly, and the reopening test expects it as the updatedAt of saved floods, so expected times
// are written as kNow plus an offset and not read from the real clock.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// A successful reading that holds a part number and nothing else. The editor puts a prefix before
// it: partNumber("NEW") arrives in the form as "P/N: NEW", which aLateAnswerIsDropped relies on.
PartNumberResult partNumber(const QString& text)
{
    PartNumbers r;
    r.partNumber = text;
    return r;
}

// A file that passes the photo intake: the first bytes of a JPEG.
QString writeJpeg(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // A helper that returns a value cannot use QVERIFY, because that macro leaves the function
        // with a plain return. Ending the run here also keeps a missing file from showing up later
        // as a refused photo.
        qFatal("cannot write the test photo");
    }
    // The length 4 is given explicitly so that exactly the four marker bytes are taken. The file's
    // own name follows them, which makes the content of every differently named photo distinct: a
    // copy stored under a new name can still be traced to its source by searching its bytes.
    file.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + name.toUtf8() + QByteArray(64, 'j'));
    return path;
}

// The editor's services over the seeded audit, and an editor over them.
struct EditorFixture : EditorServices<>
{
    // Gives an editor that has already loaded, for a new pole when poleId is empty and in the
    // seeded exterior area unless another is named. Signals sent during load are over before a
    // test can attach a spy, so the tests read loadState and loadError instead. The dependencies
    // are collected on each call, which is why a test replaces f.analysis or breaks the settings
    // before calling this.
    std::unique_ptr<PoleEditorController> open(const std::optional<QString>& poleId = std::nullopt,
        bool cloud = false, std::optional<QString> areaId = std::nullopt)
    {
        auto editor = std::make_unique<PoleEditorController>(
            project.id, areaId.value_or(audit.exteriorId), poleId, cloud, poleDependencies());
        editor->load();
        return editor;
    }

    // Saves and gives the new pole's id; fails the test unless the editor finished.
    QString saveNew(PoleEditorController& editor)
    {
        // The spy is connected before save() because a QCoro task starts running at the call and
        // may finish before control comes back. Connected afterwards, it could miss the signal.
        QSignalSpy finished(&editor, &PoleEditorController::finished);
        auto task = editor.save();
        QCoro::waitFor(task);
        if (finished.size() != 1) {
            // An empty id stands for a save that did not finish exactly once, such as one refused
            // by validation. No check fails here, so a caller that depends on the save has to test
            // the result. For a stored pole the id returned is the one it was opened with.
            return {};
        }
        return *editor.poleId();
    }

    // Inserts a fixture directly into the exterior area, as if made elsewhere, optionally already
    // belonging to a pole. It bypasses the editor, so an open editor learns of it only by reading
    // the database again.
    Fixture addFixture(const QString& room, const std::optional<QString>& poleId = std::nullopt)
    {
        Fixture f = samples::wallPack(audit.exteriorId, room);
        f.poleId = poleId;
        // Each insertion gets a later time than the one before: with two fixtures already in the
        // area the next is stamped kNow plus 3 seconds. The candidates are expected newest first,
        // and equal times would leave their order undecided.
        f.createdAt = kNow.addSecs(audit.database.fixturesOfArea(audit.exteriorId).size() + 1);
        fixtures->insertFixture(f);
        return f;
    }

    // A new pole with a label photo and two more; its id.
    QString saveWithThreePhotos()
    {
        // The label photo goes in first and by its own call, the two others together through
        // addPhotos. The form therefore holds pole_1 as its label and pole_2 and pole_3 at
        // positions 0 and 1 of photoUrls, which the queue tests count on.
        auto editor = open();
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        QCoro::waitFor(editor->onPoleLabelPhoto(QStringLiteral("/docs/pole_1.jpg")));
        editor->addPhotos({QStringLiteral("/docs/pole_2.jpg"), QStringLiteral("/docs/pole_3.jpg")});
        return saveNew(*editor);
    }

    // The waiting uploads as "assetType localPath" texts, for example "pole /docs/pole_2.jpg".
    // Sorting by rowid gives them in the order they were inserted, so a comparison with a list
    // checks the order as well as the content.
    QStringList queuedPhotos()
    {
        Statement rows = audit.database.database().prepare(
            QStringLiteral("SELECT assetType, localPath FROM photo_upload_queue ORDER BY rowid"));
        QStringList queued;
        while (rows.step()) {
            queued.append(rows.text(0) + QLatin1Char(' ') + rows.text(1));
        }
        return queued;
    }

    QStringList floodIds(const QString& poleId)
    {
        QStringList ids;
        for (const PoleFlood& f : audit.database.floodsOfPole(poleId)) {
            ids.append(f.id);
        }
        return ids;
    }
};

// Everything the form shows, to compare two openings of a pole.
struct FormSnapshot
{
    // Indexed by the Text enumerator, so the texts of two snapshots line up field by field.
    QStringList texts;
    Pole form;
    QList<PoleFlood> floods;
    QStringList assigned;

    // Reads the editor through its public getters only and leaves it unchanged. It can be taken
    // after a save as well as after a fresh load, and it copies everything, so the editor may be
    // destroyed afterwards.
    static FormSnapshot of(const PoleEditorController& editor)
    {
        FormSnapshot s;
        // Walking the fields by number takes in every enumerator below textCount. It needs the
        // enumerators to run from 0 without gaps; a field added inside that range is compared
        // without a change here.
        for (int i = 0; i < PoleEditorController::textCount; ++i) {
            s.texts.append(editor.text(static_cast<Text>(i)));
        }
        s.form = editor.buildPole();
        s.floods = editor.floods();
        for (const Fixture& f : editor.assignedFixtures()) {
            // Ids are enough for the assignments: saving changes the fixture rows themselves by
            // writing their poleId, so whole fixtures could differ although the same ones are
            // assigned.
            s.assigned.append(f.id);
        }
        return s;
    }
};

} // namespace

// Each slot, and each row of a data table, builds its own EditorFixture, so no test sees rows
// written by another and the slots may run in any order. QCOMPARE and QVERIFY return from the slot
// at the first mismatch, so later steps can build on the earlier ones having passed.
class TestPoleEditorController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewPoleOpensWithTheDefaultsAndTheNewestSpaceName()
    {
        EditorFixture f;
        Pole newest{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("North Yard"), .quantity = 1};
        // Set a minute ahead of the real clock, so that this pole counts as newer than the seeded
        // one named "North". The new form must then propose "North Yard", and the list of names
        // must start with it.
        newest.createdAt = QDateTime::currentDateTime().addSecs(60);
        f.poles->insertPole(newest);
        auto editor = f.open();
        QCOMPARE(editor->loadState(), PoleEditorController::LoadState::ready);
        QVERIFY(editor->isNew());
        QCOMPARE(editor->text(Text::spaceName), QStringLiteral("North Yard"));
        QCOMPARE(editor->text(Text::quantity), QStringLiteral("1"));
        QCOMPARE(editor->text(Text::headsPerPole), QStringLiteral("1"));
        QCOMPARE(editor->text(Text::lamps), QStringLiteral("1"));
        QCOMPARE(editor->spaceNames(), (QStringList{QStringLiteral("North Yard"), QStringLiteral("North")}));
        QVERIFY(editor->floods().isEmpty());
        QVERIFY(!editor->isReadOnly());

        // An area without poles leaves the space name empty.
        const Area empty = f.audit.addArea(f.project.id, QStringLiteral("South Lot"), AreaType::exterior);
        // The temporary editor lives to the end of the full expression, long enough for its text
        // to be read and tested.
        QVERIFY(f.open(std::nullopt, false, empty.id)->text(Text::spaceName).isEmpty());
    }

    // What a new pole's row holds after the form's edits: trimming, the custom rule, shapes, numbers.
    void theSavedRowFollowsTheForm_data()
    {
        // The first column is what the auditor does to a new form, the second a test of the row
        // read back from the database. The texts of the form and the fields of the row are not one
        // to one, so a check looks at the fields the edit should fill and often at those it must
        // leave empty.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<std::function<bool(const Pole&)>>("check");
        // A table cell must have exactly the type its column was declared with, and a bare lambda
        // has a type of its own. Passing both through the parameters of this helper turns them
        // into the two std::function types before they reach the row.
        auto row = [](const char* name, Edit edit, std::function<bool(const Pole&)> check) {
            QTest::newRow(name) << edit << check;
        };
        // No edit at all, so everything the check names comes from the new form itself. The empty
        // optional texts must be stored as absent values and not as empty strings or zeros.
        row(
            "defaults", [](PoleEditorController&) {},
            [](const Pole& p) {
                return p.material == PoleMaterial::aluminum && p.color == PoleColor::bronze
                    && p.shape == PoleShape::round && p.quantity == 1 && p.headsPerPole == 1
                    && p.headLampsPerFixture == 1 && p.headVoltage == PoleVoltage::v277
                    && p.headColorTemp == ColorTemperature::k4000 && p.headLampType == LampType::integrated
                    && p.headControlType == ControlType::photocell && p.baseType == PoleBaseType::concreteBase
                    && p.photocellIndividual && p.floodsPerPole == 0 && !p.height && !p.dimensions && !p.notes
                    && p.createdAt == kNow;
            });
        // Outer blanks go and the height becomes a number: "  Lot B  " is stored as "Lot B" and
        // "25" as 25.0.
        row(
            "texts trimmed, height read",
            [](PoleEditorController& e) {
                e.setText(Text::spaceName, QStringLiteral("  Lot B  "));
                e.setText(Text::height, QStringLiteral("25"));
                e.setText(Text::notes, QStringLiteral("  leaning  "));
            },
            [](const Pole& p) {
                return p.spaceName == u"Lot B" && p.height == 25.0 && p.notes == u"leaning";
            });
        // For a round pole the circumference is stored as text in dimensions, so the inch mark of
        // 15.7" survives. The width typed beside it belongs to another shape and is not stored.
        row(
            "round keeps the circumference, no width",
            [](PoleEditorController& e) {
                e.setText(Text::circumference, QStringLiteral("15.7\""));
                e.setText(Text::width, QStringLiteral("4"));
            },
            [](const Pole& p) { return p.dimensions == u"15.7\"" && !p.width; });
        // With a square shape the width "4.5" is stored as the number 4.5. The circumference text
        // "15.7" does not reach the row: the check wants dimensions and diameter both empty.
        row(
            "square keeps the width and the dimensions text",
            [](PoleEditorController& e) {
                e.updateForm([](Pole& p) { p.shape = PoleShape::square; });
                e.setText(Text::circumference, QStringLiteral("15.7"));
                e.setText(Text::width, QStringLiteral("4.5"));
            },
            [](const Pole& p) { return p.width == 4.5 && !p.dimensions && !p.diameter; });
        // A custom text counts only while its choice is "other". Here the material is steel, so
        // "Cast Iron" stays out of the row although it was typed.
        row(
            "custom material only for other",
            [](PoleEditorController& e) {
                e.updateForm([](Pole& p) { p.material = PoleMaterial::steel; });
                e.setText(Text::customMaterial, QStringLiteral("Cast Iron"));
            },
            [](const Pole& p) { return p.material == PoleMaterial::steel && !p.customMaterial; });
        row(
            "custom material for other",
            [](PoleEditorController& e) {
                e.updateForm([](Pole& p) { p.material = PoleMaterial::other; });
                e.setText(Text::customMaterial, QStringLiteral(" Cast Iron "));
            },
            [](const Pole& p) { return p.customMaterial == u"Cast Iron"; });
        // The choice "other" is kept in the list even without a description. The three blanks trim
        // to nothing, and the custom text is then absent, not empty.
        row(
            "other mounting option without text",
            [](PoleEditorController& e) {
                e.updateForm([](Pole& p) {
                    p.poleMountingOptions = {PoleMountingOption::tenon, PoleMountingOption::other};
                });
                e.setText(Text::customMountingOption, QStringLiteral("   "));
            },
            [](const Pole& p) {
                return p.poleMountingOptions == QList{PoleMountingOption::tenon, PoleMountingOption::other}
                && !p.customPoleMountingOption;
            });
        // The damage flag has no control of its own here; it follows from the text. Blanks trim to
        // nothing, so both the flag and the description stay unset, while the next row gets both
        // from "cracked base".
        row(
            "other damage of blanks is none",
            [](PoleEditorController& e) { e.setText(Text::otherDamage, QStringLiteral("   ")); },
            [](const Pole& p) { return !p.hasOtherDamage && !p.otherDamageDescription; });
        row(
            "other damage described",
            [](PoleEditorController& e) { e.setText(Text::otherDamage, QStringLiteral("cracked base")); },
            [](const Pole& p) { return p.hasOtherDamage && p.otherDamageDescription == u"cracked base"; });
        // Clearing these two fields falls back to 1. An empty quantity is treated differently: the
        // table of bad numbers expects it to be refused with "Min 1".
        row(
            "empty heads and lamps are 1",
            [](PoleEditorController& e) {
                e.setText(Text::headsPerPole, QString());
                e.setText(Text::lamps, QString());
            },
            [](const Pole& p) { return p.headsPerPole == 1 && p.headLampsPerFixture == 1; });
        row(
            "head colour temperature of its own",
            [](PoleEditorController& e) {
                e.updateForm([](Pole& p) { p.headColorTemp = ColorTemperature::other; });
                e.setText(Text::customColorTemp, QStringLiteral("3800K"));
            },
            [](const Pole& p) { return p.customHeadColorTemp == u"3800K"; });
    }
    void theSavedRowFollowsTheForm()
    {
        QFETCH(Edit, edit);
        QFETCH(std::function<bool(const Pole&)>, check);
        EditorFixture f;
        auto editor = f.open();
        // A pole without a space name is refused as "Required", which would stop even the defaults
        // row. A name proposed by the form is kept, and "Lot" is the fallback. This happens before
        // the edit, so that a row may set a name of its own, as "  Lot B  " does.
        editor->setText(Text::spaceName,
            editor->text(Text::spaceName).isEmpty() ? QStringLiteral("Lot") : editor->text(Text::spaceName));
        edit(*editor);
        const QString id = f.saveNew(*editor);
        QVERIFY(!id.isEmpty());
        const std::optional<Pole> stored = f.audit.database.poleById(id);
        QVERIFY(stored);
        // The row goes into the failure message, since a check that joins many conditions would
        // otherwise only report that one of them was false.
        QVERIFY2(check(*stored), toString(*stored));
        // Saving must also queue the pole for sync. Entries read as table, operation and id joined
        // by colons, and other entries may be present, so this looks for the one and not for an
        // exact list.
        QVERIFY(f.audit.syncEntries().contains(QStringLiteral("poles:upsert:") + id));
    }

    // Bad numbers stop the save with the field's message; nothing is written.
    void badNumbersAreRefused_data()
    {
        QTest::addColumn<Text>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The message depends on the field, not on the kind of mistake: quantity answers
        // everything it cannot take with "Min 1", the measured values ask for a number, and heads
        // and lamps ask for a whole number.
        const QString minOne = QStringLiteral("Min 1");
        const QString number = QStringLiteral("Enter a number");
        const QString whole = QStringLiteral("Enter a whole number");
        QTest::newRow("quantity 0") << Text::quantity << QStringLiteral("0") << minOne;
        QTest::newRow("quantity empty") << Text::quantity << QString() << minOne;
        QTest::newRow("quantity blanks") << Text::quantity << QStringLiteral("   ") << minOne;
        QTest::newRow("quantity letters") << Text::quantity << QStringLiteral("2a") << minOne;
        QTest::newRow("quantity sign") << Text::quantity << QStringLiteral("-3") << minOne;
        // A comma is never read as a thousands mark, nor is the text cut off at it: "1,000"
        // becomes neither 1000 nor 1.
        QTest::newRow("quantity comma") << Text::quantity << QStringLiteral("1,000") << minOne;
        // 12345678901234567890 is above 9223372036854775807, the largest signed 64-bit value. It
        // must be refused as it stands and not wrap round or be cut to some other count.
        QTest::newRow("quantity 20 digits")
            << Text::quantity << QStringLiteral("12345678901234567890") << minOne;
        QTest::newRow("height letters") << Text::height << QStringLiteral("12a5") << number;
        QTest::newRow("height sign") << Text::height << QStringLiteral("-25") << number;
        QTest::newRow("height comma") << Text::height << QStringLiteral("25,5") << number;
        QTest::newRow("height two points") << Text::height << QStringLiteral("1.2.3") << number;
        // A general text-to-double conversion would accept "1e3" as 1000. The form takes plain
        // decimal notation only.
        QTest::newRow("height exponent") << Text::height << QStringLiteral("1e3") << number;
        // A double could hold this value, but only rounded. It is refused, so the auditor never
        // finds a number other than the one typed.
        QTest::newRow("height 20 digits") << Text::height << QStringLiteral("12345678901234567890") << number;
        QTest::newRow("height blank inside") << Text::height << QStringLiteral("2 5") << number;
        QTest::newRow("wattage letters") << Text::wattage << QStringLiteral("150W") << number;
        // Even a plus sign is refused, although it would not change the value: a sign of either
        // kind is no part of these fields.
        QTest::newRow("base height sign") << Text::baseHeight << QStringLiteral("+3") << number;
        QTest::newRow("heads letters") << Text::headsPerPole << QStringLiteral("two") << whole;
        QTest::newRow("lamps 20 digits") << Text::lamps << QStringLiteral("12345678901234567890") << whole;
        // Not a number, but the same path: spaces and a tab trim to nothing, and the required name
        // counts as missing.
        QTest::newRow("space blanks")
            << Text::spaceName << QStringLiteral(" \t ") << QStringLiteral("Required");
    }
    void badNumbersAreRefused()
    {
        QFETCH(Text, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        EditorFixture f;
        auto editor = f.open();
        // Taken after the editor has loaded, so that anything opening might have queued is not
        // mistaken for a write of the refused save.
        const QStringList before = f.audit.syncEntries();
        editor->setText(field, typed);
        QSignalSpy finished(editor.get(), &PoleEditorController::finished);
        auto task = editor->save();
        // A refusal ends the task normally. The outcome shows only in the field's error and in the
        // finished signal that does not come.
        QCoro::waitFor(task);
        QCOMPARE(editor->error(field), message);
        QCOMPARE(finished.size(), 0);
        // The saving state has to be released after a refusal too, otherwise the form could not be
        // saved once the number is corrected. The typed text also stays, so that it can be
        // corrected.
        QVERIFY(!editor->isSaving());
        QCOMPARE(f.audit.syncEntries(), before);
        QCOMPARE(editor->text(field), typed);
    }

    // A stored number may need sixteen or seventeen digits to be written exactly (one typed that long on
    // another device, or a sum): the field shows it so, and a save without edits keeps it, neither
    // refusing what the form itself wrote nor dropping the diameter that has no field.
    void storedNumbersOfManyDigitsSaveUnchanged()
    {
        EditorFixture f;
        Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Gate"), .quantity = 1};
        // Values whose exact decimal form is long. 2.0 / 3.0 needs sixteen digits after the point,
        // and 0.1 + 0.2 is not 0.3 but 0.30000000000000004. A field showing fewer digits would
        // hand back a different double on save.
        p.diameter = 2.0 / 3.0;
        p.height = 0.1 + 0.2;
        p.fixtureMountingHeight = 1.0 / 3.0;
        p.headWattage = 123456.78901234567;
        // The usual short form of this value has an exponent, which the form refuses when it is
        // typed, as "1e3" in the table of bad numbers shows. The save below must still go through
        // and keep the value.
        p.baseHeight = 1e-7;
        f.poles->insertPole(p);
        auto editor = f.open(p.id);
        QCOMPARE(editor->text(Text::height), QStringLiteral("0.30000000000000004"));
        QCOMPARE(editor->text(Text::diameter), QStringLiteral("0.6666666666666666"));
        QVERIFY(!f.saveNew(*editor).isEmpty());
        const Pole saved = *f.audit.database.poleById(p.id);
        QCOMPARE(saved.diameter, p.diameter);
        QCOMPARE(saved.height, p.height);
        QCOMPARE(saved.fixtureMountingHeight, p.fixtureMountingHeight);
        // Optional values are compared with plain ==, so the number has to match to the last bit.
        // QCOMPARE on two bare doubles is fuzzy and would let a lost final digit pass.
        QCOMPARE(saved.headWattage, p.headWattage);
        QCOMPARE(saved.baseHeight, p.baseHeight);
    }

    // Long text with markup and several scripts has to come back character for character: nothing
    // is escaped, shortened or stripped as a tag.
    void pastedTextIsKeptAsTyped()
    {
        EditorFixture f;
        auto editor = f.open();
        QString long_;
        for (int i = 0; i < 2000; ++i) {
            long_ += QStringLiteral("Poste <b>électrique</b> 電柱 عمود ");
        }
        // The loop leaves a blank at the end, and the form trims notes when saving. Without this
        // step the stored text would rightly differ from the one compared.
        long_ = long_.trimmed();
        editor->setText(Text::notes, long_);
        editor->setText(Text::spaceName, QStringLiteral("<i>Nord</i> 北"));
        const QString id = f.saveNew(*editor);
        QCOMPARE(f.audit.database.poleById(id)->notes, long_);
        QCOMPARE(f.audit.database.poleById(id)->spaceName, QStringLiteral("<i>Nord</i> 北"));
    }

    // How stored values turn into field texts: 25 is shown as "25.0" with its decimal, 0.1 in its
    // shortest form, an absent wattage as empty text and not as "0", and the whole number 3
    // without a decimal.
    void aStoredPoleFillsTheForm()
    {
        EditorFixture f;
        Pole p{.areaId = f.audit.exteriorId,
            .spaceName = QStringLiteral("Gate"),
            .height = 25.0,
            .dimensions = QStringLiteral("15.7"),
            .headWattage = std::nullopt,
            .quantity = 3};
        p.width = 0.1;
        f.poles->insertPole(p);
        auto editor = f.open(p.id);
        QCOMPARE(editor->loadState(), PoleEditorController::LoadState::ready);
        QVERIFY(!editor->isNew());
        QCOMPARE(editor->text(Text::height), QStringLiteral("25.0"));
        QCOMPARE(editor->text(Text::width), QStringLiteral("0.1"));
        QCOMPARE(editor->text(Text::wattage), QString());
        QCOMPARE(editor->text(Text::quantity), QStringLiteral("3"));
        QCOMPARE(editor->text(Text::circumference), QStringLiteral("15.7"));
        // Switching the shape to other shows the same text as dimensions.
        editor->updateForm([](Pole& form) { form.shape = PoleShape::other; });
        // Two fields share the one stored dimensions text, and the shape decides which of them
        // counts. Both are filled on loading, so changing the shape in the form does not lose the
        // 15.7.
        QCOMPARE(editor->text(Text::dimensions), QStringLiteral("15.7"));
        QCOMPARE(editor->buildPole().dimensions, QStringLiteral("15.7"));
    }

    // The id carries path, query and non-ASCII characters to show that it is only looked up as a
    // value. A pole that does not exist has a state of its own, apart from the failure to read one
    // that does.
    void anUnknownPoleIsNotFound()
    {
        EditorFixture f;
        auto editor = f.open(QStringLiteral("gone/../ü?x=1"));
        QCOMPARE(editor->loadState(), PoleEditorController::LoadState::notFound);
    }

    void anUnreadablePoleIsNotOfferedForEditing()
    {
        EditorFixture f;
        Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Gate"), .quantity = 1};
        f.poles->insertPole(p);
        // Plain SQL is used because the repository takes a typed Pole. The row itself exists, so
        // the result must be failed with a message and not notFound. Opening it with some default
        // material instead would let the next save overwrite what is stored.
        f.audit.database.database()
            .prepare(QStringLiteral("UPDATE poles SET material = 99 WHERE id = ?"))
            .bind(1, p.id)
            .run();
        auto editor = f.open(p.id);
        QCOMPARE(editor->loadState(), PoleEditorController::LoadState::failed);
        QVERIFY(!editor->loadError().isEmpty());
    }

    // A pole whose floods exist only as its flood settings opens with them as floods, and keeps them.
    void floodSettingsWithoutRowsBecomeFloods()
    {
        EditorFixture f;
        Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Gate"), .quantity = 1};
        // Only the pole's own columns are set and no flood row is inserted. Opening has to make
        // two floods out of the count 2, each carrying the same settings, including the custom
        // texts for voltage and colour temperature.
        p.floodsPerPole = 2;
        p.floodTechnology = PoleLightTechnology::hps;
        p.floodVoltage = PoleVoltage::other;
        p.customFloodVoltage = QStringLiteral("440V");
        p.floodWattage = 250;
        p.floodColorTemp = ColorTemperature::other;
        p.customFloodColorTemp = QStringLiteral("2200K");
        f.poles->insertPole(p);
        auto editor = f.open(p.id);
        QCOMPARE(editor->floods().size(), 2);
        for (const PoleFlood& flood : editor->floods()) {
            QCOMPARE(flood.poleId, p.id);
            QCOMPARE(flood.technology, PoleLightTechnology::hps);
            QCOMPARE(flood.customVoltage, QStringLiteral("440V"));
            QCOMPARE(flood.wattage, 250.0);
            QCOMPARE(flood.customColorTemp, QStringLiteral("2200K"));
        }
        // Floods are changed and removed by id, so two made from the same settings still need
        // different ids.
        QVERIFY(editor->floods()[0].id != editor->floods()[1].id);
        f.saveNew(*editor);
        const Pole stored = *f.audit.database.poleById(p.id);
        // Saving has written the floods as rows, and the pole's settings are taken from them
        // again. Count, custom text and number of rows must agree with what the pole had before.
        QCOMPARE(stored.floodsPerPole, 2);
        QCOMPARE(stored.customFloodColorTemp, QStringLiteral("2200K"));
        QCOMPARE(f.audit.database.floodsOfPole(p.id).size(), 2);
    }

    // A copy sits right after its flood, and is read back there: the pole's flood settings, taken from
    // the first flood, stay those of the flood shown first when the pole is opened again.
    void aDuplicatedFloodKeepsItsPlace()
    {
        EditorFixture f;
        auto editor = f.open();
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        editor->addFlood();
        // The clock stands at kNow for the first flood, 60 seconds later for the second, and 120
        // seconds later when the copy is made. An order by the plain time of making would thus be
        // first, second, copy, and not the expected first, copy, second.
        f.now = kNow.addSecs(60);
        editor->addFlood();
        f.now = kNow.addSecs(120);
        PoleFlood second = editor->floods()[1];
        // The second flood gets a technology of its own, so that the pole's settings tell which
        // flood leads: led for the first and its copy, hps for the second.
        second.technology = PoleLightTechnology::hps;
        editor->changeFlood(second);
        const QString id = f.saveNew(*editor);
        const QString first = editor->floods()[0].id;

        auto again = f.open(id);
        again->duplicateFlood(first);
        const QString copy = again->floods()[1].id;
        f.saveNew(*again);
        QStringList order;
        for (const PoleFlood& flood : f.audit.database.floodsOfPole(id)) {
            order.append(flood.id);
        }
        QCOMPARE(order, (QStringList{first, copy, second.id}));

        // The first flood taken out: its copy leads, in the pole's settings and on opening.
        auto third = f.open(id);
        third->removeFlood(first);
        f.saveNew(*third);
        // With the first flood gone the list is copy, second. The copy has led like its source;
        // hps here would mean that the second flood had moved ahead of it.
        QCOMPARE(f.audit.database.poleById(id)->floodTechnology, PoleLightTechnology::led);
        QCOMPARE(f.open(id)->floods()[0].id, copy);
    }

    void floodsAreSavedInListOrder()
    {
        EditorFixture f;
        auto editor = f.open();
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        editor->addFlood();
        editor->addFlood();
        // This is a copy of the entry in the list. Nothing changes in the editor until changeFlood
        // hands it back, and that call finds the flood by the copy's id.
        PoleFlood first = editor->floods()[0];
        first.technology = PoleLightTechnology::metalHalide;
        first.wattage = 400;
        editor->changeFlood(first);
        const QString id = f.saveNew(*editor);
        Pole stored = *f.audit.database.poleById(id);
        // The pole's own flood columns are written from the list: the count is its length, and the
        // settings come from its first entry, here metal halide at 400, not from the untouched
        // second.
        QCOMPARE(stored.floodsPerPole, 2);
        QCOMPARE(stored.floodTechnology, PoleLightTechnology::metalHalide);
        QCOMPARE(stored.floodWattage, 400.0);
        for (const PoleFlood& flood : f.audit.database.floodsOfPole(id)) {
            QCOMPARE(flood.poleId, id);
        }

        // Three stored floods: one removed, one changed, one new.
        auto again = f.open(id);
        again->addFlood();
        const QList<PoleFlood> floods = again->floods();
        QCOMPARE(floods.size(), 3);
        // Clears the entries of the first save, which also named these floods. What is found
        // afterwards comes from the second save alone.
        f.audit.database.database().prepare(QStringLiteral("DELETE FROM sync_queue")).run();
        again->removeFlood(floods[0].id);
        PoleFlood changed = floods[1];
        changed.voltage = PoleVoltage::v480;
        again->changeFlood(changed);
        f.saveNew(*again);
        QStringList floodEntries;
        for (const QString& e : f.audit.syncEntries()) {
            if (e.startsWith(u"pole_floods")) {
                floodEntries.append(e);
            }
        }
        // The expected order is the removal first, then the remaining floods in list order:
        // floods[1] as changed and floods[2] as new. Entries of other tables, such as the pole's
        // own, were filtered out above.
        QCOMPARE(floodEntries,
            (QStringList{QStringLiteral("pole_floods:delete:") + floods[0].id,
                QStringLiteral("pole_floods:upsert:") + floods[1].id,
                QStringLiteral("pole_floods:upsert:") + floods[2].id}));
        QCOMPARE(f.audit.database.floodsOfPole(id).size(), 2);
        QCOMPARE(f.audit.database.poleFloodById(floods[1].id)->voltage, PoleVoltage::v480);

        // Every flood removed: the pole's flood settings go back to their defaults.
        auto last = f.open(id);
        // The loop runs over a list of its own, because removeFlood changes the editor's list at
        // every step. Running over that list directly would skip floods or read past its end.
        const QList<PoleFlood> toRemove = last->floods();
        for (const PoleFlood& flood : toRemove) {
            last->removeFlood(flood.id);
        }
        f.saveNew(*last);
        stored = *f.audit.database.poleById(id);
        QCOMPARE(stored.floodsPerPole, 0);
        // Without a first flood there is nothing to take the settings from. They must return to
        // led, 277 V and 4000 K with no wattage, and not keep those of the last flood removed.
        QCOMPARE(stored.floodTechnology, PoleLightTechnology::led);
        QCOMPARE(stored.floodVoltage, PoleVoltage::v277);
        QCOMPARE(stored.floodColorTemp, ColorTemperature::k4000);
        QVERIFY(!stored.floodWattage && !stored.customFloodVoltage);
        QVERIFY(f.audit.database.floodsOfPole(id).isEmpty());
    }

    // A change addressed to a flood reaches that flood, whatever was inserted or removed before it.
    void floodsAreAddressedByIdNotPosition()
    {
        EditorFixture f;
        auto editor = f.open();
        editor->addFlood();
        editor->addFlood();
        PoleFlood second = editor->floods()[1];
        // The list goes from [A, B] to [A, copy, B]. The second flood was copied out earlier, when
        // it stood at position 1; by its id it must now be found at position 2.
        editor->duplicateFlood(editor->floods()[0].id);
        QCOMPARE(editor->floods().size(), 3);
        QCOMPARE(editor->floods()[2].id, second.id);
        second.wattage = 75.5;
        editor->changeFlood(second);
        QCOMPARE(editor->floods()[2].wattage, 75.5);
        // A change made by the old position would have landed on the copy at position 1. Neither
        // the first flood nor the copy may have received the 75.5.
        QVERIFY(!editor->floods()[0].wattage && !editor->floods()[1].wattage);
        // Removing A leaves [copy, B], so the second flood moves from position 2 back to 1. The
        // same saved value, changed to 80, must still reach it there.
        editor->removeFlood(editor->floods()[0].id);
        second.wattage = 80;
        editor->changeFlood(second);
        QCOMPARE(editor->floods()[1].wattage, 80.0);
        QVERIFY(!editor->floods()[0].wattage);
    }

    // Fixtures are linked to a pole by the poleId on their own rows. The editor only collects the
    // choice, and the save writes the links; a fixture belonging to another pole is neither
    // offered nor touched.
    void assignmentsAreWrittenOnSave()
    {
        EditorFixture f;
        const Fixture free1 = f.addFixture(QStringLiteral("Gate light"));
        const Fixture free2 = f.addFixture(QStringLiteral("Sign"));
        Pole other{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("East"), .quantity = 1};
        f.poles->insertPole(other);
        const Fixture taken = f.addFixture(QStringLiteral("Other pole's"), other.id);

        auto editor = f.open();
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        QStringList candidates;
        for (const Fixture& c : editor->assignmentCandidates()) {
            candidates.append(c.roomName);
        }
        // Newest first, without the fixture of another pole.
        QCOMPARE(candidates, (QStringList{QStringLiteral("Sign"), QStringLiteral("Gate light")}));
        // Read as the sheet opens: a fixture made meanwhile (a teammate's, say) is offered too.
        const Fixture late = f.addFixture(QStringLiteral("Late"));
        QCOMPARE(editor->assignmentCandidates().first().id, late.id);
        // Taken out again before everything on offer is assigned, so that the new pole gets
        // exactly the two free fixtures whose rows are checked below.
        f.audit.fixtures.deleteFixture(late.id);
        editor->setAssignedFixtures(editor->assignmentCandidates());
        const QString id = f.saveNew(*editor);
        QCOMPARE(f.audit.database.fixtureById(free1.id)->poleId, id);
        QCOMPARE(f.audit.database.fixtureById(free2.id)->poleId, id);
        QCOMPARE(f.audit.database.fixtureById(taken.id)->poleId, other.id);

        auto again = f.open(id);
        QCOMPARE(again->assignedFixtures().size(), 2);
        again->unassignFixture(free1.id);
        f.saveNew(*again);
        // Leaving a fixture out clears its link to no pole at all. The other assigned fixture
        // keeps its link, and the one on the East pole is still unaffected by both saves.
        QVERIFY(!f.audit.database.fixtureById(free1.id)->poleId);
        QCOMPARE(f.audit.database.fixtureById(free2.id)->poleId, id);
        QCOMPARE(f.audit.database.fixtureById(taken.id)->poleId, other.id);
    }

    // The label photo is queued under the type "pole_photo", the others under "pole", all with the
    // id of the pole that this same save created. The label comes first, the rest follow in form
    // order.
    void photosAreQueuedInOrder()
    {
        EditorFixture f;
        const QString id = f.saveWithThreePhotos();
        Statement rows = f.audit.database.database().prepare(
            QStringLiteral("SELECT assetType, localPath, assetId FROM photo_upload_queue ORDER BY rowid"));
        QStringList queued;
        while (rows.step()) {
            // A new pole has an id only through the save, so this shows that the queue rows were
            // written with that id and not before it was known.
            QCOMPARE(rows.text(2), id);
            queued.append(rows.text(0) + QLatin1Char(' ') + rows.text(1));
        }
        QCOMPARE(queued,
            (QStringList{QStringLiteral("pole_photo /docs/pole_1.jpg"),
                QStringLiteral("pole /docs/pole_2.jpg"), QStringLiteral("pole /docs/pole_3.jpg")}));
    }

    // A photo taken out before it reached the cloud leaves the upload queue with the save: the photo pass
    // would otherwise upload it later and write it into the pole's cloud row, and a pull would bring the
    // removed photo back here.
    void removedPhotosLeaveTheUploadQueue()
    {
        EditorFixture f;
        const QString id = f.saveWithThreePhotos();
        QCOMPARE(f.queuedPhotos().size(), 3);

        auto again = f.open(id);
        again->removePoleLabelPhoto();
        // Position 0 counts in the list of further photos, which does not contain the label. This
        // removes pole_2, so only pole_3 is left waiting.
        again->removePhoto(0);
        QVERIFY(!f.saveNew(*again).isEmpty());
        QCOMPARE(f.queuedPhotos(), QStringList{QStringLiteral("pole /docs/pole_3.jpg")});
    }

    void labelPhotoAndPartNumber()
    {
        EditorFixture f;
        auto editor = f.open();
        QCoro::waitFor(editor->onPoleLabelPhoto(QStringLiteral("/docs/pole_1.jpg")));
        // The part number is kept as typed, trailing blank included, because it is set while the
        // auditor is still writing: trimming at each keystroke would make it impossible to type a
        // blank between two words.
        editor->setPolePartNumber(QStringLiteral("ABC-12 "));
        QCOMPARE(editor->form().polePartNumber, QStringLiteral("ABC-12 "));
        editor->setPolePartNumber(QString());
        // Empty text means no part number. It is stored as an absent value, the same as a form
        // that never had one.
        QVERIFY(!editor->form().polePartNumber);
        editor->setPolePartNumber(QStringLiteral("X"));
        editor->removePoleLabelPhoto();
        // The part number belongs to the label photo and goes with it, even when it was typed by
        // hand, as "X" was here.
        QVERIFY(!editor->form().polePhotoUrl && !editor->form().polePartNumber);
        // addPhotos takes references as they are and does not open them, so any text will do.
        // Copying and checking real files is the work of takePhotos. Position 1 of a, b, c is b.
        editor->addPhotos({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        editor->removePhoto(1);
        QCOMPARE(editor->form().photoUrls, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    // Only files of this device are queued: a stored pole's cloud references are uploaded already, and a
    // queue row for one could never upload.
    void cloudReferencesAreNotQueued()
    {
        EditorFixture f;
        Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Gate"), .quantity = 1};
        // The stored pole refers to the cloud in two ways, by a storage path without a leading
        // slash and by a web address. Neither may be taken for a file on this device; only the
        // "/docs/" photo added below is one.
        p.polePhotoUrl = QStringLiteral("acme/audit-1/area-1/pole_photo/p1/label.jpg");
        p.photoUrls = {QStringLiteral("https://cdn.example/pole.jpg"),
            QStringLiteral("acme/audit-1/area-1/pole/p1/b.jpg")};
        f.poles->insertPole(p);
        auto editor = f.open(p.id);
        editor->addPhotos({QStringLiteral("/docs/pole_4.jpg")});
        QVERIFY(!f.saveNew(*editor).isEmpty());
        QCOMPARE(f.queuedPhotos(), QStringList{QStringLiteral("pole /docs/pole_4.jpg")});
        // Keeping references out of the queue must not remove them from the pole: its two stored
        // photos and the added one make 3.
        QCOMPARE(f.audit.database.poleById(p.id)->photoUrls.size(), 3);
    }

    // Taken and picked files are copied into the Documents folder, one photo each in the order given;
    // the sources stay. A refused file says why and ends the intake; the photos before it stay.
    void photosAreCopiedIntoThePhotoFolder()
    {
        EditorFixture f;
        auto editor = f.open();
        QSignalSpy notices(editor.get(), &PoleEditorController::notice);
        const QString a = writeJpeg(f.picks.path(), QStringLiteral("a.jpg"));
        const QString b = writeJpeg(f.picks.path(), QStringLiteral("b.jpg"));
        const QString c = writeJpeg(f.picks.path(), QStringLiteral("c.jpg"));
        editor->takePhotos({a, b, c});
        const QStringList photos = editor->form().photoUrls;
        QCOMPARE(photos.size(), 3);
        // A set drops equal entries, so a size of 3 means three different paths. Photos taken in
        // one call must not be given the same name, or one copy would overwrite another.
        QCOMPARE(QSet<QString>(photos.begin(), photos.end()).size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QFileInfo(photos[i]).absolutePath(), QDir(f.documents.path()).absolutePath());
            QVERIFY(QFileInfo(photos[i]).fileName().startsWith(QStringLiteral("pole_")));
            QFile copy(photos[i]);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            // writeJpeg put the source name into the bytes. Finding "a.jpg" in the first copy,
            // "b.jpg" in the second and "c.jpg" in the third proves the order, which the new names
            // starting with pole_ do not show.
            QVERIFY(copy.readAll().contains(QStringList{"a.jpg", "b.jpg", "c.jpg"}[i].toUtf8()));
        }
        QVERIFY(QFileInfo::exists(a));
        QVERIFY(notices.isEmpty());

        // The name ends in .jpg, but the content is plain text. The intake has to judge by the
        // bytes, not by the extension.
        QFile text(QDir(f.picks.path()).filePath(QStringLiteral("notes.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();
        // The first file is taken, the second refused, and the third, a good photo, is no longer
        // reached. The form therefore goes from 3 photos to 4, not 5, and there is one notice.
        editor->takePhotos({writeJpeg(f.picks.path(), QStringLiteral("d.jpg")), text.fileName(), c});
        QCOMPARE(editor->form().photoUrls.size(), 4);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][1].toBool(), true);

        // A label photo that is refused leaves the card empty and reads nothing.
        auto gated = std::make_shared<GatedImageAnalysis>();
        f.analysis = gated;
        auto second = f.open();
        QCoro::waitFor(second->takePoleLabelPhoto(text.fileName()));
        QVERIFY(!second->form().polePhotoUrl);
        QVERIFY(gated->asked.isEmpty());
    }

    // The label photo is read once with the pole instruction; what the model answers decides the part
    // number. An answer that is not one JSON object of texts fills nothing and says so.
    void theLabelPhotoIsReadForItsPartNumber_data()
    {
        // The columns are the status and text the model service answers with, then the part number
        // and the reading state the editor must end in. The texts found are joined with " | ":
        // part "ABC-12" and serial "7" give "P/N: ABC-12 | S/N: 7", while a manufacturer alone
        // stands without a prefix. A model number that is the word "null" counts as none.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<QString>>("part");
        QTest::addColumn<PoleEditorController::LabelReading>("reading");
        using R = PoleEditorController::LabelReading;
        // A variable of the column's exact type: std::nullopt has a type of its own and would not
        // match the declared column.
        const std::optional<QString> none;
        QTest::newRow("manufacturer only")
            << 200
            << QStringLiteral(
                   R"({"partNumber": null, "serialNumber": null, "modelNumber": "null", "manufacturer": "M"})")
            << std::optional<QString>(QStringLiteral("M")) << R::read;
        QTest::newRow("part and serial")
            << 200
            << QStringLiteral(
                   R"({"partNumber": "ABC-12", "serialNumber": "7", "modelNumber": null, "manufacturer": null})")
            << std::optional<QString>(QStringLiteral("P/N: ABC-12 | S/N: 7")) << R::read;
        // Words around the object do no harm as long as there is just one object. Two objects, in
        // a later row, leave open which one is meant, so nothing is filled in.
        QTest::newRow("prose around the object")
            << 200 << QStringLiteral("Here it is:\n{\"partNumber\": \"X-9\"}\nHope that helps.")
            << std::optional<QString>(QStringLiteral("P/N: X-9")) << R::read;
        QTest::newRow("not JSON") << 200 << QStringLiteral("I cannot read this label.") << none
                                  << R::foundNothing;
        QTest::newRow("two objects") << 200 << QStringLiteral(R"({"partNumber": "A"} {"partNumber": "B"})")
                                     << none << R::foundNothing;
        // A number, a truth value, a list and an object stand where texts belong. They are not
        // converted: the part number 123 must not turn up as the text "123".
        QTest::newRow("wrong types")
            << 200
            << QStringLiteral(
                   R"({"partNumber": 123, "serialNumber": true, "modelNumber": ["X"], "manufacturer": {"n": "M"}})")
            << none << R::foundNothing;
        QTest::newRow("all null")
            << 200
            << QStringLiteral(
                   R"({"partNumber": null, "serialNumber": null, "modelNumber": null, "manufacturer": null})")
            << none << R::foundNothing;
        // A request that failed is told apart from a label without readable text: failed here,
        // foundNothing for the answered rows that yield nothing.
        QTest::newRow("service error") << 500 << QString() << none << R::failed;
    }
    void theLabelPhotoIsReadForItsPartNumber()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(std::optional<QString>, part);
        QFETCH(PoleEditorController::LabelReading, reading);
        EditorFixture f;
        // A local server plays the model service, so the real ImageAnalysis with its request and
        // its parsing is exercised here, where the other tests replace the analysis as a whole.
        ChatStandIn chat;
        QVERIFY(chat.start());
        QNetworkAccessManager network;
        ImageAnalysis::Options options;
        options.ownedLocalPath
            = [files = f.files](const QString& reference) { return files->ownedLocalPath(reference); };
        options.network = &network;
        options.timeoutMs = 5000;
        f.analysis = std::make_shared<ImageAnalysis>(
            ChatCompletionsClient(
                &network, OutsideServiceEndpoint{QUrl(chat.baseUrl()), ChatStandIn::key, 0}),
            options);
        // Only status 200 carries the row's answer, wrapped as a chat reply. For any other status
        // the body is an empty object, which leaves the status itself to decide.
        chat.setVisionDefault({status, status == 200 ? ChatStandIn::answerBody(answer) : QByteArray("{}")});
        auto editor = f.open();
        const QString source = writeJpeg(f.picks.path(), QStringLiteral("label.jpg"));
        auto task = editor->takePoleLabelPhoto(source);
        // True before the task has been waited for: copying the photo and starting the reading
        // happen within the call, so the form can show the work at once.
        QVERIFY(editor->isAnalyzingLabel());
        QCoro::waitFor(task);
        QCOMPARE(chat.violations(), QStringList());
        // Exactly one request, in the row with status 500 as well: a failed reading is not tried a
        // second time.
        QCOMPARE(chat.visionRequests().size(), 1);
        QCOMPARE(chat.visionRequests().first().instruction, ChatStandIn::poleInstruction());
        // The photo stays in the form whatever the reading gave, and it refers to the copy in the
        // documents folder, not to the picked source.
        QVERIFY(editor->form().polePhotoUrl);
        QVERIFY(editor->form().polePhotoUrl->startsWith(QDir(f.documents.path()).absolutePath()));
        QCOMPARE(editor->form().polePartNumber, part);
        QCOMPARE(editor->labelReading(), reading);
        // Typing a part number afterwards is what the auditor means: the notice of the reading goes.
        editor->setPolePartNumber(QStringLiteral("typed "));
        QCOMPARE(editor->labelReading(), PoleEditorController::LabelReading::idle);
        QCOMPARE(editor->form().polePartNumber, QStringLiteral("typed "));
    }

    // An answer counts only for the photo it was asked about, in an editor still open.
    void aLateAnswerIsDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("photo removed") << QStringLiteral("remove");
        QTest::newRow("photo replaced") << QStringLiteral("replace");
        QTest::newRow("editor closed") << QStringLiteral("close");
        QTest::newRow("editor destroyed") << QStringLiteral("destroy");
    }
    void aLateAnswerIsDropped()
    {
        QFETCH(QString, change);
        EditorFixture f;
        auto gated = std::make_shared<GatedImageAnalysis>();
        f.analysis = gated;
        // Each photo has an answer of its own, held back until release is called for its path. The
        // test thereby decides at which moment an answer arrives and can tell by OLD or NEW which
        // one was used.
        gated->answers.insert(QStringLiteral("/docs/pole_1.jpg"), partNumber(QStringLiteral("OLD")));
        gated->answers.insert(QStringLiteral("/docs/pole_2.jpg"), partNumber(QStringLiteral("NEW")));
        auto editor = f.open();
        auto first = editor->onPoleLabelPhoto(QStringLiteral("/docs/pole_1.jpg"));
        QVERIFY(editor->isAnalyzingLabel());
        // A second reading exists only in the replaced case. The task has to outlive the branch
        // that starts it, because it is waited for further down.
        std::optional<QCoro::Task<>> second;
        if (change == u"remove") {
            editor->removePoleLabelPhoto();
        } else if (change == u"replace") {
            editor->removePoleLabelPhoto();
            second.emplace(editor->onPoleLabelPhoto(QStringLiteral("/docs/pole_2.jpg")));
        } else if (change == u"close") {
            editor->dispose();
        } else {
            // The first task is still suspended when its editor goes away. When it resumes after
            // the release it may no longer touch the controller, not even to clear its own state.
            editor.reset();
        }
        gated->release(QStringLiteral("/docs/pole_1.jpg"));
        // The first task has to run to its end in every case, also when its answer is dropped or
        // the editor is gone. A task left hanging would stop the test here.
        QCoro::waitFor(first);
        if (!editor) {
            return; // nothing to touch, and nothing crashed
        }
        if (change == u"replace") {
            // The answer for pole_1 has arrived while pole_2 is still being read. OLD must not
            // appear, and the end of the first reading must not switch off the sign that the
            // second is running.
            QVERIFY(!editor->form().polePartNumber);
            QVERIFY(editor->isAnalyzingLabel());
            gated->release(QStringLiteral("/docs/pole_2.jpg"));
            QCoro::waitFor(*second);
            QCOMPARE(editor->form().polePhotoUrl, QStringLiteral("/docs/pole_2.jpg"));
            QCOMPARE(editor->form().polePartNumber, QStringLiteral("P/N: NEW"));
        } else if (change == u"remove") {
            QVERIFY(!editor->form().polePhotoUrl && !editor->form().polePartNumber);
            QVERIFY(!editor->isAnalyzingLabel());
        } else {
            QVERIFY(!editor->form().polePartNumber);
        }
    }

    void templateNameAndFlag_data()
    {
        QTest::addColumn<PoleMaterial>("material");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("name");
        // The name is the material, a blank, the height text and "ft". The text is used as typed:
        // an empty height gives "Aluminum ft", and the blank in " 30.5" remains, so the name has
        // two blanks after "Wood".
        QTest::newRow("aluminum 25") << PoleMaterial::aluminum << QStringLiteral("25")
                                     << QStringLiteral("Aluminum 25ft");
        QTest::newRow("no height") << PoleMaterial::aluminum << QString() << QStringLiteral("Aluminum ft");
        QTest::newRow("height as typed")
            << PoleMaterial::wood << QStringLiteral(" 30.5") << QStringLiteral("Wood  30.5ft");
    }
    void templateNameAndFlag()
    {
        QFETCH(PoleMaterial, material);
        QFETCH(QString, height);
        QFETCH(QString, name);
        EditorFixture f;
        auto editor = f.open();
        editor->updateForm([material](Pole& p) { p.material = material; });
        editor->setText(Text::height, height);
        // Read after the form was changed and just before the template is saved, so the later
        // comparison covers the template alone.
        const QStringList entries = f.audit.syncEntries();
        editor->saveAsTemplate();
        QVERIFY(editor->savedAsTemplate() && editor->hasTemplate());
        const QList<QVariantMap> templates = f.audit.database.poleTemplatesOfProject(f.project.id);
        QCOMPARE(templates.size(), 1);
        QCOMPARE(templates[0].value(QStringLiteral("name")).toString(), name);
        QVERIFY(templates[0]
                    .value(QStringLiteral("poleData"))
                    .toString()
                    .contains(QStringLiteral("\"material\"")));
        QCOMPARE(f.audit.syncEntries(), entries); // local to the audit: no sync entry

        // Floods do not clear the flag; a choice or a keystroke does.
        editor->addFlood();
        QVERIFY(editor->savedAsTemplate());
        // Two separate states: savedAsTemplate says that the form is still as it was saved and is
        // cleared by the change, while hasTemplate says that a template exists and stays.
        editor->updateForm([](Pole& p) { p.hasCorrosion = true; });
        QVERIFY(!editor->savedAsTemplate() && editor->hasTemplate());
        // Saving again sets the flag a second time, because the next line has to clear it by
        // another route, a typed text instead of a choice.
        editor->saveAsTemplate();
        editor->setText(Text::notes, QStringLiteral("x"));
        QVERIFY(!editor->savedAsTemplate());
    }

    void templateKeepsEveryFlood()
    {
        EditorFixture f;
        auto editor = f.open();
        // Two floods with different settings are needed: the pole's own columns describe only the
        // first, so the second with hps and 400 could not be rebuilt from them. The template text
        // must hold the floods themselves, in order.
        editor->addFlood();
        editor->addFlood();
        PoleFlood second = editor->floods()[1];
        second.technology = PoleLightTechnology::hps;
        second.wattage = 400.0;
        editor->changeFlood(second);
        editor->saveAsTemplate();
        const QString data = f.audit.database.poleTemplatesOfProject(f.project.id)
                                 .first()
                                 .value(QStringLiteral("poleData"))
                                 .toString();
        const QList<PoleFlood> floods = floodsOfTemplateData(data);
        QCOMPARE(floods.size(), 2);
        QCOMPARE(floods[0].technology, PoleLightTechnology::led);
        QCOMPARE(floods[1].technology, PoleLightTechnology::hps);
        QCOMPARE(floods[1].wattage, 400.0);
        QCOMPARE(poleFromTemplateData(data).floodsPerPole, 2);
    }

    // Who may edit: never refused for an audit of this device; fails closed for a cloud audit whose
    // permission cannot be told.
    void readOnlyRule_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("team");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("breakSettings");
        QTest::addColumn<bool>("readOnly");
        // This owner is only a marker. The test recognizes it by its beginning and puts this
        // device's real tag in its place; the other owner is written into the row as it stands.
        const QString me = QStringLiteral("Dana_dev1");
        const QString other = QStringLiteral("Sam_dev9");
        QTest::newRow("local, someone else's") << false << other << false << false << false << false;
        // Being the owner is enough for a cloud audit, without team editing or a live session. For
        // somebody else's audit both must be on: the next rows switch them on one at a time and
        // stay read-only, then both together allow editing.
        QTest::newRow("cloud, mine") << true << me << false << false << false << false;
        QTest::newRow("cloud, other, no session") << true << other << true << false << false << true;
        QTest::newRow("cloud, other, no team editing") << true << other << false << true << false << true;
        QTest::newRow("cloud, other, team and session") << true << other << true << true << false << false;
        // The owner's own audit with everything allowed, and still read-only: without the settings
        // the device cannot tell whose audit it is. The same failure leaves a local audit
        // editable.
        QTest::newRow("cloud, settings unreadable") << true << me << true << true << true << true;
        QTest::newRow("local, settings unreadable") << false << other << false << false << true << false;
    }
    void readOnlyRule()
    {
        QFETCH(bool, cloud);
        QFETCH(QString, owner);
        QFETCH(bool, team);
        QFETCH(bool, session);
        QFETCH(bool, breakSettings);
        QFETCH(bool, readOnly);
        EditorFixture f;
        Project p = f.project;
        p.deviceId = owner.startsWith(u"Dana") ? f.audit.settings.load().deviceTag() : owner;
        p.creatorName = QStringLiteral("Demo Member 1");
        // For a foreign audit the user id differs as well as the device tag, so that neither of
        // them can make the audit look like one's own.
        p.creatorUserId = owner.startsWith(u"Dana") ? p.creatorUserId : QStringLiteral("cu-9");
        p.allowTeamEditing = team;
        p.isCollaborationActive = session;
        f.audit.projects->insertOrReplaceProjectRow(p);
        // Comes after the device tag was read from these same settings and before the editor loads
        // them. Any earlier, the row could not be prepared; any later, the editor would already
        // have decided.
        if (breakSettings) {
            f.breakSettings();
        }
        auto editor = f.open(std::nullopt, cloud);
        QCOMPARE(editor->isReadOnly(), readOnly);
        if (!readOnly) {
            return;
        }
        // The required name is filled in, so the refusal that follows can only come from the
        // read-only rule and not from a missing field.
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        const QStringList before = f.audit.syncEntries();
        QSignalSpy notices(editor.get(), &PoleEditorController::notice);
        auto task = editor->save();
        QCoro::waitFor(task);
        QCOMPARE(notices.size(), 1);
        // The message names the creator stored with the audit, so the auditor knows whom to ask.
        // The save ends with nothing queued and the saving state released.
        QCOMPARE(notices[0][0].toString(),
            QStringLiteral(
                "Collaboration must be active to save changes. Ask Demo Member 1 to start a live session."));
        QCOMPARE(f.audit.syncEntries(), before);
        QVERIFY(!editor->isSaving());
    }

    void aCloudAuditKnownNowhereIsReadOnly()
    {
        EditorFixture f;
        // Only the services that deciding about permission needs are given. The audit is neither
        // in the database nor set in live sync, so no owner is known: the editor must be
        // read-only, and its message speaks of "the owner" instead of a name.
        PoleEditorController::Dependencies deps;
        deps.database = &f.audit.database;
        deps.settings = &f.audit.settings;
        deps.liveSync = f.live;
        PoleEditorController editor(
            QStringLiteral("team-audit"), QStringLiteral("team-area"), std::nullopt, true, deps);
        editor.load();
        QVERIFY(editor.isReadOnly());
        QCOMPARE(editor.readOnlyRefusal(),
            QStringLiteral(
                "Collaboration must be active to save changes. Ask the owner to start a live session."));
    }

    // A cloud audit's first pole in an area this device knows only through live sync.
    void aCloudSaveWritesTheParentRowsLiveSyncHolds()
    {
        EditorFixture f;
        Project team = samples::minimalProject();
        team.id = QStringLiteral("team-audit");
        // Marks the audit as this device's own, so the editor may write without team editing or a
        // session. The audit and its area are then given to live sync only and not inserted into
        // the database.
        team.deviceId = f.audit.settings.load().deviceTag();
        Area area{.projectId = team.id, .name = QStringLiteral("Back Lot"), .areaType = AreaType::exterior};
        f.live->project.value = team;
        f.live->areaDetail.value = area;
        // Without the template library and the photo files: the save needs neither.
        PoleEditorController::Dependencies deps = f.poleDependencies();
        deps.templates = {};
        deps.files = {};
        PoleEditorController editor(team.id, area.id, std::nullopt, true, deps);
        editor.load();
        QVERIFY(!editor.isReadOnly());
        editor.setText(Text::spaceName, QStringLiteral("Lot"));
        QSignalSpy finished(&editor, &PoleEditorController::finished);
        auto task = editor.save();
        QCoro::waitFor(task);
        QCOMPARE(finished.size(), 1);
        // A pole row needs its area and audit beneath it. The save has to store both from what
        // live sync holds, together with the pole, or the new pole would belong to rows that do
        // not exist here.
        QVERIFY(f.audit.database.projectById(team.id));
        QVERIFY(f.audit.database.areaById(area.id));
        QVERIFY(f.audit.database.poleById(*editor.poleId()));
        QCOMPARE(f.sync->runs, 1);
    }

    void onlyASharedAuditIsPushedOnSave_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("session");
        QTest::addColumn<int>("runs");
        // Either reason is enough for a push: the audit was opened from the cloud, or a live
        // session is running. A private audit with neither is saved without the sync engine being
        // started.
        QTest::newRow("private") << false << false << 0;
        QTest::newRow("opened from the cloud") << true << false << 1;
        QTest::newRow("live session") << false << true << 1;
    }
    void onlyASharedAuditIsPushedOnSave()
    {
        QFETCH(bool, cloud);
        QFETCH(bool, session);
        QFETCH(int, runs);
        EditorFixture f;
        Project p = f.project;
        p.isCollaborationActive = session;
        f.audit.projects->insertOrReplaceProjectRow(p);
        auto editor = f.open(std::nullopt, cloud);
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        QVERIFY(!f.saveNew(*editor).isEmpty());
        QCOMPARE(f.sync->runs, runs);
    }

    // A write that fails at any statement leaves the database as it was and the form as typed.
    void aFailedSaveWritesNothingAndKeepsTheForm()
    {
        // Each round moves the fault one step further into the save: round 0 breaks it at once,
        // later rounds after more work has been done. The loop has no upper bound and ends in the
        // first round in which the save runs through untouched.
        for (int n = 0;; ++n) {
            // A fresh database for every round, so that whatever an earlier round stored cannot
            // hide a partial write in this one.
            EditorFixture f;
            Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Gate"), .quantity = 1};
            f.poles->insertPole(p);
            const Fixture fixture = f.addFixture(QStringLiteral("Gate light"));
            auto editor = f.open(p.id);
            // The edits give the save something to write in every table it handles: a flood, the
            // pole's notes, a fixture's link and a queued photo. A fault can then fall between any
            // two of them.
            editor->addFlood();
            editor->setText(Text::notes, QStringLiteral("typed"));
            editor->setAssignedFixtures(editor->assignmentCandidates());
            editor->addPhotos({QStringLiteral("/docs/pole_9.jpg")});
            const QStringList entries = f.audit.syncEntries();
            QSignalSpy notices(editor.get(), &PoleEditorController::notice);
            QSignalSpy finished(editor.get(), &PoleEditorController::finished);
            FaultInjector faults(n);
            // Set only now, so that preparing the data and loading the form run undisturbed and
            // are not counted. It is removed straight after the save, with no checking macro in
            // between, because the checks read the same database and the injector lives only for
            // this round.
            f.audit.database.database().setFaultInjector(&faults);
            auto task = editor->save();
            QCoro::waitFor(task);
            f.audit.database.database().setFaultInjector(nullptr);
            // The fault point lay beyond the last statement, so the save must have finished. The
            // bound on n guards the test itself: a save that wrote almost nothing would end the
            // loop early without having tried the failures.
            if (!faults.hit()) {
                QCOMPARE(finished.size(), 1);
                QVERIFY2(n > 5, "the save should run more statements than this");
                return;
            }
            if (finished.size() == 1) {
                // The fault fell after the commit, on the photo queue's published count: the save stands
                // whole.
                QCOMPARE(f.audit.database.floodsOfPole(p.id).size(), 1);
                // Here the finished signal came although a fault fell. Flood, queued photo and
                // fixture link must all be present, since a half-written save may not be reported
                // as finished.
                QCOMPARE(f.queuedPhotos().size(), 1);
                QVERIFY(f.audit.database.fixtureById(fixture.id)->poleId);
                continue;
            }
            // The fault fell before the commit. One notice, no finished signal, and every table
            // the save touches must read as it did before, the pole row compared as a whole.
            QCOMPARE(finished.size(), 0);
            QCOMPARE(notices.size(), 1);
            QVERIFY(notices[0][0].toString().startsWith(QStringLiteral("Failed to save pole: ")));
            QVERIFY(!editor->isSaving());
            QCOMPARE(editor->text(Text::notes), QStringLiteral("typed"));
            QCOMPARE(f.audit.syncEntries(), entries);
            QCOMPARE(f.queuedPhotos(), QStringList());
            QCOMPARE(*f.audit.database.poleById(p.id), p);
            QVERIFY(f.audit.database.floodsOfPole(p.id).isEmpty());
            QVERIFY(!f.audit.database.fixtureById(fixture.id)->poleId);
            // The same form saves once the disk is back.
            QVERIFY(!f.saveNew(*editor).isEmpty());
            QCOMPARE(f.audit.database.floodsOfPole(p.id).size(), 1);
        }
    }

    // Another device deleted the pole (or its whole area) while it was open here: an update would change
    // no row, so "saved" would be a lie and the auditor's edits would vanish with the closing editor.
    void aPoleDeletedWhileOpenIsNotReportedSaved_data()
    {
        // The deletion is given as SQL with the pole's id as its one parameter, so both rows can
        // be run by the same line. The second finds the area through the pole, and the pole is
        // expected to disappear along with it.
        QTest::addColumn<QString>("deleted");
        QTest::newRow("the pole") << QStringLiteral("DELETE FROM poles WHERE id = ?");
        QTest::newRow("its area") << QStringLiteral(
            "DELETE FROM areas WHERE id = (SELECT areaId FROM poles WHERE id = ?)");
    }
    void aPoleDeletedWhileOpenIsNotReportedSaved()
    {
        QFETCH(QString, deleted);
        EditorFixture f;
        Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Gate"), .quantity = 1};
        f.poles->insertPole(p);
        auto editor = f.open(p.id);
        editor->setText(Text::notes, QStringLiteral("typed"));
        // Run on the database directly while the form is open, so the editor gets no word of it
        // and still holds the id of a row that is gone.
        f.audit.database.database().prepare(deleted).bind(1, p.id).run();
        // Read after the deletion, so only what the save itself might queue could make a
        // difference. An entry for the missing pole would send out a row that this device no
        // longer has.
        const QStringList entries = f.audit.syncEntries();
        QSignalSpy notices(editor.get(), &PoleEditorController::notice);
        QSignalSpy finished(editor.get(), &PoleEditorController::finished);
        auto task = editor->save();
        QCoro::waitFor(task);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(),
            QStringLiteral(
                "Failed to save pole: it is no longer stored on this device (deleted on another device?)"));
        QCOMPARE(notices[0][1].toBool(), true);
        QVERIFY(!editor->isSaving());
        QCOMPARE(editor->text(Text::notes), QStringLiteral("typed"));
        QCOMPARE(f.audit.syncEntries(), entries);
        // The save must not insert the pole anew either: an update that finds no row is reported
        // and does not turn into an insertion.
        QVERIFY(!f.audit.database.poleById(p.id));
    }

    // Reopening a saved pole gives the form it was saved from.
    void reopeningASavedPoleGivesTheSameForm_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("floodSettingsOnly");
        // The edit does nothing here. The flag makes the test store a pole that has a flood count
        // and settings but no flood rows, so the floods are made on opening and written by the
        // save.
        QTest::newRow("with flood settings only") << Edit([](PoleEditorController&) {}) << true;
        QTest::newRow("with floods") << Edit([](PoleEditorController& e) {
            e.addFlood();
            e.addFlood();
            PoleFlood flood = e.floods()[1];
            flood.voltage = PoleVoltage::other;
            // Only the second flood gets a voltage text of its own. The pole's columns describe
            // the first flood, so this value can return only through the flood's own row.
            flood.customVoltage = QStringLiteral("440V");
            flood.wattage = 150;
            e.changeFlood(flood);
        }) << false;
        // The candidates consist of the fixture that the test adds before opening the editor;
        // without it this row would compare two empty lists.
        QTest::newRow("with assignments")
            << Edit([](PoleEditorController& e) { e.setAssignedFixtures(e.assignmentCandidates()); })
            << false;
        QTest::newRow("with custom colour temperatures") << Edit([](PoleEditorController& e) {
            e.updateForm([](Pole& p) { p.headColorTemp = ColorTemperature::other; });
            e.setText(Text::customColorTemp, QStringLiteral("3800K"));
            e.addFlood();
            PoleFlood flood = e.floods()[0];
            flood.customColorTemp = QStringLiteral("2200K");
            e.changeFlood(flood);
        }) << false;
        QTest::newRow("everything else") << Edit([](PoleEditorController& e) {
            e.updateForm([](Pole& p) {
                p.material = PoleMaterial::other;
                p.shape = PoleShape::square;
                p.isTapered = true;
                p.poleMountingOptions = {PoleMountingOption::yoke, PoleMountingOption::other};
                p.headSensors = {SensorType::daylight, SensorType::occupancy};
                p.headHasEmergency = true;
                p.hasPhotocell = true;
                p.photocellIndividual = false;
                p.headVoltage = PoleVoltage::other;
            });
            e.setText(Text::customMaterial, QStringLiteral("Cast Iron"));
            e.setText(Text::width, QStringLiteral("4.25"));
            // A stored 30 is shown as "30.0", so this text reads the same before the save and
            // after reopening. The width 4.25 and the wattage 0.5 are likewise typed the way they
            // are shown.
            e.setText(Text::height, QStringLiteral("30.0"));
            e.setText(Text::wattage, QStringLiteral("0.5"));
            e.setText(Text::customVoltage, QStringLiteral("440V"));
            e.setText(Text::customMountingOption, QStringLiteral("Davit"));
            e.setText(Text::bottomCircumference, QStringLiteral("20\""));
            e.setText(Text::otherDamage, QStringLiteral("dented"));
            e.setText(Text::quantity, QStringLiteral("4"));
            // The reading is finished before the part number is typed, so no answer can arrive
            // afterwards and change it.
            QCoro::waitFor(e.onPoleLabelPhoto(QStringLiteral("/docs/pole_1.jpg")));
            e.setPolePartNumber(QStringLiteral("P/N: X1"));
        }) << false;
    }
    void reopeningASavedPoleGivesTheSameForm()
    {
        QFETCH(Edit, edit);
        QFETCH(bool, floodSettingsOnly);
        EditorFixture f;
        f.addFixture(QStringLiteral("Gate light"));
        std::optional<QString> seeded;
        if (floodSettingsOnly) {
            Pole p{.areaId = f.audit.exteriorId, .spaceName = QStringLiteral("Lot"), .quantity = 1};
            p.floodsPerPole = 3;
            p.floodTechnology = PoleLightTechnology::hid;
            p.floodWattage = 175;
            f.poles->insertPole(p);
            seeded = p.id;
        }
        auto editor = f.open(seeded);
        editor->setText(Text::spaceName, QStringLiteral("Lot"));
        edit(*editor);
        const QString id = f.saveNew(*editor);
        QVERIFY(!id.isEmpty());
        // Taken from the editor after its save, so that it is compared as an already stored pole
        // with the freshly loaded one, ids included.
        const FormSnapshot saved = FormSnapshot::of(*editor);
        const FormSnapshot reopened = FormSnapshot::of(*f.open(id));
        QCOMPARE(reopened.texts, saved.texts);
        QCOMPARE(reopened.form, saved.form);
        QCOMPARE(reopened.assigned, saved.assigned);
        QCOMPARE(reopened.floods.size(), saved.floods.size());
        // Floods are matched by position, which checks their order too. The sizes were compared
        // first, so the index stays inside both lists.
        for (qsizetype i = 0; i < saved.floods.size(); ++i) {
            PoleFlood a = saved.floods[i];
            // These two values are settled by the save: a flood's row carries the pole's id and
            // the time of saving. The expected copy is given both, and every other field, the
            // flood's id among them, has to match as it is.
            a.poleId = id;
            a.updatedAt = kNow;
            QCOMPARE(reopened.floods[i], a);
        }
    }
};

// Supplies main with an application object, which the waiting on coroutines, timers and network
// replies needs for its event loop. The class is declared in this source file and not in a header,
// so the code moc generates for it has to be included after it.
QTEST_MAIN(TestPoleEditorController)
#include "tst_poleeditorcontroller.moc"

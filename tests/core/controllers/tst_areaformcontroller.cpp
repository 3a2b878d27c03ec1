/*
 * Drives AreaFormController directly, with no widgets, and checks what it shows and what submit
 * returns. Before each test a new PhotoFiles and a small source JPEG are set up in a temporary
 * folder, and the form helper builds controllers on top of them. A test then sets the kind, texts
 * and choices, and reads back labels and errors or the Area from submit. Some tests start from an
 * existing Area, and one feeds a submitted Area into a second form to prove that a round trip
 * loses nothing.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/controllers/AreaFormController.h"
#include "core/photos/PhotoFiles.h"

// The area form without widgets: titles by kind, validation, the area each kind results in, and the
// panel photos stored and numbered as the form takes them.
class TestAreaFormController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced by init before each test and handed to every form the test builds, while m_dir is
    // one folder that lives as long as the test object. Files stored by an earlier test can
    // therefore still be on disk, so tests should check the form's own list, not count files in
    // the folder.
    std::shared_ptr<PhotoFiles> m_files;
    QString m_source;

    // With no editing area the form starts a new one; with an area it edits that one. Pass
    // std::nullopt as projectName to get a form without a project name, since leaving the argument
    // out gives the default name.
    std::unique_ptr<AreaFormController> form(std::optional<Area> editing = {},
        std::optional<QString> projectName = QStringLiteral("Main Street Plaza"))
    {
        return std::make_unique<AreaFormController>(QStringLiteral("audit-1"), projectName, editing, m_files);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function, and skips that function if a check in here
    // fails.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_files = std::make_shared<PhotoFiles>(
            PhotoFiles::Options{.documentsFolder = m_dir.filePath("Documents")});
        m_source = m_dir.filePath(QStringLiteral("source.jpg"));
        // A real, decodable image is written so that storing it as a photo can succeed.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        QVERIFY(image.save(m_source, "JPG"));
    }

    void titlesFollowTheKind()
    {
        auto f = form();
        QCOMPARE(f->title(), QStringLiteral("New Interior Area"));
        QCOMPARE(f->areaType(), AreaType::interior);
        QCOMPARE(f->nameLabel(), QStringLiteral("AREA NAME"));
        // The spy is attached after the form is built, so the count of 1 covers the one
        // setAreaType call only.
        QSignalSpy changed(f.get(), &AreaFormController::changed);
        f->setAreaType(AreaType::electricalPanel);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f->title(), QStringLiteral("New Electrical Panel"));
        QCOMPARE(f->subtitle(), QStringLiteral("Add an electrical panel"));
        QCOMPARE(f->nameLabel(), QStringLiteral("PANEL NAME"));
        f->setAreaType(AreaType::exterior);
        QCOMPARE(f->title(), QStringLiteral("New Exterior Area"));
        QCOMPARE(f->nameHint(), QStringLiteral("e.g., Parking Lot A"));

        auto edit = form(Area{.name = QStringLiteral("Main"), .areaType = AreaType::electricalPanel});
        QCOMPARE(edit->title(), QStringLiteral("Edit Panel"));
        QCOMPARE(edit->subtitle(), QStringLiteral("Update panel details"));
        // The edit titles follow the kind chosen now, not the kind the area was opened with.
        edit->setAreaType(AreaType::interior);
        QCOMPARE(edit->title(), QStringLiteral("Edit Area"));
        QCOMPARE(edit->subtitle(), QStringLiteral("Update area details"));
    }

    void blankNameIsRefused()
    {
        auto f = form();
        f->setText(AreaFormController::Text::name, QStringLiteral("   "));
        QVERIFY(!f->submit());
        QCOMPARE(f->nameError(), QStringLiteral("Area name is required"));
        // The error from the refused submit stays, but its wording follows the new kind without
        // another submit. Typing a usable name then clears it at once.
        f->setAreaType(AreaType::electricalPanel);
        QCOMPARE(f->nameError(), QStringLiteral("Panel name is required"));
        f->setText(AreaFormController::Text::name, QStringLiteral("Main"));
        QVERIFY(!f->nameError());
    }

    void newAreasOfEachKind()
    {
        auto exterior = form();
        exterior->setAreaType(AreaType::exterior);
        exterior->setText(AreaFormController::Text::name, QStringLiteral("  Lot A "));
        exterior->setText(AreaFormController::Text::description, QStringLiteral("  North Parking "));
        const Area lot = *exterior->submit();
        QCOMPARE(lot.projectId, QStringLiteral("audit-1"));
        QCOMPARE(lot.name, QStringLiteral("Lot A"));
        QCOMPARE(lot.description, QStringLiteral("North Parking"));
        QVERIFY(!lot.floor && !lot.panelVoltage && !lot.customPanelVoltage && !lot.breakers);
        // A non-panel area still carries panel defaults: no surge protection, and interior set to
        // true.
        QVERIFY(!lot.hasSurgeProtection && lot.panelIsInterior && lot.panelPhotoUrls.isEmpty());

        auto panel = form();
        panel->setAreaType(AreaType::electricalPanel);
        panel->setText(AreaFormController::Text::name, QStringLiteral("Main"));
        panel->setPanelVoltage(PanelVoltage::other);
        panel->setText(AreaFormController::Text::customVoltage, QStringLiteral(" 208V/3 "));
        // The typed 150A belongs to the choice "other". Picking a200 afterwards must leave
        // customPanelAmperage unset in the result, while the voltage stays on "other" and keeps
        // its trimmed text, 208V/3.
        panel->setPanelAmperage(PanelAmperage::other);
        panel->setText(AreaFormController::Text::customAmperage, QStringLiteral("150A"));
        panel->setPanelAmperage(PanelAmperage::a200);
        panel->setPanelPhase(PanelPhase::threePhase);
        panel->setPanelIsInterior(false);
        panel->setText(AreaFormController::Text::breakers, QStringLiteral("20A x 10"));
        const Area main = *panel->submit();
        QCOMPARE(main.panelVoltage, PanelVoltage::other);
        QCOMPARE(main.customPanelVoltage, QStringLiteral("208V/3"));
        QCOMPARE(main.panelAmperage, PanelAmperage::a200);
        QVERIFY(!main.customPanelAmperage);
        QCOMPARE(main.panelPhase, PanelPhase::threePhase);
        QVERIFY(!main.panelIsInterior);
        QCOMPARE(main.breakers, QStringLiteral("20A x 10"));
        QVERIFY(!main.panelNotes);

        // Other with nothing typed keeps an empty text, which the panel labels then show.
        auto empty = form();
        empty->setAreaType(AreaType::electricalPanel);
        empty->setText(AreaFormController::Text::name, QStringLiteral("B"));
        empty->setPanelVoltage(PanelVoltage::other);
        // The comparison with an empty string fails for an unset optional, so this tells "other
        // with no text" from "no custom voltage".
        QCOMPARE(empty->submit()->customPanelVoltage, QString(""));
    }

    void editClearsWhatWasEmptied()
    {
        Area panel{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Main"),
            .areaType = AreaType::electricalPanel,
            .floor = QStringLiteral("B1")};
        panel.panelVoltage = PanelVoltage::other;
        panel.customPanelVoltage = QStringLiteral("208V");
        panel.breakers = QStringLiteral("20A x 4");
        panel.panelNotes = QStringLiteral("Old note");
        panel.hasSurgeProtection = true;
        panel.panelPhotoUrls = {QStringLiteral("/p/1.jpg")};
        panel.photoUrls = {QStringLiteral("/p/area.jpg")};
        auto f = form(panel);
        // Both ways of emptying a field must end as an unset value: a null string for the floor,
        // and blanks only for the notes.
        f->setText(AreaFormController::Text::floor, QString());
        f->setText(AreaFormController::Text::notes, QStringLiteral("   "));
        f->setPanelVoltage(PanelVoltage::v480);
        const Area edited = *f->submit();
        // Whatever the form does not edit has to come through from the original area, such as its
        // id, creation time and general photos.
        QCOMPARE(edited.id, panel.id);
        QCOMPARE(edited.createdAt, panel.createdAt);
        QCOMPARE(edited.photoUrls, panel.photoUrls);
        QVERIFY(!edited.floor);
        QVERIFY(!edited.panelNotes);
        QCOMPARE(edited.panelVoltage, PanelVoltage::v480);
        QVERIFY(!edited.customPanelVoltage);
        // Breakers were never touched, so an edit must keep the value loaded from the area.
        QCOMPARE(edited.breakers, QStringLiteral("20A x 4"));
    }

    // A type change drops nothing: the panel's values and photos stay with the area, and changing it
    // back to a panel shows them again.
    void typeChangeKeepsThePanel()
    {
        Area panel{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Main"),
            .areaType = AreaType::electricalPanel};
        panel.panelVoltage = PanelVoltage::other;
        panel.customPanelVoltage = QStringLiteral("208V");
        panel.panelAmperage = PanelAmperage::a200;
        panel.panelPhase = PanelPhase::threePhase;
        panel.breakers = QStringLiteral("20A x 4");
        panel.panelNotes = QStringLiteral("Behind the door");
        panel.hasSurgeProtection = true;
        panel.panelIsInterior = false;
        panel.panelPhotoUrls = {QStringLiteral("/p/1.jpg"), QStringLiteral("acme/a/b/panel/b/2.jpg")};
        auto retyped = form(panel);
        retyped->setAreaType(AreaType::interior);
        const Area interior = *retyped->submit();
        QCOMPARE(interior.areaType, AreaType::interior);

        // The second form knows the panel only through the interior area just submitted, so any
        // panel value dropped by that submit would be missing here. The photo paths are already
        // listed before the kind is set back.
        auto back = form(interior);
        QCOMPARE(back->panelPhotoPaths(), panel.panelPhotoUrls);
        back->setAreaType(AreaType::electricalPanel);
        Area restored = *back->submit();
        // Copying updatedAt lets the whole areas be compared while leaving that one field out of
        // the check. Every other field that Area's equality covers must survive both submits.
        restored.updatedAt = panel.updatedAt;
        QCOMPARE(restored, panel);
    }

    void panelPhotosAreNumberedByTheList()
    {
        auto f = form(std::nullopt, std::nullopt);
        f->setAreaType(AreaType::electricalPanel);
        QVERIFY(f->storePanelPhoto(m_source));
        QVERIFY(f->storePanelPhoto(m_source));
        QCOMPARE(f->panelPhotoPaths().size(), 2);
        QVERIFY(f->panelPhotoPaths().at(0).contains(QStringLiteral("_PANEL_001_")));
        QVERIFY(f->panelPhotoPaths().at(1).contains(QStringLiteral("_PANEL_002_")));
        // Without names, the area is "Panel" and the audit "Project".
        QVERIFY(QFileInfo(f->panelPhotoPaths().at(0))
                    .fileName()
                    .startsWith(QStringLiteral("Project_Panel_Panel_PANEL_001_")));
        const QString first = f->panelPhotoPaths().at(0);
        // Removal takes the photo off the list but leaves its file on disk. The next number comes
        // from the list's length: two photos less one leaves one, so the next is 002 again, not
        // 003.
        f->removePanelPhoto(0);
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(f->storePanelPhoto(m_source));
        QVERIFY(f->panelPhotoPaths().at(1).contains(QStringLiteral("_PANEL_002_")));

        // A source that does not exist gives an error with a message, and the list keeps its two
        // entries.
        const Result<QString> refused = f->storePanelPhoto(m_dir.filePath(QStringLiteral("missing.jpg")));
        QVERIFY(!refused);
        QVERIFY(!refused.error().message.isEmpty());
        QCOMPARE(f->panelPhotoPaths().size(), 2);
        // submit refuses a blank name, so one is set first. The photos were stored before that,
        // and their paths are handed over unchanged.
        f->setText(AreaFormController::Text::name, QStringLiteral("Main"));
        QCOMPARE(f->submit()->panelPhotoUrls, f->panelPhotoPaths());
    }
};

// The guiless main creates a QCoreApplication, so no display is needed; QImage works without one.
// The moc include has to follow the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestAreaFormController)
#include "tst_areaformcontroller.moc"

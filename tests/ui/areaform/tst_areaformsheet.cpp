/*
 * Drives a real AreaFormSheet in a plain window with mouse and key events, and checks what it
 * shows, where the focus goes and which Area it returns. init() builds a database, a provider
 * container and a window for each test. openSheet() starts the coroutine that shows the sheet,
 * catches the sheet through the modal responder and waits until it has risen. It returns the sheet
 * with a shared slot, which the coroutine fills once the sheet closes. The coroutines stay in
 * m_pending until a test waits for one or cleanup() drops them.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/CoreProviders.h"
#include "support/FocusWalk.h"
#include "support/VisibleTexts.h"
#include "support/screens/ScreenHarness.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/overlays/SnackBarHost.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppIcons.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

// The area form as a person meets it: what each kind shows, the name's error, the keyboard path to a
// new area, and panel photos added from the gallery.
class TestAreaFormSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew for each test, but over the same folders in m_dir, which lives as long as the test
    // object; files one test leaves there are still there for the next.
    std::unique_ptr<DatabaseService> m_database;
    // Holds the plain pointer to m_database through an override, so it has to go before the
    // database does.
    std::unique_ptr<ProviderContainer> m_providers;
    std::unique_ptr<QWidget> m_window;
    // A small but real JPEG that init() writes; tests list it several times to stand for several
    // picked photos.
    QString m_photo;

    // The services the providers give, with the gallery picker replaced by one that answers at
    // once with the given paths, so no dialog opens.
    AreaFormSheet::Services services(QStringList picks = {})
    {
        AreaFormSheet::Services s = areaFormServices(*m_providers);
        // The paths are captured by value because the sheet calls the picker long after this
        // method has returned.
        s.sources.pick = [picks](QWidget*) { return picks; };
        return s;
    }

    // The sheet over the test window once it has risen into place (null if it never does); its result
    // once it closes.
    std::pair<AreaFormSheet*, std::shared_ptr<std::optional<Area>>> openSheet(
        AreaFormSheet::Services s, std::optional<Area> area = {})
    {
        // Shared with the coroutine, which writes to it after this method has returned; it stays
        // empty for as long as the sheet is open.
        auto result = std::make_shared<std::optional<Area>>();
        AreaFormSheet* shown = nullptr;
        // Shared rather than a local captured by reference: if the wait below gives up, the route
        // may still report its opening later.
        auto risen = std::make_shared<bool>(false);
        setModalResponder([&shown, risen](QWidget* content) -> std::optional<QVariant> {
            // Gives null for any other kind of modal content, so the caller's check of the sheet
            // fails instead of working on the wrong widget.
            shown = qobject_cast<AreaFormSheet*>(content);
            // The route starts rising as it is handed here, so its end cannot have passed yet.
            QObject::connect(
                ModalRoute::of(content), &ModalRoute::opened, content, [risen] { *risen = true; });
            // No answer is given for the sheet, so it stays open for the test to operate.
            return std::nullopt;
        });
        // The lambda captures nothing and takes everything as parameters, because parameters are
        // kept in the coroutine's frame while captures would die with the temporary lambda at the
        // first suspension.
        auto task = [](QWidget* from, AreaFormSheet::Services services, std::optional<Area> edited,
                        std::shared_ptr<std::optional<Area>> out) -> QCoro::Task<> {
            QCoro::Task<std::optional<Area>> showing = showAreaFormSheet(from, std::move(services),
                QStringLiteral("audit-1"), QStringLiteral("Main Street Plaza"), edited);
            *out = co_await showing;
        }(m_window.get(), std::move(s), std::move(area), result);
        // Lets events already due run while the responder is still installed; it refers to the
        // local variable shown, so it must be removed before this method returns.
        QTest::qWait(0);
        setModalResponder({});
        m_pending.push_back(std::move(task));
        if (!QTest::qWaitFor([risen] { return *risen; }, 5000))
            shown = nullptr;
        return {shown, result};
    }

    // One task for each sheet a test opens; the last belongs to the sheet opened latest.
    std::vector<QCoro::Task<>> m_pending;

    // Grabs the whole window, not just the sheet, once its animations have settled. False means
    // that the file could not be written or that there was no sheet.
    bool savePicture(QWidget* sheet, const QString& name)
    {
        QTest::qWait(300);
        ScreenHarness::settleAnimations(*m_window);
        // Saving an image does not create missing folders.
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        return m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + name) && sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // From here on QStandardPaths answers with Qt's test locations, not the user's own
        // application folders.
        QStandardPaths::setTestModeEnabled(true);
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // A failed check in here makes Qt Test skip the test function that would follow.
    void init()
    {
        // Created before the container, whose override takes the pointer to it.
        m_database = std::make_unique<DatabaseService>(DatabaseService::Options{
            m_dir.filePath(QStringLiteral("db")), m_dir.filePath(QStringLiteral("old"))});
        // Photos stored by the sheet land under m_dir too, and vanish with it.
        m_providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            localDbProvider.overrideWithValue(m_database.get()),
            photoFilesProvider.overrideWithValue(std::make_shared<PhotoFiles>(
                PhotoFiles::Options{.documentsFolder = m_dir.filePath("Documents")})),
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 900);
        m_window->show();
        m_photo = m_dir.filePath(QStringLiteral("pick.jpg"));
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(m_photo, "JPG"));
    }

    void cleanup()
    {
        setModalResponder({});
        // The sheet is a descendant of the window, so it is destroyed here while the providers and
        // the database behind its services still exist.
        m_window.reset();
        m_pending.clear();
        // Before the database, to which the container still points.
        m_providers.reset();
        m_database.reset();
    }

    // At 1020 x 790 the sheet ran past the window's right edge.
    void fitsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1020 x 790") << QSize(1020, 790);
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(360, 740);
    }
    void fitsTheWindow()
    {
        QFETCH(QSize, window);
        // Resized before the sheet opens, so that the sheet is placed for this size from the
        // start.
        m_window->resize(window);
        QTest::qWait(0);
        auto [sheet, result] = openSheet(services());
        QVERIFY(sheet);
        // The sheet's rectangle in the window's coordinates; touching the window's edges still
        // counts as inside.
        const QRect placed(sheet->mapTo(m_window.get(), QPoint(0, 0)), sheet->size());
        QVERIFY2(m_window->rect().contains(placed),
            qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())
                           .arg(window.width())
                           .arg(window.height())));
    }

    // The sheet is as tall as the fields of the type chosen, within the window's bounds: a panel chosen
    // in a new area's sheet stayed at the interior form's height, a scrolling strip of the window.
    void heightFollowsTheTypeChosen_data()
    {
        QTest::addColumn<QSize>("window");
        // The height bounds are written out as numbers for each window, so that the test does not
        // take them from the code it checks.
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("1280 x 800") << QSize(1280, 800) << 320 << 760;
        QTest::newRow("360 x 740") << QSize(360, 740) << 370 << 681;
    }
    void heightFollowsTheTypeChosen()
    {
        QFETCH(QSize, window);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        m_window->resize(window);
        QTest::qWait(0);
        auto [sheet, result] = openSheet(services());
        QVERIFY(sheet);
        const int interior = sheet->height();
        // In the window 800 high, a preferred height of 300 would give 320, one of 500 would stay
        // 500, and one of 900 would give 760.
        QCOMPARE(interior, qBound(lowest, sheet->preferredHeight(), highest));
        QTest::mouseClick(
            sheet->findChild<TintedBox*>(QStringLiteral("area_form_type_panel")), Qt::LeftButton);
        // Both sides are evaluated again at each try, so the preferred height may still change
        // while the panel's fields are laid out.
        QTRY_COMPARE(sheet->height(), qBound(lowest, sheet->preferredHeight(), highest));
        // The panel has to rise above 450 in the window 800 high, and above 416 in the one 740
        // high.
        QVERIFY2(sheet->height() > window.height() * 9 / 16, qPrintable(QString::number(sheet->height())));
        // The width in the name keeps the two rows from overwriting each other's picture.
        QVERIFY(savePicture(sheet, QStringLiteral("area_form_panel_%1.png").arg(window.width())));
        // The sheet's lower edge still sits on the window's bottom after growing, so the added
        // height went upwards.
        QCOMPARE(sheet->mapTo(m_window.get(), QPoint(0, sheet->height())).y(), window.height());
        QTest::mouseClick(
            sheet->findChild<TintedBox*>(QStringLiteral("area_form_type_interior")), Qt::LeftButton);
        QTRY_COMPARE(sheet->height(), interior);
    }

    void newAreaByKeyboard()
    {
        auto [sheet, result] = openSheet(services());
        QVERIFY(sheet);
        QVERIFY(savePicture(sheet, QStringLiteral("area_form_new_interior.png")));
        const QStringList texts = visibleTexts(sheet);
        QVERIFY(texts.contains(QStringLiteral("New Interior Area")));
        QVERIFY(texts.contains(QStringLiteral("FLOOR / LEVEL")));
        QVERIFY(!texts.contains(QStringLiteral("DESCRIPTION")));
        QVERIFY(texts.contains(QStringLiteral("Create")));
        auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("area_form_name"));
        // The name has the focus without a click, though perhaps only some events after the sheet
        // has opened.
        QTRY_VERIFY(name->hasFocus());
        // Enter with a blank name keeps the sheet and says why.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(sheet->findChild<PlainLabel*>(QStringLiteral("area_form_name_error"))->fullText(),
            QStringLiteral("Area name is required"));
        QVERIFY(!result->has_value());
        QTest::keyClicks(name, QStringLiteral("Warehouse"));
        // Typing alone takes the error away, without another attempt to save.
        QVERIFY(!sheet->findChild<PlainLabel*>(QStringLiteral("area_form_name_error"))->isVisibleTo(sheet));
        // Tab to the floor, then Enter there creates the area.
        QTest::keyClick(name, Qt::Key_Tab);
        auto* floor = sheet->findChild<QLineEdit*>(QStringLiteral("area_form_floor"));
        // On failure the message names the widget that has the focus instead, or "none".
        QTRY_VERIFY2(floor->hasFocus(),
            qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                        + QLatin1Char(' ') + QApplication::focusWidget()->metaObject()->className()
                                                   : QStringLiteral("none")));
        // The spaces around the word are there to be trimmed: " Basement " must come back as
        // "Basement".
        QTest::keyClicks(floor, QStringLiteral(" Basement "));
        QTest::keyClick(floor, Qt::Key_Return);
        // The result arrives only when the sheet has closed and its coroutine has resumed, hence
        // the retries.
        QTRY_VERIFY(result->has_value());
        QCOMPARE((*result)->name, QStringLiteral("Warehouse"));
        QCOMPARE((*result)->floor, QStringLiteral("Basement"));
        QCOMPARE((*result)->projectId, QStringLiteral("audit-1"));
    }

    void panelFieldsAndGalleryPhotos()
    {
        const QString missing = m_dir.filePath(QStringLiteral("gone.jpg"));
        // The order matters: the good photo after the missing one shows that adding stops at the
        // failure, as going on would store three. The same file picked twice counts as two photos.
        auto [sheet, result] = openSheet(services({m_photo, m_photo, missing, m_photo}));
        QVERIFY(sheet);
        QTest::mouseClick(
            sheet->findChild<TintedBox*>(QStringLiteral("area_form_type_panel")), Qt::LeftButton);
        QStringList texts = visibleTexts(sheet);
        QVERIFY(texts.contains(QStringLiteral("New Electrical Panel")));
        QVERIFY(texts.contains(QStringLiteral("Add an electrical panel")));
        QVERIFY(texts.contains(QStringLiteral("PANEL NAME")));
        QVERIFY(texts.contains(QStringLiteral("Tap + Add to capture panel photos")));
        QVERIFY(
            !sheet->findChild<QLineEdit*>(QStringLiteral("area_form_custom_voltage"))->isVisibleTo(sheet));
        auto* voltage = sheet->findChild<QComboBox*>(QStringLiteral("area_form_voltage"));
        QCOMPARE(voltage->count(), 9);
        QCOMPARE(voltage->itemText(8), QStringLiteral("Other"));
        // Set on the controller, not in the combo box, so this also checks that the sheet follows
        // its controller.
        sheet->controller()->setPanelVoltage(PanelVoltage::other);
        QVERIFY(sheet->findChild<QLineEdit*>(QStringLiteral("area_form_custom_voltage"))->isVisibleTo(sheet));

        // Two stored, the missing one refused with its reason, the rest of the pick not stored.
        QCoro::waitFor(sheet->addPhotos(PhotoSource::gallery));
        QCOMPARE(sheet->controller()->panelPhotoPaths().size(), 2);
        // A refused photo must not leave the form busy.
        QVERIFY(!sheet->controller()->isBusy());
        QVERIFY(!SnackBarHost::of(m_window.get())->currentText().isEmpty());
        auto* notice = SnackBarHost::of(m_window.get())
                           ->current()
                           ->findChild<QLabel*>(QStringLiteral("snack_bar_text"));
        QCOMPARE(notice->palette().color(QPalette::WindowText), QColor(AppColors::error));
        int thumbnails = 0;
        // The search also finds hidden thumbnails, so only those shown within the sheet are
        // counted.
        for (QWidget* photo : sheet->findChildren<QWidget*>(QStringLiteral("area_form_photo")))
            thumbnails += photo->isVisibleTo(sheet) ? 1 : 0;
        QCOMPARE(thumbnails, 2);
        QVERIFY(!sheet->findChild<PlainLabel*>(QStringLiteral("area_form_photo_hint"))->isVisibleTo(sheet));
        QVERIFY(savePicture(sheet, QStringLiteral("area_form_panel.png")));

        QTest::mouseClick(
            sheet->findChild<TintedBox*>(QStringLiteral("area_form_remove_photo_0")), Qt::LeftButton);
        QCOMPARE(sheet->controller()->panelPhotoPaths().size(), 1);
        sheet->findChild<QLineEdit*>(QStringLiteral("area_form_name"))->setFocus();
        QTest::keyClicks(
            sheet->findChild<QLineEdit*>(QStringLiteral("area_form_name")), QStringLiteral("Main"));
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("area_form_save")), Qt::LeftButton);
        // The panel is created although Other is chosen and its voltage field was left untouched.
        QTRY_VERIFY(result->has_value());
        QCOMPARE((*result)->areaType, AreaType::electricalPanel);
        QCOMPARE((*result)->panelPhotoUrls.size(), 1);
        QCOMPARE((*result)->customPanelVoltage, QString(""));
    }

    // By Tab alone through a panel with photos: the photos' remove badges come before Cancel and Create,
    // and Enter presses the buttons as Space does.
    void keyboardWalkOfAPanel()
    {
        auto [sheet, result] = openSheet(services({m_photo, m_photo}));
        QVERIFY(sheet);
        sheet->controller()->setAreaType(AreaType::electricalPanel);
        QCoro::waitFor(sheet->addPhotos(PhotoSource::gallery));
        QCOMPARE(sheet->controller()->panelPhotoPaths().size(), 2);
        // A snack bar would be part of the window that is walked below.
        hideCurrentSnackBar(m_window.get());
        // Widgets get the keyboard focus only in the active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        sheet->findChild<QWidget*>(QStringLiteral("area_form_name"))->setFocus(Qt::TabFocusReason);
        const TabWalk walk = walkTabStops(m_window.get(), 80);
        const QString stops = walk.stops.join(u' ');
        const auto at = [&walk](const char* name) { return walk.stops.indexOf(QString::fromLatin1(name)); };
        // Presence is checked before order because a missing stop has index -1, which would pass
        // as coming before any other: without an add button, -1 < 0 would still hold.
        for (const char* name : {"area_form_add_photo", "area_form_remove_photo_0",
                 "area_form_remove_photo_1", "area_form_cancel", "area_form_save"})
            QVERIFY2(
                at(name) >= 0, qPrintable(QString::fromLatin1(name) + QStringLiteral(" not in: ") + stops));
        QVERIFY2(at("area_form_add_photo") < at("area_form_remove_photo_0")
                && at("area_form_remove_photo_0") < at("area_form_remove_photo_1")
                && at("area_form_remove_photo_1") < at("area_form_cancel")
                && at("area_form_cancel") < at("area_form_save"),
            qPrintable(stops));
        QVERIFY2(walk.enterDoesNotPress.isEmpty(), qPrintable(walk.enterDoesNotPress.join(u' ')));
        QVERIFY2(walk.spaceDoesNotPress.isEmpty(), qPrintable(walk.spaceDoesNotPress.join(u' ')));
        // The walk passes the save button, and still no area may have come out of it.
        QVERIFY(!result->has_value());
    }

    // A chosen segment fades to its tint over about 150 ms instead of jumping; the one left fades out.
    void segmentsFadeToTheirChoice()
    {
        auto [sheet, result] = openSheet(services());
        QVERIFY(sheet);
        auto* interior = sheet->findChild<TintedBox*>(QStringLiteral("area_form_type_interior"));
        auto* exterior = sheet->findChild<TintedBox*>(QStringLiteral("area_form_type_exterior"));
        QTRY_VERIFY(exterior->isVisible());
        // Opacity is compared in whole percent, since a colour stores its alpha rounded and 0.15
        // need not come back exactly.
        QCOMPARE(qRound(interior->fill().alphaF() * 100), 15);
        QTest::mouseClick(exterior, Qt::LeftButton);
        // Read straight after the click, when the fade has barely begun: the new segment is still
        // almost clear and the old one keeps most of its 15 percent.
        QVERIFY2(exterior->fill().alphaF() < 0.05, qPrintable(QString::number(exterior->fill().alphaF())));
        QVERIFY(interior->fill().alphaF() > 0.10);
        QTRY_COMPARE(qRound(exterior->fill().alphaF() * 100), 15);
        // Two fades of their own: on a busy machine the one left may end a frame later.
        QTRY_COMPARE(qRound(interior->fill().alphaF() * 100), 0);
        QVERIFY(!result->has_value());
    }

    // The breakers show two whole lines and the notes three, without a scroll bar.
    void panelTextsShowTheirLines()
    {
        Area panel{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Main"),
            .areaType = AreaType::electricalPanel};
        // Exactly two lines here and three in the notes, as many as each field must show; a longer
        // text could rightly scroll.
        panel.breakers = QStringLiteral("20A x 10\n30A x 4");
        panel.panelNotes = QStringLiteral("Rust on the door\nLabel faded\nCover loose");
        auto [sheet, result] = openSheet(services(), panel);
        QVERIFY(sheet);
        QVERIFY(savePicture(sheet, QStringLiteral("area_form_panel_texts.png")));
        for (const char* name : {"area_form_breakers", "area_form_notes"}) {
            auto* edit = sheet->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
            QVERIFY2(edit && edit->isVisibleTo(sheet), name);
            // A maximum of 0 means there is nothing to scroll to; this edit scrolls by lines, so 1
            // would mean one line out of view.
            QTRY_COMPARE(edit->verticalScrollBar()->maximum(), 0);
        }
        QVERIFY(!result->has_value());
    }

    void editingAnAreaSaysSoAndCancelReturnsNothing()
    {
        Area lot{.projectId = QStringLiteral("audit-1"),
            .name = QStringLiteral("Lot"),
            .areaType = AreaType::exterior,
            .description = QStringLiteral("North")};
        // Passing an area is what turns the sheet from creating to editing.
        auto [sheet, result] = openSheet(services(), lot);
        QVERIFY(sheet);
        const QStringList texts = visibleTexts(sheet);
        QVERIFY(texts.contains(QStringLiteral("Edit Area")));
        QVERIFY(texts.contains(QStringLiteral("Update area details")));
        QVERIFY(texts.contains(QStringLiteral("Save Changes")));
        QVERIFY(texts.contains(QStringLiteral("DESCRIPTION")));
        QVERIFY(savePicture(sheet, QStringLiteral("area_form_edit_exterior.png")));
        // The edit icon in the header, still after the sheet was laid out and resized.
        m_window->resize(700, 880);
        QTest::qWait(50);
        // fromUcs4 reads from an address, so the code point is put in a variable and read with
        // length 1.
        const char32_t edit = AppIcons::edit;
        auto* glyph = sheet->findChild<QWidget*>(QStringLiteral("area_form_icon"))->findChild<PlainLabel*>();
        QVERIFY(glyph);
        QCOMPARE(glyph->shownText(), QString::fromUcs4(&edit, 1));
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("area_form_cancel")), Qt::LeftButton);
        // Waits for the coroutine to end, so that the empty result below is final and not merely
        // still to come.
        QCoro::waitFor(std::move(m_pending.back()));
        // The task was moved from, so it leaves the list here.
        m_pending.pop_back();
        QVERIFY(!result->has_value());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below, or its
// meta-object would be missing at link time.
QTEST_MAIN(TestAreaFormSheet)
#include "tst_areaformsheet.moc"

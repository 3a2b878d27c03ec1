/*
 * Runs the sync status section with its real controller over fake engine, connectivity and photo
 * pass objects, and reads the result back from labels found by object name. Tests that show the
 * section first set the fake engine's status, failures or run time, then call showSection, which
 * builds page, controller and section in one new window. The controller and the test share the
 * same engine, so a test can change it or count its runs while the section is up. Fixture and
 * fakes are built anew before every test row, and the window is torn down after it.
 */
#include <QDir>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "core/controllers/SyncStatusSectionController.h"
#include "core/services/SyncController.h"
#include "support/AuditFixture.h"
#include "support/VisibleTexts.h"
#include "support/services/FakeConnectivityMonitor.h"
#include "support/services/FakePhotoPass.h"
#include "support/services/FakeSyncEngine.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/syncstatus/SyncErrorDetailsSheet.h"
#include "ui/syncstatus/SyncStatusSection.h"
#include "ui/theme/AppColors.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/CircularProgressIndicator.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TintedBox.h"

namespace {

// The card is expected to show just the first eight characters, "3f2a9c1e...", while the details
// sheet shows the whole id.
const QString kUuid = QStringLiteral("3f2a9c1e-7b4d-4e21-9a0f-5c8d2e6b1a47");

// The detail becomes the middle field of Error, the text that the details sheet offers for
// copying. Tests that don't look at it leave it at "x".
SyncError entryError(
    const QString& table, const QString& recordId, const QString& detail = QStringLiteral("x"))
{
    // A QDateTime made from date and time alone is local time, so the expected "Time: 2:07:09 PM"
    // doesn't depend on the machine's time zone.
    return SyncError::of(QStringLiteral("Failed to sync upsert"), Error{{}, detail, {}}, table, recordId,
        QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
}

// The ids differ only after their eighth character: "fixture-0-abcdef" and "fixture-9-abcdef" both
// shorten to "fixture-...", so one expected source text serves for every row.
QList<SyncError> entryErrors(int count)
{
    QList<SyncError> errors;
    for (int i = 0; i < count; ++i)
        errors << entryError(QStringLiteral("fixtures"), QStringLiteral("fixture-%1-abcdef").arg(i));
    return errors;
}

// Searches all levels below root and skips labels hidden somewhere between themselves and root. An
// empty list therefore means that no such label shows, and comparing with a one-entry list also
// proves there is no second one.
QStringList textsOf(QWidget* root, const QString& name)
{
    QStringList texts;
    for (PlainLabel* label : root->findChildren<PlainLabel*>(name)) {
        if (label->isVisibleTo(root))
            texts << label->fullText();
    }
    return texts;
}

// Takes the first match, hidden or not, and uses it directly, so a label of that name must exist.
QColor colorOf(QWidget* root, const QString& name)
{
    return root->findChild<PlainLabel*>(name)->palette().color(QPalette::WindowText);
}

} // namespace

// The section as a person sees it on the settings screen: the texts and colours of its rows, the error
// card for the failures the engine keeps, the details of one failure, and Sync Now by keyboard.
class TestSyncStatusSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<AuditFixture> m_fixture;
    std::shared_ptr<FakeSyncEngine> m_engine;
    std::shared_ptr<FakeConnectivityMonitor> m_connectivity;
    std::shared_ptr<FakePhotoPass> m_photos;
    // Owns the controller and the section through Qt parentage; the two raw pointers below are
    // valid only while this window lives.
    std::unique_ptr<QWidget> m_window;
    SyncStatusSectionController* m_state = nullptr;
    SyncStatusSection* m_section = nullptr;

    // The section on a page of the settings screen's width, under its header.
    void showSection(QSize window = {520, 640})
    {
        // The aliasing constructor with an empty owner gives a shared_ptr that points at the
        // fixture's queue but never deletes it. The fixture must therefore outlive the window,
        // which holds as cleanup drops the window before init replaces the fixture.
        std::shared_ptr<SyncQueue> queue(std::shared_ptr<SyncQueue>(), &m_fixture->queue);
        SyncStatusSectionController::Options options;
        options.settle = std::chrono::milliseconds(40);
        // QTRY_COMPARE polls in steps, so a "Synced" label that passed faster than one step would
        // be missed in syncNowByKeyboard.
        options.justSyncedFor = std::chrono::milliseconds(200);
        m_window = std::make_unique<QWidget>();
        // The style sheet below selects by this name. A rule without the selector would also paint
        // the background of the child widgets.
        m_window->setObjectName(QStringLiteral("page"));
        m_window->setStyleSheet(QStringLiteral("#page { background: #0D0D0D; }"));
        m_window->resize(window);
        auto* column = new QVBoxLayout(m_window.get());
        // Leaves the section 488 pixels in the default window: 520 less 16 on either side.
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(makePlainLabel(QStringLiteral("SYNC STATUS"), AppFonts::sansFont(12, 600),
            AppColors::textSecondary, m_window.get()));
        // The same engine goes to SyncController and to the section's controller, so a run started
        // through one is seen by the other.
        m_state = new SyncStatusSectionController(
            SyncStatusSectionController::Deps{std::make_shared<SyncController>(queue, m_engine), m_engine,
                m_connectivity, &m_fixture->settings, m_photos},
            options, m_window.get());
        m_section = new SyncStatusSection(m_state, m_window.get());
        column->addWidget(m_section);
        // Takes up the spare height, so that the section keeps its natural height at the top.
        column->addStretch();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Runs the event loop for 50 ms so that pending layout and painting reach the picture. The
    // output directory macro must be a string literal, since it is joined with "/" at compile
    // time. Pictures are only saved, not compared; false means that saving failed.
    bool savePicture(const QString& name)
    {
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        return m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + name);
    }

    // Searches below the section only and gives null for an unknown name. Parts of the details
    // sheet are looked up from the sheet itself.
    QWidget* child(const QString& name) const { return m_section->findChild<QWidget*>(name); }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // QtTest calls this before each data row too, so neither failures nor the run count carry over
    // from one row to the next.
    void init()
    {
        m_fixture = std::make_unique<AuditFixture>();
        m_fixture->signIn();
        m_engine = std::make_shared<FakeSyncEngine>();
        m_connectivity = std::make_shared<FakeConnectivityMonitor>();
        m_photos = std::make_shared<FakePhotoPass>();
    }

    void cleanup()
    {
        // The window goes first: it takes down the controller and section, which use the engine
        // and the fixture.
        m_window.reset();
        m_engine.reset();
    }

    // The colours are written out as numbers, so a changed theme value fails its row here.
    void rowsTellStatusLastSyncAndPending_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("idle") << SyncStatus::idle << "Up to date" << QColor(0xFF9E9E9E);
        QTest::newRow("syncing") << SyncStatus::syncing << "Syncing..." << QColor(0xFFD4A45A);
        QTest::newRow("success") << SyncStatus::success << "Synced" << QColor(0xFF4CAF50);
        QTest::newRow("error") << SyncStatus::error << "Error" << QColor(0xFFCF6679);
        QTest::newRow("offline") << SyncStatus::offline << "Offline" << QColor(0xFFFFA726);
    }

    // Never synced and nothing waiting, then a sync time and waiting entries.
    void rowsTellStatusLastSyncAndPending()
    {
        QFETCH(SyncStatus, status);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // Set before the section exists, so this checks the status read at start and not a later
        // change.
        m_engine->current = status;
        showSection();
        QCOMPARE(textsOf(m_section, "sync_status_text"), QStringList{text});
        QCOMPARE(colorOf(m_section, "sync_status_text"), colour);
        QCOMPARE(textsOf(m_section, "sync_last_sync"), QStringList{"Never"});
        QCOMPARE(textsOf(m_section, "sync_pending_count"), QStringList{"0"});
        QCOMPARE(colorOf(m_section, "sync_pending_count"), QColor(AppColors::textPrimary));

        // Loads, changes one field and saves, which keeps the other settings as they were.
        AppSettings s = m_fixture->settings.load();
        s.lastSyncAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
        m_fixture->settings.save(s);
        m_fixture->seedAudit();
        // The comparisons follow without waiting, so reload has to update the labels before it
        // returns.
        m_state->reload();
        QCOMPARE(textsOf(m_section, "sync_last_sync"), QStringList{"Mar 5, 2026 2:07 PM"});
        QCOMPARE(textsOf(m_section, "sync_pending_count"),
            QStringList{QString::number(m_fixture->queue.pendingCount())});
        // The count turns from the primary text colour at zero to orange once entries wait, so
        // seedAudit must leave at least one pending.
        QCOMPARE(colorOf(m_section, "sync_pending_count"), QColor(0xFFFFA726));
    }

    // The card needs both an error status and at least one failure: "none" lacks the failure, and
    // the last row lacks the status. Up to three failures are listed and the rest counted, so four
    // give "1 more error" and ten give "7 more errors".
    void errorCard_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QList<SyncError>>("errors");
        QTest::addColumn<QString>("title"); // empty: no card
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("more");
        const QString fixtureSource = QStringLiteral("fixtures / fixture-...");
        QTest::newRow("none") << SyncStatus::error << QList<SyncError>() << "" << QStringList() << "";
        QTest::newRow("one, a UUID record")
            << SyncStatus::error << QList<SyncError>{entryError("poles", kUuid)} << "Sync Error (1)"
            << QStringList{"poles / 3f2a9c1e..."} << "";
        QTest::newRow("four") << SyncStatus::error << entryErrors(4) << "Sync Errors (4)"
                              << QStringList{fixtureSource, fixtureSource, fixtureSource}
                              << "... and 1 more error";
        QTest::newRow("ten") << SyncStatus::error << entryErrors(10) << "Sync Errors (10)"
                             << QStringList{fixtureSource, fixtureSource, fixtureSource}
                             << "... and 7 more errors";
        // With a table but no record id, the source is the table name alone, without the slash.
        QTest::newRow("photo pass") << SyncStatus::error
                                    << QList<SyncError>{SyncError::of("Failed to sync photos",
                                           Error{{}, "no schema", {}}, QString("photo_upload_queue"), {}, {})}
                                    << "Sync Error (1)" << QStringList{"photo_upload_queue"} << "";
        // With neither table nor record the row has no source label at all, yet it still counts in
        // the title.
        QTest::newRow("whole run") << SyncStatus::error
                                   << QList<SyncError>{SyncError::of(
                                          "Sync failed", Error{{}, "disk I/O error", {}}, {}, {}, {})}
                                   << "Sync Error (1)" << QStringList() << "";
        // The photo pass failed in a run that otherwise succeeded: the status decides.
        QTest::newRow("errors, status success")
            << SyncStatus::success << entryErrors(1) << "" << QStringList() << "";
    }

    void errorCard()
    {
        QFETCH(SyncStatus, status);
        QFETCH(QList<SyncError>, errors);
        QFETCH(QString, title);
        QFETCH(QStringList, sources);
        QFETCH(QString, more);
        m_engine->current = status;
        m_engine->failures = errors;
        showSection();
        // The card widget must exist even when it is hidden, as its visibility is read through
        // this pointer.
        QWidget* card = child("sync_error_card");
        QCOMPARE(card->isVisibleTo(m_section), !title.isEmpty());
        // Visibility relative to the card ignores whether the card itself is hidden, so the label
        // checks below would mean nothing for a hidden one.
        if (title.isEmpty())
            return;
        QCOMPARE(textsOf(card, "sync_error_title"), QStringList{title});
        // Four failures give 3 rows, one gives 1; each row has a message and a details link.
        const int rows = static_cast<int>(std::min<qsizetype>(errors.size(), 3));
        QCOMPARE(textsOf(card, "sync_error_message").size(), rows);
        QCOMPARE(textsOf(card, "sync_error_message").first(), errors.first().message);
        QCOMPARE(textsOf(card, "sync_error_source"), sources);
        QCOMPARE(card->findChildren<TintedBox*>("sync_error_details").size(), rows);
        QCOMPARE(textsOf(card, "sync_errors_more"), more.isEmpty() ? QStringList() : QStringList{more});
    }

    // Texts from the backend are shown as they stand, never as markup.
    void backendTextsArePlain()
    {
        m_engine->current = SyncStatus::error;
        m_engine->failures = {SyncError::of("<b>Failed</b> to sync upsert",
            Error{{}, "<html><h1>502 Bad Gateway</h1></html>", {}}, QString("poles"), kUuid,
            QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)))};
        showSection();
        // QLabel by default guesses whether its text is rich, so each label has to be set to plain
        // text. Hidden labels are checked as well.
        for (PlainLabel* label : m_section->findChildren<PlainLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        SyncErrorDetailsSheet sheet(m_engine->failures.first(), {1280, 800}, nullptr);
        for (PlainLabel* label : sheet.findChildren<PlainLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // Had the text been read as HTML, the tags would be missing here.
        QCOMPARE(sheet.findChild<QPlainTextEdit*>("sync_details_text")->toPlainText(),
            QString("<html><h1>502 Bad Gateway</h1></html>"));
    }

    // "Tap for details" by keyboard: the whole record id, the table, the detail to copy and the time;
    // Close by keyboard puts the focus back on the link.
    void detailsSheetByKeyboard()
    {
        m_engine->current = SyncStatus::error;
        m_engine->failures
            = {entryError("poles", kUuid, "new row violates row-level security policy (42501)")};
        showSection({1280, 800});
        auto* link = qobject_cast<TintedBox*>(child("sync_error_details"));
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Space);
        ModalRoute* route = nullptr;
        // The assignment sits inside the retried condition, so route holds the sheet's route as
        // soon as one appears.
        QTRY_VERIFY((route = ModalRoute::topmost(m_window.get())));
        auto* sheet = qobject_cast<SyncErrorDetailsSheet*>(route->content());
        QVERIFY(sheet);
        QTest::qWait(300);
        QVERIFY(savePicture("sync_status_details_sheet.png"));
        const QStringList texts = visibleTexts(sheet);
        // Here the record id must be complete, unlike on the card. A failure prints the missing
        // text along with all those found.
        for (const QString& expected : QStringList{"Error Details", "Failed to sync upsert", "Table: poles",
                 QString("Record: ") + kUuid, "Details:", "Time: 2:07:09 PM", "Close"})
            QVERIFY2(texts.contains(expected), qPrintable(expected + " in " + texts.join(" | ")));
        auto* detail = sheet->findChild<QPlainTextEdit*>("sync_details_text");
        QVERIFY(detail->isReadOnly());
        // Being read-only doesn't by itself allow selecting by keyboard, so this flag is checked
        // separately.
        QVERIFY(detail->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        auto* close = sheet->findChild<TintedBox*>("sync_details_close");
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Return);
        QTRY_VERIFY(!ModalRoute::topmost(m_window.get()));
        QTRY_VERIFY(link->hasFocus());
    }

    // A 1280 wide window gives the sheet half its width, 1000 gives three quarters, and 400 gives
    // all of it.
    void detailsSheetWidth_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("width");
        QTest::newRow("wide landscape") << QSize(1280, 800) << 640;
        QTest::newRow("landscape") << QSize(1000, 700) << 750;
        QTest::newRow("tall portrait") << QSize(700, 1000) << 500;
        QTest::newRow("narrow portrait") << QSize(400, 700) << 400;
    }

    void detailsSheetWidth()
    {
        QFETCH(QSize, window);
        QFETCH(int, width);
        // The sheet works from the size passed in, so its width is settled without a parent or
        // being shown.
        SyncErrorDetailsSheet sheet(entryError("poles", kUuid), window, nullptr);
        QCOMPARE(sheet.width(), width);
    }

    // Space on the button: "Syncing..." with its ring and no action, then "Synced", then "Sync Now";
    // the focus stays on the button all along.
    void syncNowByKeyboard()
    {
        // Makes the run last long enough to catch "Syncing..." and save its picture, which alone
        // takes 50 ms.
        m_engine->runTime = std::chrono::milliseconds(150);
        showSection();
        auto* button = qobject_cast<TintedBox*>(child("sync_now_button"));
        QVERIFY(savePicture("sync_status_idle.png"));
        QCOMPARE(textsOf(button, "label"), QStringList{"Sync Now"});
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(textsOf(button, "label"), QStringList{"Syncing..."});
        QVERIFY(button->findChild<CircularProgressIndicator*>()->isVisibleTo(button));
        QVERIFY(!button->isTappable());
        QVERIFY(savePicture("sync_status_syncing.png"));
        // A second press during the run must start nothing; the run count at the end proves it.
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(textsOf(button, "label"), QStringList{"Synced"});
        QVERIFY(button->isTappable());
        // Qt takes the focus from a disabled widget, so the button has to refuse taps during a run
        // while staying enabled.
        QVERIFY(button->hasFocus());
        QTRY_COMPARE(textsOf(button, "label"), QStringList{"Sync Now"});
        QCOMPARE(m_engine->runs, 1);
    }

    // Clear empties the engine's list; the card goes, and comes back when a run records new errors.
    void clearHidesTheCard()
    {
        m_engine->current = SyncStatus::error;
        m_engine->failures = entryErrors(4);
        m_fixture->seedAudit();
        showSection({520, 720});
        QVERIFY(savePicture("sync_status_error_four.png"));
        auto* clear = qobject_cast<TintedBox*>(child("sync_errors_clear"));
        QVERIFY(clear);
        // Must be attached before the click, as a spy records only later signals.
        QSignalSpy tapped(clear, &TintedBox::tapped);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(tapped.count(), 1);
        // Checked right after the click, so clearing must reach both the engine and the card
        // without a trip through the event loop.
        QVERIFY(m_engine->failures.isEmpty());
        QVERIFY(!child("sync_error_card")->isVisibleTo(m_section));
        m_engine->failures = entryErrors(1);
        // Assigning the fake's list tells nobody, so the signal is sent by hand. The card may
        // follow a little later, hence the retrying checks.
        Q_EMIT m_engine->errorsChanged();
        QTRY_VERIFY(child("sync_error_card")->isVisibleTo(m_section));
        QTRY_COMPARE(textsOf(m_section, "sync_error_title"), QStringList{"Sync Error (1)"});
    }
};

// Provides main with an application object for the widgets. The moc include below is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSyncStatusSection)
#include "tst_syncstatussection.moc"

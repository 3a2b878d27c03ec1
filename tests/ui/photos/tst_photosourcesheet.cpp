/*
 * Runs the photo source chooser and the taking step in a real window, with stub sources in place
 * of a camera and a gallery. The helper open() starts the chooser as a coroutine, catches the
 * sheet widget as it is shown and hands back shared slots that the coroutine fills when it ends.
 * Tests then click or press keys in the sheet and poll those slots, because the choice arrives
 * through the event loop. Each case has its own window, which must exist before open() is called.
 */
#include <QCoroTask>
#include <QtTest>

#include "support/TestLog.h"
#include "ui/overlays/ModalRoute.h"
#include "ui/overlays/Overlays.h"
#include "ui/photos/PhotoSourceSheet.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/TintedBox.h"

// The shared photo source sheet: the entries it offers, what a choice gives back, and the taking itself.
class TestPhotoSourceSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // The result has two levels: the outer optional is empty until the coroutine ends, the inner
    // one is empty when it ended without a choice. Test the outer level first. The slots are
    // shared pointers because the coroutine may still write to them after open() has returned this
    // struct by value.
    struct Opened
    {
        QPointer<QWidget> sheet;
        std::shared_ptr<std::optional<std::optional<PhotoSource>>> result
            = std::make_shared<std::optional<std::optional<PhotoSource>>>();
        // Whether the sheet was still open, not closing, when the choice came back.
        std::shared_ptr<bool> sheetOpenAtResult = std::make_shared<bool>(false);
        QCoro::Task<> task;
    };

    Opened open(PhotoSources sources, PhotoSourceSheetOptions options = {})
    {
        Opened opened;
        // Returning nullopt gives no ready answer, so the sheet stays up for the test to operate.
        setModalResponder([&opened](QWidget* content) -> std::optional<QVariant> {
            opened.sheet = content;
            return std::nullopt;
        });
        // Everything is passed as a parameter and nothing is captured: parameters are kept in the
        // coroutine frame, while captures would die with this temporary lambda at the end of the
        // statement, before the coroutine resumes.
        opened.task = [](QWidget* from, PhotoSources s, PhotoSourceSheetOptions o,
                          std::shared_ptr<std::optional<std::optional<PhotoSource>>> out,
                          std::shared_ptr<bool> stillOpen) -> QCoro::Task<> {
            auto choosing = choosePhotoSource(from, std::move(s), std::move(o));
            const std::optional<PhotoSource> chosen = co_await choosing;
            // Read straight after the choice comes back and before the result is published, so
            // whoever sees a result also sees a valid flag. No route at all counts as closed.
            const ModalRoute* top = ModalRoute::topmost(from->window());
            *stillOpen = top && !top->isClosing();
            *out = chosen;
        }(m_window.get(), std::move(sources), std::move(options), opened.result, opened.sheetOpenAtResult);
        QTest::qWait(0);
        // The responder refers to the local variable above, so it must be gone before this
        // function returns.
        setModalResponder({});
        return opened;
    }

    static PhotoSources both()
    {
        PhotoSources s;
        s.capture = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("/c/shot.jpg");
        };
        // Two files here against one from the camera let a test tell from the list which source
        // was used.
        s.pick = [](QWidget*) { return QStringList{QStringLiteral("/g/1.jpg"), QStringLiteral("/g/2.jpg")}; };
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        m_window->show();
    }

    void cleanup() { m_window.reset(); }

    void entriesFollowTheSources_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("gallery");
        QTest::newRow("both") << true << true;
        QTest::newRow("camera only") << true << false;
        QTest::newRow("gallery only") << false << true;
    }
    void entriesFollowTheSources()
    {
        QFETCH(bool, camera);
        QFETCH(bool, gallery);
        PhotoSources s = both();
        // An empty function means the source is not offered, and its entry must then be missing
        // from the sheet.
        if (!camera)
            s.capture = {};
        if (!gallery)
            s.pick = {};
        PhotoSourceSheetOptions options;
        options.objectNamePrefix = QStringLiteral("pole");
        Opened opened = open(s, options);
        QVERIFY(opened.sheet);
        QCOMPARE(opened.sheet->objectName(), QStringLiteral("pole_photo_sources"));
        QCOMPARE(bool(opened.sheet->findChild<TintedBox*>(QStringLiteral("pole_take_photo"))), camera);
        QCOMPARE(bool(opened.sheet->findChild<TintedBox*>(QStringLiteral("pole_choose_photos"))), gallery);
    }

    void noSourcesShowNoSheet()
    {
        Opened opened = open(PhotoSources{});
        QVERIFY(!opened.sheet);
        // The outer level shows that the call ended by itself; the next check shows that it ended
        // with no source.
        QTRY_VERIFY(opened.result->has_value());
        QVERIFY(!opened.result->value());
    }

    void aChoiceClosesTheSheetFirst_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("source");
        // The entry names begin with "photo" here because no prefix is set in the options; with
        // "pole" the same entry is "pole_take_photo".
        QTest::newRow("camera") << "photo_take_photo" << int(PhotoSource::camera);
        QTest::newRow("gallery") << "photo_choose_photos" << int(PhotoSource::gallery);
    }
    void aChoiceClosesTheSheetFirst()
    {
        QFETCH(QString, entry);
        QFETCH(int, source);
        Opened opened = open(both());
        QVERIFY(opened.sheet);
        QTest::mouseClick(opened.sheet->findChild<TintedBox*>(entry), Qt::LeftButton);
        QTRY_VERIFY(opened.result->has_value());
        QCOMPARE(opened.result->value(), std::optional(PhotoSource(source)));
        // The flag starts as false, so it means something only once the result has arrived.
        QVERIFY(!*opened.sheetOpenAtResult);
    }

    void byKeyboard()
    {
        Opened opened = open(both());
        QVERIFY(opened.sheet);
        // Keys go to whatever has focus, so the test waits until focus is inside the sheet. With
        // no focus widget the check is simply false and is tried again.
        QTRY_VERIFY(opened.sheet->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(opened.result->has_value());
        // Only that some source was chosen is checked, so the test does not depend on which entry
        // Tab reaches.
        QVERIFY(opened.result->value().has_value());
    }

    void escapeChoosesNothing()
    {
        Opened opened = open(both());
        QVERIFY(opened.sheet);
        QTest::keyClick(opened.sheet, Qt::Key_Escape);
        QTRY_VERIFY(opened.result->has_value());
        QVERIFY(!opened.result->value());
    }

    void editorWidthInWideWindows()
    {
        PhotoSourceSheetOptions options;
        options.width = photoSheetEditorWidth;
        m_window->resize(1280, 800);
        Opened opened = open(both(), options);
        QVERIFY(opened.sheet);
        QCOMPARE(opened.sheet->width(), 520);
        QTest::qWait(300);
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/photo_source_sheet.png")));
    }

    void takingGivesTheSourcesFiles()
    {
        auto camera = takePhotos(m_window.get(), both(), PhotoSource::camera);
        QCOMPARE(QCoro::waitFor(camera), QStringList{QStringLiteral("/c/shot.jpg")});
        auto gallery = takePhotos(m_window.get(), both(), PhotoSource::gallery);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(
            QCoro::waitFor(gallery), (QStringList{QStringLiteral("/g/1.jpg"), QStringLiteral("/g/2.jpg")}));

        // A failing picker must end as an empty list with its message in the log, not as an error
        // the caller has to handle. The capture is set up before the call so that the message is
        // caught.
        PhotoSources broken = both();
        broken.pick
            = [](QWidget*) -> Result<QStringList> { return Error::usage(QStringLiteral("dialog gone")); };
        LogCapture log;
        auto failing = takePhotos(m_window.get(), broken, PhotoSource::gallery);
        QVERIFY(QCoro::waitFor(failing).isEmpty());
        QVERIFY(log.contains(QStringLiteral("dialog gone")));
    }
};

QTEST_MAIN(TestPhotoSourceSheet)
#include "tst_photosourcesheet.moc"

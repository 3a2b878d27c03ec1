/*
 * Drives the camera controller and the camera screen through a scripted backend, and once through
 * the real plugin. The shared Log is script and record at once: a test sets cameras, failures and
 * timing in it, the fake appends its calls to it, and the event callbacks kept there let the test
 * answer at a moment of its choice. Controller tests build a CameraController from fakeOptions();
 * screen tests call host() first, which sets up the provider container, the window and the
 * navigator. init() gives each run a new log and folder. The last test needs Qt Multimedia to be
 * still unloaded when it starts.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "core/database/DatabaseService.h"
#include "core/photos/PhotoFiles.h"
#include "core/providers/ProviderContainer.h"
#include "core/services/CoreProviders.h"
#include "screens/camera/CameraController.h"
#include "screens/camera/CameraScreen.h"
#include "screens/camera/ShutterButton.h"
#include "support/screens/ScreenHarness.h"
#include "ui/areaform/AreaFormSheet.h"
#include "ui/overlays/Overlays.h"
#include "ui/photos/CameraBackend.h"
#include "ui/photos/CameraBackendLoader.h"
#include "ui/photos/PhotoCapture.h"
#include "ui/photos/PhotoSourceSheet.h"
#include "ui/photos/PhotoTile.h"
#include "ui/router/AppRoutes.h"
#include "ui/router/Navigator.h"
#include "ui/theme/AppFonts.h"
#include "ui/theme/AppTheme.h"
#include "ui/widgets/PlainLabel.h"

namespace {

// A camera that answers as told: every call is written down, the answers come later or at once.
struct FakeCamera : CameraBackend
{
    // Shared by the test and the fake, so it outlives the backend: that is how "disposed" can
    // still be read after the controller has destroyed its camera.
    struct Log
    {
        QStringList calls;
        QStringList cameras;
        // With false, start() only notes the call and stays silent, which plays a slow camera.
        bool readyAtOnce = true;
        // Empty means no failure. A text here wins over readyAtOnce.
        QString startFailure;
        QString captureFailure;
        bool answerCaptureAtOnce = false;
        // Callbacks from the latest setEvents(). Calling one from a test is the same as the camera
        // answering.
        CameraBackend::Events events;
        // Noted even when capture() gives no answer, so that a test can later report this very
        // path as captured.
        QString lastFile;
    };

    explicit FakeCamera(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    { }
    ~FakeCamera() override { m_log->calls << QStringLiteral("disposed"); }

    void setEvents(Events events) override { m_log->events = std::move(events); }
    QStringList cameras() override { return m_log->cameras; }
    QWidget* preview() override
    {
        // The QPointer turns null when the label is destroyed elsewhere, so a later call builds a
        // new one instead of returning a dangling pointer.
        if (!m_preview) {
            m_preview = new QLabel(QStringLiteral("live picture"));
            m_preview->setObjectName(QStringLiteral("fake_preview"));
            m_preview->setAlignment(Qt::AlignCenter);
            m_preview->setStyleSheet(QStringLiteral("background: #35506b; color: white;"));
        }
        return m_preview;
    }
    // Answers from inside the call, so the controller gets ready or failed before its own start()
    // has returned. One call gives one failure, one ready or nothing.
    void start(int index) override
    {
        m_log->calls << QStringLiteral("start %1").arg(index);
        if (!m_log->startFailure.isEmpty())
            m_log->events.failed(m_log->startFailure);
        else if (m_log->readyAtOnce)
            m_log->events.ready();
    }
    void stop() override { m_log->calls << QStringLiteral("stop"); }
    QSize previewSize() const override { return QSize(1280, 720); }
    void capture(const QString& filePath) override
    {
        m_log->calls << QStringLiteral("capture");
        m_log->lastFile = filePath;
        if (!m_log->answerCaptureAtOnce)
            return;
        if (!m_log->captureFailure.isEmpty()) {
            m_log->events.captureFailed(m_log->captureFailure);
            return;
        }
        // The file has to exist before captured is reported: a path without a file reaches the
        // caller as no picture, see aPathWithoutAFileIsNoPicture.
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            file.write("\xFF\xD8\xFF picture");
        // Closed before the answer, so the bytes are on disk when the receiver looks at the path.
        file.close();
        m_log->events.captured(filePath);
    }

    std::shared_ptr<Log> m_log;
    QPointer<QLabel> m_preview;
};

// What the caller of the camera screen got back, once it is done.
struct Capture
{
    // Starts with a text rather than nullopt, so that a final nullopt proves the coroutine
    // assigned it and is not just the untouched default.
    std::optional<QString> picked = QStringLiteral("unset");
    bool done = false;
};

// Both parameters are copied into the coroutine frame, so the shared result stays valid across the
// wait. done is set after picked: once a test sees done, picked is final.
QCoro::Task<> awaitCapture(QWidget* from, std::shared_ptr<Capture> into)
{
    auto task = PhotoCapture::captureWithCameraScreen(from);
    into->picked = co_await task;
    into->done = true;
}

// Asks the loader without loading: true once something in the process has brought Qt Multimedia in.
bool multimediaLoaded()
{
#ifdef Q_OS_WIN
    // GetModuleHandleW looks only among modules already in the process. The release and the debug
    // build of the library have different names, so both are asked for.
    return GetModuleHandleW(L"Qt6Multimedia.dll") != nullptr
        || GetModuleHandleW(L"Qt6Multimediad.dll") != nullptr;
#else
    // RTLD_NOLOAD makes dlopen return a handle only if the library is already resident; without it
    // the question itself would load the library.
    void* handle = dlopen("libQt6Multimedia.so.6", RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen raises the reference count even with RTLD_NOLOAD, so it is given back
    // here and the check leaves no trace.
    if (handle)
        dlclose(handle);
    return handle != nullptr;
#endif
}

} // namespace

// The camera screen and its controller with a fake camera, the real plugin on a machine without one, and
// the way a caller gets the picture.
class TestCameraScreen : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeCamera::Log> m_log;
    // Replaced for each run; QTemporaryDir deletes the old folder with its contents when it is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_window, so the window with its pages is destroyed first even without
    // cleanup(): the pages work with a plain pointer to this container.
    std::unique_ptr<ProviderContainer> m_providers;
    std::unique_ptr<QWidget> m_window;
    // Not owned. Set by host() and good until cleanup(); a test that skips host() must not use it
    // or screen().
    Navigator* m_navigator = nullptr;
    bool m_realCamera = false;

    // For tests that need no window. The lambdas read m_log and m_dir when they are called, so the
    // controller has to be gone before the next init() replaces them, as a local in the test is.
    CameraController::Options fakeOptions()
    {
        CameraController::Options options;
        options.backend = [this](QString*) { return std::make_unique<FakeCamera>(m_log); };
        options.pictureFile = [this] { return m_dir->filePath(QStringLiteral("capture.jpg")); };
        return options;
    }

    // With realCamera false the backend factory is overridden; with true the container keeps its
    // default one. The zero transitions suit most tests; a test about leaving a page passes real
    // durations.
    void host(bool realCamera, NavigatorOptions transitions = {0, 0})
    {
        m_realCamera = realCamera;
        std::vector<ProviderOverride> overrides;
        if (!realCamera) {
            overrides.push_back(
                cameraBackendFactoryProvider.overrideWithValue(CameraController::BackendFactory(
                    [this](QString*) { return std::make_unique<FakeCamera>(m_log); })));
        }
        m_providers = std::make_unique<ProviderContainer>(std::move(overrides));
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        // The camera route opens the real screen; "/editor" is a blank page that serves as
        // something to lie beneath it.
        m_navigator = ScreenHarness::showNavigator(*m_window, m_providers.get(),
            {{AppRoutes::camera, RouteTransition::FadeSlide,
                 [](const ScreenContext& c) -> QWidget* { return new CameraScreen(c); }},
                {QStringLiteral("/editor"), RouteTransition::Fade,
                    [](const ScreenContext&) { return new QWidget; }}},
            transitions);
        m_window->activateWindow();
        // Focus checks and key presses depend on an active window: a widget in an inactive one
        // does not report hasFocus().
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Null while another page is on top, which is why the tests wait for screen() before they look
    // for its children.
    CameraScreen* screen() const { return qobject_cast<CameraScreen*>(m_navigator->currentPage()); }

    // The output folder is joined to "/" as adjacent literals, so VORDA_TEST_OUTPUT_DIR must be
    // defined as a string literal, not as an expression.
    void save(const char* name)
    {
        ScreenHarness::settleAnimations(*m_window);
        QDir().mkpath(QStringLiteral(VORDA_TEST_OUTPUT_DIR));
        QVERIFY(m_window->grab().save(QStringLiteral(VORDA_TEST_OUTPUT_DIR "/") + QLatin1String(name)));
    }

private Q_SLOTS:
    // Runs before the first test and so covers what linking and start-up bring in.
    // theRealCameraLoadsOnFirstUse asks again after the fake camera tests.
    void initTestCase()
    {
        // Nothing of the program loads the multimedia libraries until a camera screen asks for them.
        QVERIFY(!multimediaLoaded());
        AppFonts::registerFonts();
        AppTheme::apply(buildAppTheme());
    }

    // Qt Test calls this for every data row too, so recorded calls and scripted answers never
    // carry over from one row to the next.
    void init()
    {
        m_log = std::make_shared<FakeCamera::Log>();
        m_dir = std::make_unique<QTemporaryDir>();
    }

    // The window goes first because its pages still use the container while they are destroyed.
    // After a test without host() both are null and nothing happens.
    void cleanup()
    {
        m_window.reset();
        m_providers.reset();
    }

    // The column "ready" stands for isInitialized and hasCamera together: a camera that is listed
    // but refuses to start counts as no camera, and its "busy" becomes "Camera error: busy".
    void startingTheCamera_data()
    {
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no camera") << QStringList{} << QString() << "No cameras found" << false;
        QTest::newRow("one camera") << QStringList{"Front"} << QString() << QString() << true;
        QTest::newRow("camera refuses") << QStringList{"Front"} << "busy"
                                        << "Camera error: busy" << false;
    }
    void startingTheCamera()
    {
        QFETCH(QStringList, cameras);
        QFETCH(QString, failure);
        QFETCH(QString, error);
        QFETCH(bool, ready);
        m_log->cameras = cameras;
        m_log->startFailure = failure;
        CameraController controller(fakeOptions());
        controller.start();
        // The fake has answered within start(), so no waiting is needed. A missing message reads
        // as empty text here, which is what the "one camera" row expects.
        QCOMPARE(controller.state().errorMessage.value_or(QString()), error);
        QCOMPARE(controller.state().isInitialized, ready);
        QCOMPARE(controller.state().hasCamera, ready);
    }

    // The factory returns null and leaves the reason in *problem. The controller puts "Failed to
    // initialize camera: " before it, unlike the "Camera error: " of a backend that exists but
    // fails to start.
    void aMissingPluginIsAStartFailure()
    {
        CameraController::Options options;
        options.backend = [](QString* problem) {
            *problem = QStringLiteral("vorda_camera: cannot open shared object file");
            return std::unique_ptr<CameraBackend>();
        };
        CameraController controller(options);
        controller.start();
        QCOMPARE(*controller.state().errorMessage,
            QStringLiteral("Failed to initialize camera: vorda_camera: cannot open shared object file"));
    }

    void switchingGoesRoundTheCameras()
    {
        m_log->cameras = {"Back", "Front", "External"};
        CameraController controller(fakeOptions());
        controller.start();
        for (int i = 0; i < 4; ++i)
            controller.switchCamera();
        // From camera 0 of three, four switches give 1, 2, 0, 1. The exact list also shows that
        // switching calls start() on the same backend: a "stop" or "disposed" in between would
        // fail the comparison.
        QCOMPARE(m_log->calls, (QStringList{"start 0", "start 1", "start 2", "start 0", "start 1"}));
        QCOMPARE(controller.state().currentCameraIndex, 1);

        // A slow camera's late answer after a switch changes nothing.
        m_log->readyAtOnce = false;
        controller.switchCamera();
        // Copied before the next switch, so that the answer below is the one given to the earlier
        // start even if the log receives new callbacks.
        CameraBackend::Events slow = m_log->events;
        controller.switchCamera();
        slow.failed(QStringLiteral("gone"));
        QVERIFY(!controller.state().errorMessage);
        // From index 1 the two switches went to 2 and then round to 0, and the late failure did
        // not move it.
        QCOMPARE(controller.state().currentCameraIndex, 0);
    }

    void oneCameraCannotSwitch()
    {
        m_log->cameras = {"Front"};
        CameraController controller(fakeOptions());
        controller.start();
        controller.switchCamera();
        // With a single camera the next index would be 0 again, so a switch must not reach the
        // backend and restart the picture.
        QCOMPARE(m_log->calls, QStringList{"start 0"});
    }

    // The fake leaves the capture unanswered, so the second press meets isCapturing still set and
    // is dropped before it reaches the backend.
    void twoQuickPressesTakeOnePicture()
    {
        m_log->cameras = {"Front"};
        CameraController controller(fakeOptions());
        QSignalSpy captured(&controller, &CameraController::captured);
        controller.start();
        controller.capture();
        controller.capture();
        QCOMPARE(m_log->calls.count(QStringLiteral("capture")), 1);
        QVERIFY(controller.state().isCapturing);
        // Answered twice to show that only the first answer counts. No file was written, yet the
        // signal comes: the controller passes the path on, and the check for a file happens later
        // on the way to the caller.
        m_log->events.captured(m_log->lastFile);
        m_log->events.captured(m_log->lastFile);
        QCOMPARE(captured.size(), 1);
    }

    // A failed picture ends isCapturing but leaves isInitialized, so the user can press again
    // without restarting the camera.
    void aFailedCaptureLeavesTheCameraReady()
    {
        m_log->cameras = {"Front"};
        m_log->answerCaptureAtOnce = true;
        m_log->captureFailure = QStringLiteral("no space left");
        CameraController controller(fakeOptions());
        QSignalSpy failed(&controller, &CameraController::captureFailed);
        controller.start();
        controller.capture();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Capture failed: no space left"));
        QVERIFY(!controller.state().isCapturing);
        QVERIFY(controller.state().isInitialized);
        // With the failure gone the second capture succeeds; a count of 2 shows that the press was
        // really handed to the backend.
        m_log->captureFailure.clear();
        controller.capture();
        QCOMPARE(m_log->calls.count(QStringLiteral("capture")), 2);
    }

    // A new log lists no cameras, so nothing needs to be set for this case.
    void noCameraShowsTheMessageAndRetry()
    {
        host(false);
        auto result = m_navigator->pushPage(AppRoutes::camera);
        QTRY_VERIFY(
            screen() && screen()->findChild<PlainLabel*>(QStringLiteral("camera_error"))->isVisible());
        CameraScreen* camera = screen();
        QCOMPARE(camera->findChild<PlainLabel*>(QStringLiteral("camera_error"))->text(),
            QStringLiteral("No cameras found"));
        QVERIFY(!camera->findChild<QToolButton*>(QStringLiteral("camera_switch"))->isVisible());
        QCOMPARE(
            camera->findChild<QLabel*>(QStringLiteral("camera_title"))->text(), QStringLiteral("Take Photo"));
        auto* retry = camera->findChild<QPushButton*>(QStringLiteral("camera_retry"));
        QVERIFY(retry->isVisible());
        // Focus on Retry matters because Space presses only the button that has it.
        QTRY_VERIFY(retry->hasFocus());
        save("camera_no_camera.png");

        // A camera plugged in meanwhile: Retry by keyboard finds it.
        m_log->cameras = {"USB camera", "Built-in"};
        QTest::keyClick(retry, Qt::Key_Space);
        // Checked without waiting: Retry reads the camera list again and the fake reports ready
        // within the key press. Two cameras are listed, so there is something to switch to.
        QVERIFY(camera->findChild<ShutterButton*>(QStringLiteral("camera_shutter"))->isVisible());
        QVERIFY(camera->findChild<QToolButton*>(QStringLiteral("camera_switch"))->isVisible());
        QCOMPARE(camera->findChild<QToolButton*>(QStringLiteral("camera_switch"))->toolTip(),
            QStringLiteral("Switch Camera"));
    }

    void aPictureIsHandedToTheCaller()
    {
        host(false);
        m_log->cameras = {"Back", "Front"};
        m_log->answerCaptureAtOnce = true;
        auto capture = std::make_shared<Capture>();
        // Runs up to its first wait and returns; the test then plays the user, and capture is
        // filled in once the camera screen is done.
        auto running = awaitCapture(m_navigator->currentPage(), capture);
        QTRY_VERIFY(
            screen() && screen()->findChild<ShutterButton*>(QStringLiteral("camera_shutter"))->isVisible());
        auto* shutter = screen()->findChild<ShutterButton*>(QStringLiteral("camera_shutter"));
        QTRY_VERIFY(shutter->hasFocus());
        auto* preview = screen()->findChild<QLabel*>(QStringLiteral("fake_preview"));
        QVERIFY(preview);
        // Whole-number arithmetic: a preview 800 wide has to be 800 * 720 / 1280 = 450 high.
        QCOMPARE(preview->width() * 720 / 1280, preview->height()); // the camera's proportions
        save("camera_ready.png");

        QTest::keyClick(shutter, Qt::Key_Return);
        QTRY_VERIFY(capture->done);
        QVERIFY(!m_log->lastFile.isEmpty());
        QCOMPARE(capture->picked, std::optional<QString>(m_log->lastFile));
        // host() replaces only the backend, not the place for pictures, so this file is not in
        // m_dir and has to be removed by hand.
        QFile::remove(m_log->lastFile);
        // Only the first page is left: the camera screen closed itself after the picture.
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(m_log->calls.contains(QStringLiteral("disposed")));
    }

    // Take Photo from a sheet (the area form's panel photos): the camera screen opens over it, or its
    // "No cameras found" state does, and the picture taken lands in the sheet, which comes back.
    void takePhotoFromASheet_data()
    {
        QTest::addColumn<QStringList>("cameras");
        QTest::newRow("a camera") << QStringList{"Back"};
        QTest::newRow("no camera") << QStringList{};
    }
    void takePhotoFromASheet()
    {
        QFETCH(QStringList, cameras);
        host(false);
        m_log->cameras = cameras;
        m_log->answerCaptureAtOnce = true;
        m_navigator->pushPage(QStringLiteral("/editor"));
        AreaFormSheet::Services services;
        // The same PhotoFiles object serves the form and, through the override below, the photo
        // tiles.
        services.files = std::make_shared<PhotoFiles>(
            PhotoFiles::Options{.documentsFolder = m_dir->filePath("Documents")});
        // Declared before tileProviders, which holds a pointer to it, so that the container is
        // destroyed first.
        DatabaseService database(DatabaseService::Options{
            m_dir->filePath(QStringLiteral("db")), m_dir->filePath(QStringLiteral("old"))});
        ProviderContainer tileProviders({localDbProvider.overrideWithValue(&database),
            photoFilesProvider.overrideWithValue(services.files)});
        services.tiles = photoTileServices(tileProviders);
        services.sources = PhotoSources::system();
        AreaFormSheet* sheet = nullptr;
        // Sees the content of each modal. It remembers the form and returns nullopt, which leaves
        // the form open for the test to drive, and it answers the source sheet itself. It writes
        // to the local sheet by reference, so it must be removed before this function ends.
        setModalResponder([&sheet](QWidget* content) -> std::optional<QVariant> {
            if (auto* form = qobject_cast<AreaFormSheet*>(content))
                sheet = form;
            // The source sheet: "Take Photo".
            if (content->objectName().endsWith(QLatin1String("_photo_sources")))
                return QVariant(static_cast<int>(PhotoSource::camera));
            return std::nullopt;
        });
        // The lambda captures nothing on purpose: the closure is a temporary that dies with this
        // statement, while the parameters are copied into the coroutine frame and survive the
        // wait.
        auto showing = [](QWidget* from, AreaFormSheet::Services s) -> QCoro::Task<> {
            auto shown = showAreaFormSheet(
                from, std::move(s), QStringLiteral("audit-1"), QStringLiteral("Plaza"), std::nullopt);
            co_await shown;
        }(m_navigator->currentPage(), services);
        QTRY_VERIFY(sheet && sheet->isVisible());
        QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("area_form_type_panel")), Qt::LeftButton);
        QWidget* add = sheet->findChild<QWidget*>(QStringLiteral("area_form_add_photo"));
        QTRY_VERIFY(add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);

        QTRY_VERIFY(screen());
        ModalRoute* route = ModalRoute::of(sheet);
        // The sheet is hidden, not closed, while the camera is on top; otherwise its entries would
        // be lost and the picture would have nowhere to go.
        QVERIFY(route && !route->isVisible());
        // Once the source sheet has faded out, what the window shows is the camera screen.
        QTRY_VERIFY(m_window->childAt(m_window->rect().center())
            && screen()->isAncestorOf(m_window->childAt(m_window->rect().center())));
        if (cameras.isEmpty()) {
            QTRY_VERIFY(screen()->findChild<PlainLabel*>(QStringLiteral("camera_error"))->isVisible());
            QCOMPARE(screen()->findChild<PlainLabel*>(QStringLiteral("camera_error"))->text(),
                QStringLiteral("No cameras found"));
            save("camera_from_sheet_no_camera.png");
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            auto* shutter = screen()->findChild<ShutterButton*>(QStringLiteral("camera_shutter"));
            QTRY_VERIFY(shutter->isVisible());
            save("camera_from_sheet.png");
            QTest::keyClick(shutter, Qt::Key_Return);
        }
        // The first page and the editor remain. The sheet is a modal and does not count as a page.
        QTRY_COMPARE(m_navigator->depth(), 2);
        QTRY_VERIFY(route->isVisible());
        QCOMPARE(sheet->controller()->panelPhotoPaths().size(), cameras.isEmpty() ? 0 : 1);
        QTRY_VERIFY(route->isAncestorOf(QApplication::focusWidget()));
        save("camera_back_in_sheet.png");
        // The responder refers to a local variable, so it is removed before that goes out of
        // scope.
        setModalResponder({});
        // The route is deleted some time after close(). The QPointer shows when, and waiting for
        // it keeps the form from outliving the database and providers declared above.
        QPointer<ModalRoute> closing(route);
        route->close();
        QTRY_VERIFY(!closing);
    }

    void closingGivesNoPicture_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("close control") << false;
        QTest::newRow("escape") << true;
    }
    // Both ways out must end the caller's wait with nullopt, not leave it hanging.
    void closingGivesNoPicture()
    {
        QFETCH(bool, byEscape);
        host(false);
        m_log->cameras = {"Back"};
        auto capture = std::make_shared<Capture>();
        auto running = awaitCapture(m_navigator->currentPage(), capture);
        QTRY_VERIFY(screen());
        if (byEscape)
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        else
            screen()->findChild<QToolButton*>(QStringLiteral("camera_close"))->click();
        QTRY_VERIFY(capture->done);
        QCOMPARE(capture->picked, std::nullopt);
        // Waited for separately, since the result may reach the caller before the screen and its
        // camera are destroyed.
        QTRY_VERIFY(m_log->calls.contains(QStringLiteral("disposed")));
    }

    // A picture that arrives after the camera screen was left, while it fades out, closes nothing: its pop
    // would have closed the editor beneath, with every unsaved edit in it.
    void aPictureAfterLeavingClosesNothingElse()
    {
        // Real durations are needed here: with zero there would be no moment in which the screen
        // is left but still exists.
        host(false, {200, 180});
        m_log->cameras = {"Back"};
        m_navigator->pushPage(QStringLiteral("/editor"));
        QTRY_VERIFY(!m_navigator->isAnimating());
        auto capture = std::make_shared<Capture>();
        auto running = awaitCapture(m_navigator->currentPage(), capture);
        QTRY_VERIFY(screen() && screen()->controller().state().isInitialized);
        // The entry animation must be over, so that isAnimating() after Escape can only mean the
        // way out.
        QTRY_VERIFY(!m_navigator->isAnimating());
        // The fake does not answer yet, so the request is still open when Escape closes the
        // screen.
        screen()->controller().capture();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(m_navigator->isAnimating());
        // The file is really written, so the nullopt below comes from having left the screen and
        // not from a missing file.
        QFile file(m_log->lastFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8\xFF picture");
        file.close();
        m_log->events.captured(m_log->lastFile);
        QTRY_VERIFY(capture->done);
        QCOMPARE(capture->picked, std::nullopt);
        QTRY_VERIFY(!m_navigator->isAnimating());
        // The first page and the editor. A second pop by the late picture would leave 1.
        QCOMPARE(m_navigator->depth(), 2);
    }

    void aPathWithoutAFileIsNoPicture()
    {
        host(false);
        m_log->cameras = {"Back"};
        auto capture = std::make_shared<Capture>();
        auto running = awaitCapture(m_navigator->currentPage(), capture);
        QTRY_VERIFY(screen() && screen()->controller().state().isInitialized);
        screen()->controller().capture();
        // Reports success for a file that nobody wrote; the caller must get nullopt rather than a
        // path it cannot open.
        m_log->events.captured(m_dir->filePath(QStringLiteral("never-written.jpg")));
        QTRY_VERIFY(capture->done);
        QCOMPARE(capture->picked, std::nullopt);
    }

    // The only test that calls host(true). A loaded library may stay in the process, so another
    // test using the real camera before this one could break the first check.
    void theRealCameraLoadsOnFirstUse()
    {
        QVERIFY(!multimediaLoaded());
        host(true);
        m_navigator->pushPage(AppRoutes::camera);
        // Either outcome ends the wait, as it depends on the machine whether a camera is found.
        const auto decided = [this] {
            return screen()
                && (screen()->controller().state().errorMessage
                    || screen()->controller().state().isInitialized);
        };
        // Loading the plugin and asking the system for cameras can take longer than the usual five
        // seconds of QTRY_VERIFY.
        QTRY_VERIFY_WITH_TIMEOUT(decided(), 10000);
        QVERIFY(multimediaLoaded());
        // Comes after the loading check, so that part is tested even on a machine with a camera;
        // only the message needs one without.
        if (!screen()->controller().state().cameras.isEmpty())
            QSKIP("this machine has a camera");
        QCOMPARE(*screen()->controller().state().errorMessage, QStringLiteral("No cameras found"));
    }
};

// Creates a QApplication, which the widgets need. The .moc file is included because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestCameraScreen)
#include "tst_camerascreen.moc"

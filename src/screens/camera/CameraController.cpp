/*
 * Drives one camera backend and turns its reports into a State that listeners read after each
 * changed signal. start obtains the backend and its camera list, then startCamera installs the
 * event handlers and starts one camera; capture is accepted only after that camera has reported
 * ready. Handlers carry the number of the start they belong to, so reports from an earlier start
 * change nothing.
 */
#include "screens/camera/CameraController.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include "core/settings/AppLocations.h"
#include "ui/photos/CameraBackendLoader.h"

namespace {

// The folder is created on demand, and the time in milliseconds gives each picture its own name.
QString defaultPictureFile()
{
    const QString folder = appLocation(QStandardPaths::CacheLocation) + QStringLiteral("/camera");
    QDir().mkpath(folder);
    return QStringLiteral("%1/capture_%2.jpg").arg(folder).arg(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// Missing options are filled in here, so start and capture can call both functions without testing
// them.
CameraController::CameraController(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    if (!m_options.backend)
        m_options.backend = loadCameraBackend;
    if (!m_options.pictureFile)
        m_options.pictureFile = defaultPictureFile;
}

CameraController::~CameraController()
{
    // The handlers hold this object, so they are removed before stop, which might otherwise report
    // into a controller being destroyed.
    if (m_backend) {
        m_backend->setEvents({});
        m_backend->stop();
    }
}

// The signal follows the complete change, so a listener never sees half of it.
void CameraController::update(const std::function<void(State&)>& change)
{
    change(m_state);
    Q_EMIT changed();
}

void CameraController::start()
{
    // The backend is created once and kept; after a failed creation the next start asks the
    // factory again.
    if (!m_backend) {
        QString problem;
        m_backend = m_options.backend(&problem);
        if (!m_backend) {
            update([&problem](State& s) {
                s.errorMessage = QStringLiteral("Failed to initialize camera: ") + problem;
            });
            return;
        }
    }
    const QStringList cameras = m_backend->cameras();
    if (cameras.isEmpty()) {
        m_backend->stop();
        update([&cameras](State& s) {
            s.cameras = cameras;
            s.hasCamera = false;
            s.isInitialized = false;
            s.errorMessage = QStringLiteral("No cameras found");
        });
        return;
    }
    // The list must be stored before startCamera, which checks its index against it.
    update([&cameras](State& s) {
        s.cameras = cameras;
        s.errorMessage.reset();
    });
    startCamera(0);
}

void CameraController::startCamera(int index)
{
    if (!m_backend || index >= m_state.cameras.size())
        return;
    // If the first start is 1 and a switch makes it 2, a late report still carrying 1 no longer
    // matches and is dropped.
    const int attempt = ++m_attempt;
    update([index](State& s) {
        s.currentCameraIndex = index;
        s.hasCamera = false;
        s.isInitialized = false;
        s.isCapturing = false;
    });
    CameraBackend::Events events;
    events.ready = [this, attempt] {
        if (attempt != m_attempt)
            return;
        update([](State& s) {
            s.hasCamera = true;
            s.isInitialized = true;
            s.errorMessage.reset();
        });
    };
    events.failed = [this, attempt](const QString& reason) {
        if (attempt != m_attempt)
            return;
        update([&reason](State& s) {
            s.isInitialized = false;
            s.isCapturing = false;
            s.errorMessage = QStringLiteral("Camera error: ") + reason;
        });
    };
    events.captured = [this, attempt](const QString& path) {
        // isCapturing stays true after a delivered picture, so m_delivered is what stops a second
        // report of it.
        if (attempt != m_attempt || !m_state.isCapturing || m_delivered)
            return;
        m_delivered = true;
        Q_EMIT captured(path);
    };
    events.captureFailed = [this, attempt](const QString& reason) {
        if (attempt != m_attempt || !m_state.isCapturing)
            return;
        Q_EMIT captureFailed(QStringLiteral("Capture failed: ") + reason);
        update([](State& s) { s.isCapturing = false; });
    };
    // Handlers go in before the start, so a backend that reports at once is heard.
    m_backend->setEvents(std::move(events));
    m_backend->start(index);
}

void CameraController::switchCamera()
{
    if (m_state.cameras.size() < 2 || m_state.isCapturing)
        return;
    // Wraps round: with 3 cameras, index 2 gives (2 + 1) % 3 = 0.
    startCamera((m_state.currentCameraIndex + 1) % int(m_state.cameras.size()));
}

void CameraController::capture()
{
    if (!m_backend || !m_state.hasCamera || !m_state.isInitialized || m_state.isCapturing)
        return;
    m_delivered = false;
    // Set before the backend is asked, because the captured handler drops pictures that arrive
    // while isCapturing is false.
    update([](State& s) { s.isCapturing = true; });
    m_backend->capture(m_options.pictureFile());
}

QWidget* CameraController::preview()
{
    return m_backend ? m_backend->preview() : nullptr;
}

QSize CameraController::previewSize() const
{
    return m_backend ? m_backend->previewSize() : QSize();
}

const Provider<CameraController::BackendFactory> cameraBackendFactoryProvider(
    QStringLiteral("cameraBackendFactoryProvider"), ProviderLifetime::Kept,
    [](Ref&) { return CameraController::BackendFactory(loadCameraBackend); });

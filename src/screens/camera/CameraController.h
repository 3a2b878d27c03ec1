#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/providers/Provider.h"
#include "ui/photos/CameraBackend.h"

class QWidget;

// What the camera screen shows and the rules of its camera: start and retry, switching between cameras,
// one picture at a time. The camera itself comes from a factory (the plugin's, or a test's fake).
class CameraController : public QObject
{
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<CameraBackend>(QString* problem)>;

    struct State
    {
        QStringList cameras;
        bool hasCamera = false; // a camera has been started and not disposed
        bool isInitialized = false;
        bool isCapturing = false;
        std::optional<QString> errorMessage;
        int currentCameraIndex = 0;
    };

    struct Options
    {
        BackendFactory backend;
        // Where a new picture is written; the default is a fresh name in the cache folder.
        std::function<QString()> pictureFile;
    };

    explicit CameraController(Options options, QObject* parent = nullptr);
    ~CameraController() override;

    const State& state() const { return m_state; }
    // Reads the cameras and starts the first one; the screen's start and its "Retry".
    void start();
    // The next camera, round the list; only with more than one.
    void switchCamera();
    // One picture; ignored while one is being taken or no camera is ready.
    void capture();

    QWidget* preview();
    QSize previewSize() const;

Q_SIGNALS:
    void changed();
    void captured(const QString& filePath);
    void captureFailed(const QString& message);

private:
    void startCamera(int index);
    void update(const std::function<void(State&)>& change);

    Options m_options;
    std::unique_ptr<CameraBackend> m_backend;
    State m_state;
    // Bumped by every start, so that a late answer of a camera switched away from is ignored.
    int m_attempt = 0;
    // A camera may report one picture twice; the caller gets it once.
    bool m_delivered = false;
};

extern const Provider<CameraController::BackendFactory> cameraBackendFactoryProvider;

/*
 * Declares the camera backend, which joins a capture session, its image capture, the open camera
 * and a preview widget. The camera is owned and made anew at each start; the preview is held
 * weakly, because its widget can be deleted elsewhere.
 */
#pragma once

#include <QCameraDevice>
#include <QImageCapture>
#include <QList>
#include <QMediaCaptureSession>
#include <QObject>
#include <QPointer>

#include <memory>

#include "ui/photos/CameraBackend.h"

class QCamera;
class QVideoWidget;

// The platform's cameras through QtMultimedia.
class MultimediaCamera : public CameraBackend
{
public:
    MultimediaCamera();
    ~MultimediaCamera() override;

    void setEvents(Events events) override { m_events = std::move(events); }
    QStringList cameras() override;
    QWidget* preview() override;
    void start(int index) override;
    void stop() override;
    QSize previewSize() const override;
    void capture(const QString& filePath) override;

private:
    Events m_events;
    // Ends the connections of a camera with it.
    std::unique_ptr<QObject> m_context;
    QMediaCaptureSession m_session;
    QImageCapture m_imageCapture;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoWidget> m_preview;
    // As last read by cameras(); the index given to start() counts in this list.
    QList<QCameraDevice> m_devices;
};

/*
 * Drives one camera at a time through a Qt capture session and reports through the callbacks in
 * m_events, which are tested before they are called. cameras() fills the device list that start()
 * indexes, so it has to run first; then start() opens a device, capture() writes a picture to a
 * file and stop() takes the camera down. The connections have m_context as their receiver, so they
 * can be cut although this class is no QObject.
 */
#include "plugins/camera/MultimediaCamera.h"

#include <QCamera>
#include <QCameraFormat>
#include <QMediaDevices>
#include <QVideoWidget>

namespace {

// The "high" preset: the largest format up to full HD, so pictures stay the size the photo pipeline
// expects and the preview stays smooth.
QCameraFormat highFormat(const QCameraDevice& device)
{
    QCameraFormat best;
    for (const QCameraFormat& format : device.videoFormats()) {
        const QSize size = format.resolution();
        // The limit holds for both sides, so upright formats pass too: 1920x1080 and 1080x1920 are
        // taken, 2560x1440 is not. Of two formats with equal area the first stays, and a device
        // with none in range yields a null format.
        if (size.width() > 1920 || size.height() > 1920)
            continue;
        const QSize current = best.resolution();
        if (best.isNull() || size.width() * size.height() > current.width() * current.height())
            best = format;
    }
    return best;
}

} // namespace

MultimediaCamera::MultimediaCamera()
    : m_context(std::make_unique<QObject>())
{
    m_session.setImageCapture(&m_imageCapture);
    QObject::connect(
        &m_imageCapture, &QImageCapture::imageSaved, m_context.get(), [this](int, const QString& path) {
            if (m_events.captured)
                m_events.captured(path);
        });
    QObject::connect(&m_imageCapture, &QImageCapture::errorOccurred, m_context.get(),
        [this](int, QImageCapture::Error error, const QString& text) {
            if (error != QImageCapture::NoError && m_events.captureFailed)
                m_events.captureFailed(text);
        });
}

MultimediaCamera::~MultimediaCamera()
{
    // Goes first: with the context gone its connections are gone, so nothing that happens during
    // the teardown reaches a callback.
    m_context.reset();
    stop();
    m_session.setVideoOutput(nullptr);
}

QStringList MultimediaCamera::cameras()
{
    m_devices = QMediaDevices::videoInputs();
    QStringList names;
    for (const QCameraDevice& device : m_devices)
        names.append(device.description());
    return names;
}

QWidget* MultimediaCamera::preview()
{
    if (!m_preview) {
        // Made on first use. The pointer is weak, so once the widget has been deleted elsewhere
        // the next call builds another and attaches it to the session.
        m_preview = new QVideoWidget;
        m_preview->setAspectRatioMode(Qt::KeepAspectRatio);
        m_session.setVideoOutput(m_preview.data());
    }
    return m_preview;
}

void MultimediaCamera::start(int index)
{
    // The running camera is closed even when the index turns out to be invalid.
    stop();
    if (index < 0 || index >= m_devices.size()) {
        if (m_events.failed)
            m_events.failed(QStringLiteral("The camera is no longer available"));
        return;
    }
    m_camera = std::make_unique<QCamera>(m_devices.at(index));
    const QCameraFormat format = highFormat(m_devices.at(index));
    // A null format means none was within the limit; the camera then keeps its own default.
    if (!format.isNull())
        m_camera->setCameraFormat(format);
    QCamera* camera = m_camera.get();
    QObject::connect(
        camera, &QCamera::errorOccurred, m_context.get(), [this](QCamera::Error error, const QString& text) {
            if (error != QCamera::NoError && m_events.failed)
                m_events.failed(text);
        });
    QObject::connect(camera, &QCamera::activeChanged, m_context.get(), [this](bool active) {
        if (active && m_events.ready)
            m_events.ready();
    });
    m_session.setCamera(camera);
    camera->start();
}

void MultimediaCamera::stop()
{
    if (!m_camera)
        return;
    // Cut before stopping, so that signals raised by the stop itself are not reported as events.
    QObject::disconnect(m_camera.get(), nullptr, m_context.get(), nullptr);
    m_camera->stop();
    // The session lets go of the camera before it is deleted.
    m_session.setCamera(nullptr);
    m_camera.reset();
}

QSize MultimediaCamera::previewSize() const
{
    return m_camera ? m_camera->cameraFormat().resolution() : QSize();
}

void MultimediaCamera::capture(const QString& filePath)
{
    if (!m_imageCapture.isReadyForCapture()) {
        if (m_events.captureFailed)
            m_events.captureFailed(QStringLiteral("The camera is not ready"));
        return;
    }
    m_imageCapture.setQuality(QImageCapture::HighQuality);
    m_imageCapture.captureToFile(filePath);
}

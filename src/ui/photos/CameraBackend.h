#pragma once

// The camera as the camera screen uses it. The real one lives in the camera plugin, so that the multimedia
// libraries load when the camera screen first opens and not at start-up; tests give a fake. This header
// is all the plugin sees of the application: keep it free of anything that needs linking.

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>
#include <memory>

class QWidget;

class CameraBackend
{
public:
    // Called on the main thread, possibly before the call that caused them returns.
    struct Events
    {
        std::function<void()> ready;
        std::function<void(const QString& reason)> failed;
        std::function<void(const QString& filePath)> captured;
        std::function<void(const QString& reason)> captureFailed;
    };

    virtual ~CameraBackend() = default;

    virtual void setEvents(Events events) = 0;
    // The cameras found now, by name; the index of a name is what start() takes.
    virtual QStringList cameras() = 0;
    // The live picture, made on first use; whoever shows it becomes its parent and must keep it alive as
    // long as the backend.
    virtual QWidget* preview() = 0;
    // Stops any camera in use, then starts camera `index` at a high resolution without sound: ready or
    // failed follows.
    virtual void start(int index) = 0;
    virtual void stop() = 0;
    // The size of the pictures the running camera delivers; invalid before it runs.
    virtual QSize previewSize() const = 0;
    // Takes one picture into filePath: captured or captureFailed follows.
    virtual void capture(const QString& filePath) = 0;
};

class CameraBackendFactory
{
public:
    virtual ~CameraBackendFactory() = default;
    virtual std::unique_ptr<CameraBackend> create() = 0;
};

#define VordaCameraBackendFactory_iid "app.vorda.CameraBackendFactory/1"
Q_DECLARE_INTERFACE(CameraBackendFactory, VordaCameraBackendFactory_iid)

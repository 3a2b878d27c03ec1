#pragma once

#include <QObject>

#include "ui/photos/CameraBackend.h"

// The root object of the camera plugin.
class MultimediaCameraPlugin : public QObject, public CameraBackendFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VordaCameraBackendFactory_iid)
    Q_INTERFACES(CameraBackendFactory)

public:
    std::unique_ptr<CameraBackend> create() override;
};

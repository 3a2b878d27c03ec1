#pragma once

#include <QString>

#include <memory>

#include "ui/photos/CameraBackend.h"

// The camera of the camera plugin, loading the plugin on first use; the plugin stays loaded for the run.
// None, with the reason in `problem`, when it cannot be found or loaded.
std::unique_ptr<CameraBackend> loadCameraBackend(QString* problem);

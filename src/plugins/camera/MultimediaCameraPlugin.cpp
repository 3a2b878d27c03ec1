/*
 * Hands the caller a new camera backend that it alone owns.
 */
#include "plugins/camera/MultimediaCameraPlugin.h"

#include "plugins/camera/MultimediaCamera.h"

std::unique_ptr<CameraBackend> MultimediaCameraPlugin::create()
{
    return std::make_unique<MultimediaCamera>();
}

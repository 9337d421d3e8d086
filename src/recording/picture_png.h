// Saves a picture as a PNG file (8-bit RGB, no alpha), so that a viewer
// picture drawn without a window can be looked at and compared. The file is
// complete or, after a failure, removed.
#pragma once

#include <string>

#include "platform/pixels/pixel_surface.h"

namespace glacitype {

// An empty string on success, otherwise why the file could not be written.
std::string WritePicturePng(const PixelSurface& picture, const std::string& path);

}  // namespace glacitype

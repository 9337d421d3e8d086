// PNG files of a picture, written with libpng: 8-bit RGB without alpha,
// with optional tEXt chunks (Title, Author, Creation Time, Comment, ...).
// A file is written beside its final name and renamed into place, so a
// reader never sees half a file, and after a failure nothing is left.
#pragma once

#include <string>
#include <vector>

#include "platform/pixels/pixel_surface.h"

namespace glacitype {

struct PngText {
  std::string key;   // 1 to 79 Latin-1 characters
  std::string text;  // Latin-1
};

// The PNG file's bytes; empty (and error set) if libpng refused.
std::vector<unsigned char> EncodePng(const PixelSurface& picture, const std::vector<PngText>& texts,
                                     std::string& error);

// Writes bytes to a temporary file beside path and renames it to path,
// replacing a regular file that was there (never anything else); "-" is
// standard output. An empty string on success, otherwise why not.
std::string WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

// EncodePng and WriteFileAtomically.
std::string WritePng(const PixelSurface& picture, const std::string& path,
                     const std::vector<PngText>& texts = {});

}  // namespace glacitype

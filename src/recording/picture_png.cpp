/*
 * Builds the whole PNG in memory before it opens the output: the pixels become scanlines, these
 * are deflated into a single IDAT chunk, and PutChunk frames IHDR, IDAT and IEND behind the
 * signature. A compression failure therefore returns before a file already at the path is touched.
 * From the fopen on, a failed write or close removes the file and returns the path with the
 * system's reason.
 */
#include "recording/picture_png.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace glacitype {

namespace {

// Most significant byte first, as PNG wants: a width of 521 goes out as 00 00 02 09, the cast
// keeping only the low byte of each shifted value.
void PutBigEndian32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Length, type, data, and the CRC over type and data.
void PutChunk(std::vector<unsigned char>& out, const char* type,
              const std::vector<unsigned char>& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // An offset and not a pointer, because the inserts below may move the buffer.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string WritePicturePng(const PixelSurface& picture, const std::string& path) {
  const int w = picture.Width(), h = picture.Height();
  // Each scanline: filter type 0 (none), then R, G, B of every pixel; the
  // picture's colours are 0x00BBGGRR.
  std::vector<unsigned char> raw;
  // One filter byte and three colour bytes per pixel: a 521 x 280 picture takes 280 * 1564 =
  // 437,920 bytes.
  raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = picture.Pixel(x, y);
      raw.push_back(static_cast<unsigned char>(c));
      raw.push_back(static_cast<unsigned char>(c >> 8));
      raw.push_back(static_cast<unsigned char>(c >> 16));
    }
  }
  // The worst-case size goes in; compress2 replaces it with the real length, and the resize below
  // cuts off the unused tail, which would otherwise end up inside IDAT.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return "cannot compress the picture";
  packed.resize(packedSize);

  std::vector<unsigned char> header;
  PutBigEndian32(header, static_cast<std::uint32_t>(w));
  PutBigEndian32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace

  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", {});

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return path + ": " + std::strerror(errno);
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Kept now because fclose may overwrite errno. The close is checked too, since buffered bytes
  // may meet a full disk only when they are flushed there.
  const int writeErr = errno;
  const bool closed = std::fclose(out) == 0;
  if (written && closed) return {};
  const std::string why = path + ": " + std::strerror(written ? errno : writeErr);
  std::remove(path.c_str());
  return why;
}

}  // namespace glacitype

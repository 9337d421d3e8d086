#include "platform/pixels/pixel_surface.h"

#include <algorithm>
#include <cstring>

namespace glacitype {

PixelSurface::PixelSurface(int width, int height, std::uint32_t fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void PixelSurface::SetPixel(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
  ++generation_;
}

std::uint32_t PixelSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void PixelSurface::Fill(std::uint32_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
  ++generation_;
}

void PixelSurface::CopyRect(const Rect& dst, const Rect& src, CopyMode mode) {
  const int w = std::min(dst.Width(), src.Width());
  const int h = std::min(dst.Height(), src.Height());
  if (mode == CopyMode::Whiteness) {
    for (int y = std::max(dst.top, 0); y < std::min(dst.bottom, height_); ++y)
      for (int x = std::max(dst.left, 0); x < std::min(dst.right, width_); ++x)
        pixels_[static_cast<std::size_t>(y) * width_ + x] = 0x00FFFFFF;
    ++generation_;
    return;
  }
  // Row order and memmove keep overlapping copies exact in both directions.
  const bool upwards = dst.top <= src.top;
  for (int i = 0; i < h; ++i) {
    const int row = upwards ? i : h - 1 - i;
    const int sy = src.top + row, dy = dst.top + row;
    if (sy < 0 || dy < 0 || sy >= height_ || dy >= height_) continue;
    int sx = src.left, dx = dst.left, n = w;
    if (sx < 0) { dx -= sx; n += sx; sx = 0; }
    if (dx < 0) { sx -= dx; n += dx; dx = 0; }
    n = std::min({n, width_ - sx, width_ - dx});
    if (n <= 0) continue;
    std::memmove(&pixels_[static_cast<std::size_t>(dy) * width_ + dx],
                 &pixels_[static_cast<std::size_t>(sy) * width_ + sx],
                 static_cast<std::size_t>(n) * sizeof(std::uint32_t));
  }
  ++generation_;
}

}  // namespace glacitype

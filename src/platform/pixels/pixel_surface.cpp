#include "platform/pixels/pixel_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace glacitype {

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Empty rectangles all read as Rect{}.
Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b.Empty() ? Rect{} : b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

PixelSurface::PixelSurface(int width, int height, std::uint32_t fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void PixelSurface::SetPixel(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
  ++generation_;
  Drawn({x, y, x + 1, y + 1});
}

std::uint32_t PixelSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void PixelSurface::Fill(std::uint32_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
  ++generation_;
  Drawn({0, 0, width_, height_});
}

void PixelSurface::CopyRect(const Rect& dst, const Rect& src, CopyMode mode) {
  const int w = std::min(dst.Width(), src.Width());
  const int h = std::min(dst.Height(), src.Height());
  if (mode == CopyMode::Whiteness) {
    for (int y = std::max(dst.top, 0); y < std::min(dst.bottom, height_); ++y)
      for (int x = std::max(dst.left, 0); x < std::min(dst.right, width_); ++x)
        pixels_[static_cast<std::size_t>(y) * width_ + x] = 0x00FFFFFF;
    ++generation_;
    Drawn(dst);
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
  // Where pixels were written: the destination, within both the picture and
  // the source's image in it.
  const int dx = dst.left - src.left, dy = dst.top - src.top;
  const Rect written = Intersection(Intersection({dst.left, dst.top, dst.left + w, dst.top + h},
                                                 {0, 0, width_, height_}),
                                    {dx, dy, width_ + dx, height_ + dy});
  if (written.Empty()) return;
  // A move of every column by dx is what a scrolling picture does.
  if (dx != 0 && written == Rect{std::max(dx, 0), 0, std::min(width_, width_ + dx), height_})
    MovedSideways(dx);
  else
    Drawn(written);
}

PictureChanges PixelSurface::TakeChanges() {
  const PictureChanges taken = changes_;
  changes_ = {};
  return taken;
}

void PixelSurface::Drawn(const Rect& r) {
  changes_.drawn = Union(changes_.drawn, Intersection(r, {0, 0, width_, height_}));
}

// What was drawn before moves with the picture; the columns the move leaves
// behind keep their pixels here but have none in a window's moved picture.
void PixelSurface::MovedSideways(int dx) {
  changes_.dx += dx;
  const Rect d = changes_.drawn;
  changes_.drawn = {};
  Drawn({d.left + dx, d.top, d.right + dx, d.bottom});
  Drawn(dx < 0 ? Rect{width_ + dx, 0, width_, height_} : Rect{0, 0, dx, height_});
  // Moved out of sight altogether: nothing is left to move, all is new.
  if (std::abs(changes_.dx) >= width_) changes_ = {0, {0, 0, width_, height_}};
}

}  // namespace glacitype

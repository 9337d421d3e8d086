// A picture's own pixel store: 0x00BBGGRR colour values, which in memory are
// Qt's RGBX8888 byte order, so the window paints it without converting.
// Sized once at construction; drawing never allocates.
#pragma once

#include <cstdint>
#include <vector>

namespace glacitype {

// (left, top, right, bottom), right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

// What changed in a picture since its window last looked: the whole picture
// moved `dx` pixels sideways (negative: to the left), and after that the
// pixels within `drawn` changed (empty: none). A window that still shows the
// picture as it was moves what it shows by dx and paints `drawn` alone.
struct PictureChanges {
  int dx = 0;
  Rect drawn;
  bool operator==(const PictureChanges&) const = default;
};

enum class CopyMode : std::uint32_t {
  SrcCopy = 0x00CC0020,    // copy the source rectangle
  Whiteness = 0x00FF0062,  // fill the destination with white
};

class PixelSurface {
 public:
  PixelSurface(int width, int height, std::uint32_t fill = 0x00FFFFFF);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Pixels outside the picture are ignored, as a canvas does.
  void SetPixel(int x, int y, std::uint32_t colour);
  std::uint32_t Pixel(int x, int y) const;
  void Fill(std::uint32_t colour);

  // Copies src onto dst within this picture (same size, clipped to the
  // picture); overlapping rectangles copy as if through a scratch copy.
  void CopyRect(const Rect& dst, const Rect& src, CopyMode mode);

  const std::uint32_t* Data() const { return pixels_.data(); }
  // Counts changes.
  std::uint64_t Generation() const { return generation_; }
  // What changed since the last call: the window's record, so that it
  // repaints only what changed.
  PictureChanges TakeChanges();

 private:
  void Drawn(const Rect& r);
  void MovedSideways(int dx);

  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t generation_ = 0;
  PictureChanges changes_;
};

}  // namespace glacitype

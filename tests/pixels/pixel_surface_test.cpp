/*
 * Checks the changes a PixelSurface reports through TakeChanges: a horizontal move dx, and the
 * rectangle drawn besides. A table of short drawings pins the exact answer for each, edge cases
 * included. A random run then keeps a second picture up to date from those answers alone and
 * compares it with the surface after each look. Both tests call TakeChanges once before they
 * start, so that what was pending earlier is not counted.
 */
#include "platform/pixels/pixel_surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace glacitype {
namespace {

constexpr int kW = 12, kH = 6;
// Right and bottom are exclusive: the last pixel inside is (11, 5).
constexpr Rect kAll{0, 0, kW, kH};

void Copy(PixelSurface& s, const Rect& dst, const Rect& src) { s.CopyRect(dst, src, CopyMode::SrcCopy); }
void White(PixelSurface& s, const Rect& r) { s.CopyRect(r, r, CopyMode::Whiteness); }
// The scroll of the receive pictures: every column one to the left.
void ScrollLeft(PixelSurface& s) { Copy(s, {0, 0, kW - 1, kH}, {1, 0, kW, kH}); }

TEST(PixelSurfaceChanges, SayWhatMovedAndWhatWasDrawn) {
  struct Case {
    const char* name;
    std::function<void(PixelSurface&)> draw;
    PictureChanges expected;
  };
  // The drawn rectangle is the bounding box in the coordinates after the move. Pixels (3, 1) and
  // (5, 4) give {3, 1, 6, 5}; a column drawn at 11 and scrolled once lies at 10, and joined with
  // the vacated column 11 gives {10, 0, 12, 6}. Only full-height sideways copies count as a move;
  // twelve scrolls leave no old column in sight, so dx falls back to 0 with everything drawn.
  const Case cases[] = {
      {"nothing", [](PixelSurface&) {}, {}},
      {"two pixels", [](PixelSurface& s) { s.SetPixel(3, 1, 1); s.SetPixel(5, 4, 2); }, {0, {3, 1, 6, 5}}},
      {"a pixel outside", [](PixelSurface& s) { s.SetPixel(kW, 0, 1); s.SetPixel(-1, 2, 1); }, {}},
      {"a fill", [](PixelSurface& s) { s.Fill(7); }, {0, kAll}},
      {"white clipped", [](PixelSurface& s) { White(s, {8, -2, 20, 3}); },
       {0, {8, 0, kW, 3}}},
      {"a scroll", ScrollLeft, {-1, {kW - 1, 0, kW, kH}}},
      {"a column drawn, then a scroll",
       [](PixelSurface& s) { for (int y = 0; y < kH; ++y) s.SetPixel(kW - 1, y, 3); ScrollLeft(s); },
       {-1, {kW - 2, 0, kW, kH}}},
      {"a pixel at the left edge scrolled away",
       [](PixelSurface& s) { s.SetPixel(0, 2, 3); ScrollLeft(s); }, {-1, {kW - 1, 0, kW, kH}}},
      {"three to the right",
       [](PixelSurface& s) { Copy(s, {3, 0, kW, kH}, {0, 0, kW - 3, kH}); },
       {3, {0, 0, 3, kH}}},
      {"two scrolls", [](PixelSurface& s) { ScrollLeft(s); ScrollLeft(s); }, {-2, {kW - 2, 0, kW, kH}}},
      {"scrolled out of sight",
       [](PixelSurface& s) { for (int i = 0; i < kW; ++i) ScrollLeft(s); }, {0, kAll}},
      {"some rows only",
       [](PixelSurface& s) { Copy(s, {0, 1, kW - 1, 4}, {1, 1, kW, 4}); },
       {0, {0, 1, kW - 1, 4}}},
      {"upwards", [](PixelSurface& s) { Copy(s, {0, 0, kW, kH - 1}, {0, 1, kW, kH}); },
       {0, {0, 0, kW, kH - 1}}},
      {"a source partly outside",
       [](PixelSurface& s) { Copy(s, {0, 0, 4, 2}, {-2, 0, 2, 2}); }, {0, {2, 0, 4, 2}}},
      {"wholly outside", [](PixelSurface& s) { Copy(s, {0, 0, 4, 2}, {kW, 0, kW + 4, 2}); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelSurface s(kW, kH);
    s.TakeChanges();
    c.draw(s);
    const PictureChanges got = s.TakeChanges();
    EXPECT_EQ(got.dx, c.expected.dx);
    EXPECT_EQ(got.drawn, c.expected.drawn) << got.drawn.left << "," << got.drawn.top << " "
                                           << got.drawn.right << "," << got.drawn.bottom;
    EXPECT_EQ(s.TakeChanges(), PictureChanges{});  // taken once
  }
}

// A window that keeps what it showed, moves it by dx and paints only what was
// drawn must show the picture itself, whatever was done between two looks.
TEST(PixelSurfaceChanges, AWindowFollowingThemShowsThePicture) {
  std::mt19937 random(11);
  // Both bounds are inclusive, so pick(-1, kW) also yields coordinates just outside either edge.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  PixelSurface s(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.SetPixel(x, y, static_cast<std::uint32_t>(y * kW + x));
  std::vector<std::uint32_t> shown(s.Data(), s.Data() + kW * kH);
  s.TakeChanges();
  // Starts above the initial values 0 to 71 and rises at most 8000 times, so no drawn colour
  // repeats or reaches the 0xDEAD filler used below.
  std::uint32_t colour = 1000;
  for (int look = 0; look < 2000; ++look) {
    for (int step = pick(0, 4); step > 0; --step) {
      switch (pick(0, 5)) {
        case 0: s.SetPixel(pick(-1, kW), pick(-1, kH), ++colour); break;
        case 1: ScrollLeft(s); break;
        case 2: {
          // For dx = 3 this copies {0, 0, 9, 6} to {3, 0, 12, 6}; at plus or minus 12 both
          // rectangles are empty.
          const int dx = pick(-kW, kW);
          Copy(s, {std::max(dx, 0), 0, kW + std::min(dx, 0), kH},
               {std::max(-dx, 0), 0, kW - std::max(dx, 0), kH});
          break;
        }
        case 3: {
          // The corners are picked independently, so the rectangle may be empty, inverted or
          // partly outside.
          const Rect dst{pick(-2, kW), pick(-2, kH), pick(-2, kW + 2), pick(-2, kH + 2)};
          const int dx = pick(-3, 3), dy = pick(-3, 3);
          Copy(s, dst, {dst.left - dx, dst.top - dy, dst.right - dx, dst.bottom - dy});
          break;
        }
        case 4: White(s, {pick(-2, kW), pick(-2, kH), pick(0, kW + 2), pick(0, kH + 2)}); break;
        // A fill covers the whole picture and hides earlier mistakes, so only one in 21 of these
        // steps does it.
        default: if (pick(0, 20) == 0) s.Fill(++colour); break;
      }
    }
    const PictureChanges c = s.TakeChanges();
    ASSERT_LT(std::abs(c.dx), kW);
    std::vector<std::uint32_t> moved(shown.size(), 0xDEADu);  // what the move leaves behind is unknown
    // Reads from shown and writes to moved, so no pixel is overwritten before it is used. With dx
    // = -1, column 0 takes column 1, and column 11 keeps the filler until the drawn rectangle
    // covers it.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (x - c.dx >= 0 && x - c.dx < kW) moved[y * kW + x] = shown[y * kW + x - c.dx];
    for (int y = c.drawn.top; y < c.drawn.bottom; ++y)
      for (int x = c.drawn.left; x < c.drawn.right; ++x) moved[y * kW + x] = s.Pixel(x, y);
    shown = moved;
    ASSERT_EQ(shown, std::vector<std::uint32_t>(s.Data(), s.Data() + kW * kH)) << "look " << look;
  }
}

}  // namespace
}  // namespace glacitype

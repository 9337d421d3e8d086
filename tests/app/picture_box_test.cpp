// A receive picture scrolls a column at a time: the window moves what it
// shows and paints only the new columns, and the screen still shows what a
// fresh paint of the window shows. Run on the offscreen platform and on a
// real X server, whose backing store moves the pixels its own way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/form_widgets.h"
#include "platform/pixels/pixel_surface.h"

namespace glacitype {
namespace {

constexpr int kW = 60, kH = 28, kAt = 10;

QRegion Columns(std::initializer_list<std::pair<int, int>> spans) {
  QRegion r;
  for (auto [first, last] : spans) r += QRect(first, 0, last - first + 1, kH);
  return r;
}

// Controls a pixel over a picture, as the form lays its speed box over the
// Hell picture's last column and its frequency labels over the waterfall's
// first: one where the new columns come in is painted with them; one at the
// other edge leaves the whole picture to paint.
struct Layout {
  const char* name;
  std::vector<QRect> covers;  // in the picture's coordinates
  QRegion waterfall, hell, twice;
};

class PictureBoxTest : public testing::TestWithParam<Layout> {};

TEST_P(PictureBoxTest, AScrollingPictureShowsWhatAFreshPaintShowsPaintingOnlyItsNewColumns) {
  const Layout& layout = GetParam();
  QWidget window;
  window.resize(kW + 2 * kAt, kH + 2 * kAt);
  PixelSurface surface(kW, kH);
  auto* box = new PictureBox(&window);
  box->setGeometry(kAt, kAt, kW, kH);
  box->Attach(&surface);
  QRegion covered;  // what Qt leaves to the controls above the picture
  for (const QRect& r : layout.covers) {
    auto* over = new QWidget(&window);  // above the picture
    over->setGeometry(r.translated(kAt, kAt));
    over->setAutoFillBackground(true);
    over->setPalette(QColor(200, 40, 40));
    covered += r;
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // What the window painted of the picture (a fresh paint follows).
  auto shown = [&] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QRegion painted = box->lastPainted();
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(screen.copy(window.rect()), window.grab().toImage().convertToFormat(screen.format()));
    return painted;
  };
  std::uint32_t colour = 0x00102030;
  auto draw = [&](int x) {
    for (int y = 0; y < kH; ++y) surface.SetPixel(x, y, colour += 0x00030507);
  };
  auto scroll = [&] { surface.CopyRect({0, 0, kW - 1, kH}, {1, 0, kW, kH}, CopyMode::SrcCopy); };
  shown();
  struct Step {
    const char* name;
    std::function<void()> change;
    QRegion painted;
  };
  const Step steps[] = {
      // The waterfall: a move, then the new column drawn.
      {"waterfall", [&] { scroll(); draw(kW - 1); }, layout.waterfall},
      // The Hell picture: its last column drawn while unseen, then a move.
      {"hell", [&] { draw(kW - 1); scroll(); }, layout.hell},
      {"no move", [&] { surface.SetPixel(20, 5, 0x00ABCDEF); }, QRegion(20, 5, 1, 1)},
      // Two columns before the window paints: the second move finds the
      // first's paint still due.
      {"twice", [&] { scroll(); draw(kW - 1); box->RepaintIfChanged(); draw(kW - 1); scroll(); },
       layout.twice},
  };
  for (int round = 0; round < 3; ++round)
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.change();
      box->RepaintIfChanged();
      const QRegion painted = shown();
      EXPECT_EQ(painted, step.painted - covered)
          << painted.boundingRect().x() << "+" << painted.boundingRect().width();
    }
}

const QRegion kWhole = Columns({{0, kW - 1}});
INSTANTIATE_TEST_SUITE_P(
    Layouts, PictureBoxTest,
    testing::Values(Layout{"bare", {}, Columns({{kW - 1, kW - 1}}), Columns({{kW - 2, kW - 1}}),
                           Columns({{kW - 2, kW - 1}})},
                    Layout{"covered_where_columns_come_in", {QRect(kW - 1, -4, 8, 5)},
                           Columns({{kW - 2, kW - 1}}), Columns({{kW - 2, kW - 1}}),
                           Columns({{kW - 3, kW - 1}})},
                    Layout{"covered_at_the_other_edge", {QRect(-5, 3, 6, 6)}, kWhole, kWhole, kWhole}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// On X11 a shown window's pixels are sent to the server, not kept in memory
// shared with it (which the server hands over as "memfd:xorg"), and the
// setting that makes it so is not passed on to programs the window starts.
TEST(WindowPaint, AShownWindowSharesNoImageWithTheDisplayNorPassesTheSettingOn) {
  QWidget window;
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.repaint();
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) EXPECT_EQ(line.find("memfd:xorg"), std::string::npos) << line;
  EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
}

}  // namespace
}  // namespace glacitype

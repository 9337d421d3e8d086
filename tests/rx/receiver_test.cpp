// The live pictures: where each frame lands in the waterfall and in the Hell
// picture, the scrolls, the marker rows, the recording hand-off, and a Hell
// letter received end to end.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "receiver_rig.h"

namespace glacitype {
namespace {

using test::Grey;
using test::kPi;
using test::ReceiverRig;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0x0000FF;

// With no gain, a threshold of -10 (i + 1) paints frame i of a silent block
// in grey 245 - 10 i everywhere, which tells the frames apart on the picture.
std::uint32_t FrameGrey(int i) { return Grey(245 - 10 * i); }
void PaintNextFrameAs(Receiver& rx, int i) {
  rx.Display().DisplayGain = 0.0f;
  rx.Display().DisplayThreshold = -10.0f * static_cast<float>(i + 1);
}

int CountRepaints(const MemoryForm& form, Ctl c) {
  return static_cast<int>(std::count(form.repaints.begin(), form.repaints.end(), c));
}

TEST(HellPicture, FourteenFramesFillAColumnBottomUpThenItScrolls) {
  ReceiverRig rig;
  const int x = 520;
  for (int i = 0; i < 14; ++i) {
    PaintNextFrameAs(rig.rx, i);
    rig.rx.ReceiveStep(AudioBlock{}, nullptr);
    const int row = 13 - i;
    for (int b = 0; b < 10; ++b) {
      EXPECT_EQ(rig.rx.Image2().Pixel(x, 28 * b + row), FrameGrey(i)) << "frame " << i << " band " << b;
      EXPECT_EQ(rig.rx.Image2().Pixel(x, 28 * b + row + 14), FrameGrey(i)) << "frame " << i << " band " << b;
    }
    if (i < 13) {
      EXPECT_EQ(CountRepaints(rig.form, Ctl::Image2), 0) << "frame " << i;
      EXPECT_EQ(rig.rx.Image2().Pixel(x - 1, 28 * 9 + 27), kWhite);
      EXPECT_EQ(rig.rx.Image2().Pixel(x, 0), kWhite);  // the top row comes last
    }
  }
  // The 14th frame scrolled: the finished column stands at 519 and 520.
  EXPECT_EQ(CountRepaints(rig.form, Ctl::Image2), 1);
  EXPECT_EQ(CountRepaints(rig.form, Ctl::Image3), 14);
  EXPECT_EQ(rig.rx.HellRowIndex(), 13);
  for (int y = 0; y < 280; ++y) {
    const std::uint32_t want = FrameGrey(13 - y % 14);
    ASSERT_EQ(rig.rx.Image2().Pixel(519, y), want) << "row " << y;
    ASSERT_EQ(rig.rx.Image2().Pixel(520, y), want) << "row " << y;
    ASSERT_EQ(rig.rx.Image2().Pixel(518, y), kWhite) << "row " << y;
  }
  // The 15th frame begins the next column at the bottom of each half-band.
  PaintNextFrameAs(rig.rx, 14);
  rig.rx.ReceiveStep(AudioBlock{}, nullptr);
  for (int y = 0; y < 280; ++y) {
    const bool redrawn = y % 14 == 13;
    EXPECT_EQ(rig.rx.Image2().Pixel(520, y), redrawn ? FrameGrey(14) : FrameGrey(13 - y % 14)) << y;
    EXPECT_EQ(rig.rx.Image2().Pixel(519, y), FrameGrey(13 - y % 14)) << y;
  }
  EXPECT_EQ(CountRepaints(rig.form, Ctl::Image2), 1);
  EXPECT_EQ(rig.rx.HellRowIndex(), 12);
}

TEST(Waterfall, KeepsTheLastTenFramesBottomRowIncluded) {
  ReceiverRig rig;
  for (int i = 0; i < 12; ++i) {
    PaintNextFrameAs(rig.rx, i);
    rig.rx.ReceiveStep(AudioBlock{}, nullptr);
  }
  // Column x holds frame 2 + x; every row but the markers moved with it.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 256; ++y) {
      const bool marker = y == 120 || y == 131;
      ASSERT_EQ(rig.rx.Image3().Pixel(x, y), marker ? kRed : FrameGrey(2 + x)) << x << "," << y;
    }
}

TEST(HellPicture, BottomRowScrollsWithTheOthers) {
  ReceiverRig rig;
  rig.rx.Image2().SetPixel(300, 279, 0x123456);
  rig.rx.Image2().SetPixel(300, 0, 0x654321);
  for (int i = 0; i < 14; ++i) rig.rx.ReceiveStep(AudioBlock{}, nullptr);
  EXPECT_EQ(rig.rx.Image2().Pixel(299, 279), 0x123456u);
  EXPECT_EQ(rig.rx.Image2().Pixel(299, 0), 0x654321u);
  EXPECT_EQ(rig.rx.Image2().Pixel(300, 279), kWhite);
}

struct MarkerCase {
  const char* name;
  float gain, threshold;
  double amplitude;
};
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class Markers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(Markers, RowsAroundTheLiveChannelAreAlwaysRed) {
  ReceiverRig rig;
  rig.rx.Display().DisplayGain = GetParam().gain;
  rig.rx.Display().DisplayThreshold = GetParam().threshold;
  // A tone right on the marker bins as well as one in the live channel.
  AudioBlock block = test::FrameToneBlock(GetParam().amplitude, 365.0, 0.3);
  const AudioBlock other = test::FrameToneBlock(GetParam().amplitude, 376.0, 1.1);
  for (std::size_t n = 0; n < block.size(); ++n)
    block[n] = static_cast<std::int16_t>((block[n] + other[n]) / 2);
  for (int i = 0; i < 10; ++i) rig.rx.ReceiveStep(block, nullptr);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(rig.rx.Image3().Pixel(x, 120), kRed) << x;
    EXPECT_EQ(rig.rx.Image3().Pixel(x, 131), kRed) << x;
    EXPECT_NE(rig.rx.Image3().Pixel(x, 121), kRed) << x;
    EXPECT_NE(rig.rx.Image3().Pixel(x, 119), kRed) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, Markers,
                         ::testing::Values(MarkerCase{"LoudAllBlack", 0.1f, -1000.0f, 30000.0},
                                           MarkerCase{"QuietAllWhite", 0.00001f, 100.0f, 10.0},
                                           MarkerCase{"Silence", 0.025f, 0.0f, 0.0}));

// Records what the recorder would see, and what the pictures showed then.
struct SpySink : RecordSink {
  Receiver* rx = nullptr;
  std::vector<SpectrumColumn> columns;
  std::vector<std::uint32_t> waterfallAtHandOff, hellAtHandOff;
  void AppendRecord(const SpectrumColumn& c) override {
    columns.push_back(c);
    waterfallAtHandOff.push_back(rx->Image3().Pixel(9, 5));
    hellAtHandOff.push_back(rx->Image2().Pixel(520, rx->HellRowIndex()));
  }
};

TEST(Receiver, HandsEachColumnToTheSinkAfterTheWaterfallBeforeTheHellPicture) {
  ReceiverRig rig;
  SpySink sink;
  sink.rx = &rig.rx;
  for (int i = 0; i < 3; ++i) {
    PaintNextFrameAs(rig.rx, i);
    rig.rx.ReceiveStep(test::FrameToneBlock(500.0, 300.0 + i, 0.0), &sink);
    ASSERT_EQ(sink.columns.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(sink.columns.back(), rig.rx.Column());
    EXPECT_EQ(sink.waterfallAtHandOff.back(), FrameGrey(i));
    EXPECT_EQ(sink.hellAtHandOff.back(), kWhite);
  }
  // The columns differ: the tone moves one bin per block.
  EXPECT_GT(sink.columns[0][55], 1000.0f);
  EXPECT_GT(sink.columns[1][56], 1000.0f);
  EXPECT_LT(sink.columns[1][53], 1.0f);
}

// --- A Hell letter received end to end -------------------------------------

constexpr double kToneHz = 1000.0;       // the transmit tone
constexpr double kToneAmplitude = 600.0;  // a weak signal, well above silence
// L as the font sends it: column words first to last, bit 0 the bottom row.
constexpr std::array<std::uint32_t, 7> kLetterL = {0x0000, 0x0FFC, 0x000C, 0x000C, 0x000C, 0x000C, 0x0000};

// One block per pixel, bottom row of each column first: tone for black,
// silence for white; the oscillator runs on through silent blocks.
std::vector<AudioBlock> HellLetterBlocks(const std::array<std::uint32_t, 7>& columns) {
  std::vector<AudioBlock> blocks;
  long t = 0;
  for (std::uint32_t word : columns)
    for (int bit = 0; bit < 14; ++bit) {
      AudioBlock b{};
      const bool black = (word >> bit) & 1u;
      for (std::size_t n = 0; n < b.size(); ++n, ++t)
        if (black) b[n] = static_cast<std::int16_t>(std::lround(kToneAmplitude * std::sin(2 * kPi * kToneHz * t / 11025.0)));
      blocks.push_back(b);
    }
  return blocks;
}

int GreyLevel(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

TEST(EndToEnd, ReceivedLetterLDarkensExactlyItsRowsInTheLiveChannel) {
  ReceiverRig rig;  // Sensitivity 50, threshold 0
  const auto blocks = HellLetterBlocks(kLetterL);
  for (std::size_t f = 0; f < blocks.size(); ++f) {
    rig.rx.ReceiveStep(blocks[f], nullptr);
    // The waterfall's newest column: 1000 Hz lies between elements 126 and
    // 127; far from it nothing but the markers shows.
    const bool black = (kLetterL[f / 14] >> (f % 14)) & 1u;
    for (int y = 0; y < 256; ++y) {
      const std::uint32_t p = rig.rx.Image3().Pixel(9, y);
      if (y == 120 || y == 131) continue;
      if (black && (y == 126 || y == 127)) {
        EXPECT_LT(GreyLevel(p), 128) << "frame " << f << " row " << y;
      } else if (!black || y < 116 || y > 137) {
        EXPECT_EQ(p, kWhite) << "frame " << f << " row " << y;
      }
    }
  }
  // Seven picture columns: letter column c now stands at x = 513 + c, its
  // bit k at rows 13 - k and 27 - k of each band. Bands 5 and 6 (elements
  // 126 and 127) carry the tone; bands 4 and 7 see a faint skirt of it, and
  // the others nothing.
  for (int x = 0; x < 521; ++x)
    for (int y = 0; y < 280; ++y) {
      const int band = y / 28, bit = 13 - y % 14;
      const int c = x - 513;
      const bool black = c >= 0 && c < 7 && ((kLetterL[c] >> bit) & 1u);
      const std::uint32_t p = rig.rx.Image2().Pixel(x, y);
      if (black && (band == 5 || band == 6)) {
        ASSERT_LT(GreyLevel(p), 128) << x << "," << y;
      } else if (black && (band == 4 || band == 7)) {
        ASSERT_GT(GreyLevel(p), 200) << x << "," << y;
      } else {
        ASSERT_EQ(p, kWhite) << x << "," << y;
      }
    }
  EXPECT_EQ(rig.rx.HellRowIndex(), 13);
  EXPECT_EQ(CountRepaints(rig.form, Ctl::Image2), 7);
}

}  // namespace
}  // namespace glacitype

// The analyser seen through the receive step: columns of known tones, the
// overload limits, the window, the labels and the Speed group.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "receiver_rig.h"
#include "rx/four1.h"

namespace glacitype {
namespace {

using test::FrameToneBlock;
using test::kPi;
using test::ReceiverRig;

// Checks the analysis on the receive side at two levels. Whole blocks go through ReceiveStep on a
// ReceiverRig, and the tests read back the column, the overload label with its timer, and what
// ConfigureAnalyser leaves in the form and the station. Below that, Four1 is held bit for bit to
// the scalar TextbookFour1, first one frame at a time and then with frames interleaved, and
// Analyser's batches of blocks are compared with the same blocks done singly. Random input comes
// from fixed seeds, so a failure repeats.
struct ToneCase {
  const char* name;
  double phase;  // radians at frame sample 0
};
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class ToneColumn : public ::testing::TestWithParam<ToneCase> {};

// A 1001.29 Hz tone sits exactly on bin 372 (element 127); the Hann window
// spreads it over its two neighbours at a quarter of the amplitude. The
// value must not depend on the phase at the start of the frame.
TEST_P(ToneColumn, BinCentredToneGivesTheSameColumnAtAnyPhase) {
  ReceiverRig rig;
  rig.rx.ReceiveStep(FrameToneBlock(1000.0, 372.0, GetParam().phase), nullptr);
  const SpectrumColumn& c = rig.rx.Column();
  // Element j is transform bin 245 + j, which puts bin 372 at element 127. The neighbours get
  // 31250 / 4 = 7812.5. The tolerances leave room for the tone's samples having been rounded to
  // whole numbers.
  EXPECT_NEAR(c[127], 31250.0f, 31250.0 * 1e-4);
  EXPECT_NEAR(c[126], 7812.7f, 1.0);
  EXPECT_NEAR(c[128], 7812.7f, 1.0);
  for (int j = 0; j < kColumnElements; ++j) {
    if (j >= 126 && j <= 128) continue;
    EXPECT_LT(c[j], 0.01f) << "element " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Phases, ToneColumn,
                         ::testing::Values(ToneCase{"Quarter", kPi / 4}, ToneCase{"Zero", 0.0},
                                           ToneCase{"Third", kPi / 3}, ToneCase{"Half", kPi / 2},
                                           ToneCase{"Minus", -2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Odd samples must not reach the column or the overload check. They are at full scale here, so a
// leak would show as a non-zero element, hence the exact comparison, or as a running Timer1.
TEST(Analyser, ZeroBlockGivesZeroColumnEvenWithLoudOddSamples) {
  ReceiverRig rig;
  AudioBlock b{};
  for (std::size_t n = 1; n < kBlockSamples; n += 2) b[n] = 32767;
  rig.rx.ReceiveStep(b, nullptr);
  for (int j = 0; j < kColumnElements; ++j) EXPECT_EQ(rig.rx.Column()[j], 0.0f) << j;
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer1));
}

// A block that is silent but for one sample, and whether that sample counts as an overload.
struct OverloadCase {
  std::size_t position;
  std::int16_t value;
  bool raised;
};
void PrintTo(const OverloadCase& c, std::ostream* os) {
  *os << "sample " << c.position << " = " << c.value;
}

class Overload : public ::testing::TestWithParam<OverloadCase> {};

TEST_P(Overload, OnlyEvenSamplesBeyondTheLimitRaiseTheIndicator) {
  ReceiverRig rig;
  AudioBlock b{};
  b[GetParam().position] = GetParam().value;
  rig.rx.ReceiveStep(b, nullptr);
  EXPECT_EQ(rig.form.TimerEnabled(Tmr::Timer1), GetParam().raised);
  // The colour is looked up only after one is known to have been set, so a label that was never
  // coloured counts as not raised.
  EXPECT_EQ(rig.form.colours.count(Ctl::Label7) == 1 && rig.form.Colour(Ctl::Label7) == clRed,
            GetParam().raised);
}

// The limit itself is still allowed: 32500 and -32500 stay quiet, 32501 and -32501 raise. Position
// 4094 is the last even sample, so the check has to reach the end of the block. -32768 has no
// positive counterpart in 16 bits, so a magnitude taken in that width would miss it.
INSTANTIATE_TEST_SUITE_P(Limits, Overload,
                         ::testing::Values(OverloadCase{0, 32500, false}, OverloadCase{0, 32501, true},
                                           OverloadCase{200, -32500, false}, OverloadCase{200, -32501, true},
                                           OverloadCase{4094, 32767, true}, OverloadCase{2048, -32768, true},
                                           OverloadCase{1, 32767, false}, OverloadCase{4095, -32768, false}));

TEST(Analyser, IndicatorStaysRedUntilTimer1Ticks) {
  ReceiverRig rig;
  AudioBlock loud{};
  loud.fill(-32768);
  rig.rx.ReceiveStep(loud, nullptr);
  rig.rx.ReceiveStep(AudioBlock{}, nullptr);  // a quiet frame does not clear it
  EXPECT_EQ(rig.form.Colour(Ctl::Label7), clRed);
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer1));
  // The tick is called by hand; it both turns the label green and stops its own timer.
  rig.rx.Timer1Timer();
  EXPECT_EQ(rig.form.Colour(Ctl::Label7), clGreen);
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer1));
}

// Periodic means w[n] = 0.5 (1 - cos(2 pi n / 2048)), with the full 2048 as the period. The peak
// of 1 then falls exactly on 1024, and w[2047] equals w[1], about 2.35e-6. A symmetric window,
// with 2047 as the divisor, would end in 0 instead.
TEST(Analyser, WindowTableIsAPeriodicHannWindow) {
  ReceiverRig rig;
  const auto& w = rig.rx.Analysis().WindowTable;
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_FLOAT_EQ(w[1024], 1.0f);
  EXPECT_FLOAT_EQ(w[512], 0.5f);
  EXPECT_FLOAT_EQ(w[1536], 0.5f);
  EXPECT_NEAR(w[1], 0.5 * (1 - std::cos(2 * kPi / 2048)), 1e-9);
  EXPECT_NEAR(w[2047], w[1], 1e-9);
}

struct SpeedCase {
  int item;
  std::uint32_t repeat;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << "item " << c.item; }

class Speed : public ::testing::TestWithParam<SpeedCase> {};

// The 99 and the "x" texts are marks set beforehand. Items 3 and -1 match no speed and must leave
// the 99 alone, while both labels have to be written afresh whatever the item is.
TEST_P(Speed, ItemSetsRepeatCountAndLabelsNeverChange) {
  ReceiverRig rig;
  rig.station.ColumnRepeatCount = 99;
  rig.form.SetText(Ctl::Label5, "x");
  rig.form.SetText(Ctl::Label6, "x");
  rig.form.SetItemIndex(Ctl::RadioGroup1, GetParam().item);
  rig.rx.ConfigureAnalyser({});
  EXPECT_EQ(rig.station.ColumnRepeatCount, GetParam().repeat);
  EXPECT_EQ(rig.form.Text(Ctl::Label5), "659");
  EXPECT_EQ(rig.form.Text(Ctl::Label6), "1348");
}

INSTANTIATE_TEST_SUITE_P(Items, Speed,
                         ::testing::Values(SpeedCase{0, 1}, SpeedCase{1, 2}, SpeedCase{2, 4},
                                           SpeedCase{3, 99}, SpeedCase{-1, 99}));

// Pins the order inside ConfigureAnalyser: the speed item is read, the labels and scroll
// rectangles are set, the port step runs, and then the repeat count is stored and the window
// filled. Item 1 was read before the step, so the result is 2, although the step selects item 2,
// which would give 4. The receiver is built directly because ReceiverRig would already have
// configured it.
TEST(Analyser, PortStepRunsOnceBetweenReadingTheSpeedAndSettingIt) {
  MemoryForm form;
  Station station;
  station.ColumnRepeatCount = 7;
  Receiver rx(form, station);
  form.SetItemIndex(Ctl::RadioGroup1, 1);
  int calls = 0;
  rx.ConfigureAnalyser([&] {
    ++calls;
    EXPECT_EQ(form.Text(Ctl::Label5), "659");
    EXPECT_EQ(rx.HellSrcRect(), (Rect{1, 0, 521, 280}));
    EXPECT_EQ(station.ColumnRepeatCount, 7u);
    EXPECT_EQ(rx.Analysis().WindowTable[1024], 0.0f);  // not filled yet
    form.SetItemIndex(Ctl::RadioGroup1, 2);            // too late to count
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(station.ColumnRepeatCount, 2u);
  EXPECT_FLOAT_EQ(rx.Analysis().WindowTable[1024], 1.0f);
}

// Right and bottom edges are exclusive. Copying columns 1 to 9 onto 0 to 8 moves the waterfall one
// pixel left and leaves column 9 for the newest frame; a bottom of 256 takes in row 255.
TEST(Analyser, ScrollRectanglesFollowThePictureSizes) {
  ReceiverRig rig;
  EXPECT_EQ(rig.rx.WaterfallSrcRect(), (Rect{1, 0, 10, 256}));
  EXPECT_EQ(rig.rx.WaterfallDstRect(), (Rect{0, 0, 9, 256}));
  EXPECT_EQ(rig.rx.HellSrcRect(), (Rect{1, 0, 521, 280}));
  EXPECT_EQ(rig.rx.HellDstRect(), (Rect{0, 0, 520, 280}));
}

// The textbook routine, in place with its running twiddle recurrence, on
// 1-based float indices as it is usually printed.
void TextbookFour1(float* data1) {
  // Shifts the base by one so that data[1] is the first float; point p then has its real part at
  // 2p + 1 and its imaginary part at 2p + 2.
  float* data = data1 - 1;
  const unsigned long n = 2 * 2048;
  // Bit-reversal reordering: j follows i with its bits counted in reverse, the carry running
  // downwards from the top bit. At i = 3, j is 2049, so points 1 and 1024 change places. The test
  // j > i swaps each pair once; without it the second visit would undo the first.
  unsigned long j = 1;
  for (unsigned long i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    unsigned long m = n >> 1;
    while (m >= 2 && j > m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
  // mmax is the distance in floats between the two halves of a butterfly. It doubles from 2 to
  // 2048, which makes 11 passes for 2048 points.
  unsigned long mmax = 2;
  while (n > mmax) {
    const unsigned long istep = mmax << 1;
    const float theta = static_cast<float>(6.2831852 / static_cast<double>(mmax));
    float wtemp = static_cast<float>(std::sin(0.5 * static_cast<double>(theta)));
    // wpr is cos(theta) - 1 written as -2 sin^2(theta / 2), which keeps its precision when theta
    // is small. The float roundings here and in the recurrence are part of the reference:
    // regrouping the arithmetic can change the last bits that the tests compare.
    const float wpr = -2.0f * wtemp * wtemp;
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f, wi = 0.0f;
    for (unsigned long m = 1; m < mmax; m += 2) {
      for (unsigned long i = m; i <= n; i += istep) {
        const unsigned long jj = i + mmax;
        const float tempr = wr * data[jj] - wi * data[jj + 1];
        const float tempi = wr * data[jj + 1] + wi * data[jj];
        // The lower point is written first, because it needs data[i] before tempr is added to it.
        data[jj] = data[i] - tempr;
        data[jj + 1] = data[i + 1] - tempi;
        data[i] += tempr;
        data[i + 1] += tempi;
      }
      // Keeps the old wr, which the update of wi still needs after wr has been overwritten.
      wtemp = wr;
      wr = wtemp * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

// Every width of butterflies this machine can run gives the textbook bits.
class Four1Lanes : public ::testing::TestWithParam<Four1::Lanes> {};

// The whole result, the analyser's column, and bands that start or end
// inside a register of points or at the edge of the first quarter.
const Four1::Band kBands[] = {{0, 2047}, {245, 500}, {0, 0}, {3, 509}, {511, 511}, {100, 600}};

TEST_P(Four1Lanes, BitIdenticalToTheTextbookLoopOnRandomInput) {
  Four1 four1(GetParam());
  // A Four1 may settle for fewer lanes than it was asked for; running on would only test the other
  // width again.
  if (four1.LanesUsed() != GetParam()) GTEST_SKIP() << "this CPU has no AVX2: eight lanes not run";
  std::mt19937 gen(20240611);
  std::normal_distribution<float> noise(0.0f, 8000.0f);
  for (const Four1::Band band : kBands) {
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<float> a(4096);
      for (std::size_t k = 0; k < a.size(); ++k)
        a[k] = (trial % 2 == 1 && k % 2 == 1) ? 0.0f : noise(gen);  // odd trials: real input, as received
      std::vector<float> b = a;
      four1.Transform(a.data(), band);
      TextbookFour1(b.data());
      // Only the band asked for is compared: points 245 to 500 are floats 490 to 1001. Comparing
      // bit patterns also tells 0 from -0, which a float comparison would not.
      for (std::size_t k = 2 * band.first; k <= 2 * band.last + 1; ++k)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(a[k]), std::bit_cast<std::uint32_t>(b[k]))
            << "band " << band.first << ".." << band.last << " trial " << trial << " float " << k;
    }
  }
}

// Frames side by side: each lane holds the textbook's bits for its frame
// alone, whatever its neighbours hold.
TEST_P(Four1Lanes, SideBySideEveryFrameIsBitIdenticalToTheTextbookLoop) {
  const Four1 four1(GetParam());
  if (four1.LanesUsed() != GetParam()) GTEST_SKIP() << "this CPU has no AVX2: eight lanes not run";
  const std::size_t lanes = four1.SideBySide();
  std::mt19937 gen(20261222);
  std::normal_distribution<float> noise(0.0f, 8000.0f);
  std::vector<std::vector<float>> frames(lanes, std::vector<float>(4096));
  for (std::size_t f = 0; f < lanes; ++f)
    for (std::size_t k = 0; k < 4096; ++k) frames[f][k] = (f % 2 == 1 && k % 2 == 1) ? 0.0f : noise(gen);
  std::vector<float> batch(4096 * lanes);
  std::vector<std::vector<float>> want = frames;
  for (std::vector<float>& w : want) TextbookFour1(w.data());
  for (const Four1::Band band : kBands) {
    for (std::size_t f = 0; f < lanes; ++f)
      for (std::size_t k = 0; k < 4096; ++k) batch[(2 * four1.Reversed(k / 2) + k % 2) * lanes + f] = frames[f][k];
    four1.TransformSideBySide(batch.data(), band);
    for (std::size_t f = 0; f < lanes; ++f)
      for (std::size_t k = 2 * band.first; k <= 2 * band.last + 1; ++k)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(batch[k * lanes + f]), std::bit_cast<std::uint32_t>(want[f][k]))
            << "band " << band.first << ".." << band.last << " frame " << f << " float " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Four1Lanes, ::testing::Values(Four1::Lanes::kFour, Four1::Lanes::kEight),
                         [](const auto& info) { return info.param == Four1::Lanes::kFour ? "FourLanes" : "EightLanes"; });

// Whole blocks side by side give the columns one block at a time gives,
// also for a last group short of blocks, whose empty lanes write nothing.
TEST_P(Four1Lanes, ColumnsSideBySideAreTheColumnsOfOneBlockAtATime) {
  Analyser sideBySide(GetParam()), single(GetParam());
  if (sideBySide.SideBySide() != (GetParam() == Four1::Lanes::kEight ? 8u : 4u))
    GTEST_SKIP() << "this CPU has no AVX2: eight lanes not run";
  // Both need their window: with a table still at zero, all columns would be zero and would agree
  // without proving anything.
  for (Analyser* a : {&sideBySide, &single}) {
    a->SetConstants();
    a->FillWindowTable();
  }
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  // With eight lanes this makes 11 blocks: the first call does one full group of 8 and returns 8,
  // the second is given 2 and returns 2, and block 10 is never handed over, so its -1 must
  // survive.
  const std::size_t blocks = sideBySide.SideBySide() + 3;
  std::vector<AudioBlock> in(blocks);
  for (AudioBlock& b : in)
    for (std::int16_t& v : b) v = static_cast<std::int16_t>(sample(gen));
  std::vector<SpectrumColumn> got(blocks);
  got.back()[0] = -1.0f;  // the lane past the blocks leaves this alone
  std::size_t done = sideBySide.ColumnsSideBySide(in.data(), blocks, got.data());
  ASSERT_EQ(done, sideBySide.SideBySide());
  ASSERT_EQ(sideBySide.ColumnsSideBySide(in.data() + done, 2, got.data() + done), 2u);
  EXPECT_EQ(got.back()[0], -1.0f);
  for (std::size_t b = 0; b + 1 < blocks; ++b) {
    // One analyser serves all the blocks, so the read position is put back to the start before
    // each of them.
    single.CaptureReadPos = 0;
    single.ComputeSpectrum(in[b]);
    SpectrumColumn want;
    single.ExtractColumn(want);
    for (std::size_t j = 0; j < want.size(); ++j)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got[b][j]), std::bit_cast<std::uint32_t>(want[j]))
          << "block " << b << " element " << j;
  }
}

// The input turns as exp(-2 pi i 5n / 2048). A transform with a positive exponent cancels that at
// bin 5, where 2048 unit terms add up to 2048; with a negative exponent the peak would stand at
// 2048 - 5 = 2043.
TEST(Four1Transform, ExponentIsPositive) {
  Four1 four1;
  std::vector<float> x(4096);
  for (std::size_t n = 0; n < 2048; ++n) {
    const std::complex<double> v = std::polar(1.0, -2 * kPi * 5.0 * n / 2048.0);
    x[2 * n] = static_cast<float>(v.real());
    x[2 * n + 1] = static_cast<float>(v.imag());
  }
  four1.Transform(x.data());
  EXPECT_NEAR(std::hypot(x[2 * 5], x[2 * 5 + 1]), 2048.0, 0.1);
  EXPECT_LT(std::hypot(x[2 * 2043], x[2 * 2043 + 1]), 0.1);
}

}  // namespace
}  // namespace glacitype

#include "tx/tone_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace glacitype {
namespace {

class ToneBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildToneBlocks(*b); }
  std::unique_ptr<ToneBlocks> b = std::make_unique<ToneBlocks>();
};

TEST_F(ToneBlocksTest, MatchesTheReferenceSamples) {
  const std::int16_t tuneHead[] = {0, 15, 60, 117, 140, 76};
  const std::int16_t pixelHead[] = {0, 0, 0, -1, -1, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(b->TuneBlock[k], tuneHead[k]) << k;
    EXPECT_EQ(b->PixelToneBlock[k], pixelHead[k]) << k;
  }
  EXPECT_EQ(b->TuneBlock[4093], 66);
  EXPECT_EQ(b->TuneBlock[4094], 25);
  EXPECT_EQ(b->TuneBlock[4095], 3);
  for (const AudioBlock* block : {&b->TuneBlock, &b->PixelToneBlock}) {
    EXPECT_EQ(*std::max_element(block->begin(), block->end()), 29999);
    EXPECT_EQ(*std::min_element(block->begin(), block->end()), -29999);
  }
  EXPECT_TRUE(std::all_of(b->SilentBlock.begin(), b->SilentBlock.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(ToneBlocksTest, RampsRiseFromNearZeroToOne) {
  EXPECT_NEAR(b->ShortRamp[0], 0.000247f, 0.000001f);
  EXPECT_FLOAT_EQ(b->ShortRamp[49], 0.5f);
  EXPECT_FLOAT_EQ(b->ShortRamp[99], 1.0f);
  EXPECT_NEAR(b->LongRamp[0], 0.0000025f, 0.0000001f);
  EXPECT_FLOAT_EQ(b->LongRamp[499], 0.5f);
  EXPECT_FLOAT_EQ(b->LongRamp[999], 1.0f);
  EXPECT_TRUE(std::is_sorted(b->ShortRamp.begin(), b->ShortRamp.end()));
  EXPECT_TRUE(std::is_sorted(b->LongRamp.begin(), b->LongRamp.end()));
}

// The unfaded middle of each block is the tone at the phase counter's
// value: 0 .. 4095 for the tune block, running on to 4096 .. 8191 for the
// pixel block.
TEST_F(ToneBlocksTest, PixelTonePhaseRunsOnFromTheTuneBlock) {
  const double step = 0.569903433322906;  // the float step, exactly
  auto tone = [&](int counter) { return static_cast<int>(std::trunc(std::sin(counter * step) * 30000.0)); };
  for (int k = 100; k < 3996; ++k) ASSERT_EQ(b->TuneBlock[k], tone(k)) << k;
  int restarted = 0;
  for (int k = 1000; k < 3096; ++k) {
    ASSERT_EQ(b->PixelToneBlock[k], tone(4096 + k)) << k;
    if (b->PixelToneBlock[k] != tone(k)) ++restarted;
  }
  EXPECT_GT(restarted, 2000);  // a phase starting at 0 would not give these samples
}

// Each block fades in and out on its own, so two blocks in a row dip to
// near zero at the join.
TEST_F(ToneBlocksTest, FadesAtEveryBlockBoundary) {
  struct Fade {
    const AudioBlock* block;
    const float* ramp;
    int length;
  };
  for (const Fade& f : {Fade{&b->TuneBlock, b->ShortRamp.data(), 100},
                        Fade{&b->PixelToneBlock, b->LongRamp.data(), 1000}}) {
    SCOPED_TRACE(f.length);
    for (int k = 0; k < f.length; ++k) {
      const double bound = 30000.0 * f.ramp[k];
      ASSERT_LE(std::abs((*f.block)[k]), bound) << k;
      ASSERT_LE(std::abs((*f.block)[4095 - k]), bound) << 4095 - k;
    }
    // The join of two blocks: the last and first tenth of the fade stay small.
    const int edge = f.length / 10;
    int loudest = 0;
    for (int k = 0; k < edge; ++k)
      loudest = std::max({loudest, std::abs((*f.block)[k]), std::abs((*f.block)[4095 - k])});
    EXPECT_LT(loudest, 30000.0 * f.ramp[edge - 1] + 1);
    EXPECT_LT(loudest, 1000);
  }
  // Full amplitude between the fades.
  const auto mid = std::minmax_element(b->PixelToneBlock.begin() + 1000, b->PixelToneBlock.begin() + 3096);
  EXPECT_GT(*mid.second, 29900);
  EXPECT_LT(*mid.first, -29900);
}

TEST_F(ToneBlocksTest, RebuildGivesTheSameBlocks) {
  auto again = std::make_unique<ToneBlocks>();
  *again = *b;
  BuildToneBlocks(*again);
  EXPECT_EQ(again->TuneBlock, b->TuneBlock);
  EXPECT_EQ(again->PixelToneBlock, b->PixelToneBlock);
}

}  // namespace
}  // namespace glacitype

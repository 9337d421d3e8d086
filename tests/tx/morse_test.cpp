/*
 * Checks the Morse identification, "DE " and the callsign, which BuildCwIdent writes in two forms:
 * a waveform to be played as tone and a list of on/off steps for a keying line. sampleCount,
 * CwBlockCount and CwStepCount tell how much of each form is in use. The fixture builds the tone
 * blocks before each test, because every build takes its ramp from them. Expected lengths are
 * worked out from the element and gap lengths.
 */
#include "tx/morse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tx/tone_blocks.h"

namespace glacitype {
namespace {

class MorseTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildToneBlocks(*blocks); }

  // The waveform array holds more than 100000 samples, so the object lives on the heap and not on
  // the test's stack.
  std::unique_ptr<CwIdent> Build(const std::string& callsign) {
    auto ident = std::make_unique<CwIdent>();
    BuildCwIdent(callsign, blocks->ShortRamp, *ident);
    return ident;
  }

  std::unique_ptr<ToneBlocks> blocks = std::make_unique<ToneBlocks>();
};

// The lowest count bits of pattern are the elements, highest bit first, 1 for a dash: B is 1000,
// so -... in Morse. The count is needed because leading dots are zeros: E is pattern 0 with count
// 1, while count 0 means no code.
TEST_F(MorseTest, TableCarriesTheListedCodes) {
  struct Row {
    char ch;
    std::uint8_t pattern;
    std::uint32_t count;
  };
  const Row rows[] = {{',', 0x33, 6}, {'-', 0, 0},    {'.', 0x15, 6}, {'/', 0x12, 5}, {':', 0x05, 6},
                      {';', 0x0A, 5}, {'<', 0x21, 6}, {'=', 0x11, 5}, {'>', 0x16, 6}, {'?', 0x0C, 6},
                      {'@', 0, 0},    {'A', 0x01, 2}, {'B', 0x08, 4}, {'Q', 0x0D, 4}, {'Y', 0x0B, 4},
                      {'Z', 0x0C, 4}, {'0', 0x1F, 5}, {'1', 0x0F, 5}, {'9', 0x1E, 5}, {'E', 0x00, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(MorseTable[r.ch - 44].pattern, r.pattern) << r.ch;
    EXPECT_EQ(MorseTable[r.ch - 44].count, r.count) << r.ch;
  }
}

// A dot is 738 samples, a dash 2205, each followed by 738 of silence, and a letter ends with 2205
// more. Q (--.-) is 3 * 2943 + 1476 + 2205 = 12510 samples and 3 * 4 + 2 + 3 = 17 steps. A part
// block counts as a whole one: 72864 / 4096 = 17.8 gives 18.
TEST_F(MorseTest, LengthsOfTheIdentification) {
  struct Case {
    const char* callsign;
    std::uint32_t samples;
    std::int32_t blockCount;
    std::uint32_t steps;
  };
  // "-" and "@" have table entries with count 0, while "#" lies below code 44, where the table
  // starts. They must all come out alike.
  const Case cases[] = {
      {"Q0ABC", 72864, 18, 99},
      {"", 16191, 4, 22},
      {"Q0ABC/P", 96426, 24, 131},
      // No code: the letter gap alone.
      // Q alone is 12510 samples and 17 steps.
      {"Q-", 16191 + 12510 + 2205, 8, 22 + 17 + 3},
      {"Q@", 16191 + 12510 + 2205, 8, 22 + 17 + 3},
      {"Q#", 16191 + 12510 + 2205, 8, 22 + 17 + 3},
      // A space inside the callsign is a word gap.
      {"Q Q", 16191 + 2 * 12510 + 4410, 12, 22 + 2 * 17 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callsign);
    auto ident = Build(c.callsign);
    EXPECT_EQ(ident->sampleCount, c.samples);
    EXPECT_EQ(ident->CwBlockCount, c.blockCount);
    EXPECT_EQ(ident->CwStepCount, c.steps);
    EXPECT_FALSE(ident->cut);
    // Playback goes by whole blocks, so whatever follows the last sample must be silence.
    EXPECT_TRUE(std::all_of(ident->CwIdentWaveform.begin() + c.samples, ident->CwIdentWaveform.end(),
                            [](std::int16_t s) { return s == 0; }));
  }
}

TEST_F(MorseTest, KeyingStepsOfDe) {
  auto ident = Build("");
  // A dash is three steps on and a dot one, each followed by one step off; the letter gap adds
  // three more. D takes 11 steps, E 5 and the space 6.
  const std::vector<std::uint32_t> expected = {
      1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0,  // D -..
      1, 0, 0, 0, 0,                    // E .
      0, 0, 0, 0, 0, 0};                // space
  EXPECT_EQ(std::vector<std::uint32_t>(ident->CwKeyingSequence.begin(),
                                       ident->CwKeyingSequence.begin() + ident->CwStepCount),
            expected);
}

TEST_F(MorseTest, LowerCaseSendsAsCapitals) {
  auto upper = Build("Q0ABC");
  auto lower = Build("q0abc");
  EXPECT_EQ(lower->CwIdentWaveform, upper->CwIdentWaveform);
  EXPECT_EQ(lower->CwKeyingSequence, upper->CwKeyingSequence);
  EXPECT_EQ(lower->CwStepCount, upper->CwStepCount);
}

// Elements found as tone after a gap of at least one element gap: every
// one starts at 3, lasts 738 or 2205 samples, and they match the keying
// steps one for one.
TEST_F(MorseTest, EveryElementStartsSoftlyAndLastsItsLength) {
  auto ident = Build("Q0ABC");
  const auto& w = ident->CwIdentWaveform;
  std::vector<std::uint32_t> starts;
  // Starts at a full gap so that an element at sample 0 is found as well.
  std::uint32_t zeros = 738;
  for (std::uint32_t i = 0; i < ident->sampleCount; ++i) {
    if (w[i] == 0) {
      ++zeros;
      continue;
    }
    // A tone can pass through 0 at a sample, so only a run close to the 738 samples of a gap
    // separates two elements.
    if (zeros >= 700) starts.push_back(i);
    zeros = 0;
  }
  std::vector<std::uint32_t> onRuns;
  for (std::uint32_t s = 0; s < ident->CwStepCount; ++s)
    if (ident->CwKeyingSequence[s] == 1 && (s == 0 || ident->CwKeyingSequence[s - 1] == 0)) onRuns.push_back(s);
  ASSERT_EQ(starts.size(), 23u);  // D E Q 0 A B C
  ASSERT_EQ(onRuns.size(), starts.size());
  for (std::size_t e = 0; e < starts.size(); ++e) {
    EXPECT_EQ(w[starts[e]], 3) << "element " << e;
    // The step after a dot is off, the one after a dash's first step is still on. Each element has
    // an off step behind it, so the index stays in range.
    const bool dash = ident->CwKeyingSequence[onRuns[e] + 1] == 1;
    // A dash is 2205 samples, not 3 * 738 = 2214, so positions in the waveform cannot be reckoned
    // from step numbers.
    const std::uint32_t length = dash ? 2205 : 738;
    // Tone up to its last samples, then silence for the element gap.
    EXPECT_NE(w[starts[e] + length / 2], 0);
    EXPECT_TRUE(std::all_of(w.begin() + starts[e] + length, w.begin() + starts[e] + length + 738,
                            [](std::int16_t s) { return s == 0; }))
        << "element " << e;
    EXPECT_LT(std::abs(w[starts[e] + length - 1]), 10);
  }
}

TEST_F(MorseTest, TooLongACallsignIsCutAfterTheLastWholeCharacter) {
  // "DE " 16191 samples, each 0 16920: six fit below 122880, seven do not.
  auto longest = Build("000000");
  ASSERT_FALSE(longest->cut);
  EXPECT_EQ(longest->sampleCount, 117711u);

  // A seventh 0 would need 117711 + 16920 = 134631 samples. However many more follow, the result
  // must equal the build with six, keying steps included.
  for (const char* callsign : {"0000000", "00000000000000", "000000000000000000000000000000"}) {
    SCOPED_TRACE(callsign);
    auto ident = std::make_unique<CwIdent>();
    ident->CwIdentWaveform.fill(1234);  // a previous build's leftovers
    BuildCwIdent(callsign, blocks->ShortRamp, *ident);
    EXPECT_TRUE(ident->cut);
    EXPECT_EQ(ident->sampleCount, longest->sampleCount);
    EXPECT_EQ(ident->CwBlockCount, longest->CwBlockCount);
    // Compares the whole array, so any 1234 left behind sampleCount would show.
    EXPECT_EQ(ident->CwIdentWaveform, longest->CwIdentWaveform);
    EXPECT_EQ(ident->CwStepCount, longest->CwStepCount);
    // Playback reads blocks 0 .. CwBlockCount + 1 at most.
    EXPECT_LE((ident->CwBlockCount + 2) * 4096, static_cast<std::int32_t>(CwIdent::kWaveformSamples));
  }
}

TEST_F(MorseTest, RebuildAfterALongerCallsignLeavesNoTrace) {
  auto ident = Build("Q0ABC/P");
  // The first build left 24 blocks and 131 steps, so the second must set its counts afresh and
  // silence the old tail.
  BuildCwIdent("", blocks->ShortRamp, *ident);
  auto fresh = Build("");
  EXPECT_EQ(ident->CwIdentWaveform, fresh->CwIdentWaveform);
  EXPECT_EQ(ident->CwStepCount, 22u);
  EXPECT_EQ(ident->CwBlockCount, 4);
}

}  // namespace
}  // namespace glacitype

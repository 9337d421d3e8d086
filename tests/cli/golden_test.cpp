// Golden digests of what goes on the air: `send` of every printable
// character at each speed and `ident` of callsigns that hold every letter
// and digit. Each digest was computed once from the program and is kept
// here, so a changed glyph column, Morse code, tone pitch or level fails.
// A deliberate change of the signal computes them again.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/send.h"
#include "tx/morse.h"
#include "tx/tone_blocks.h"

namespace glacitype {
namespace {

// FNV-1a over 64 bits, fed the samples' little-endian bytes.
class Digest {
 public:
  void Add(std::uint32_t byte) {
    hash_ = (hash_ ^ (byte & 0xFFu)) * 0x100000001B3ull;
  }
  void Add(const std::int16_t* samples, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      Add(v);
      Add(v >> 8u);
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Each printable character sent on its own, one after the other: the whole
// text at once would hold hundreds of megabytes of samples.
TEST(GoldenSignal, SendOfEveryPrintableCharacter) {
  const std::uint64_t expected[3] = {0x45870e54b1775e91ull, 0x759c53115eedb3bdull, 0x683f5e3e49ce6055ull};
  for (int speed = 0; speed < 3; ++speed) {
    Digest digest;
    std::size_t samples = 0;
    for (char c = ' '; c <= '~'; ++c) {
      const std::vector<std::int16_t> air = SynthesiseHellText(std::string(1, c), speed);
      digest.Add(air.data(), air.size());
      samples += air.size();
    }
    EXPECT_EQ(digest.Value(), expected[speed])
        << "speed " << speed << ": 0x" << std::hex << digest.Value() << "ull over " << std::dec << samples
        << " samples";
  }
}

// The identification as `ident` writes it (blocks 0 to CwBlockCount) and
// its keying steps, for callsigns short enough to be sent whole.
TEST(GoldenSignal, IdentOfEveryLetterAndDigit) {
  const char* const callsigns[] = {"ABCDEF", "GHIJKL", "MNOPQR", "STUVWX", "YZ0123", "456789"};
  auto blocks = std::make_unique<ToneBlocks>();
  auto ident = std::make_unique<CwIdent>();
  BuildToneBlocks(*blocks);
  Digest digest;
  for (const char* callsign : callsigns) {
    BuildCwIdent(callsign, blocks->ShortRamp, *ident);
    ASSERT_FALSE(ident->cut) << callsign;
    digest.Add(ident->CwIdentWaveform.data(), static_cast<std::size_t>(ident->CwBlockCount + 1) * kBlockSamples);
    for (std::uint32_t i = 0; i < ident->CwStepCount; ++i) digest.Add(ident->CwKeyingSequence[i]);
  }
  EXPECT_EQ(digest.Value(), 0xeb32b541905255e9ull) << "0x" << std::hex << digest.Value() << "ull";
}

}  // namespace
}  // namespace glacitype

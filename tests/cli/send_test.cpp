#include "cli/send.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/wave/wav_file.h"
#include "tx/hell_encoder.h"
#include "tx/tone_blocks.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

// What the air should carry for a text: three silent blocks, the text's
// pixels back to back as tone or silence, one silent block from slot 1.
std::vector<std::int16_t> Expected(const std::string& text, std::uint32_t repeat) {
  auto blocks = std::make_unique<ToneBlocks>();
  BuildToneBlocks(*blocks);
  std::vector<std::int16_t> out(3 * kBlockSamples, 0);
  TxPixelQueue q;
  for (char c : text) {
    // Behind pending pixels, as every character after the first is queued.
    q.count = 5;
    EncodeHellCharacter(q, static_cast<std::uint8_t>(c), repeat);
    for (std::uint32_t s = 5; s < q.count; ++s) {
      const AudioBlock& b = q.slot[s] ? blocks->PixelToneBlock : blocks->SilentBlock;
      out.insert(out.end(), b.begin(), b.end());
    }
  }
  out.insert(out.end(), kBlockSamples, 0);
  return out;
}

TEST(SynthesiseHellText, PlaysTheTextAsTheTransmitterDoes) {
  struct Case {
    const char* text;
    int speed;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"A", 0, 2 + 1 + 98 + 1},
      {"A", 2, 2 + 1 + 308 + 1},
      {"|", 2, 2 + 1 + 84 + 1},
      // B waits until A is down to 28 pixels, then follows without a gap.
      {"AB", 0, 2 + 1 + 196 + 1},
      {"a n", 1, 2 + 1 + 168 + 42 + 168 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at speed " + std::to_string(c.speed));
    const auto samples = SynthesiseHellText(c.text, c.speed);
    EXPECT_EQ(samples.size(), c.blocks * kBlockSamples);
    EXPECT_EQ(samples, Expected(c.text, 1u << c.speed));
  }
}

TEST(SynthesiseHellText, TakesTheTextAsItStands) {
  EXPECT_EQ(SynthesiseHellText("a", 0), SynthesiseHellText("A", 0));
  EXPECT_NE(SynthesiseHellText("n", 0), SynthesiseHellText("N", 0));
  // Nothing to send: the primed blocks and the first refill's silence.
  EXPECT_EQ(SynthesiseHellText("", 0), std::vector<std::int16_t>(3 * kBlockSamples, 0));
  // A line break costs one block and no pixels.
  const auto broken = SynthesiseHellText("\r\nE", 0);
  const auto plain = SynthesiseHellText("E", 0);
  ASSERT_EQ(broken.size(), plain.size() + 2 * kBlockSamples);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), broken.begin() + 2 * kBlockSamples));
}

// The command line brings UTF-8: each character is one character of the
// box, and one above U+00FF (quotes, dashes, the euro sign, an emoji) has
// no glyph, so it is skipped, not sent as "?".
TEST(SynthesiseHellText, TakesUtf8CharactersAsTheBoxHoldsThem) {
  const auto sub = SynthesiseHellText("\x1a" "E" "\x1a", 0);
  std::vector<std::int16_t> expected(kBlockSamples, 0);  // the block that took the first SUB
  const auto e = Expected("E", 1);
  expected.insert(expected.end(), e.begin(), e.end());
  EXPECT_EQ(sub, expected);
  EXPECT_EQ(SynthesiseHellText("\u201c" "E" "\u201d", 0), sub);
  EXPECT_EQ(SynthesiseHellText("\u20ac" "E" "\U0001F600", 0), sub);
  // Latin-1 characters have no glyph either, one block each.
  EXPECT_EQ(SynthesiseHellText("\u00e9" "E" "\u00e9", 0), sub);
}

class SendCommand : public ::testing::Test {
 protected:
  ScratchDir scratch;
  const fs::path& dir = scratch.Dir();
};

TEST_F(SendCommand, WritesTheSynthesisedText) {
  const std::string out = (dir / "cq.wav").string();
  ASSERT_EQ(RunSend({"--text", "CQ", "--speed", "1", "-o", out}), 0);
  std::string error;
  const auto samples = wave::ReadWav(out, error);
  ASSERT_TRUE(samples.has_value()) << error;
  EXPECT_EQ(*samples, SynthesiseHellText("CQ", 1));

  ASSERT_EQ(RunSend({"-o", out, "--text", "E"}), 0);  // speed 0 unless given
  EXPECT_EQ(wave::ReadWav(out, error).value(), SynthesiseHellText("E", 0));
}

TEST_F(SendCommand, BadInputLeavesNoFile) {
  const std::string out = (dir / "bad.wav").string();
  const std::string unwritable = (dir / "missing" / "x.wav").string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--text", "E"},
      {"-o", out},
      {"--text", "E", "-o"},
      {"--text", "E", "--speed", "3", "-o", out},
      {"--text", "E", "--speed", "", "-o", out},
      {"--text", "E", "--speed", "01", "-o", out},
      {"--text", "E", "-o", out, "--callsign", "Q0ABC"},
      {"--text", "E", "-o", unwritable},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunSend(args), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1);  // one line
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(unwritable));
  }
}

// A disk that fills up (here: the file size limit) is named as the reason,
// and nothing is left behind.
TEST_F(SendCommand, AFailedWriteSaysWhy) {
  ::testing::internal::CaptureStderr();
  int rc = 0;
  {
    const FileSizeLimit limit(64 * 1024);
    rc = RunSend({"--text", "E", "-o", (dir / "e.wav").string()});
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 2);
  EXPECT_NE(err.find(std::string("cannot be written: ") + std::strerror(EFBIG)), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace glacitype

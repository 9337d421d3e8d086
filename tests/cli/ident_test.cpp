/*
 * Calls RunIdent in a scratch folder and checks the three counts it prints, the WAV file it writes
 * and the command lines it refuses. The expected waveform is not stored: the first test rebuilds
 * it with BuildToneBlocks and BuildCwIdent and compares it sample by sample with the file.
 */
#include "cli/ident.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/wave/wav_file.h"
#include "tx/morse.h"
#include "tx/tone_blocks.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

class IdentCommand : public ::testing::Test {
 protected:
  ScratchDir scratch;
  // Initialised from scratch, which therefore has to be declared first.
  const fs::path& dir = scratch.Dir();
};

TEST_F(IdentCommand, WritesTheBlocksTheTonePathPlays) {
  const std::string out = (dir / "id.wav").string();
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(RunIdent({"--callsign", "Q0ABC", "-o", out}), 0);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "samples 72864\nCwBlockCount 18\nkeying steps 99\n");

  std::string error;
  const auto samples = wave::ReadWav(out, error);
  ASSERT_TRUE(samples.has_value()) << error;
  // 72864 samples need 18 blocks of 4096, as 17 hold only 69632; the file carries one block more
  // than CwBlockCount.
  ASSERT_EQ(samples->size(), 19u * 4096u);

  auto blocks = std::make_unique<ToneBlocks>();
  auto ident = std::make_unique<CwIdent>();
  BuildToneBlocks(*blocks);
  // ShortRamp is an input here, so BuildToneBlocks has to run first.
  BuildCwIdent("Q0ABC", blocks->ShortRamp, *ident);
  EXPECT_TRUE(std::equal(samples->begin(), samples->end(), ident->CwIdentWaveform.begin()));
  EXPECT_EQ((*samples)[0], 3);  // the first dash of D
}

TEST_F(IdentCommand, EmptyCallsignSendsDeAlone) {
  const std::string out = (dir / "de.wav").string();
  ::testing::internal::CaptureStdout();
  // An empty callsign is valid when given explicitly; leaving the option out is an error, as
  // BadInputLeavesNoFile checks.
  ASSERT_EQ(RunIdent({"-o", out, "--callsign", ""}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "samples 16191\nCwBlockCount 4\nkeying steps 22\n");
  std::string error;
  const auto samples = wave::ReadWav(out, error);
  ASSERT_TRUE(samples.has_value()) << error;
  EXPECT_EQ(samples->size(), 5u * 4096u);
}

TEST_F(IdentCommand, ACutIdentificationIsWrittenWithAWarning) {
  const std::string out = (dir / "cut.wav").string();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Fourteen characters are accepted with a warning even though their Morse does not fit; fifteen
  // are refused with exit code 2.
  ASSERT_EQ(RunIdent({"--callsign", "00000000000000", "-o", out}), 0);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("too long for the identification"), std::string::npos);
  EXPECT_EQ(printed, "samples 117711\nCwBlockCount 29\nkeying steps 160\n");
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(IdentCommand, BadInputLeavesNoFile) {
  const std::string out = (dir / "bad.wav").string();
  const std::string unwritable = (dir / "missing" / "x.wav").string();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--callsign"},
      {"--callsign", "Q0ABC"},
      {"-o", out},
      {"--callsign", "Q0ABC", "-o"},
      {"--callsign", "Q0ABC", "-o", out, "--speed", "1"},
      {"--callsign", "Q0ABCDEFGHIJKLM", "-o", out},  // 15 characters
      {"--callsign", "Q0ABC", "-o", unwritable},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunIdent(args), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Both streams are released before the fatal check below, which could otherwise leave the test
    // with a capture still open.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1);  // one line
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(unwritable));
  }
}

}  // namespace
}  // namespace glacitype

/*
 * Drives RunGrab through its command line and checks the exit code, both output streams and the
 * files left behind. A GrabRig synthesises about six minutes of Hell signal into a WAV file in a
 * scratch folder; each test then calls Run and compares the captured text and the output folder.
 * Successful runs from a file pass a fixed --start, so the marks they reach are known in advance,
 * while the live run is ended by a signal.
 */
#include "cli/grab.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/send.h"
#include "platform/wave/wav_file.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

struct GrabRig {
  // The members below are already initialised when this body runs. EXPECT is used because a fatal
  // ASSERT cannot return from a constructor.
  GrabRig() { EXPECT_EQ(wave::WriteWav(wav, SynthesiseHellText("CQ DE Q0ABC", 0), error), true) << error; }
  int Run(const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int rc = RunGrab(args);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return rc;
  }
  // Has to be declared before wav and folder, whose initialisers call dir.Path.
  ScratchDir dir;
  std::string wav = dir.Path("cq.wav");
  std::string folder = dir.Path("grabs");
  std::string out, err, error;
};

// About 6 minutes of signal from 06:58:30: a grab a minute from 06:59.
TEST(GrabCommand, WritesAGrabEveryIntervalOfBlockTimeAndPrintsItsPath) {
  GrabRig rig;
  ASSERT_EQ(rig.Run({rig.wav, "--every", "2", "-o", rig.folder, "--start", "2026-12-22T06:58:30Z",
                     "--callsign", "Q0ABC"}),
            0)
      << rig.err;
  EXPECT_EQ(rig.err, "");
  std::string expected;
  // Marks fall on even minutes of UTC, not at two-minute steps from the start: 06:58:30 leads to
  // 07:00, and the signal ends before 07:06.
  for (const char* minute : {"0700", "0702", "0704"})
    expected += rig.folder + "/Q0ABC_20261222T" + minute + "Z.png\n";
  EXPECT_EQ(rig.out, expected);
  const testing::PngPicture last = testing::ReadPng(rig.folder + "/latest.png");
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(last.texts.at("Author"), "Q0ABC");
  EXPECT_EQ(last.texts.at("Creation Time").substr(0, 17), "2026-12-22T07:04:");
}

// The same 6 minutes from 07:00:30 reach no 10-minute mark: exit 0, and
// the one line on stderr says why the folder stays empty.
TEST(GrabCommand, AFileThatReachesNoMarkSaysSo) {
  GrabRig rig;
  ASSERT_EQ(rig.Run({rig.wav, "-o", rig.folder, "--start", "2026-12-22T07:00:30Z"}), 0) << rig.err;
  EXPECT_EQ(rig.out, "");
  EXPECT_EQ(rig.err, "glacitype grab: no grab written: the file's blocks reach no 10-minute mark of UTC "
                     "after their start\n");
  // is_empty throws for a path that does not exist, so this also shows that the folder was
  // created.
  EXPECT_TRUE(fs::is_empty(rig.folder));
}

// Live from the sound server's default source, stopped by SIGTERM: exit 0.
TEST(GrabCommand, ALiveGrabEndsCleanlyOnSigterm) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set: no sound server";
  GrabRig rig;
  // RunGrab must have taken over SIGTERM within these 1.5 seconds, since the default action would
  // end the whole test process.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::raise(SIGTERM);
  });
  const int rc = rig.Run({"--input-device", "glacitype_loop_in", "-o", rig.folder});
  stopper.join();
  EXPECT_EQ(rc, 0) << rig.err;
  EXPECT_EQ(rig.err, "");
  EXPECT_TRUE(fs::is_directory(rig.folder));
}

class GrabBadInput : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(GrabBadInput, OneLineOnStderrExit2AndNoFolder) {
  GrabRig rig;
  std::ofstream(rig.dir.Path("file")) << "not a folder";
  std::vector<std::string> args;
  // The parameters exist before any rig does, so upper-case words stand for its paths. INFILE asks
  // for a folder below a regular file, which cannot be created.
  for (const std::string& a : GetParam())
    args.push_back(a == "WAV"      ? rig.wav
                   : a == "DIR"    ? rig.folder
                   : a == "FILE"   ? rig.dir.Path("file")
                   : a == "INFILE" ? rig.dir.Path("file/grabs")
                                   : a);
  EXPECT_EQ(rig.Run(args), 2);
  // Needed before the next check: for an empty string find gives npos, and size() - 1 wraps round
  // to the same value, so the comparison would pass.
  ASSERT_FALSE(rig.err.empty());
  EXPECT_EQ(rig.err.find('\n'), rig.err.size() - 1) << rig.err;
  EXPECT_EQ(rig.out, "");
  EXPECT_FALSE(fs::exists(rig.folder));
}

// The refused --every values include 0 and 1441, one more than the minutes of a day. A --start is
// refused for a live input and for 30 February.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrabBadInput,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"WAV"},
                      std::vector<std::string>{"-o", "DIR"},
                      std::vector<std::string>{"WAV", "--input-device", "x", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "--every", "0", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "--every", "1441", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "--every", "5m", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "--start", "2026-12-22 07:00:00", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "--start", "2026-02-30T07:00:00Z", "-o", "DIR"},
                      std::vector<std::string>{"--input-device", "x", "--start", "2026-12-22T07:00:00Z", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "-o", "DIR", "--colour"},
                      std::vector<std::string>{"missing.wav", "-o", "DIR"},
                      std::vector<std::string>{"FILE", "-o", "DIR"},
                      std::vector<std::string>{"WAV", "-o", "INFILE"},
                      std::vector<std::string>{"--input-device", "no such sound device", "-o", "DIR"}));

}  // namespace
}  // namespace glacitype

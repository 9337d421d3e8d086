#include "platform/wave/soundcard_wave.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/audio_block.h"
#include "platform/wave/end_process.h"
#include "platform/wave/wave_buffers.h"
#include "support/run_until.h"

namespace glacitype::wave {
namespace {

int argc = 1;
char arg0[] = "soundcard_wave_test";
char* argv[] = {arg0, nullptr};

using Buffers = WaveBuffers;

TEST(SoundcardWave, DeviceThatDoesNotExistFailsToOpenWithItsName) {
  QCoreApplication app(argc, argv);
  SoundcardWaveIn in("no-such-device-glacitype");
  SoundcardWaveOut out("no-such-device-glacitype");
  EXPECT_FALSE(in.Open(kSampleRate, [](WaveHeader&) {}));
  EXPECT_FALSE(out.Open(kSampleRate, [](WaveHeader&) {}));
  EXPECT_NE(in.Error().find("no-such-device-glacitype"), std::string::npos) << in.Error();
  EXPECT_NE(out.Error().find("no-such-device-glacitype"), std::string::npos) << out.Error();
  Buffers b;
  out.Prepare(b.headers[0]);
  out.Write(b.headers[0]);
  EXPECT_FALSE(b.headers[0].queued);
}

class SoundServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set: no sound server to play through";
  }
  QCoreApplication app{argc, argv};
};

// Noise from a fixed generator: a stretch of it found in the capture cannot
// be a coincidence, and it would not survive a change of sample rate.
std::vector<std::int16_t> Noise(std::size_t n) {
  std::vector<std::int16_t> s(n);
  std::uint32_t x = 12345;
  for (auto& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<std::int16_t>(static_cast<std::int32_t>(x >> 16) - 32768) / 4;
  }
  return s;
}

TEST_F(SoundServerTest, PlayedBlocksComeBackThroughTheCaptureAtElevenKilohertz) {
  constexpr std::size_t kPlayed = 8;                 // blocks, about 3 s
  constexpr std::size_t kFirstNoise = 2, kNoiseBlocks = 3;
  const std::vector<std::int16_t> noise = Noise(kNoiseBlocks * kBlockSamples);

  SoundcardWaveOut out;
  SoundcardWaveIn in;
  Buffers ob, ib;
  std::size_t next = 0;  // block number of the next fill
  std::size_t played = 0;
  const auto fill = [&](WaveHeader& h) {
    std::fill_n(h.data, kBlockSamples, std::int16_t{0});
    if (next >= kFirstNoise && next < kFirstNoise + kNoiseBlocks)
      std::copy_n(noise.begin() + static_cast<std::ptrdiff_t>((next - kFirstNoise) * kBlockSamples), kBlockSamples,
                  h.data);
    ++next;
    out.Prepare(h);
    out.Write(h);
  };
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader& h) {
    ++played;
    if (next < kPlayed) fill(h);
  })) << out.Error();
  std::vector<std::int16_t> captured;
  std::size_t capturedBlocks = 0;
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) {
    ++capturedBlocks;
    captured.insert(captured.end(), h.data, h.data + h.bytesRecorded / 2);
    in.Prepare(h);
    in.Add(h);
  })) << in.Error();
  for (auto& h : ib.headers) {
    in.Prepare(h);
    in.Add(h);
  }
  in.Start();
  // As at "Tx ON": the output was paused since it was opened.
  out.Pause();
  fill(ob.headers[0]);
  fill(ob.headers[1]);
  out.Restart();

  RunUntil([&] { return played == kPlayed && capturedBlocks >= kPlayed + 3; }, 20000);
  in.Reset();
  EXPECT_EQ(played, kPlayed);
  EXPECT_GE(capturedBlocks, kPlayed + 3);

  // The whole noise stretch, sample for sample, somewhere in the capture.
  std::size_t found = captured.size();
  for (std::size_t at = 0; at + noise.size() <= captured.size() && found == captured.size(); ++at)
    if (std::equal(noise.begin(), noise.end(), captured.begin() + static_cast<std::ptrdiff_t>(at))) found = at;
  ASSERT_LT(found, captured.size()) << "the played noise was not captured";
  // Played around it was silence, and it was captured as silence: the
  // capture starts some time after the playback, so only what it caught.
  const auto silent = [&](std::size_t from, std::size_t to) {
    return std::all_of(captured.begin() + static_cast<std::ptrdiff_t>(from),
                       captured.begin() + static_cast<std::ptrdiff_t>(to), [](std::int16_t v) { return v == 0; });
  };
  const std::size_t end = found + noise.size();
  EXPECT_TRUE(silent(found - std::min(found, kBlockSamples), found));
  EXPECT_TRUE(silent(end, std::min(captured.size(), end + kBlockSamples)));
  EXPECT_GE(captured.size(), end + kBlockSamples / 2);
}

// Stretches of `noise` found in `captured`, in capture order: where each
// starts in the noise and how long it runs.
std::vector<std::pair<std::size_t, std::size_t>> NoiseRuns(const std::vector<std::int16_t>& captured,
                                                           const std::vector<std::int16_t>& noise) {
  constexpr std::size_t kKey = 32;  // samples that identify a place in the noise
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t i = 0;
  while (i + kKey <= captured.size()) {
    if (captured[i] == 0) {  // silence: nothing to look for
      ++i;
      continue;
    }
    const auto at = std::search(noise.begin(), noise.end(), captured.begin() + static_cast<std::ptrdiff_t>(i),
                                captured.begin() + static_cast<std::ptrdiff_t>(i + kKey));
    if (at == noise.end()) {
      ++i;
      continue;
    }
    const std::size_t from = static_cast<std::size_t>(at - noise.begin());
    std::size_t n = 0;
    while (i + n < captured.size() && from + n < noise.size() && captured[i + n] == noise[from + n]) ++n;
    runs.emplace_back(from, n);
    i += n;
  }
  return runs;
}

// A loop through the sound server: the output plays the blocks of `noise`
// one after another, the input captures all it hears.
class NoiseLoop {
 public:
  explicit NoiseLoop(std::size_t blocks) : noise(Noise(blocks * kBlockSamples)), blocks_(blocks) {}

  ::testing::AssertionResult Open() {
    if (!out.Open(kSampleRate, [this](WaveHeader& h) { Played(h); })) return ::testing::AssertionFailure() << out.Error();
    if (!in.Open(kSampleRate, [this](WaveHeader& h) {
          captured.insert(captured.end(), h.data, h.data + h.bytesRecorded / 2);
          in.Prepare(h);
          in.Add(h);
        }))
      return ::testing::AssertionFailure() << in.Error();
    for (auto& h : ib.headers) {
      in.Prepare(h);
      in.Add(h);
    }
    in.Start();
    RunUntil([this] { return !captured.empty(); }, 5000);  // the capture is running
    // As at "Tx ON": the output waits paused with both buffers queued.
    out.Pause();
    Fill(ob.headers[0]);
    Fill(ob.headers[1]);
    out.Restart();
    return ::testing::AssertionSuccess();
  }
  // Lets the last samples come round, then stops the capture.
  void Finish() {
    RunUntil([this] { return played == blocks_; }, 10000);
    RunUntil([] { return false; }, 1000);
    in.Reset();
  }

  const std::vector<std::int16_t> noise;
  SoundcardWaveOut out;
  SoundcardWaveIn in;
  Buffers ob, ib;
  std::vector<std::int16_t> captured;
  std::size_t played = 0, playedWhilePaused = 0;
  bool paused = false;

 private:
  void Fill(WaveHeader& h) {
    std::copy_n(noise.begin() + static_cast<std::ptrdiff_t>(next_ * kBlockSamples), kBlockSamples, h.data);
    ++next_;
    out.Prepare(h);
    out.Write(h);
  }
  void Played(WaveHeader& h) {
    ++played;
    if (paused) ++playedWhilePaused;
    if (next_ < blocks_) Fill(h);
  }
  std::size_t blocks_;
  std::size_t next_ = 0;
};

// The keying path pauses the output in the middle of a buffer and restarts
// it seconds later: playback must go on exactly where it stopped, with
// nothing skipped, nothing played twice and nothing completed while paused.
TEST_F(SoundServerTest, PauseHoldsPlaybackAndRestartGoesOnWhereItStopped) {
  NoiseLoop loop(4);
  ASSERT_TRUE(loop.Open());
  RunUntil([&] { return loop.played == 1; }, 5000);
  RunUntil([] { return false; }, 150);  // part way into the second buffer
  loop.out.Pause();
  loop.paused = true;
  RunUntil([] { return false; }, 800);
  loop.paused = false;
  loop.out.Restart();
  loop.Finish();

  EXPECT_EQ(loop.played, 4u);
  EXPECT_EQ(loop.playedWhilePaused, 0u);
  const auto runs = NoiseRuns(loop.captured, loop.noise);
  ASSERT_GE(runs.size(), 1u);
  EXPECT_EQ(runs.front().first, 0u);
  for (std::size_t r = 1; r < runs.size(); ++r)
    EXPECT_EQ(runs[r].first, runs[r - 1].first + runs[r - 1].second) << "run " << r << " does not go on where the last stopped";
  EXPECT_EQ(runs.back().first + runs.back().second, loop.noise.size());
}

// "Tx ON" refills buffers still queued in the paused output in place: after
// the restart nothing of their old samples may be heard, and the new ones
// are heard whole, from the first sample of the oldest buffer.
TEST_F(SoundServerTest, BuffersRefilledWhilePausedAreHeardWholeAsRefilled) {
  NoiseLoop loop(3);
  ASSERT_TRUE(loop.Open());
  // Part way through the noise and into a buffer, with both queued.
  RunUntil([&] { return loop.played == 1; }, 5000);
  RunUntil([] { return false; }, 200);
  loop.out.Pause();
  ASSERT_TRUE(loop.ob.headers[0].queued && loop.ob.headers[1].queued);
  const std::vector<std::int16_t> fresh = Noise(5 * kBlockSamples);  // beyond what the loop plays
  for (std::uint32_t i : {0u, 1u}) {
    WaveHeader& h = loop.ob.headers[i];
    loop.out.Prepare(h);
    std::copy_n(fresh.begin() + static_cast<std::ptrdiff_t>((3 + i) * kBlockSamples), kBlockSamples, h.data);
    loop.out.Write(h);  // still queued: nothing changes but the samples
  }
  loop.out.Restart();
  loop.Finish();

  EXPECT_EQ(loop.played, 3u);
  const auto runs = NoiseRuns(loop.captured, loop.noise);
  ASSERT_EQ(runs.size(), 1u) << "old noise heard after the restart";
  EXPECT_EQ(runs[0].first, 0u);
  EXPECT_LT(runs[0].second, loop.noise.size());  // the pause cut it short
  // Buffer 1 was the older: its new block, then buffer 0's, in full.
  std::vector<std::int16_t> expected(fresh.begin() + 4 * kBlockSamples, fresh.end());
  expected.insert(expected.end(), fresh.begin() + 3 * kBlockSamples, fresh.begin() + 4 * kBlockSamples);
  const auto at = std::search(loop.captured.begin(), loop.captured.end(), expected.begin(), expected.end());
  EXPECT_NE(at, loop.captured.end()) << "the refilled buffers were not heard whole";
}

// As when the buffers play out after "Tx OFF" during a keying pause: the
// stream runs dry while not paused, and later writes must play again (the
// refill cycle writes both buffers, as it does after a stall).
TEST_F(SoundServerTest, PlaysAgainAfterRunningDry) {
  SoundcardWaveOut out;
  std::size_t done = 0;
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader&) { ++done; })) << out.Error();
  Buffers b;
  const auto writeBoth = [&] {
    for (auto& h : b.headers) {
      out.Prepare(h);
      out.Write(h);
    }
  };
  writeBoth();
  RunUntil([&] { return done == 2; }, 5000);
  ASSERT_EQ(done, 2u);
  RunUntil([] { return false; }, 500);  // nothing queued: the stream idles
  writeBoth();
  RunUntil([&] { return done == 4; }, 5000);
  EXPECT_EQ(done, 4u);
}

// Runs pactl on the test's sound server; its standard output.
std::string Pactl(const QStringList& args) {
  QProcess p;
  p.start("pactl", args);
  p.waitForFinished();
  return p.readAllStandardOutput().trimmed().toStdString();
}

// Proof of progress: a sink that takes nothing (suspended) must be reported
// as a failure once nothing has completed for three block periods (a new
// stream gets two seconds more to start), and the device then plays no more.
TEST_F(SoundServerTest, AnOutputThatPlaysNothingIsReportedAsFailed) {
  const std::string module = Pactl({"load-module", "module-null-sink", "sink_name=glacitype_stuck", "rate=11025",
                                    "channels=1", "format=s16le"});
  ASSERT_FALSE(module.empty());
  Pactl({"suspend-sink", "glacitype_stuck", "1"});
  {
    SoundcardWaveOut out("glacitype_stuck");
    std::size_t done = 0;
    std::vector<std::string> failures;
    out.SetFailureHandler([&](const std::string& why) { failures.push_back(why); });
    ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader&) { ++done; })) << out.Error();
    Buffers b;
    for (auto& h : b.headers) {
      out.Prepare(h);
      out.Write(h);
    }
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return !failures.empty(); }, 6000);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_GE(clock.elapsed(), kOutputStallMs);
    EXPECT_EQ(failures[0], "the sound output has played nothing for three block periods");
    EXPECT_EQ(out.Error(), failures[0]);
    EXPECT_EQ(done, 0u);
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(failures.size(), 1u);  // reported once
  }
  Pactl({"unload-module", QString::fromStdString(module)});
}

// As when the sound device or the server goes away mid-run: once the
// source the capture reads is gone, the failure is reported once, from the
// event loop, and nothing more is completed.
TEST_F(SoundServerTest, ACaptureWhoseSourceGoesAwayIsReportedAsFailed) {
  const std::string sink = Pactl({"load-module", "module-null-sink", "sink_name=glacitype_going", "rate=11025",
                                  "channels=1", "format=s16le"});
  const std::string source = Pactl({"load-module", "module-remap-source", "master=glacitype_going.monitor",
                                    "source_name=glacitype_going_in"});
  ASSERT_FALSE(sink.empty() || source.empty());
  const auto listed = [] {
    const std::vector<std::string> lines = ListAudioDevices();
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.find("glacitype_going_in") != std::string::npos; });
  };
  RunUntil(listed, 3000);
  SoundcardWaveIn in("glacitype_going_in");
  std::size_t done = 0;
  std::vector<std::string> failures;
  in.SetFailureHandler([&](const std::string& why) { failures.push_back(why); });
  Buffers b;
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) {
    ++done;
    in.Prepare(h);
    in.Add(h);
  })) << in.Error();
  for (auto& h : b.headers) {
    in.Prepare(h);
    in.Add(h);
  }
  in.Start();
  RunUntil([&] { return done >= 1; }, 5000);
  ASSERT_GE(done, 1u);
  Pactl({"unload-module", QString::fromStdString(source)});
  RunUntil([&] { return !failures.empty(); }, 2000);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("the sound input failed: ", 0), 0u) << failures[0];
  EXPECT_EQ(in.Error(), failures[0]);
  const std::size_t doneAtFailure = done;
  RunUntil([] { return false; }, 1000);
  EXPECT_EQ(done, doneAtFailure);
  EXPECT_EQ(failures.size(), 1u);
  in.Reset();  // hands back what is queued, and reports nothing more
  EXPECT_EQ(done, doneAtFailure + 2);
  EXPECT_EQ(failures.size(), 1u);
  Pactl({"unload-module", QString::fromStdString(sink)});
}

// Likewise for the output: a transmission whose sink goes away stops with
// one failure, and is not moved to whatever sink the server has left (the
// computer's speakers, say, with the transmitter keyed).
TEST_F(SoundServerTest, AnOutputWhoseSinkGoesAwayIsReportedAsFailed) {
  const std::string sink = Pactl({"load-module", "module-null-sink", "sink_name=glacitype_going_out", "rate=11025",
                                  "channels=1", "format=s16le"});
  ASSERT_FALSE(sink.empty());
  SoundcardWaveOut out("glacitype_going_out");
  std::size_t done = 0;
  std::vector<std::string> failures;
  out.SetFailureHandler([&](const std::string& why) { failures.push_back(why); });
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader& h) {
    ++done;
    out.Prepare(h);
    out.Write(h);
  })) << out.Error();
  Buffers b;
  for (auto& h : b.headers) {
    out.Prepare(h);
    out.Write(h);
  }
  RunUntil([&] { return done >= 1; }, 5000);
  ASSERT_GE(done, 1u);
  Pactl({"unload-module", QString::fromStdString(sink)});
  RunUntil([&] { return !failures.empty(); }, 2000);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("the sound output failed: ", 0), 0u) << failures[0];
  const std::size_t doneAtFailure = done;
  RunUntil([] { return false; }, 1000);
  EXPECT_EQ(done, doneAtFailure);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(Pactl({"list", "short", "sink-inputs"}), "") << "the stream went on elsewhere";
}

TEST_F(SoundServerTest, ResetHandsQueuedBuffersBackInOrder) {
  SoundcardWaveOut out;
  SoundcardWaveIn in;
  std::vector<std::uint32_t> outDone, inDone;
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader& h) { outDone.push_back(h.user); })) << out.Error();
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) { inDone.push_back(h.user); })) << in.Error();
  Buffers ob, ib;
  out.Pause();
  for (const std::uint32_t i : {1u, 0u}) {
    out.Prepare(ob.headers[i]);
    out.Write(ob.headers[i]);
    out.Write(ob.headers[i]);
    in.Prepare(ib.headers[i]);
    in.Add(ib.headers[i]);
  }
  in.Start();
  out.Reset();
  in.Reset();
  EXPECT_EQ(outDone, (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(inDone, (std::vector<std::uint32_t>{1, 0}));
  EXPECT_FALSE(ob.headers[0].queued || ob.headers[1].queued || ib.headers[0].queued || ib.headers[1].queued);
}

TEST_F(SoundServerTest, ListsTheLoopDevicesAsDefaults) {
  const std::vector<std::string> lines = ListAudioDevices();
  const auto has = [&](const std::string& start, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(start, 0) == 0 && l.find(part) != std::string::npos && l.find("(default)") != std::string::npos;
    });
  };
  EXPECT_TRUE(has("input: ", "glacitype_loop_in"));
  EXPECT_TRUE(has("output: ", "glacitype_loop"));
}

}  // namespace
}  // namespace glacitype::wave

// The tests end as the program does, past the libraries' exit-time teardown.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  glacitype::wave::EndProcess(RUN_ALL_TESTS());
}

#include "platform/wave/soundcard_wave.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/audio_block.h"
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
// it seconds later: playback must go on where it stopped, with nothing
// played twice and nothing completed while paused.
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
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const std::size_t endBefore = runs[r - 1].first + runs[r - 1].second;
    EXPECT_GE(runs[r].first, endBefore) << "run " << r << " plays part of the noise again";
    EXPECT_LT(runs[r].first - endBefore, kBlockSamples / 4) << "run " << r << " skips too much";  // 93 ms
  }
  EXPECT_EQ(runs.back().first + runs.back().second, loop.noise.size());
}

// "Tx ON" silences buffers still queued in the paused output: after the
// restart nothing of their old samples may be heard.
TEST_F(SoundServerTest, BuffersRefilledWhilePausedAreHeardAsRefilled) {
  NoiseLoop loop(2);
  ASSERT_TRUE(loop.Open());
  // Part way through the noise: its start has come round.
  RunUntil([&] { return std::any_of(loop.captured.begin(), loop.captured.end(), [](std::int16_t v) { return v != 0; }); },
           5000);
  loop.out.Pause();
  for (auto& block : loop.ob.memory) block.fill(0);
  loop.out.Restart();
  loop.Finish();

  EXPECT_EQ(loop.played, 2u);
  const auto runs = NoiseRuns(loop.captured, loop.noise);
  ASSERT_EQ(runs.size(), 1u) << "noise heard again after the restart";
  EXPECT_EQ(runs[0].first, 0u);
  EXPECT_LT(runs[0].second, loop.noise.size());  // the pause cut it short
}

// As when the buffers play out after "Tx OFF" during a keying pause: the
// stream runs dry while not paused, and a later write must play again.
TEST_F(SoundServerTest, PlaysAgainAfterRunningDry) {
  SoundcardWaveOut out;
  std::size_t done = 0;
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader&) { ++done; })) << out.Error();
  Buffers b;
  out.Prepare(b.headers[0]);
  out.Write(b.headers[0]);
  RunUntil([&] { return done == 1; }, 5000);
  ASSERT_EQ(done, 1u);
  RunUntil([] { return false; }, 500);  // nothing queued: the stream idles
  out.Write(b.headers[0]);
  RunUntil([&] { return done == 2; }, 5000);
  EXPECT_EQ(done, 2u);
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

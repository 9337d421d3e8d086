/*
 * Drives the file-backed wave input and output at forty times normal speed, using WAV files in a
 * temporary folder or samples held in memory. A test opens the device with a callback, queues two
 * buffers and sets it running, then waits with RunUntil until the callback has seen enough blocks.
 * The callback also keeps the stream going, since it queues its buffer again. Samples encode their
 * block and position, so lost or reordered blocks show up as wrong values.
 */
#include "platform/wave/wavfile_wave.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <vector>

#include "common/audio_block.h"
#include "platform/wave/wav_file.h"
#include "platform/wave/wave_buffers.h"
#include "support/run_until.h"

namespace glacitype::wave {
namespace {

constexpr double kSpeed = 40.0;  // block period 9.3 ms

// QCoreApplication takes argc by reference and needs argv for its whole life, so these outlive
// every fixture.
int argc = 1;
char arg0[] = "wavfile_wave_test";
char* argv[] = {arg0, nullptr};

// Sample i of block k: distinct in every block and every position.
std::int16_t Sample(std::size_t k, std::size_t i) { return static_cast<std::int16_t>(k * 1000 + i % 997); }

// Extra samples carry on as an incomplete block: Blocks(5, 100) ends with Sample(5, 99), which is
// 5099.
std::vector<std::int16_t> Blocks(std::size_t count, std::size_t extra) {
  std::vector<std::int16_t> s;
  for (std::size_t i = 0; i < count * kBlockSamples + extra; ++i) s.push_back(Sample(i / kBlockSamples, i % kBlockSamples));
  return s;
}

using Buffers = WaveBuffers;

class WavFileWaveTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  QCoreApplication app{argc, argv};
  QTemporaryDir dir;
};

TEST_F(WavFileWaveTest, InputDeliversTheFileBlocksInOrderThenStops) {
  const std::string path = Path("in.wav");
  std::string error;
  ASSERT_TRUE(WriteWav(path, Blocks(5, 100), error)) << error;  // the 100 extra samples are never a block
  WavFileWaveIn in(path, kSpeed);
  std::vector<AudioBlock> got;
  std::vector<std::uint32_t> fresh;
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) {
    AudioBlock b;
    // The samples must be copied before Add queues the buffer again, because a later block
    // overwrites them.
    std::copy_n(h.data, kBlockSamples, b.begin());
    got.push_back(b);
    fresh.push_back(h.bytesRecorded);
    in.Prepare(h);
    in.Add(h);
  })) << in.Error();
  Buffers b;
  for (auto& h : b.headers) {
    in.Prepare(h);
    in.Add(h);
  }
  in.Start();
  RunUntil([&] { return in.Finished(); }, 5000);

  ASSERT_TRUE(in.Finished());
  ASSERT_EQ(got.size(), 5u);
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k][0], Sample(k, 0)) << "block " << k;
    EXPECT_EQ(got[k][kBlockSamples - 1], Sample(k, kBlockSamples - 1)) << "block " << k;
    EXPECT_EQ(fresh[k], kBlockBytes);
  }
  EXPECT_TRUE(b.headers[0].queued && b.headers[1].queued);  // nothing more to fill them with
  EXPECT_EQ(in.Position(), 5 * kBlockSamples);
}

TEST_F(WavFileWaveTest, InputResetHandsBothBuffersBackAndStartResumes) {
  WavFileWaveIn in(Blocks(3, 0), kSpeed);
  std::vector<std::uint32_t> done;
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) { done.push_back(h.user); }));
  Buffers b;
  // Queued as 1 then 0, so the order in done proves queue order rather than index order.
  for (const std::uint32_t i : {1u, 0u}) {
    in.Prepare(b.headers[i]);
    in.Add(b.headers[i]);
  }
  in.Start();
  in.Reset();
  EXPECT_EQ(done, (std::vector<std::uint32_t>{1, 0}));
  // The front buffer may be partly filled when Reset comes, so only its upper limit is fixed.
  EXPECT_LE(b.headers[1].bytesRecorded, kBlockBytes);
  EXPECT_EQ(b.headers[0].bytesRecorded, 0u);
  // Queued again and started, the file goes on where the reset left it.
  in.Add(b.headers[1]);
  in.Start();
  RunUntil([&] { return done.size() == 3; }, 5000);
  ASSERT_EQ(done.size(), 3u);
  // Position has already passed the block just delivered. Its start need not be a multiple of
  // kBlockSamples after a reset, hence the division and remainder.
  const std::size_t at = in.Position() - kBlockSamples;
  EXPECT_EQ(b.memory[1][0], Sample(at / kBlockSamples, at % kBlockSamples));
}

TEST_F(WavFileWaveTest, InputRefusesWhatItCannotPlay) {
  const std::string wrongRate = Path("8k.wav");
  {
    // WriteWav takes no sample rate, so this file is made with libsndfile directly.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(wrongRate.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const std::array<short, 64> s{};
    sf_write_short(f, s.data(), s.size());
    sf_close(f);
  }
  struct Case {
    const char* name;
    std::string path;
    double speed;
    std::uint32_t rate;
    const char* inError;
  };
  const std::string good = Path("good.wav");
  std::string error;
  ASSERT_TRUE(WriteWav(good, Blocks(1, 0), error));
  const Case cases[] = {
      {"missing file", Path("none.wav"), 1.0, kSampleRate, "none.wav"},
      {"8000 Hz file", wrongRate, 1.0, kSampleRate, "11025"},
      {"zero speed", good, 0.0, kSampleRate, "speed"},
      {"other rate asked", good, 1.0, 8000, "11025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavFileWaveIn in(c.path, c.speed);
    EXPECT_FALSE(in.Open(c.rate, [](WaveHeader&) {}));
    EXPECT_NE(in.Error().find(c.inError), std::string::npos) << in.Error();
    // After a failed Open, Add must leave the header unqueued.
    Buffers b;
    in.Prepare(b.headers[0]);
    in.Add(b.headers[0]);
    EXPECT_FALSE(b.headers[0].queued);
  }
}

TEST_F(WavFileWaveTest, OutputWritesWhatPlaysAndNothingWhilePaused) {
  const std::string path = Path("out.wav");
  std::size_t completed = 0;
  {
    WavFileWaveOut out(path, kSpeed);
    Buffers b;
    std::size_t next = 0;  // block number of the next fill
    const auto fill = [&](WaveHeader& h) {
      // The temporary vector lives until the end of this statement, long enough for the copy.
      std::copy_n(Blocks(next + 1, 0).begin() + static_cast<std::ptrdiff_t>(next * kBlockSamples), kBlockSamples,
                  h.data);
      ++next;
      out.Prepare(h);
      out.Write(h);
    };
    ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader& h) {
      ++completed;
      // Two fills come before Restart and the first two completions add blocks 2 and 3; the last
      // two add nothing, giving four in all.
      if (next < 4) fill(h);
    })) << out.Error();
    out.Pause();
    fill(b.headers[0]);
    fill(b.headers[1]);
    // The condition is never true, so this waits the full 60 ms, about six block periods.
    RunUntil([] { return false; }, 60);  // several block periods
    EXPECT_EQ(completed, 0u);
    EXPECT_EQ(out.SamplesWritten(), 0u);
    out.Restart();
    RunUntil([&] { return completed == 4; }, 5000);
    EXPECT_EQ(completed, 4u);
    // Closed while the buffers and fill still exist, and before the file is read back.
    out.Close();
  }
  std::string error;
  const auto samples = ReadWav(path, error);
  ASSERT_TRUE(samples) << error;
  EXPECT_EQ(*samples, Blocks(4, 0));
}

}  // namespace
}  // namespace glacitype::wave

// Live receive through the real sound server: noise played into the null
// sink comes back through the sound-card input, and the recording holds one
// record per block heard, each exactly what `analyse` computes for it.
// Needs the private server of the test script (PULSE_SERVER); skipped
// without it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "cli/analyse.h"
#include "common/memory_form.h"
#include "platform/clock/fake_clock.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/wave/soundcard_wave.h"
#include "platform/wave/virtual_wave.h"
#include "platform/wave/wav_file.h"
#include "support/run_until.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

std::vector<std::int16_t> Noise(std::size_t n) {
  std::vector<std::int16_t> s(n);
  std::uint32_t x = 98765;
  for (auto& v : s) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<std::int16_t>(static_cast<std::int16_t>(x >> 16) / 4);
  }
  return s;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Blocks played, and window-thread stalls of half a second spread over them:
// after a stall the server hands over more than a block in one go, so two
// capture buffers complete before the poll can run, as happens now and then
// on a busy machine (and, through drift, about once in 108 blocks on an idle
// one). GLACITYPE_LIVE_CAPTURE_BLOCKS=400 runs the long idle case instead.
struct Plan {
  std::size_t blocks = 16;
  int stalls = 3;
};

Plan ThePlan() {
  Plan plan;
  if (const char* n = std::getenv("GLACITYPE_LIVE_CAPTURE_BLOCKS")) {
    plan.blocks = std::stoul(n);
    plan.stalls = 0;
  }
  return plan;
}

constexpr int kStallMs = 500;

TEST(LiveCapture, EveryBlockHeardThroughTheServerIsRecordedAsAnalyseComputesIt) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set: no sound server to capture from";
  const Plan plan = ThePlan();
  const ScratchDir scratch;
  const std::vector<std::int16_t> noise = Noise(plan.blocks * kBlockSamples);
  // Raw samples: paplay would take a WAV through floating point and
  // dither it, so what is heard would not be what was written.
  std::ofstream(scratch.Path("played.raw"), std::ios::binary)
      .write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size() * 2));
  std::string error;

  Station station;
  MemoryForm form;
  form.SetItemIndex(Ctl::RadioGroup1, 0);
  form.positions[Ctl::TrackBar1] = 50;
  wave::SoundcardWaveIn waveIn;
  wave::VirtualWaveOut waveOut;
  serial::FakeSerialLines serialLines;
  FakeClock clock;
  std::vector<std::int16_t> heard;  // every block the capture completed, in order
  std::unique_ptr<Program> program;
  // As the window's 2 ms poll does: it runs while a block is ready.
  QTimer poll;
  poll.setInterval(2);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    program->Timer2Timer();
    if (!station.BlockReady) poll.stop();
  });
  program = std::make_unique<Program>(form, station, Devices{waveIn, waveOut, serialLines, clock, scratch.Dir().string()},
                                      [&] {
                                        const AudioBlock& b = program->input.CaptureBlock();
                                        if (station.RecordingActive) heard.insert(heard.end(), b.begin(), b.end());
                                        poll.start();
                                      });
  program->FormActivate();
  ASSERT_TRUE(waveIn.Error().empty()) << waveIn.Error();
  program->StartRecording();
  ASSERT_EQ(station.RecordingActive, 1);

  // The capture stream runs (an idle server starts it late) before the
  // noise begins.
  RunUntil([&] { return !heard.empty(); }, 5000);
  ASSERT_FALSE(heard.empty());
  QProcess player;
  player.start("pacat", {"--rate=11025", "--channels=1", "--format=s16le",
                         QString::fromStdString(scratch.Path("played.raw"))});
  ASSERT_TRUE(player.waitForStarted());
  QTimer stall;
  int stalls = 0;
  const int periodMs = static_cast<int>(plan.blocks * 1000 * kBlockSamples / kSampleRate) / (plan.stalls + 1);
  QObject::connect(&stall, &QTimer::timeout, [&] {
    if (stalls++ < plan.stalls) std::this_thread::sleep_for(std::chrono::milliseconds(kStallMs));
  });
  stall.start(std::max(periodMs, 1));
  const int playMs = static_cast<int>(plan.blocks * 1000 * kBlockSamples / kSampleRate);
  RunUntil([&] { return player.state() == QProcess::NotRunning; }, playMs + 10000);
  stall.stop();
  RunUntil([] { return false; }, 1200);  // the last block comes round
  // Completions come through this thread's event loop: once no block waits
  // for the poll, none can arrive before the recording stops, so every
  // block heard has been analysed.
  RunUntil([&] { return !station.BlockReady; }, 1000);
  program->StopRecording();
  program->Release();
  EXPECT_GE(stalls, plan.stalls);

  // The whole WAV, sample for sample, in what was heard: nothing was lost
  // between the server and the capture buffers.
  ASSERT_GE(heard.size(), noise.size());
  const auto at = std::search(heard.begin(), heard.end(), noise.begin(), noise.begin() + 64);
  ASSERT_NE(at, heard.end()) << "the played noise was not heard";
  ASSERT_GE(heard.end() - at, static_cast<std::ptrdiff_t>(noise.size()));
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), at)) << "the noise was not heard whole";

  // One record per block heard, each the record `analyse` makes of it.
  const std::size_t blocks = heard.size() / kBlockSamples;
  EXPECT_EQ(fs::file_size(scratch.Dir() / "store.dat"), blocks * 1024) << blocks << " blocks heard";
  ASSERT_TRUE(wave::WriteWav(scratch.Path("heard.wav"), heard, error)) << error;
  ASSERT_EQ(RunAnalyse({scratch.Path("heard.wav"), "-o", scratch.Path("analysed.dat")}), 0);
  EXPECT_TRUE(Bytes(scratch.Dir() / "store.dat") == Bytes(scratch.Dir() / "analysed.dat"))
      << "the records differ from analyse of the blocks heard";
}

}  // namespace
}  // namespace glacitype

// `glacitype grab` over a full recording's length of received signal (7294
// blocks, 45 minutes): every block analysed and drawn, a grab written every
// 10 minutes of block time. The CPU column is the time of one run; each run
// prints the paths of its grabs.
//
//   grab_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/grab.h"
#include "cli/send.h"
#include "common/audio_block.h"
#include "platform/wave/wav_file.h"

namespace glacitype {
namespace {

constexpr std::size_t kFullRecording = 7294;                 // blocks
constexpr double kSeconds = kFullRecording * 4096.0 / 11025.0;  // 2710 s

// The program's own Hell transmission, repeated to 45 minutes.
bool MakeWav(const std::string& path) {
  const std::vector<std::int16_t> cq = SynthesiseHellText("CQ CQ CQ DE Q0ABC Q0ABC K ", 0);
  std::vector<std::int16_t> samples;
  while (samples.size() < kFullRecording * kBlockSamples) samples.insert(samples.end(), cq.begin(), cq.end());
  samples.resize(kFullRecording * kBlockSamples);
  std::string error;
  return wave::WriteWav(path, samples, error);
}

void BM_GrabFullRecording(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "grab_bench";
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.wav").string();
  const std::string out = (dir / "grabs").string();
  if (!MakeWav(in)) {
    state.SkipWithError("cannot write the test WAV");
    return;
  }
  for (auto _ : state) {
    std::filesystem::remove_all(out);
    if (RunGrab({in, "--every", "10", "-o", out, "--start", "2026-12-22T07:00:00Z", "--callsign", "Q0ABC"}) != 0)
      state.SkipWithError("grab failed");
  }
  state.counters["blocks"] = static_cast<double>(kFullRecording);
  state.counters["signal_s"] = kSeconds;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GrabFullRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace glacitype

BENCHMARK_MAIN();

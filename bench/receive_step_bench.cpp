// The receive step per block (analysis and drawing), reported as a fraction
// of the 371.5 ms block period, beside the same step on FFTW's 2048-point
// single-precision transform; the transforms alone; and the analyse
// subcommand over a full 7294-block recording.
//
//   receive_step_bench [benchmark flags]
//   receive_step_bench analyse IN.wav -o store.dat   (one run, for timing the process)
//   receive_step_bench make-wav OUT.wav              (7294 blocks of test signal)

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/analyse.h"
#include "common/audio_block.h"
#include "common/form.h"
#include "platform/wave/wav_file.h"
#include "rx/four1.h"
#include "rx/receiver.h"

namespace glacitype {
namespace {

constexpr double kBlockPeriod = 4096.0 / 11025.0;  // seconds
constexpr std::size_t kFullRecording = 7294;       // blocks

// A window that does nothing, so only the receiver is measured.
class QuietForm : public Form {
 public:
  void SetEnabled(Ctl, bool) override {}
  bool Enabled(Ctl) const override { return true; }
  void SetVisible(Ctl, bool) override {}
  bool Visible(Ctl) const override { return true; }
  void FocusControl(Ctl) override {}
  void SetTimer(Tmr, bool) override {}
  bool TimerEnabled(Tmr) const override { return false; }
  void Warning(const std::string&) override {}
  std::string Text(Ctl) const override { return {}; }
  void SetText(Ctl, const std::string&) override {}
  void InsertText(Ctl, const std::string&) override {}
  int TakeFirstCharacter(Ctl) override { return -1; }
  void SetColour(Ctl, std::uint32_t) override {}
  int ItemIndex(Ctl) const override { return 0; }
  void SetItemIndex(Ctl, int) override {}
  int Position(Ctl) const override { return 50; }
  void Repaint(Ctl) override {}
  std::optional<std::string> OpenTextFile() override { return std::nullopt; }
};

struct NullSink : RecordSink {
  float sum = 0;
  void AppendRecord(const SpectrumColumn& c) override { sum += c[127]; }
};

// Samples t .. t + n - 1 of a 1000 Hz tone keyed on and off every block,
// with noise, as a received Hell signal looks.
std::int16_t TestSample(std::size_t t) {
  static std::uint32_t lcg = 12345;
  lcg = lcg * 1664525u + 1013904223u;
  const double noise = (static_cast<double>(lcg >> 16) / 65536.0 - 0.5) * 400.0;
  const bool keyed = (t / kBlockSamples) % 3 != 0;
  const double tone = keyed ? 3000.0 * std::sin(2 * 3.14159265358979 * 1000.0 * static_cast<double>(t) / 11025.0) : 0.0;
  return static_cast<std::int16_t>(std::lround(tone + noise));
}

AudioBlock TestBlock(std::size_t index) {
  AudioBlock b;
  for (std::size_t n = 0; n < b.size(); ++n) b[n] = TestSample(index * kBlockSamples + n);
  return b;
}

// block_fraction: CPU time of one step over the 371.5 ms block period. The
// console shows it with the unit suffix the library gives inverted rates
// ("32.6us" there means 32.6e-6 of a block period).
void SetBlockCounter(benchmark::State& state) {
  state.counters["block_fraction"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlockPeriod,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunSteps(benchmark::State& state, Receiver& rx) {
  std::vector<AudioBlock> blocks;
  for (std::size_t i = 0; i < 16; ++i) blocks.push_back(TestBlock(i));
  NullSink sink;
  std::size_t i = 0;
  for (auto _ : state) {
    rx.ReceiveStep(blocks[i++ & 15], &sink);
    benchmark::DoNotOptimize(sink.sum);
  }
  SetBlockCounter(state);
}

void BM_ReceiveStep(benchmark::State& state) {
  QuietForm form;
  Station station;
  auto rx = std::make_unique<Receiver>(form, station);
  rx->ConfigureAnalyser({});
  rx->StartupDisplays();
  RunSteps(state, *rx);
}
BENCHMARK(BM_ReceiveStep);

void FftwExecute(float*, void* plan) { fftwf_execute(static_cast<fftwf_plan>(plan)); }

void BM_ReceiveStepOnFftw(benchmark::State& state) {
  QuietForm form;
  Station station;
  auto rx = std::make_unique<Receiver>(form, station);
  rx->ConfigureAnalyser({});
  rx->StartupDisplays();
  auto* buf = reinterpret_cast<fftwf_complex*>(rx->Analysis().FftBuffer.data());
  // Backward: FFTW's e^(+i ...) matches the analyser's positive exponent.
  fftwf_plan plan = fftwf_plan_dft_1d(2048, buf, buf, FFTW_BACKWARD, FFTW_MEASURE);
  rx->Analysis().UseTransform(&FftwExecute, plan);
  RunSteps(state, *rx);
  rx->Analysis().UseTransform(nullptr, nullptr);
  fftwf_destroy_plan(plan);
}
BENCHMARK(BM_ReceiveStepOnFftw);

std::vector<float> RandomFrame() {
  std::vector<float> x(4096);
  std::uint32_t lcg = 7;
  for (std::size_t k = 0; k < x.size(); k += 2) {
    lcg = lcg * 1664525u + 1013904223u;
    x[k] = static_cast<float>(lcg >> 16) - 32768.0f;
  }
  return x;
}

// Argument: the lanes of the butterflies (8 falls back to 4 without AVX2).
void BM_Four1Transform(benchmark::State& state) {
  Four1 four1(state.range(0) == 8 ? Four1::Lanes::kEight : Four1::Lanes::kFour);
  if (state.range(0) == 8 && four1.LanesUsed() != Four1::Lanes::kEight) {
    state.SkipWithError("no AVX2 on this CPU");
    return;
  }
  const std::vector<float> input = RandomFrame();
  std::vector<float> x = input;
  for (auto _ : state) {
    x = input;
    four1.Transform(x.data());
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_Four1Transform)->Arg(4)->Arg(8);

// Frames side by side, as the analyse subcommand runs them; per_frame is the
// time of one frame's transform.
void BM_Four1SideBySide(benchmark::State& state) {
  const Four1 four1(state.range(0) == 8 ? Four1::Lanes::kEight : Four1::Lanes::kFour);
  if (state.range(0) == 8 && four1.LanesUsed() != Four1::Lanes::kEight) {
    state.SkipWithError("no AVX2 on this CPU");
    return;
  }
  const std::size_t lanes = four1.SideBySide();
  const std::vector<float> frame = RandomFrame();
  std::vector<float> input(frame.size() * lanes);
  for (std::size_t k = 0; k < frame.size(); ++k)
    std::fill_n(input.begin() + static_cast<std::ptrdiff_t>((2 * four1.Reversed(k / 2) + k % 2) * lanes), lanes, frame[k]);
  std::vector<float> x = input;
  for (auto _ : state) {
    x = input;
    four1.TransformSideBySide(x.data());
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(lanes),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Four1SideBySide)->Arg(4)->Arg(8);

// The columns of whole blocks side by side, as the analyse subcommand takes
// them (window, transform and powers); per_block is the time of one block.
void BM_ColumnsSideBySide(benchmark::State& state) {
  Analyser analyser;
  analyser.SetConstants();
  analyser.FillWindowTable();
  std::vector<AudioBlock> blocks;
  for (std::size_t i = 0; i < 128; ++i) blocks.push_back(TestBlock(i));
  std::vector<SpectrumColumn> columns(Four1::kMostSideBySide);
  const std::size_t lanes = analyser.SideBySide();
  std::size_t at = 0;
  for (auto _ : state) {
    analyser.ColumnsSideBySide(blocks.data() + at, lanes, columns.data());
    at = (at + lanes) % blocks.size();
    benchmark::DoNotOptimize(columns.data());
  }
  state.counters["per_block"] = benchmark::Counter(static_cast<double>(lanes),
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ColumnsSideBySide);

void BM_FftwTransform(benchmark::State& state) {
  const std::vector<float> input = RandomFrame();
  auto* x = fftwf_alloc_complex(2048);
  fftwf_plan plan = fftwf_plan_dft_1d(2048, x, x, FFTW_BACKWARD, FFTW_MEASURE);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), reinterpret_cast<float*>(x));
    fftwf_execute(plan);
    benchmark::DoNotOptimize(x);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(x);
}
BENCHMARK(BM_FftwTransform);

bool MakeWav(const std::string& path) {
  std::vector<std::int16_t> samples(kFullRecording * kBlockSamples);
  for (std::size_t t = 0; t < samples.size(); ++t) samples[t] = TestSample(t);
  std::string error;
  if (!wave::WriteWav(path, samples, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

// The whole subcommand, reading and writing files, on a full recording.
void BM_AnalyseFullRecording(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string in = (dir / "receive_step_bench_in.wav").string();
  const std::string out = (dir / "receive_step_bench_store.dat").string();
  if (!MakeWav(in)) {
    state.SkipWithError("cannot write the test WAV");
    return;
  }
  for (auto _ : state)
    if (RunAnalyse({in, "-o", out}) != 0) state.SkipWithError("analyse failed");
  state.counters["blocks"] = static_cast<double>(kFullRecording);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
}
BENCHMARK(BM_AnalyseFullRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace glacitype

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "analyse")
    return glacitype::RunAnalyse(std::vector<std::string>(argv + 2, argv + argc));
  if (argc == 3 && std::string(argv[1]) == "make-wav") return glacitype::MakeWav(argv[2]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

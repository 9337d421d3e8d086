// The refill takes one character out of Memo1 per block, on the window
// thread, while the other playback buffer is the only audio still queued:
// a take must cost a small fraction of the block period (371.5 ms), and
// that whatever the box holds. The box here is the real window's, shown
// on the offscreen platform, holding one line of N characters (no line
// break) as a loaded text file can. Reported per take with the repaint it
// causes, and as the share of the block period in "block_fraction".
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/device_set.h"
#include "app/tform1.h"
#include "common/audio_block.h"

namespace {

using glacitype::Ctl;

constexpr double kBlockSeconds = static_cast<double>(glacitype::kBlockSamples) / glacitype::kSampleRate;

// The window on virtual devices in a folder of its own with a station
// configuration, so start-up shows no warning.
class Window {
 public:
  Window() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glacitype-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    std::ofstream(dir_ / "ORVGLAC.INI") << "Q0ABC NONE";
    form_ = std::make_unique<TForm1>(glacitype::Options{}, glacitype::MakeVirtualDevices(dir_.string()));
    form_->show();
    QApplication::processEvents();
  }
  ~Window() {
    form_.reset();
    std::filesystem::remove_all(dir_);
  }
  TForm1& Form() { return *form_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<TForm1> form_;
};

Window* window = nullptr;

// One line of text, words of a CQ call with no line break.
std::string OneLine(std::size_t n) {
  const std::string words = "CQ CQ CQ DE Q0ABC K ";
  std::string text;
  text.reserve(n);
  while (text.size() < n) text += words[text.size() % words.size()];
  return text;
}

void BM_TakeFirstCharacter(benchmark::State& state) {
  TForm1& form = window->Form();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  form.SetText(Ctl::Memo1, OneLine(n));
  QApplication::processEvents();
  std::size_t left = n;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      form.SetText(Ctl::Memo1, OneLine(n));
      QApplication::processEvents();
      left = n;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(form.TakeFirstCharacter(Ctl::Memo1));
    QApplication::processEvents();  // the repaint the take asks for
    --left;
  }
  state.counters["block_fraction"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlockSeconds,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TakeFirstCharacter)->Arg(1000)->Arg(100 * 1000)->Arg(300 * 1000)->Arg(1024 * 1024)
    ->Unit(benchmark::kMicrosecond);

// Putting such a line into the box, once per loaded file (not per block).
void BM_SetText(benchmark::State& state) {
  TForm1& form = window->Form();
  const std::string text = OneLine(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    form.SetText(Ctl::Memo1, text);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_SetText)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  glacitype::Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Window w;
  window = &w;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  window = nullptr;
  return 0;
}

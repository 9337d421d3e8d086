// The overview and the channel view of a full recording (7294 records,
// 7,469,056 bytes), from a file in the page cache, as "Waterfall" and
// "Glacitype" draw them. The handler holds the window for this long; the
// target is under 20 ms each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pixels/pixel_surface.h"
#include "recording/record_file.h"
#include "recording/record_reader.h"
#include "recording/viewer_pictures.h"
#include "rx/display_mapping.h"

namespace {

using namespace glacitype;

// A full recording of noise-like magnitudes in a fresh folder.
class FullRecording {
 public:
  // Writes the file in one go. mkdtemp fills in the X's of pattern in place, so each process gets
  // a folder of its own, and a failure aborts because there would be nothing to measure. The
  // stream closes as the constructor ends, so the records are flushed before a reader can open the
  // path.
  FullRecording() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glacitype-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    path_ = (dir_ / "store.dat").string();
    std::ofstream f(path_, std::ios::binary);
    // The fixed seed makes the file the same in each run, so times can be compared.
    std::uint32_t seed = 12345;
    SpectrumColumn record;
    for (int n = 0; n < kMaxRecords; ++n) {
      for (float& v : record) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 16);  // 0 .. 65535
      }
      // Raw floats with no header or separator: 7,469,056 bytes over 7294 records is 1024 bytes a
      // record.
      f.write(reinterpret_cast<const char*>(record.data()), kRecordBytes);
    }
  }
  ~FullRecording() { std::filesystem::remove_all(dir_); }
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

// Built on the first call and then shared, since the library may enter a benchmark function
// several times while it settles the iteration count. The folder is removed when the static is
// destroyed at exit.
const FullRecording& Recording() {
  static const FullRecording recording;
  return recording;
}

DisplayMapping Mapping() {
  DisplayMapping m;
  m.FillPalette();
  m.DisplayGain = 0.025f;
  return m;
}

// Opening the file, filling the palette and allocating the surface happen before the loop, so only
// the drawing is timed.
void BM_Overview(benchmark::State& state) {
  RecordReader reader;
  if (!reader.Open(Recording().Path())) {
    state.SkipWithError("cannot open the recording");
    return;
  }
  const DisplayMapping mapping = Mapping();
  PixelSurface image1(kViewerWidth, kViewerHeight);
  SpectrumColumn buffer{};
  int columns = 0;
  for (auto _ : state) {
    columns = DrawOverview(reader, buffer, mapping, image1);
    benchmark::DoNotOptimize(image1.Data());
  }
  state.counters["columns"] = columns;
}
BENCHMARK(BM_Overview)->Unit(benchmark::kMillisecond);

void BM_ChannelView(benchmark::State& state) {
  RecordReader reader;
  if (!reader.Open(Recording().Path())) {
    state.SkipWithError("cannot open the recording");
    return;
  }
  const DisplayMapping mapping = Mapping();
  PixelSurface image1(kViewerWidth, kViewerHeight);
  SpectrumColumn column{};
  std::int32_t hellRowIndex = 13;
  int rows = 0;
  for (auto _ : state) {
    rows = DrawChannelView(reader, column, LiveChannel, hellRowIndex, mapping, image1);
    benchmark::DoNotOptimize(image1.Data());
  }
  // The result of the last pass, shown so that a run that drew nothing stands out from a fast one.
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ChannelView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

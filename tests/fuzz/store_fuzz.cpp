// store.dat as the recording viewer reads it: the reader, the overview
// ("Waterfall") and the channel view ("Glacitype"), through the viewer's
// own steps on the receiver's pictures and display mapping, as the window
// wires them, and through the two drawing functions the render command uses.
//
// Input: the Sensitivity and Threshold positions, two Channel No.
// positions, a length byte, then the bytes of store.dat. A length byte whose
// low three bits are all set repeats the bytes into a file about as long as
// a full recording (7280 to 7308 records), where both views reach the edge
// of the picture.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "common/memory_form.h"
#include "common/station.h"
#include "fuzz/fuzz_support.h"
#include "recording/record_file.h"
#include "recording/record_reader.h"
#include "recording/viewer.h"
#include "recording/viewer_pictures.h"
#include "rx/receiver.h"

namespace glacitype::fuzz {
namespace {

struct Window {
  Window() { rx.StartupDisplays(); }
  MemoryForm form;
  Station station;
  Receiver rx{form, station};
};

constexpr std::uint8_t kFullLength = 7;
constexpr std::size_t kFirstFullRecords = kMaxRecords - kRecordsPerColumn;

// Reads that deliver bytes: one per record, a short last one included.
std::size_t Reads(std::size_t bytes) { return (bytes + kRecordBytes - 1) / kRecordBytes; }

void DrawDirectly(const std::string& path, std::size_t bytes, int channel, const DisplayMapping& mapping) {
  RecordReader reader;
  FUZZ_CHECK(reader.Open(path), path);
  auto record = std::make_unique<SpectrumColumn>();
  PixelSurface picture(kViewerWidth, kViewerHeight);
  const std::size_t reads = Reads(bytes);
  // A column per 14 records, and one more after a last whole group.
  const int columns = static_cast<int>(std::min<std::size_t>(kViewerWidth, reads / kRecordsPerColumn + 1));
  // A row per record, and one for the read that finds the end.
  const int rows = static_cast<int>(std::min<std::size_t>(kMaxRecords, reads + 1));
  // The second overview starts again from the first record.
  FUZZ_CHECK(DrawOverview(reader, *record, mapping, picture) == columns, std::to_string(bytes) + " bytes");
  std::int32_t hellRowIndex = 0;
  FUZZ_CHECK(DrawChannelView(reader, *record, channel, hellRowIndex, mapping, picture) == rows,
             std::to_string(bytes) + " bytes");
  FUZZ_CHECK(hellRowIndex >= 0 && hellRowIndex < 14, std::to_string(hellRowIndex));
  FUZZ_CHECK(DrawOverview(reader, *record, mapping, picture) == columns, std::to_string(bytes) + " bytes");
}

}  // namespace
}  // namespace glacitype::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glacitype;
  using namespace glacitype::fuzz;
  static Window w;
  Bytes in(data, size);
  w.form.positions[Ctl::TrackBar1] = 1 + in.Take() % 100;
  w.form.positions[Ctl::TrackBar3] = in.Take() % 101;
  w.form.positions[Ctl::TrackBar2] = 1 + in.Take() % 25;
  const int laterChannel = in.Take() % 29 - 2;  // a few beyond both ends
  const std::uint8_t length = in.Take();
  std::string bytes = in.Rest();
  if ((length & kFullLength) == kFullLength && !bytes.empty()) {
    const std::size_t full = (kFirstFullRecords + length / 8 % 29) * kRecordBytes + bytes.size() % kRecordBytes;
    std::string repeated;
    repeated.reserve(full + bytes.size());
    while (repeated.size() < full) repeated += bytes;
    repeated.resize(full);
    bytes = std::move(repeated);
  }
  const std::string path = Scratch().Path("store.dat");
  WriteFile(path, bytes);
  w.rx.TrackBar1Change();
  w.rx.TrackBar3Change();
  w.form.warnings.clear();

  Viewer viewer(w.form, w.rx.Display(), w.rx.Column(), w.rx.HellRowIndex(), path);
  FUZZ_CHECK(viewer.RecordingAvailable(), path);
  viewer.OpenRecording();
  FUZZ_CHECK(viewer.FileOpen(), "store.dat did not open");
  viewer.Button11Click();
  viewer.Button12Click();
  w.form.positions[Ctl::TrackBar2] = laterChannel;
  viewer.TrackBar2Change();
  FUZZ_CHECK(viewer.ViewerChannel() >= 1 && viewer.ViewerChannel() <= kChannels, std::to_string(laterChannel));
  viewer.CloseRecording();
  FUZZ_CHECK(w.form.warnings.empty(), w.form.warnings.front());

  DrawDirectly(path, bytes.size(), laterChannel, w.rx.Display());
  return 0;
}

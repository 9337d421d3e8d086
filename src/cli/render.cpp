/*
 * Draws one picture from a recording and saves it as a PNG file. Parse turns the words into a
 * RenderArgs or an error line, and RunRender then checks the input and output paths before it
 * opens the recording. The display mapping is set from the two track bar positions, the overview
 * or channel drawing fills a picture through it, and the labels are added around the result just
 * before it is written. A failed step ends the run with one line and status 2.
 */
#include "cli/render.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <optional>

#include <unistd.h>

#include "common/spectrum_column.h"
#include "grab/recording_labels.h"
#include "platform/files/command_files.h"
#include "platform/pixels/pixel_surface.h"
#include "platform/pixels/png_file.h"
#include "recording/record_file.h"
#include "recording/record_reader.h"
#include "recording/store_info.h"
#include "recording/viewer_pictures.h"
#include "rx/display_mapping.h"

namespace glacitype {

namespace {

constexpr const char* kUsage =
    "usage: glacitype render STORE.dat (--overview | --channel N) [--sensitivity POS] "
    "[--threshold POS] [--caption] -o OUT.png";

// The track bars' ranges and start positions.
constexpr int kSensitivityMin = 1, kSensitivityMax = 100, kSensitivityStart = 50;
constexpr int kThresholdMin = 0, kThresholdMax = 100, kThresholdStart = 0;

int Fail(const std::string& message) {
  std::fprintf(stderr, "glacitype render: %s\n", message.c_str());
  return 2;
}

// A whole decimal number within [lo, hi], or nothing.
std::optional<int> ParseInRange(const std::string& text, int lo, int hi) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr must have reached the end, so "50%" is refused although 50 was read from it. ec catches a
  // number too big for int.
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi)
    return std::nullopt;
  return value;
}

// channel 0 means that no channel was given, which works as a flag because real channels start at
// 1. After Parse either overview is true or channel is set, not both.
struct RenderArgs {
  std::string store;
  std::string out;
  bool overview = false;
  bool caption = false;
  int channel = 0;  // 1 .. 25 for the channel view
  int sensitivity = kSensitivityStart;
  int threshold = kThresholdStart;
};

// The parsed arguments, or the line that says what is wrong with them.
std::optional<RenderArgs> Parse(const std::vector<std::string>& args, std::string& error) {
  RenderArgs r;
  bool haveStore = false, haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--channel" || a == "--sensitivity" || a == "--threshold" || a == "-o";
    // Done once here so that the branches below can read the next word without a check.
    if (takesValue && i + 1 >= args.size()) {
      error = a + " needs a value; " + kUsage;
      return std::nullopt;
    }
    if (a == "--caption") {
      r.caption = true;
    } else if (a == "--overview") {
      // The same test stands under --channel, so the two options exclude each other in either
      // order and neither may be repeated.
      if (r.overview || r.channel) { error = "give one of --overview and --channel"; return std::nullopt; }
      r.overview = true;
    } else if (a == "--channel") {
      if (r.overview || r.channel) { error = "give one of --overview and --channel"; return std::nullopt; }
      const auto c = ParseInRange(args[++i], 1, kChannels);
      if (!c) { error = "--channel takes a channel number from 1 to 25, not '" + args[i] + "'"; return std::nullopt; }
      r.channel = *c;
    } else if (a == "--sensitivity") {
      const auto s = ParseInRange(args[++i], kSensitivityMin, kSensitivityMax);
      if (!s) { error = "--sensitivity takes a position from 1 to 100, not '" + args[i] + "'"; return std::nullopt; }
      r.sensitivity = *s;
    } else if (a == "--threshold") {
      const auto t = ParseInRange(args[++i], kThresholdMin, kThresholdMax);
      if (!t) { error = "--threshold takes a position from 0 to 100, not '" + args[i] + "'"; return std::nullopt; }
      r.threshold = *t;
    } else if (a == "-o") {
      if (haveOut || args[i + 1].empty()) { error = std::string("give one output file; ") + kUsage; return std::nullopt; }
      r.out = args[++i];
      haveOut = true;
    } else if (!a.empty() && a[0] != '-' && !haveStore) {
      r.store = a;
      haveStore = true;
    } else {
      error = "unexpected argument '" + a + "'; " + kUsage;
      return std::nullopt;
    }
  }
  // The store, the output and one of the two views have no default; sensitivity and threshold keep
  // their start positions when not given.
  if (!haveStore || !haveOut || (!r.overview && !r.channel)) {
    error = kUsage;
    return std::nullopt;
  }
  return r;
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
  std::string error;
  const auto r = Parse(args, error);
  if (!r) return Fail(error);

  // Opened only to find out whether it can be read and to get the error text; the descriptor is
  // closed at once, since RecordReader opens the path itself.
  const int input = files::OpenInput(r->store, error);
  if (input < 0) return Fail("cannot open " + error);
  close(input);
  // Runs before any drawing and gets the store's path as well, so an unusable output is reported
  // without the work of a picture.
  if (!files::CheckOutput(r->out, r->store, error)) return Fail(error);
  RecordReader reader;
  if (!reader.Open(r->store)) return Fail("cannot open " + r->store + ": " + ErrorText(errno));

  // The display mapping after the track bars have been moved to their
  // positions.
  DisplayMapping mapping;
  mapping.FillPalette();
  mapping.SetGainFromPosition(r->sensitivity);
  // The threshold is the track bar position itself, so position 40 gives 40.0, while the
  // sensitivity position is converted to a gain by the mapping.
  mapping.DisplayThreshold = static_cast<float>(r->threshold);

  // Right after start-up: a white picture, no frame received yet, and the
  // overview's buffer still zero.
  PixelSurface picture(kViewerWidth, kViewerHeight);
  SpectrumColumn column{};
  std::int32_t hellRowIndex = 13;
  if (r->overview)
    DrawOverview(reader, column, mapping, picture);
  else
    DrawChannelView(reader, column, r->channel, hellRowIndex, mapping, picture);

  // With store.json beside the recording, a time ruler goes under the
  // picture; without it and without --caption the file is the picture alone.
  std::error_code ec;
  // Whole-number division drops an incomplete record at the end: a file two and a half records
  // long counts as 2. If the size cannot be read, file_size returns a huge value, which is why 0
  // is passed below when ec is set.
  const auto records = static_cast<std::int64_t>(std::filesystem::file_size(r->store, ec) / kRecordBytes);
  // A single channel is a band whose first and last channel are the same.
  const std::string band = r->overview ? ChannelBand(1, kChannels) : ChannelBand(r->channel, r->channel);
  error = WritePng(LabelRecording(picture, ReadStoreInfo(StoreInfoPath(r->store)), ec ? 0 : records,
                                  r->caption, band),
                   r->out);
  if (!error.empty()) return Fail("cannot write " + error);
  return 0;
}

}  // namespace glacitype

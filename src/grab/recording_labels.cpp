/*
 * Puts a time axis and a caption on the picture of a recording. The start time in the store info
 * and the record count give one stamp per column, and the ruler marks are made from those stamps.
 * DrawRecordingTimes redraws a separate ruler, while LabelRecording builds a new, taller picture
 * with the strips around a copy.
 */
#include "grab/recording_labels.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/audio_block.h"
#include "common/spectrum_column.h"
#include "common/station.h"
#include "recording/record_file.h"

namespace glacitype {

std::vector<TimeStamp> RecordingColumnTimes(const StoreInfo& info, std::int64_t records, int columns) {
  std::vector<TimeStamp> times(static_cast<std::size_t>(columns), 0);
  // With 14 records a column and 30 records, columns 0 and 1 take records 13 and 27, column 2 is
  // cut from 41 to 29, and column 3 keeps 0.
  for (int x = 0; x < columns && std::int64_t{kRecordsPerColumn} * x < records; ++x)
    times[x] = RecordTime(info, std::min<std::int64_t>(std::int64_t{kRecordsPerColumn} * x + kRecordsPerColumn - 1, records - 1));
  return times;
}

std::string ChannelBand(int first, int last) {
  // Element e of a record is FFT bin 245 + e, 11025 / 4096 Hz wide.
  const auto hz = [](int element) { return std::to_string((245 + element) * 11025 / 4096); };
  // A channel spans ten elements, hence the + 9. A first element of 121 is bin 366, 366 * 11025 /
  // 4096 = 985, and bin 375 gives 1009; fractions are dropped.
  return hz(ChannelFirstElement(first)) + "-" + hz(ChannelFirstElement(last) + 9) + " Hz";
}

bool DrawRecordingTimes(PixelSurface& ruler, const std::string& storePath) {
  ruler.Fill(0x00FFFFFF);
  const auto info = ReadStoreInfo(StoreInfoPath(storePath));
  if (!info) return false;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(storePath, ec);
  // An unreadable size counts as no records, and the division leaves out an incomplete record at
  // the end.
  const auto records = ec ? 0 : static_cast<std::int64_t>(bytes / kRecordBytes);
  DrawRuler(ruler, 0, ruler.Width(), RulerMarks(RecordingColumnTimes(*info, records, ruler.Width())),
            RulerEdge::Bottom);
  return true;
}

PixelSurface LabelRecording(const PixelSurface& picture, const std::optional<StoreInfo>& info,
                            std::int64_t records, bool caption, const std::string& band) {
  if (!info && !caption) return picture;
  const std::vector<TimeStamp> times =
      info ? RecordingColumnTimes(*info, records, picture.Width()) : std::vector<TimeStamp>(picture.Width(), 0);
  GrabFacts facts;
  facts.callsign = info && !info->callsign.empty() ? info->callsign : kNoCallsign;
  facts.band = band;
  if (info) facts.dialHz = info->dialHz;
  const GrabLabels labels = LabelGrab(times, facts);
  const int top = caption ? kCaptionHeight : 0;
  // Each strip adds height only when it is drawn, so the picture starts at row top and the ruler
  // directly below it.
  PixelSurface out(picture.Width(), top + picture.Height() + (info ? kRulerHeight : 0));
  if (caption) DrawCaption(out, labels.caption);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) out.SetPixel(x, top + y, picture.Pixel(x, y));
  if (info) DrawRuler(out, top + picture.Height(), picture.Width(), labels.ruler);
  return out;
}

}  // namespace glacitype

// The time axis of a recording: the viewer's picture (one column per 14
// records) with the ruler of a grab under it when store.json gives the
// recording's start, and a caption strip above when asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grab/grab_picture.h"
#include "recording/store_info.h"

namespace glacitype {

// Column x ends with record 14 x + 13, the last one of the file for the
// last column; columns past the records have no time (0).
std::vector<TimeStamp> RecordingColumnTimes(const StoreInfo& info, std::int64_t records, int columns);

// "985-1009 Hz": the audio band of channels first .. last (1 .. 25).
std::string ChannelBand(int first, int last);

// The viewer's time ruler, which stands above its picture (ticks on the
// bottom edge), drawn afresh from the store.json beside storePath. False,
// and the ruler white, when there is none.
bool DrawRecordingTimes(PixelSurface& ruler, const std::string& storePath);

// The picture as it is when there is neither a time nor a caption to add.
PixelSurface LabelRecording(const PixelSurface& picture, const std::optional<StoreInfo>& info,
                            std::int64_t records, bool caption, const std::string& band);

}  // namespace glacitype

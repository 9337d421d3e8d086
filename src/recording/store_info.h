// store.json beside store.dat: the facts store.dat itself cannot hold, so a
// recording's time axis can be labelled. store.dat stays headerless
// records; a recording without store.json (an older one, or one written by
// `analyse`) is simply shown without times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock/clock.h"

namespace glacitype {

// One record per block of 4096 samples at 11025 Hz: 371.5 ms.
constexpr double kBlockPeriodMs = 4096 * 1000.0 / 11025;

struct StoreInfo {
  TimeStamp start = 0;                   // UTC capture time of record 0
  double blockPeriodMs = kBlockPeriodMs;
  std::string callsign;
  std::optional<std::int64_t> dialHz;    // when a rig under CAT control told it
};

// "store.dat" -> "store.json", in the same folder.
std::string StoreInfoPath(const std::string& storePath);

// Written beside and renamed into place. Empty on success, else why not.
std::string WriteStoreInfo(const std::string& path, const StoreInfo& info);
// Nothing when the file is missing or not a store.json of ours.
std::optional<StoreInfo> ReadStoreInfo(const std::string& path);

// The capture time of record n.
TimeStamp RecordTime(const StoreInfo& info, std::int64_t n);

}  // namespace glacitype

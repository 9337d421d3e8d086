/*
 * Turns a recording's start time and labels into a small JSON object and back. Reading insists on
 * a valid start_utc and on a block period, if given, that is finite and above zero; a missing
 * period keeps the default, and a missing or mistyped callsign or dial frequency is passed over.
 * RecordTime then works out the time of a record from the start and the period alone.
 */
#include "recording/store_info.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock/date_time.h"
#include "platform/pixels/png_file.h"

namespace glacitype {

namespace {

constexpr TimeStamp kStampsPerMs = 10'000;

std::string UtcText(TimeStamp t) {
  const LocalDateTime d = FromTimeStamp(t);
  char text[40];
  // stamps is the fraction of the second in 100 ns units: 1,234,567 prints as .123, the rest being
  // dropped.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year, d.month, d.day, d.hour,
                d.minute, d.second, d.stamps / static_cast<int>(kStampsPerMs));
  return text;
}

// "YYYY-MM-DDTHH:MM:SS.mmmZ" (the milliseconds may be left out).
std::optional<TimeStamp> ParseUtc(const std::string& s) {
  int y, mo, d, h, mi, sec, ms = 0, used = 0;
  // %n stores how many characters were consumed and does not count as a conversion, so six is a
  // full match and used marks where the rest begins.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6) return std::nullopt;
  std::string rest = s.substr(static_cast<std::size_t>(used));
  // Just three digits fit, so they are milliseconds without scaling: ".250Z" gives 250 and leaves
  // "Z", while ".25Z" skips this branch and is refused below.
  if (rest.size() == 5 && rest[0] == '.') {
    if (std::sscanf(rest.c_str(), ".%3d", &ms) != 1) return std::nullopt;
    rest = rest.substr(4);
  }
  if (rest != "Z" || !IsValidDate(y, mo, d) || !IsValidTime(h, mi) || sec < 0 || sec > 59) return std::nullopt;
  return ToTimeStamp({y, mo, d, h, mi, sec, ms * static_cast<int>(kStampsPerMs)});
}

}  // namespace

std::string StoreInfoPath(const std::string& storePath) {
  const std::size_t slash = storePath.find_last_of('/');
  const std::size_t dot = storePath.find_last_of('.');
  // A dot before the last slash belongs to a folder: "runs.d/store" becomes "runs.d/store.json".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? storePath.substr(0, dot) : storePath) + ".json";
}

std::string WriteStoreInfo(const std::string& path, const StoreInfo& info) {
  nlohmann::ordered_json j;
  j["start_utc"] = UtcText(info.start);
  j["block_period_ms"] = info.blockPeriodMs;
  j["callsign"] = info.callsign;
  if (info.dialHz) j["dial_frequency_hz"] = *info.dialHz;
  const std::string text = j.dump(2) + "\n";
  return WriteFileAtomically(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::optional<StoreInfo> ReadStoreInfo(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the is_object test below
  // turns away.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("start_utc") || !j["start_utc"].is_string()) return std::nullopt;
  const auto start = ParseUtc(j["start_utc"].get<std::string>());
  if (!start) return std::nullopt;
  StoreInfo info;
  info.start = *start;
  if (j.contains("block_period_ms")) {
    if (!j["block_period_ms"].is_number()) return std::nullopt;
    info.blockPeriodMs = j["block_period_ms"].get<double>();
    if (!std::isfinite(info.blockPeriodMs) || info.blockPeriodMs <= 0) return std::nullopt;
  }
  if (j.contains("callsign") && j["callsign"].is_string()) info.callsign = j["callsign"].get<std::string>();
  if (j.contains("dial_frequency_hz") && j["dial_frequency_hz"].is_number_integer())
    info.dialHz = j["dial_frequency_hz"].get<std::int64_t>();
  return info;
}

TimeStamp RecordTime(const StoreInfo& info, std::int64_t n) {
  // Rounded once from n, so no error builds up along the recording: at the default period record 2
  // lies 7,430,385 stamps after the start.
  return info.start + static_cast<TimeStamp>(std::llround(static_cast<double>(n) * info.blockPeriodMs * kStampsPerMs));
}

}  // namespace glacitype

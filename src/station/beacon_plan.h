// When the unattended station beacons and records: a beacon every N
// minutes, counted through the day from minute M of its first hour, for at
// most D minutes each, and recording windows that repeat every day. All
// times are local wall-clock time stamps, as the schedule slots hold them.
// A beacon whose window would overlap a recording window is skipped, so the
// transmitter never keys while the recorder runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"

namespace glacitype {

struct BeaconRepeat {
  int everyMinutes = 0;   // 0: no repeating beacon
  int atMinute = 0;       // the first beacon's minute of the hour, 0 .. 59
  int forMinutes = 0;     // the longest a beacon may run, at most everyMinutes
};

// A daily recording window "HH:MM-HH:MM"; a stop before the start runs
// over midnight.
struct DailyWindow {
  int startMinute = 0;  // minute of the day, 0 .. 1439
  int stopMinute = 0;
};

// [start, stop) as time stamps.
struct Interval {
  TimeStamp start = 0;
  TimeStamp stop = 0;
  bool Overlaps(const Interval& other) const { return start < other.stop && other.start < stop; }
};

// Parses "HH:MM-HH:MM"; nothing for any other text or an empty window.
std::optional<DailyWindow> ParseDailyWindow(const std::string& text);

// The first beacon that starts later than `now`.
Interval NextBeacon(const BeaconRepeat& repeat, TimeStamp now);

// The recording window among `windows` whose start is the first one later
// than `now`; nothing when there are none.
std::optional<Interval> NextRecording(const std::vector<DailyWindow>& windows, TimeStamp now);

// The occurrence of a window running at `at`, if any.
std::optional<Interval> RecordingAt(const std::vector<DailyWindow>& windows, TimeStamp at);

// True when `beacon` overlaps an occurrence of any of the windows.
bool OverlapsRecording(const std::vector<DailyWindow>& windows, const Interval& beacon);

}  // namespace glacitype

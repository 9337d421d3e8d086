/*
 * Works out when the station should next beacon or record, using plain arithmetic on whole
 * minutes. Daily windows are stored as minutes of the day, and Occurrence places one on a given
 * day; the searches try the few neighbouring days that can matter. Nothing is kept between calls.
 */
#include "station/beacon_plan.h"

#include <cstdio>

#include "platform/clock/date_time.h"

namespace glacitype {
namespace {

constexpr int kMinutesPerDay = 1440;

// Whole minutes since the epoch of the stamps, which begins at a midnight,
// so the minute of the day is this modulo 1440.
std::int64_t MinuteOf(TimeStamp t) { return t / kStampsPerMinute; }

Interval Occurrence(const DailyWindow& w, std::int64_t day) {
  const std::int64_t start = day * kMinutesPerDay + w.startMinute;
  std::int64_t stop = day * kMinutesPerDay + w.stopMinute;
  // A window of 22:00-02:00 is 1320 to 120; the stop becomes 1560, which is 02:00 on the following
  // day.
  if (stop <= start) stop += kMinutesPerDay;
  return {start * kStampsPerMinute, stop * kStampsPerMinute};
}

}  // namespace

std::optional<DailyWindow> ParseDailyWindow(const std::string& text) {
  int h1 = 0, m1 = 0, h2 = 0, m2 = 0;
  char end = 0;
  // The final %c must find nothing: a count of 4 means all the numbers were read and only blanks
  // follow, while 5 means there is extra text.
  if (std::sscanf(text.c_str(), " %2d:%2d - %2d:%2d %c", &h1, &m1, &h2, &m2, &end) != 4) return std::nullopt;
  if (!IsValidTime(h1, m1) || !IsValidTime(h2, m2)) return std::nullopt;
  DailyWindow w{h1 * 60 + m1, h2 * 60 + m2};
  // Occurrence would stretch equal times into a full 24 hours.
  if (w.startMinute == w.stopMinute) return std::nullopt;
  return w;
}

Interval NextBeacon(const BeaconRepeat& repeat, TimeStamp now) {
  const std::int64_t every = repeat.everyMinutes;
  const std::int64_t minute = MinuteOf(now) + 1;  // the first whole minute later than now
  const std::int64_t day = minute / kMinutesPerDay;
  // Beacon minutes of a day: at, at + every, ... up to the day's end; each
  // day begins again from `at`.
  std::int64_t inDay = minute % kMinutesPerDay;
  // Rounds up to the next beacon minute. With atMinute 10, every 30 and inDay 75, (65 + 29) / 30
  // is 3, giving 10 + 90 = 100, or 01:40. The interval divides, so it must not be 0.
  std::int64_t next = inDay <= repeat.atMinute
                          ? repeat.atMinute
                          : repeat.atMinute + (inDay - repeat.atMinute + every - 1) / every * every;
  std::int64_t start = day * kMinutesPerDay + next;
  if (next >= kMinutesPerDay) start = (day + 1) * kMinutesPerDay + repeat.atMinute;
  return {start * kStampsPerMinute, (start + repeat.forMinutes) * kStampsPerMinute};
}

std::optional<Interval> NextRecording(const std::vector<DailyWindow>& windows, TimeStamp now) {
  std::optional<Interval> best;
  const std::int64_t today = MinuteOf(now) / kMinutesPerDay;
  // Each window starts once a day, so if today's start has passed, tomorrow's is the next one.
  for (const DailyWindow& w : windows)
    for (std::int64_t day = today; day <= today + 1; ++day) {
      const Interval i = Occurrence(w, day);
      if (i.start > now && (!best || i.start < best->start)) best = i;
    }
  return best;
}

std::optional<Interval> RecordingAt(const std::vector<DailyWindow>& windows, TimeStamp at) {
  const std::int64_t today = MinuteOf(at) / kMinutesPerDay;
  // Yesterday is tried too, because a window that runs over midnight may still be open.
  for (const DailyWindow& w : windows)
    for (std::int64_t day = today - 1; day <= today; ++day) {
      const Interval i = Occurrence(w, day);
      if (i.start <= at && at < i.stop) return i;
    }
  return std::nullopt;
}

bool OverlapsRecording(const std::vector<DailyWindow>& windows, const Interval& beacon) {
  const std::int64_t first = MinuteOf(beacon.start) / kMinutesPerDay;
  // The day before covers windows running over midnight, and the day after covers a beacon that
  // does so itself.
  for (const DailyWindow& w : windows)
    for (std::int64_t day = first - 1; day <= first + 1; ++day)
      if (Occurrence(w, day).Overlaps(beacon)) return true;
  return false;
}

}  // namespace glacitype

// When the station beacons and records: the next beacon minute, daily
// windows over midnight, and the overlap that skips a beacon.
#include "station/beacon_plan.h"

#include <gtest/gtest.h>

#include "platform/clock/date_time.h"

namespace glacitype {
namespace {

TimeStamp At(int day, int hour, int minute, int second = 0) {
  return ToTimeStamp(LocalDateTime{2026, 12, day, hour, minute, second, 0});
}

TEST(BeaconPlan, NextBeaconIsTheFirstPlannedMinuteLaterThanNow) {
  struct Case {
    BeaconRepeat repeat;
    TimeStamp now, start;
  };
  const Case cases[] = {
      {{10, 5, 2}, At(22, 9, 0), At(22, 9, 5)},
      {{10, 5, 2}, At(22, 9, 5), At(22, 9, 15)},         // a beacon due now is not later than now
      {{10, 5, 2}, At(22, 9, 4, 59), At(22, 9, 5)},
      {{10, 5, 2}, At(22, 9, 56), At(22, 10, 5)},        // 9:55 is gone; 10:05 follows
      {{10, 5, 2}, At(22, 0, 0), At(22, 0, 5)},          // before the first minute of the day
      {{60, 30, 5}, At(22, 23, 31), At(23, 0, 30)},      // over midnight
      {{7, 0, 2}, At(22, 23, 55), At(23, 0, 0)},         // 23:55 is now; each day begins again at 0:00
      {{7, 0, 2}, At(22, 23, 53), At(22, 23, 55)},       // minute 1435 of the day is 205 x 7
      {{120, 0, 10}, At(22, 1, 0), At(22, 2, 0)},
  };
  for (const Case& c : cases) {
    const Interval next = NextBeacon(c.repeat, c.now);
    EXPECT_EQ(next.start, c.start) << c.repeat.everyMinutes << " " << c.repeat.atMinute;
    EXPECT_EQ(next.stop - next.start, c.repeat.forMinutes * kStampsPerMinute);
  }
}

TEST(BeaconPlan, DailyWindowsParseAndRunOverMidnight) {
  EXPECT_EQ(ParseDailyWindow("06:00-06:40")->startMinute, 360);
  EXPECT_EQ(ParseDailyWindow(" 23:30 - 00:15 ")->stopMinute, 15);
  for (const char* bad : {"", "6", "24:00-01:00", "06:60-07:00", "06:00-06:00", "06:00-07:00x", "a-b"})
    EXPECT_FALSE(ParseDailyWindow(bad)) << bad;

  const std::vector<DailyWindow> windows = {*ParseDailyWindow("23:30-00:15")};
  const auto next = NextRecording(windows, At(22, 12, 0));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->start, At(22, 23, 30));
  EXPECT_EQ(next->stop, At(23, 0, 15));
  // At 00:10 the window that began yesterday is running.
  const auto now = RecordingAt(windows, At(23, 0, 10));
  ASSERT_TRUE(now);
  EXPECT_EQ(now->start, At(22, 23, 30));
  EXPECT_FALSE(RecordingAt(windows, At(23, 0, 15)));
}

TEST(BeaconPlan, ABeaconOverlappingARecordingWindowIsFound) {
  const std::vector<DailyWindow> windows = {*ParseDailyWindow("12:00-12:30"), *ParseDailyWindow("23:50-00:10")};
  struct Case {
    TimeStamp start, stop;
    bool overlaps;
  };
  const Case cases[] = {
      {At(22, 11, 55), At(22, 12, 0), false},  // ends as the recording starts
      {At(22, 11, 55), At(22, 12, 1), true},
      {At(22, 12, 29), At(22, 12, 35), true},
      {At(22, 12, 30), At(22, 12, 35), false},  // starts as it stops
      {At(23, 0, 5), At(23, 0, 7), true},       // inside last night's window
      {At(22, 23, 45), At(22, 23, 50), false},
  };
  for (const Case& c : cases) EXPECT_EQ(OverlapsRecording(windows, {c.start, c.stop}), c.overlaps);
}

}  // namespace
}  // namespace glacitype

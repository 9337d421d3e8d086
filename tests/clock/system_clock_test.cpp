#include "platform/clock/system_clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock/date_time.h"

namespace glacitype {
namespace {

TimeStamp LocalStampOf(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return ToTimeStamp({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, 0});
}

// The clock reads the local wall-clock time: it lies between the local times
// of the whole seconds taken just before and just after it.
TEST(SystemClock, ReadsLocalWallClockTime) {
  const SystemClock clock;
  const std::time_t before = std::time(nullptr);
  const TimeStamp first = clock.Now();
  const TimeStamp second = clock.Now();
  const std::time_t after = std::time(nullptr);
  EXPECT_GE(first, LocalStampOf(before));
  EXPECT_LT(second, LocalStampOf(after) + kStampsPerSecond);
  EXPECT_LE(first, second);
}

// The UTC clock reads the fields gmtime gives, whatever the time zone.
TEST(UtcClock, ReadsUniversalTime) {
  const UtcClock clock;
  const std::time_t before = std::time(nullptr);
  const TimeStamp now = clock.Now();
  const std::time_t after = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&before, &utc);
  const TimeStamp low = ToTimeStamp({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                     utc.tm_min, utc.tm_sec, 0});
  EXPECT_GE(now, low);
  EXPECT_LT(now, low + (after - before + 1) * kStampsPerSecond);
}

}  // namespace
}  // namespace glacitype

#include "platform/clock/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "platform/clock/date_time.h"

namespace glacitype {
namespace {

// The whole seconds of the clock the program reads. std::time reads the
// kernel's coarse clock, which can lag a tick behind it across a second.
std::time_t WholeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// The stamp of the wall-clock fields `offset` seconds east of UTC.
TimeStamp StampAt(std::time_t when, long offset) {
  const std::time_t shifted = when + offset;
  std::tm fields{};
  gmtime_r(&shifted, &fields);
  return ToTimeStamp({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                      fields.tm_min, fields.tm_sec, 0});
}

// The clock reads the local wall-clock time of the time zone TZ names: it
// lies between the local times of the whole seconds taken just before and
// just after it. The zones are set here, so UTC alone cannot hide a clock
// that reads universal time.
TEST(SystemClock, ReadsLocalWallClockTime) {
  const char* previous = std::getenv("TZ");
  const std::string kept = previous ? previous : "";
  const std::pair<const char*, long> zones[] = {{"UTC0", 0}, {"IST-5:30", 5 * 3600 + 1800}, {"HST10", -10 * 3600}};
  for (const auto& [zone, offset] : zones) {
    SCOPED_TRACE(zone);
    ASSERT_EQ(::setenv("TZ", zone, 1), 0);
    ::tzset();
    const SystemClock clock;
    const std::time_t before = WholeSeconds();
    const TimeStamp first = clock.Now();
    const TimeStamp second = clock.Now();
    const std::time_t after = WholeSeconds();
    EXPECT_GE(first, StampAt(before, offset));
    EXPECT_LT(second, StampAt(after, offset) + kStampsPerSecond);
    EXPECT_LE(first, second);
  }
  if (previous) ::setenv("TZ", kept.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

// The UTC clock reads the fields gmtime gives, whatever the time zone.
TEST(UtcClock, ReadsUniversalTime) {
  const UtcClock clock;
  const std::time_t before = WholeSeconds();
  const TimeStamp now = clock.Now();
  const std::time_t after = WholeSeconds();
  std::tm utc{};
  gmtime_r(&before, &utc);
  const TimeStamp low = ToTimeStamp({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                     utc.tm_min, utc.tm_sec, 0});
  EXPECT_GE(now, low);
  EXPECT_LT(now, low + (after - before + 1) * kStampsPerSecond);
}

}  // namespace
}  // namespace glacitype

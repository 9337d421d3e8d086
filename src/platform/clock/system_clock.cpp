/*
 * Reads CLOCK_REALTIME as a TimeStamp in two ways: SystemClock goes through local calendar fields
 * and ToTimeStamp, UtcClock adds the Unix time to a fixed epoch offset.
 */
#include "platform/clock/system_clock.h"

#include <ctime>

#include "platform/clock/date_time.h"

namespace glacitype {

TimeStamp SystemClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalDateTime t;
  // tm counts years from 1900 and months from 0.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // 123,456,789 ns become 1,234,567 units.
  t.stamps = static_cast<int>(now.tv_nsec / 100);
  return ToTimeStamp(t);
}

TimeStamp UtcClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The Unix epoch, 1 January 1970, in stamps since 1 January 1601.
  static const TimeStamp kUnixEpoch = DaysSince1601(1970, 1, 1) * kStampsPerDay;
  return kUnixEpoch + static_cast<TimeStamp>(now.tv_sec) * kStampsPerSecond + now.tv_nsec / 100;
}

}  // namespace glacitype

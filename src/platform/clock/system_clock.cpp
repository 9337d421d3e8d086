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
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.stamps = static_cast<int>(now.tv_nsec / 100);
  return ToTimeStamp(t);
}

}  // namespace glacitype

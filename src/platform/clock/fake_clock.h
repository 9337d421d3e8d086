// A clock that reads whatever it was last set to, so that schedule ticks can
// be driven through a day in a test without waiting.
#pragma once

#include "platform/clock/clock.h"
#include "platform/clock/date_time.h"

namespace glacitype {

class FakeClock final : public Clock {
 public:
  TimeStamp Now() const override { return now_; }

  void Set(TimeStamp stamp) { now_ = stamp; }
  void Set(const LocalDateTime& t) { now_ = ToTimeStamp(t); }
  // Moves the clock on by stamps (100 ns units); negative goes back.
  void Advance(TimeStamp stamps) { now_ += stamps; }

 private:
  TimeStamp now_ = 0;
};

}  // namespace glacitype

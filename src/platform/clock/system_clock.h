// The computer's clock as the scheduler reads it: the local wall-clock date
// and time (time zone and summer time applied) as a TimeStamp. Like the
// local time of Windows, it jumps when the clock or the zone offset changes;
// only the order of stamps taken close together is relied upon.
#pragma once

#include "platform/clock/clock.h"

namespace glacitype {

class SystemClock final : public Clock {
 public:
  TimeStamp Now() const override;
};

}  // namespace glacitype

namespace glacitype {

// The computer's clock in UTC, for the time of received columns.
class UtcClock final : public Clock {
 public:
  TimeStamp Now() const override;
};

}  // namespace glacitype

// The local wall-clock time as a 64-bit time stamp: 100 ns units since
// 1 January 1601, taken from the local date and time. Only the order of two
// stamps matters to the program.
#pragma once

#include <cstdint>

namespace glacitype {

using TimeStamp = std::int64_t;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeStamp Now() const = 0;
};

}  // namespace glacitype

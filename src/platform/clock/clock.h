// A wall-clock time as a 64-bit time stamp: 100 ns units since 1 January
// 1601. The scheduler's clock reads local time, where only the order of two
// stamps matters; the grabs' clock reads UTC, which they print.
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

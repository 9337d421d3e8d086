// The UTC time of every column of a scrolling picture: one stamp per column,
// the capture time of the newest block drawn into it, kept in a fixed ring
// that scrolls with the picture. 0 marks a column nothing was received in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/clock/clock.h"

namespace glacitype {

// One block of 4096 samples at 11025 Hz, 371.5 ms: the capture time of
// block n of a stream that began at start, to the 100 ns.
constexpr TimeStamp BlockTime(TimeStamp start, std::int64_t n) {
  return start + n * 4096 * 10'000'000LL / 11025;
}

template <std::size_t Width>
class ColumnTimes {
 public:
  // The picture scrolled one column to the left: the new rightmost column
  // shows the old one's pixels until new frames overwrite them, and keeps
  // its stamp until then.
  void Scroll() {
    const std::size_t next = (newest_ + 1) % Width;
    stamps_[next] = stamps_[newest_];
    newest_ = next;
  }
  // A frame of a block captured at stamp was drawn into the rightmost column.
  void Drew(TimeStamp stamp) { stamps_[newest_] = stamp; }
  void Clear() { stamps_.fill(0); }

  // Column x of the picture, 0 the leftmost (oldest).
  TimeStamp At(std::size_t x) const { return stamps_[(newest_ + 1 + x) % Width]; }
  static constexpr std::size_t Columns() { return Width; }

 private:
  std::array<TimeStamp, Width> stamps_{};
  std::size_t newest_ = Width - 1;
};

}  // namespace glacitype

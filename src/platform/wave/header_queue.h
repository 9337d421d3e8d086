// The queue of buffers a sound device holds: a fixed ring of header
// pointers in the order they were queued. It never allocates, and it is how
// every backend keeps a buffer from being queued twice.
#pragma once

#include <array>
#include <cstddef>

#include "platform/wave/wave_device.h"

namespace glacitype::wave {

class HeaderQueue {
 public:
  static constexpr std::size_t kCapacity = 8;  // buffers; the program uses two

  // False (and nothing changes) when `h` is already queued or the ring is full.
  bool Push(WaveHeader& h) {
    if (h.queued || count_ == kCapacity) return false;
    h.queued = true;
    ring_[(head_ + count_) % kCapacity] = &h;
    ++count_;
    return true;
  }

  // The oldest queued buffer, still queued; nullptr when empty.
  WaveHeader* Front() const { return count_ ? ring_[head_] : nullptr; }
  WaveHeader* At(std::size_t i) const { return i < count_ ? ring_[(head_ + i) % kCapacity] : nullptr; }

  // Takes the oldest buffer out of the queue; nullptr when empty.
  WaveHeader* Pop() {
    if (!count_) return nullptr;
    WaveHeader* h = ring_[head_];
    h->queued = false;
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return h;
  }

  // Moves every queued buffer, in queue order, into `out`, leaving this queue
  // empty; returns how many. Used by Reset, which completes them afterwards.
  std::size_t TakeAll(std::array<WaveHeader*, kCapacity>& out) {
    std::size_t n = 0;
    while (WaveHeader* h = Pop()) out[n++] = h;
    return n;
  }

  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }

 private:
  std::array<WaveHeader*, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace glacitype::wave

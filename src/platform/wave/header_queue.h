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

  // Reset's hand-back: every queued buffer leaves the queue first, then each
  // is completed in queue order, so a completion may queue its buffer again.
  void HandBackAll(const Completion& done) {
    std::array<WaveHeader*, kCapacity> taken{};
    std::size_t n = 0;
    while (WaveHeader* h = Pop()) taken[n++] = h;
    for (std::size_t i = 0; i < n; ++i)
      if (done) done(*taken[i]);
  }

  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }

 private:
  std::array<WaveHeader*, kCapacity> ring_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace glacitype::wave

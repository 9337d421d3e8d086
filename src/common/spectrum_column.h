// One analysis frame's magnitudes: element j is FFT bin 245 + j (about
// 659 Hz to 1346 Hz, 2.69 Hz apart); one record of store.dat.
#pragma once

#include <array>

namespace glacitype {

constexpr int kColumnElements = 256;
using SpectrumColumn = std::array<float, kColumnElements>;

// Channel c (1 .. 25) is elements 10c - 9 .. 10c; the live Hell picture
// shows channel 13.
constexpr int kChannels = 25;
constexpr int LiveChannel = 13;
constexpr int ChannelFirstElement(int c) { return 10 * c - 9; }

}  // namespace glacitype

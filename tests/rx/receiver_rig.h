// A receiver on a window kept in memory, started up as the program does:
// Sensitivity at 50, Speed item 0, the live view shown.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/audio_block.h"
#include "common/memory_form.h"
#include "common/station.h"
#include "rx/receiver.h"

namespace glacitype::test {

struct ReceiverRig {
  MemoryForm form;
  Station station;
  Receiver rx{form, station};

  ReceiverRig() {
    form.positions[Ctl::TrackBar1] = 50;
    form.SetItemIndex(Ctl::RadioGroup1, 0);
    station.LiveView = 1;
    rx.ConfigureAnalyser({});
    rx.StartupDisplays();
    form.repaints.clear();
  }
};

constexpr double kPi = 3.14159265358979323846;

// A block whose even samples (the ones the analyser keeps) are frame sample
// n = amplitude cos(2 pi bin n / 2048 + phase), rounded; odd samples zero.
inline AudioBlock FrameToneBlock(double amplitude, double bin, double phase) {
  AudioBlock b{};
  for (std::size_t n = 0; n < kBlockSamples / 2; ++n)
    b[2 * n] = static_cast<std::int16_t>(std::lround(amplitude * std::cos(2 * kPi * bin * n / 2048.0 + phase)));
  return b;
}

inline std::uint32_t Grey(int level) { return static_cast<std::uint32_t>(level) * 0x010101u; }

}  // namespace glacitype::test

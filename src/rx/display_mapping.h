// The mapping of a magnitude to a grey level, dark for strong signals,
// shared by the live pictures and the recording viewer.
#pragma once

#include <array>
#include <cstdint>

namespace glacitype {

struct DisplayMapping {
  std::array<std::uint32_t, 256> IntensityPalette{};  // entry g: grey g, 0x00BBGGRR
  float DisplayGain = 0.025f;
  float DisplayThreshold = 0.0f;

  // The "Sensitivity" track bar's rule: the square of its position times
  // 0.00001, so the middle position 50 gives 0.025.
  void SetGainFromPosition(int position) {
    DisplayGain = static_cast<float>(static_cast<double>(position * position) * 0.00001);
  }

  void FillPalette() {
    for (std::uint32_t g = 0; g < 256; ++g) IntensityPalette[g] = g * 0x010101u;
  }

  std::uint32_t DisplayColour(float m) const {
    const double d = static_cast<double>(DisplayGain) * m - static_cast<double>(DisplayThreshold);
    // Truncation toward zero, then clamping; NaN draws white.
    int v = 0;
    if (d >= 255.0) v = 255;
    else if (d > 0.0) v = static_cast<int>(d);
    return IntensityPalette[static_cast<std::size_t>(255 - v)];
  }
};

}  // namespace glacitype

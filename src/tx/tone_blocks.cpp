#include "tx/tone_blocks.h"

#include <cmath>
#include <cstddef>

namespace glacitype {

namespace {

constexpr double kTwoPi = 6.2831852;  // slightly below 2 pi, as the ramps have always used

template <std::size_t N>
void BuildRamp(std::array<float, N>& ramp, double step) {
  for (std::size_t i = 0; i < N; ++i)
    ramp[i] = static_cast<float>((1.0 - std::cos(static_cast<double>(i + 1) * kTwoPi * step)) * 0.5);
}

// One block of tone from the running phase counter, both ends faded over
// the ramp's length. The raw tone is truncated before the weight is
// applied, and the weighted value truncated again.
template <std::size_t N>
void BuildToneBlock(AudioBlock& block, const std::array<float, N>& ramp, float& phase) {
  constexpr std::size_t kLast = kBlockSamples - 1;
  for (std::size_t k = 0; k < kBlockSamples; ++k) {
    double s = std::trunc(std::sin(static_cast<double>(phase) * static_cast<double>(TonePhaseStep)) *
                          kToneAmplitude);
    if (k < N) s = std::trunc(s * static_cast<double>(ramp[k]));
    if (kLast - k <= N - 1) s = std::trunc(s * static_cast<double>(ramp[kLast - k]));
    block[k] = static_cast<std::int16_t>(s);
    phase += 1.0f;
  }
}

}  // namespace

void BuildToneBlocks(ToneBlocks& blocks) {
  BuildRamp(blocks.ShortRamp, 0.005);
  BuildRamp(blocks.LongRamp, 0.0005);
  blocks.TonePhase = 0.0f;
  BuildToneBlock(blocks.TuneBlock, blocks.ShortRamp, blocks.TonePhase);
  BuildToneBlock(blocks.PixelToneBlock, blocks.LongRamp, blocks.TonePhase);
}

}  // namespace glacitype

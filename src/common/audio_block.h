// The unit of capture, playback and Hell pixel timing: 4096 signed 16-bit
// mono samples at 11025 samples per second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace glacitype {

constexpr std::uint32_t kSampleRate = 11025;     // samples per second
constexpr std::size_t kBlockSamples = 4096;      // samples, 371.5 ms at 11025 Hz
constexpr std::size_t kBlockBytes = kBlockSamples * sizeof(std::int16_t);  // 8192

using AudioBlock = std::array<std::int16_t, kBlockSamples>;

}  // namespace glacitype

// The buffer memory of one direction of a sound device: two buffers of one
// AudioBlock each, in one 16384-byte region, and their headers, whose user
// value is the buffer's index. Headers point into the object, so it is
// neither copied nor moved.
#pragma once

#include <array>

#include "common/audio_block.h"
#include "platform/wave/wave_device.h"

namespace glacitype::wave {

struct WaveBuffers {
  WaveBuffers() {
    for (std::uint32_t i = 0; i < 2; ++i) {
      headers[i].data = memory[i].data();
      headers[i].bufferLength = kBlockBytes;
      headers[i].user = i;
    }
  }
  WaveBuffers(const WaveBuffers&) = delete;
  WaveBuffers& operator=(const WaveBuffers&) = delete;

  std::array<AudioBlock, 2> memory{};
  std::array<WaveHeader, 2> headers{};
};

}  // namespace glacitype::wave

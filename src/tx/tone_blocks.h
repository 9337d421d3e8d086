// The ready-made blocks that everything the transmitter plays is copied
// from: the tune carrier, the tone pixel and the silent pixel, and the two
// raised-cosine edge tables that shape them. Built once at start-up.
#pragma once

#include <array>

#include "common/audio_block.h"

namespace glacitype {

constexpr float TonePhaseStep = 0.56990343f;  // radians per sample, 1000 Hz at 11025 Hz
constexpr double kToneAmplitude = 30000.0;    // of the 32767 full scale

struct ToneBlocks {
  std::array<float, 100> ShortRamp{};    // rising half raised cosine, 100 samples
  std::array<float, 1000> LongRamp{};    // rising half raised cosine, 1000 samples
  float TonePhase = 0.0f;                // shared phase counter of the two tone blocks
  AudioBlock TuneBlock{};
  AudioBlock PixelToneBlock{};
  AudioBlock SilentBlock{};              // zeros; nothing ever writes it
};

void BuildToneBlocks(ToneBlocks& blocks);

}  // namespace glacitype

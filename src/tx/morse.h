// The station's Morse identification, "DE " and the callsign, as 1000 Hz
// audio with soft edges (played by tone through the sound card) and as
// 67 ms on/off steps (keyed on the serial line).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace glacitype {

struct MorseEntry {
  std::uint8_t pattern;  // read from bit count-1 down to bit 0; 1 is a dash
  std::uint32_t count;   // 0 .. 6 elements; 0: no code
};

// Codes 44 .. 90; MorseTable[code - 44].
extern const std::array<MorseEntry, 47> MorseTable;

struct CwIdent {
  static constexpr std::uint32_t kWaveformSamples = 128000;
  // Playback reads blocks 0 .. n/4096+1, so an identification must stay
  // below 30 blocks to be built and played inside the waveform.
  static constexpr std::uint32_t kLimitSamples = 122880;
  static constexpr std::uint32_t kMaxSteps = 256;

  std::array<std::int16_t, kWaveformSamples> CwIdentWaveform{};
  std::uint32_t sampleCount = 0;          // n, samples of the identification
  std::int32_t CwBlockCount = 0;          // n / 4096 + 1
  std::array<std::uint32_t, kMaxSteps> CwKeyingSequence{};  // 1 line on, 0 off
  std::uint32_t CwStepCount = 0;
  bool cut = false;                       // the callsign did not fit and was cut
};

// Builds both forms from the callsign, shaping every element with
// ShortRamp (ToneBlocks). A callsign too long for the limit is cut after
// the last whole character that fits, and `cut` is set.
void BuildCwIdent(const std::string& callsign, const std::array<float, 100>& ShortRamp, CwIdent& ident);

}  // namespace glacitype

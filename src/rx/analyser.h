// The spectrum analyser: turns each captured block into one SpectrumColumn.
// Every second sample of the block (2048 of them) is tested for overload,
// multiplied by a periodic Hann window and transformed; bins 245 to 500 give
// the column. All buffers are fixed members, filled once and overwritten by
// every frame, so nothing is allocated while receiving.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/audio_block.h"
#include "common/spectrum_column.h"
#include "rx/four1.h"

namespace glacitype {

class Analyser {
 public:
  static constexpr std::size_t kFrameSamples = Four1::kPoints;  // samples, decimated by 2
  // Frames per block; new samples per frame are kFrameSamples / OverlapFactor.
  static constexpr std::uint32_t OverlapFactor = 1;
  static constexpr std::int16_t kOverloadLimit = 32500;  // |sample| above this is overload

  // A transform of kFrameSamples interleaved complex values in place.
  using TransformFn = void (*)(float* data, void* context);

  // lanes: the widest butterflies to use (the CPU's own by default).
  explicit Analyser(Four1::Lanes lanes = Four1::Widest());

  // The constants, always to the same values.
  void SetConstants();
  // The periodic Hann window: w[n] = 0.5 (1 - cos(n 2pi / 2048)), in double,
  // stored as single floats.
  void FillWindowTable();

  // One frame from CaptureBlock starting at CaptureReadPos: assembly,
  // window, transform into FftBuffer (bins FirstBin .. LastBin; the
  // others, which no column reads, are left unfinished). Returns true when
  // a decimated sample lay beyond +-kOverloadLimit.
  bool ComputeSpectrum(const AudioBlock& CaptureBlock);

  // Bins FirstBin .. LastBin of FftBuffer as power: each component divided
  // by FftScale, then (re^2 + im^2) / 2, formed in double. The mean of the
  // two squares measures the bin whatever the phase of the signal, on the
  // same scale as a component at 45 degrees.
  void ExtractColumn(SpectrumColumn& column) const;

  // Columns of whole blocks, as a recording's blocks are analysed: up to
  // SideBySide() of blocks[0 .. n) side by side, one frame each, through
  // the window and the transform at once. columns[b] gets block b's
  // column, bit for bit what ComputeSpectrum and ExtractColumn give it.
  // Returns how many blocks it took; the overload test is not made.
  std::size_t ColumnsSideBySide(const AudioBlock* blocks, std::size_t n, SpectrumColumn* columns);
  std::size_t SideBySide() const { return four1_.SideBySide(); }

  // Replaces the transform (a yardstick to measure against); a null fn
  // puts the analyser's own back.
  void UseTransform(TransformFn fn, void* context);

  std::uint32_t FftLength = 2048;  // complex points, samples per frame
  float FftScale = 2048.0f;        // FftLength as a float
  std::uint32_t FirstBin = 245;    // bin of column element 0, 659.45 Hz
  std::uint32_t LastBin = 500;     // bin of column element 255, 1345.83 Hz

  std::array<std::int16_t, kFrameSamples> AnalysisFrame{};
  std::array<float, kFrameSamples> WindowTable{};
  alignas(64) std::array<float, 2 * kFrameSamples> FftBuffer{};  // re at 2k, im at 2k + 1
  std::uint32_t CaptureReadPos = 0;                  // sample index into CaptureBlock

 private:
  static void OwnTransform(float* data, void* context);

  Four1 four1_;
  // The frames side by side (Four1::TransformSideBySide's layout); filled
  // only by ColumnsSideBySide, so the live receiver never touches it.
  alignas(64) std::array<float, 2 * kFrameSamples * Four1::kMostSideBySide> sideBySide_;
  TransformFn transform_ = &OwnTransform;
  void* transformContext_ = nullptr;
};

}  // namespace glacitype

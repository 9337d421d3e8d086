#include "rx/analyser.h"

#include <algorithm>
#include <cmath>

namespace glacitype {

Analyser::Analyser() : transformContext_(&four1_) {}

void Analyser::SetConstants() {
  FftLength = 2048;
  FftScale = 2048.0f;
  FirstBin = 245;
  LastBin = 500;
}

void Analyser::FillWindowTable() {
  for (std::size_t n = 0; n < kFrameSamples; ++n) {
    const double c = std::cos(static_cast<double>(n) * Four1::kTwoPi / static_cast<double>(kFrameSamples));
    WindowTable[n] = static_cast<float>(0.5 * (1.0 - c));
  }
}

namespace {

// The frame's loops run in eight lanes where the CPU has AVX2; they hold
// no sum whose order could change, so every path gives the same bits.
#if defined(__x86_64__) && defined(__gnu_linux__)
#define ANALYSER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ANALYSER_CLONES
#endif

// dst[k] = src[2k] for k < n; the odd samples are dropped unfiltered and
// never tested. Returns whether a sample taken lay beyond +-limit.
ANALYSER_CLONES bool Decimate(const std::int16_t* __restrict src, std::int16_t* __restrict dst, std::size_t n,
              std::int16_t limit) {
  std::int16_t lo = 0, hi = 0;
#pragma omp simd reduction(min : lo) reduction(max : hi)
  for (std::size_t k = 0; k < n; ++k) {
    const std::int16_t s = src[2 * k];
    dst[k] = s;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return lo < -limit || hi > limit;
}

// The windowed frame as complex values with no imaginary part.
ANALYSER_CLONES void Window(const std::int16_t* __restrict frame, const float* __restrict w, float* __restrict x,
            std::size_t n) {
#pragma omp simd
  for (std::size_t k = 0; k < n; ++k) {
    x[2 * k] = static_cast<float>(frame[k]) * w[k];
    x[2 * k + 1] = 0.0f;
  }
}

}  // namespace

bool Analyser::ComputeSpectrum(const AudioBlock& CaptureBlock) {
  constexpr std::size_t fresh = kFrameSamples / OverlapFactor;
  // A frame must lie wholly inside the block; the receive step's loop keeps
  // it there, and a stray call reads nothing beyond it.
  if (CaptureReadPos > kBlockSamples - 2 * fresh) return false;
  // Overlapping frames keep the tail of the previous frame.
  std::copy(AnalysisFrame.begin() + fresh, AnalysisFrame.end(), AnalysisFrame.begin());
  const bool overload = Decimate(CaptureBlock.data() + CaptureReadPos,
                                 AnalysisFrame.data() + (kFrameSamples - fresh), fresh, kOverloadLimit);
  CaptureReadPos += static_cast<std::uint32_t>(2 * fresh);
  Window(AnalysisFrame.data(), WindowTable.data(), FftBuffer.data(), kFrameSamples);
  transform_(FftBuffer.data(), transformContext_);
  return overload;
}

namespace {

// column[j] = (re^2 + im^2) / 2 of bin first + j, each part divided by
// scale as a single float, the sum formed in double.
ANALYSER_CLONES void Powers(const float* __restrict x, float scale, float* __restrict column) {
#pragma omp simd
  for (std::size_t j = 0; j < kColumnElements; ++j) {
    const float re = x[2 * j] / scale;
    const float im = x[2 * j + 1] / scale;
    const double r = re, i = im;
    column[j] = static_cast<float>((r * r + i * i) / 2.0);
  }
}

}  // namespace

void Analyser::ExtractColumn(SpectrumColumn& column) const {
  Powers(FftBuffer.data() + 2 * FirstBin, FftScale, column.data());
}

void Analyser::UseTransform(TransformFn fn, void* context) {
  if (fn == nullptr) {
    transform_ = &OwnTransform;
    transformContext_ = &four1_;
    return;
  }
  transform_ = fn;
  transformContext_ = context;
}

void Analyser::OwnTransform(float* data, void* context) {
  static_cast<Four1*>(context)->Transform(data);
}

}  // namespace glacitype

#include "rx/analyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glacitype {

Analyser::Analyser(Four1::Lanes lanes) : four1_(lanes), transformContext_(this) {}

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

namespace {

// Every second sample of four blocks, windowed, as the real parts of point
// rev(k) side by side; the imaginary parts are 0.
void WindowFourSideBySide(const std::int16_t* const* blocks, const float* __restrict w, const Four1& four1,
                          float* __restrict batch) {
  constexpr std::size_t kLanes = 4;
  for (std::size_t k = 0; k < Analyser::kFrameSamples; ++k) {
    float* point = batch + 2 * four1.Reversed(k) * kLanes;
    for (std::size_t f = 0; f < kLanes; ++f) {
      point[f] = static_cast<float>(blocks[f][2 * k]) * w[k];
      point[kLanes + f] = 0.0f;
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define ANALYSER_EIGHT_LANES 1
// The same for eight frames on AVX2, eight points at a time: a register
// holds eight points of one frame, and three rounds of shuffles turn the
// eight of them into eight registers of one point each.
__attribute__((target("avx2"))) void WindowEightSideBySide(const std::int16_t* const* blocks, const float* w,
                                                            const Four1& four1, float* batch) {
  typedef float F8 __attribute__((vector_size(32)));
  typedef std::int16_t S8 __attribute__((vector_size(16)));
  typedef std::int16_t S16 __attribute__((vector_size(32)));
  const F8 zero{};
  for (std::size_t k = 0; k < Analyser::kFrameSamples; k += 8) {
    F8 wk, r[8], a[8], b[8];
    std::memcpy(&wk, w + k, sizeof wk);
    for (std::size_t f = 0; f < 8; ++f) {
      S16 raw;
      std::memcpy(&raw, blocks[f] + 2 * k, sizeof raw);
      const S8 even = __builtin_shufflevector(raw, raw, 0, 2, 4, 6, 8, 10, 12, 14);
      r[f] = __builtin_convertvector(even, F8) * wk;
    }
    for (std::size_t f = 0; f < 8; f += 2) {  // frames f, f + 1 at points 0 1, 4 5 | 2 3, 6 7
      a[f] = __builtin_shufflevector(r[f], r[f + 1], 0, 8, 1, 9, 4, 12, 5, 13);
      a[f + 1] = __builtin_shufflevector(r[f], r[f + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (std::size_t f = 0; f < 8; f += 4) {  // four frames at points 0 4 | 1 5 | 2 6 | 3 7
      for (std::size_t i = 0; i < 2; ++i) {
        b[f + 2 * i] = __builtin_shufflevector(a[f + i], a[f + i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        b[f + 2 * i + 1] = __builtin_shufflevector(a[f + i], a[f + i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
      }
    }
    for (std::size_t p = 0; p < 4; ++p) {  // all eight frames at points p and p + 4
      const F8 lo = __builtin_shufflevector(b[p], b[p + 4], 0, 1, 2, 3, 8, 9, 10, 11);
      const F8 hi = __builtin_shufflevector(b[p], b[p + 4], 4, 5, 6, 7, 12, 13, 14, 15);
      float* at = batch + 2 * four1.Reversed(k + p) * 8;
      std::memcpy(at, &lo, sizeof lo);
      std::memcpy(at + 8, &zero, sizeof zero);
      at = batch + 2 * four1.Reversed(k + p + 4) * 8;
      std::memcpy(at, &hi, sizeof hi);
      std::memcpy(at + 8, &zero, sizeof zero);
    }
  }
}
#endif

// The powers of frames [0, n) as Powers forms them, from the batch.
template <std::size_t kLanes>
[[gnu::always_inline]] inline void PowersSideBySide(const float* __restrict batch, std::uint32_t first,
                                                    float scale, std::size_t n,
                                                    SpectrumColumn* __restrict columns) {
  for (std::size_t j = 0; j < kColumnElements; ++j) {
    const float* point = batch + 2 * (first + j) * kLanes;
    float power[kLanes];
    for (std::size_t f = 0; f < kLanes; ++f) {
      const double re = point[f] / scale, im = point[kLanes + f] / scale;
      power[f] = static_cast<float>((re * re + im * im) / 2.0);
    }
    for (std::size_t f = 0; f < n; ++f) columns[f][j] = power[f];
  }
}

#ifdef ANALYSER_EIGHT_LANES
__attribute__((target("avx2"))) void PowersEightSideBySide(const float* batch, std::uint32_t first, float scale,
                                                            std::size_t n, SpectrumColumn* columns) {
  PowersSideBySide<8>(batch, first, scale, n, columns);
}
#endif

}  // namespace

std::size_t Analyser::ColumnsSideBySide(const AudioBlock* blocks, std::size_t n, SpectrumColumn* columns) {
  static_assert(OverlapFactor == 1, "side by side, each block is one frame of its own");
  static const AudioBlock kSilence{};  // the lanes no block fills
  const std::size_t lanes = four1_.SideBySide();
  n = std::min(n, lanes);
  const std::int16_t* frames[Four1::kMostSideBySide];
  for (std::size_t f = 0; f < lanes; ++f) frames[f] = f < n ? blocks[f].data() : kSilence.data();
#ifdef ANALYSER_EIGHT_LANES
  if (lanes == 8) {
    WindowEightSideBySide(frames, WindowTable.data(), four1_, sideBySide_.data());
    four1_.TransformSideBySide(sideBySide_.data(), {FirstBin, LastBin});
    PowersEightSideBySide(sideBySide_.data(), FirstBin, FftScale, n, columns);
    return n;
  }
#endif
  WindowFourSideBySide(frames, WindowTable.data(), four1_, sideBySide_.data());
  four1_.TransformSideBySide(sideBySide_.data(), {FirstBin, LastBin});
  PowersSideBySide<4>(sideBySide_.data(), FirstBin, FftScale, n, columns);
  return n;
}

void Analyser::UseTransform(TransformFn fn, void* context) {
  if (fn == nullptr) {
    transform_ = &OwnTransform;
    transformContext_ = this;
    return;
  }
  transform_ = fn;
  transformContext_ = context;
}

void Analyser::OwnTransform(float* data, void* context) {
  // Only the column's bins are read, so only those are worked out.
  auto* analyser = static_cast<Analyser*>(context);
  analyser->four1_.Transform(data, {analyser->FirstBin, analyser->LastBin});
}

}  // namespace glacitype

#include "rx/four1.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace glacitype {
namespace {

// Four floats, two complex values, in one SSE2 / NEON register. GCC and
// Clang both know these vector types and __builtin_shufflevector.
typedef float F4 __attribute__((vector_size(16)));

F4 Load(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

// (re, im, re, im) -> (im, re, im, re)
F4 SwapParts(F4 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }

}  // namespace

Four1::Four1() {
  for (std::size_t k = 0; k < kPoints; ++k) {
    std::size_t r = 0;
    for (std::size_t b = 0; b < kBits; ++b)
      if (k & (std::size_t{1} << b)) r |= std::size_t{1} << (kBits - 1 - b);
    if (k < r) {
      swapFirst_[swapCount_] = static_cast<std::uint16_t>(k);
      swapSecond_[swapCount_] = static_cast<std::uint16_t>(r);
      ++swapCount_;
    }
  }
  for (std::size_t h = 1; h < kPoints; h <<= 1) {
    const float theta = static_cast<float>(kTwoPi / static_cast<double>(2 * h));
    const float s = static_cast<float>(std::sin(static_cast<double>(theta) / 2.0));
    const float wpr = -2.0f * s * s;
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f, wi = 0.0f;
    for (std::size_t m = 0; m < h; ++m) {
      const std::size_t at = 2 * (h + m);
      realPairs_[at] = wr;
      realPairs_[at + 1] = wr;
      signedImag_[at] = -wi;
      signedImag_[at + 1] = wi;
      // Single-precision steps in this order keep every twiddle identical to
      // the in-place recurrence.
      const float old = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + old * wpi + wi;
    }
  }
}

// Each butterfly is the textbook one, bit for bit: with a = x[j],
//   t = (wr a.re - wi a.im, wr a.im + wi a.re), x[j] = x[i] - t, x[i] += t.
// In two lanes t = (wr, wr) * a + (-wi, wi) * swapped a; negating a factor
// and adding is exactly subtracting, and IEEE sums and products commute.
void Four1::Transform(float* data) const {
  float* __restrict x = data;
  for (std::size_t p = 0; p < swapCount_; ++p) {
    const std::size_t a = 2 * std::size_t{swapFirst_[p]}, b = 2 * std::size_t{swapSecond_[p]};
    std::swap(x[a], x[b]);
    std::swap(x[a + 1], x[b + 1]);
  }
  // Butterflies of one stage touch disjoint pairs, so running the groups
  // outside and the twiddles inside gives the same bits as the textbook
  // order and walks memory straight through.
  {
    // h = 1: the two values of a butterfly are neighbours; take two groups
    // at a time so each register holds two of one kind.
    const F4 wr = Load(&realPairs_[2]), wi = Load(&signedImag_[2]);
    const F4 wr2 = __builtin_shufflevector(wr, wr, 0, 1, 0, 1);
    const F4 wi2 = __builtin_shufflevector(wi, wi, 0, 1, 0, 1);
    for (std::size_t g = 0; g < kPoints; g += 4) {
      const F4 v0 = Load(x + 2 * g), v1 = Load(x + 2 * g + 4);
      const F4 lo = __builtin_shufflevector(v0, v1, 0, 1, 4, 5);
      const F4 hi = __builtin_shufflevector(v0, v1, 2, 3, 6, 7);
      const F4 t = wr2 * hi + wi2 * SwapParts(hi);
      const F4 newHi = lo - t, newLo = lo + t;
      Store(x + 2 * g, __builtin_shufflevector(newLo, newHi, 0, 1, 4, 5));
      Store(x + 2 * g + 4, __builtin_shufflevector(newLo, newHi, 2, 3, 6, 7));
    }
  }
  for (std::size_t h = 2; h < kPoints; h <<= 1) {
    const float* __restrict wr = &realPairs_[2 * h];
    const float* __restrict wi = &signedImag_[2 * h];
    for (std::size_t g = 0; g < kPoints; g += 2 * h) {
      float* __restrict lo = x + 2 * g;
      float* __restrict hi = x + 2 * (g + h);
      for (std::size_t m = 0; m < 2 * h; m += 4) {
        const F4 a = Load(hi + m), l = Load(lo + m);
        const F4 t = Load(wr + m) * a + Load(wi + m) * SwapParts(a);
        Store(hi + m, l - t);
        Store(lo + m, l + t);
      }
    }
  }
}

}  // namespace glacitype

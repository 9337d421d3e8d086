#include "rx/four1.h"

#include <cmath>
#include <utility>

namespace glacitype {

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
      twiddles_[2 * (h + m)] = wr;
      twiddles_[2 * (h + m) + 1] = wi;
      // Single-precision steps in this order keep every twiddle identical to
      // the in-place recurrence.
      const float old = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + old * wpi + wi;
    }
  }
}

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
  for (std::size_t h = 1; h < kPoints; h <<= 1) {
    const float* __restrict w = &twiddles_[2 * h];
    for (std::size_t g = 0; g < kPoints; g += 2 * h) {
      float* __restrict lo = x + 2 * g;
      float* __restrict hi = x + 2 * (g + h);
      for (std::size_t m = 0; m < h; ++m) {
        const float wr = w[2 * m], wi = w[2 * m + 1];
        const float hr = hi[2 * m], himag = hi[2 * m + 1];
        const float tr = wr * hr - wi * himag;
        const float ti = wr * himag + wi * hr;
        const float lr = lo[2 * m], li = lo[2 * m + 1];
        hi[2 * m] = lr - tr;
        hi[2 * m + 1] = li - ti;
        lo[2 * m] = lr + tr;
        lo[2 * m + 1] = li + ti;
      }
    }
  }
}

}  // namespace glacitype

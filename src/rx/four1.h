// The analyser's 2048-point complex transform: the classic in-place radix-2
// routine four1 with a positive exponent, in single precision and with 2 pi
// taken as 6.2831852. Its results are bit for bit those of the textbook loop
// with its running twiddle recurrence; only the order of the butterflies
// within a stage and where the twiddles are kept differ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace glacitype {

class Four1 {
 public:
  static constexpr std::size_t kPoints = 2048;
  static constexpr std::size_t kBits = 11;   // log2 of kPoints
  static constexpr double kTwoPi = 6.2831852;

  // Runs the twiddle recurrence of every stage once into the table.
  Four1();

  // Transforms kPoints interleaved complex values (re at 2k, im at 2k + 1)
  // in place: X[k] = sum over n of x[n] e^(+2 pi i n k / kPoints).
  void Transform(float* data) const;

 private:
  // Stage h (half the length of the sub-transforms merged there) uses the
  // twiddles (wr, wi) of m = 0 .. h - 1. They sit at pairs h + m (pair 0
  // unused), laid out for two-lane complex products: realPairs_ holds
  // (wr, wr), signedImag_ holds (-wi, wi).
  alignas(16) std::array<float, 2 * kPoints> realPairs_{};
  alignas(16) std::array<float, 2 * kPoints> signedImag_{};
  // The bit-reversal swaps (k, reversed k), each pair once.
  std::array<std::uint16_t, kPoints> swapFirst_{};
  std::array<std::uint16_t, kPoints> swapSecond_{};
  std::size_t swapCount_ = 0;
};

}  // namespace glacitype

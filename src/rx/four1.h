// The analyser's 2048-point complex transform: the classic in-place radix-2
// routine four1 with a positive exponent, in single precision and with 2 pi
// taken as 6.2831852. Its results are bit for bit those of the textbook loop
// with its running twiddle recurrence; only the order of the butterflies
// within a stage, where the twiddles are kept and where the values wait
// between stages differ, and butterflies whose results nobody reads are
// left out. The butterflies run in eight lanes (four complex values, or
// eight frames side by side) where the CPU has AVX2 and in four lanes
// otherwise, with the same adds and multiplies in the same order, and
// never fused: every path gives the same bits.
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

  enum class Lanes { kFour, kEight };
  // The widest butterflies this CPU runs.
  static Lanes Widest();

  // Runs the twiddle recurrence of every stage once into the table. Eight
  // lanes are taken only where the CPU has them.
  explicit Four1(Lanes lanes = Widest());
  Lanes LanesUsed() const { return lanes_; }

  // The points first .. last of a result that a caller reads. When all of
  // them lie below kPoints / 4, the last two stages work out those alone
  // and the other points are left unfinished.
  struct Band {
    std::size_t first, last;
  };

  // Transforms kPoints interleaved complex values (re at 2k, im at 2k + 1)
  // in place: X[k] = sum over n of x[n] e^(+2 pi i n k / kPoints), for k
  // in band.
  void Transform(float* data, Band band = {0, kPoints - 1});

  // Frames transformed side by side, one in each lane of the butterflies:
  // eight where the CPU has AVX2, four otherwise. Each lane runs the
  // textbook butterflies alone, so no value changes lanes; where many
  // frames wait (a whole recording) this is the quicker way.
  static constexpr std::size_t kMostSideBySide = 8;
  std::size_t SideBySide() const { return lanes_ == Lanes::kEight ? 8 : 4; }
  // Transforms SideBySide() frames in place. batch holds for each point
  // the real parts of every frame, then their imaginary parts: frame f's
  // point k is (batch[2kL + f], batch[(2k + 1)L + f]), L = SideBySide().
  // The frames come in with point k at Reversed(k), as the textbook's swaps
  // leave them (whoever fills the batch puts each point there at no cost),
  // and the results leave in natural order.
  void TransformSideBySide(float* batch, Band band = {0, kPoints - 1}) const;
  std::size_t Reversed(std::size_t k) const { return reversed_[k]; }

 private:
  // Stage h (half the length of the sub-transforms merged there) uses the
  // twiddles (wr, wi) of m = 0 .. h - 1, kept at h + m (0 unused) as the
  // factors a butterfly multiplies by: (wr, wr) and (-wi, wi), or (wi, wi)
  // for eight lanes. Kept so, no butterfly spends shuffles taking a twiddle
  // apart.
  alignas(32) std::array<float, 2 * kPoints> re_{};
  alignas(32) std::array<float, 2 * kPoints> im_{};
  // k with its kBits bits reversed.
  std::array<std::uint16_t, kPoints> reversed_{};
  // The stages work here between reading the frame and writing the result.
  alignas(32) std::array<float, 2 * kPoints> scratch_{};
  Lanes lanes_;
};

}  // namespace glacitype

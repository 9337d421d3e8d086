#include "rx/four1.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace glacitype {
namespace {

// Two and four complex values in one SSE2 / NEON or AVX register. GCC and
// Clang both know these vector types and __builtin_shufflevector; without
// AVX an F8 is simply two F4s.
typedef float F4 __attribute__((vector_size(16)));
typedef float F8 __attribute__((vector_size(32)));

// The eight-lane code is compiled for AVX2 inside one function; everything
// it calls is inlined there so none of it runs as baseline code. No AVX
// vector is ever passed in a real call, so GCC's note that such calls
// changed their ABI long ago does not concern us.
#define FOUR1_INLINE [[gnu::always_inline]] inline
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__x86_64__) || defined(__i386__)
#define FOUR1_EIGHT_LANES 1
#define FOUR1_EIGHT __attribute__((target("avx2")))
#else
#define FOUR1_EIGHT
#endif

template <class V>
FOUR1_INLINE V Load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
FOUR1_INLINE void Store(float* p, V v) { std::memcpy(p, &v, sizeof v); }

// (re, im, ...) -> (im, re, ...).
FOUR1_INLINE F4 SwapParts(F4 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }
FOUR1_INLINE F8 SwapParts(F8 a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2, 5, 4, 7, 6); }
// The even floats of a, the odd ones of b: AVX's add-subtract when a and b
// are a difference and a sum.
FOUR1_INLINE F8 EvenOdd(F8 a, F8 b) { return __builtin_shufflevector(a, b, 0, 9, 2, 11, 4, 13, 6, 15); }

// A twiddle (wr, wi) for every complex lane as two factors: (wr, wr), and
// (-wi, wi) in four lanes or (wi, wi) in eight, as the tables keep them.
template <class V>
struct Twiddles {
  V re, im;
};

// The textbook product t = (wr a.re - wi a.im, wr a.im + wi a.re), bit for
// bit. Four lanes add (wr, wr) a and (-wi, wi) swapped a: negating a factor
// and adding is exactly subtracting, and IEEE sums and products commute.
// Eight lanes take the real parts from the difference and the imaginary
// parts from the sum of (wr, wr) a and (wi, wi) swapped a.
FOUR1_INLINE F4 Product(Twiddles<F4> w, F4 a) { return w.re * a + w.im * SwapParts(a); }
FOUR1_INLINE F8 Product(Twiddles<F8> w, F8 a) {
  const F8 p = w.re * a, q = w.im * SwapParts(a);
  return EvenOdd(p - q, p + q);
}

// One textbook butterfly in every complex lane: a = l - t, l = l + t.
template <class V>
FOUR1_INLINE void Butterfly(V& l, V& a, Twiddles<V> w) {
  const V t = Product(w, a);
  a = l - t;
  l = l + t;
}
// Its sum alone, where nobody reads the difference.
template <class V>
FOUR1_INLINE void Sum(V& l, V a, Twiddles<V> w) { l = l + Product(w, a); }

// Complex values of a frame, each moved whole as one 8-byte word.
typedef double D2 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));
FOUR1_INLINE double Word(const float* x, std::size_t k) {
  double d;
  std::memcpy(&d, x + 2 * k, sizeof d);
  return d;
}
FOUR1_INLINE F4 Gather(const float* x, std::size_t k0, std::size_t k1) {
  return reinterpret_cast<F4>(D2{Word(x, k0), Word(x, k1)});
}
FOUR1_INLINE F8 Gather(const float* x, std::size_t k0, std::size_t k1, std::size_t k2, std::size_t k3) {
  return reinterpret_cast<F8>(D4{Word(x, k0), Word(x, k1), Word(x, k2), Word(x, k3)});
}

// The twiddle pair at p in every complex lane.
template <class V>
FOUR1_INLINE V Broadcast(const float* p) {
  V v;
  for (std::size_t k = 0; k < sizeof v / sizeof(float); ++k) v[k] = p[k % 2];
  return v;
}

struct Work {
  const float* in;           // the frame in natural order
  float* scratch;            // the stages between the first and the last
  float* out;                // the result
  const std::uint16_t* rev;  // bit-reversed indices
  const float* re;           // twiddle factors, two floats per twiddle
  const float* im;
  Four1::Band band;          // the points the caller reads
};

// The factors of the twiddles at pair p and on, one per complex lane.
template <class V>
FOUR1_INLINE Twiddles<V> Factors(const float* re, const float* im, std::size_t p) {
  return {Load<V>(re + 2 * p), Load<V>(im + 2 * p)};
}

// The bit reversal and stages 1 and 2, four complex values c0 .. c3 at a
// time. Value c_i of group j is input rev(4j + i) = rev(4j) + rev(i); taking
// c0 c2 and c1 c3 straight from there sets out both sides of the two
// butterflies of stage 1.
FOUR1_INLINE void FirstStages(Work k, F4) {
  const Twiddles<F4> w1{Broadcast<F4>(k.re + 2), Broadcast<F4>(k.im + 2)},
      w2 = Factors<F4>(k.re, k.im, 2);
  constexpr std::size_t r1 = Four1::kPoints / 2, r2 = Four1::kPoints / 4;  // rev(1), rev(2)
  for (std::size_t j = 0; j < Four1::kPoints / 4; ++j) {
    const std::size_t b = k.rev[4 * j];
    F4 lo = Gather(k.in, b, b + r2);            // c0 c2
    F4 hi = Gather(k.in, b + r1, b + r1 + r2);  // c1 c3
    Butterfly(lo, hi, w1);
    F4 c01 = __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
    F4 c23 = __builtin_shufflevector(lo, hi, 2, 3, 6, 7);
    Butterfly(c01, c23, w2);
    Store(k.scratch + 8 * j, c01);
    Store(k.scratch + 8 * j + 4, c23);
  }
}

// The bit reversal and stages 1, 2 and 4, eight complex values at a time.
FOUR1_INLINE void FirstStages(Work k, F8) {
  const Twiddles<F4> pairs2 = Factors<F4>(k.re, k.im, 2);
  const Twiddles<F8> w1{Broadcast<F8>(k.re + 2), Broadcast<F8>(k.im + 2)},
      w2{__builtin_shufflevector(pairs2.re, pairs2.re, 0, 1, 2, 3, 0, 1, 2, 3),
         __builtin_shufflevector(pairs2.im, pairs2.im, 0, 1, 2, 3, 0, 1, 2, 3)},
      w4 = Factors<F8>(k.re, k.im, 4);
  constexpr std::size_t r1 = Four1::kPoints / 2, r2 = Four1::kPoints / 4, r4 = Four1::kPoints / 8;
  for (std::size_t j = 0; j < Four1::kPoints / 8; ++j) {
    const std::size_t b = k.rev[8 * j];
    F8 lo = Gather(k.in, b, b + r2, b + r4, b + r4 + r2);                 // c0 c2 c4 c6
    F8 hi = Gather(k.in, b + r1, b + r1 + r2, b + r1 + r4, b + r1 + r4 + r2);  // c1 c3 c5 c7
    Butterfly(lo, hi, w1);
    F8 lo2 = __builtin_shufflevector(lo, hi, 0, 1, 8, 9, 4, 5, 12, 13);    // c0 c1 c4 c5
    F8 hi2 = __builtin_shufflevector(lo, hi, 2, 3, 10, 11, 6, 7, 14, 15);  // c2 c3 c6 c7
    Butterfly(lo2, hi2, w2);
    F8 a = __builtin_shufflevector(lo2, hi2, 0, 1, 2, 3, 8, 9, 10, 11);    // c0 .. c3
    F8 c = __builtin_shufflevector(lo2, hi2, 4, 5, 6, 7, 12, 13, 14, 15);  // c4 .. c7
    Butterfly(a, c, w4);
    Store(k.scratch + 16 * j, a);
    Store(k.scratch + 16 * j + 8, c);
  }
}

// Stages h and 2h from `from` into `to` (which may be the same place). A
// butterfly of stage 2h needs only the two of stage h that wrote its inputs,
// so both stages run on four registers before they go back to memory.
template <class V>
FOUR1_INLINE void TwoStages(const float* from, float* to, std::size_t h, const Work& k) {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float);
  for (std::size_t g = 0; g < 2 * Four1::kPoints; g += 8 * h) {
    for (std::size_t m = g; m < g + 2 * h; m += lanes) {
      V a0 = Load<V>(from + m), a1 = Load<V>(from + 2 * h + m);
      V a2 = Load<V>(from + 4 * h + m), a3 = Load<V>(from + 6 * h + m);
      const std::size_t p = (m - g) / 2;  // the first twiddle of these lanes
      const Twiddles<V> t1 = Factors<V>(k.re, k.im, h + p);  // stage h
      Butterfly(a0, a1, t1);
      Butterfly(a2, a3, t1);
      Butterfly(a0, a2, Factors<V>(k.re, k.im, 2 * h + p));  // stage 2h
      Butterfly(a1, a3, Factors<V>(k.re, k.im, 3 * h + p));
      Store(to + m, a0);
      Store(to + 2 * h + m, a1);
      Store(to + 4 * h + m, a2);
      Store(to + 6 * h + m, a3);
    }
  }
}

// Stage h alone from `from` into `to`.
template <class V>
FOUR1_INLINE void OneStage(const float* from, float* to, std::size_t h, const Work& k) {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float);
  for (std::size_t g = 0; g < 2 * Four1::kPoints; g += 4 * h) {
    for (std::size_t m = g; m < g + 2 * h; m += lanes) {
      V l = Load<V>(from + m), a = Load<V>(from + 2 * h + m);
      Butterfly(l, a, Factors<V>(k.re, k.im, h + (m - g) / 2));
      Store(to + m, l);
      Store(to + 2 * h + m, a);
    }
  }
}

// The last two stages, h = kPoints / 4. When the caller reads only points
// below h, each of them is the sum of sums of the four values h apart, and
// nothing else is worked out: point m = (a0 + w a1) + w' (a2 + w a3).
template <class V>
FOUR1_INLINE void FinalStages(const float* from, float* to, const Work& k) {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float), h = Four1::kPoints / 4;
  if (k.band.last >= h) return TwoStages<V>(from, to, h, k);
  for (std::size_t m = 2 * k.band.first / lanes * lanes; m < 2 * (k.band.last + 1); m += lanes) {
    V a0 = Load<V>(from + m), a2 = Load<V>(from + 4 * h + m);
    const Twiddles<V> t1 = Factors<V>(k.re, k.im, h + m / 2);
    Sum(a0, Load<V>(from + 2 * h + m), t1);
    Sum(a2, Load<V>(from + 6 * h + m), t1);
    Sum(a0, a2, Factors<V>(k.re, k.im, 2 * h + m / 2));
    Store(to + m, a0);
  }
}

// Butterflies of one stage touch disjoint pairs, so running the groups outside
// and the twiddles inside gives the same bits as the textbook order and
// walks memory straight through. The first pass reads the frame in
// bit-reversed order, the last writes the result back over it.
template <class V>
FOUR1_INLINE void Stages(Work k) {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float), n = Four1::kPoints;
  FirstStages(k, V{});
  std::size_t h = lanes;  // the first stages merged groups of this many values
  for (; 16 * h <= n; h *= 4) TwoStages<V>(k.scratch, k.scratch, h, k);
  if (4 * h < n) OneStage<V>(k.scratch, k.scratch, h, k);  // an odd count of stages between
  FinalStages<V>(k.scratch, k.out, k);
}

void FourLanes(Work k) { Stages<F4>(k); }

#ifdef FOUR1_EIGHT_LANES
FOUR1_EIGHT void EightLanes(Work k) { Stages<F8>(k); }
#endif

// Point k of every frame side by side: the real parts in one register, the
// imaginary parts in the next.
template <class V>
struct Point {
  V re, im;
};

template <class V>
FOUR1_INLINE Point<V> PointAt(const float* batch, std::size_t k) {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float);
  return {Load<V>(batch + 2 * k * lanes), Load<V>(batch + (2 * k + 1) * lanes)};
}
template <class V>
FOUR1_INLINE void PutPoint(float* batch, std::size_t k, Point<V> x) {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float);
  Store(batch + 2 * k * lanes, x.re);
  Store(batch + (2 * k + 1) * lanes, x.im);
}

// The textbook butterfly in every lane with twiddle p, the same for all:
// no shuffle at all.
template <class V>
FOUR1_INLINE void Butterfly(Point<V>& l, Point<V>& a, const Work& k, std::size_t p) {
  const float wr = k.re[2 * p], wi = k.im[2 * p + 1];
  const V tr = wr * a.re - wi * a.im, ti = wr * a.im + wi * a.re;
  a = {l.re - tr, l.im - ti};
  l = {l.re + tr, l.im + ti};
}
template <class V>
FOUR1_INLINE void Sum(Point<V>& l, Point<V> a, const Work& k, std::size_t p) {
  const float wr = k.re[2 * p], wi = k.im[2 * p + 1];
  l = {l.re + (wr * a.re - wi * a.im), l.im + (wr * a.im + wi * a.re)};
}

// Stages h and 2h on the groups of 4h points from point `from` to `to`, two
// at a time as TwoStages runs them.
template <class V>
FOUR1_INLINE void TwoStagesSideBySide(float* batch, std::size_t from, std::size_t to, std::size_t h, const Work& k) {
  for (std::size_t g = from; g < to; g += 4 * h) {
    for (std::size_t m = g; m < g + h; ++m) {
      Point<V> a0 = PointAt<V>(batch, m), a1 = PointAt<V>(batch, m + h);
      Point<V> a2 = PointAt<V>(batch, m + 2 * h), a3 = PointAt<V>(batch, m + 3 * h);
      const std::size_t p = m - g;
      Butterfly(a0, a1, k, h + p);
      Butterfly(a2, a3, k, h + p);
      Butterfly(a0, a2, k, 2 * h + p);
      Butterfly(a1, a3, k, 3 * h + p);
      PutPoint(batch, m, a0);
      PutPoint(batch, m + h, a1);
      PutPoint(batch, m + 2 * h, a2);
      PutPoint(batch, m + 3 * h, a3);
    }
  }
}

// The stages in place on frames already in bit-reversed order, as Stages
// runs them. The stages up to sub-transforms of kLocal points run one
// stretch of kLocal points at a time, which stays in the first-level cache;
// a butterfly needs only the outputs of its own stretch, so the bits are
// those of stage after stage.
template <class V>
FOUR1_INLINE void SideBySideStages(float* batch, const Work& k) {
  constexpr std::size_t n = Four1::kPoints, kLocal = n / 8, h = n / 4;
  for (std::size_t from = 0; from < n; from += kLocal)
    for (std::size_t s = 1; 4 * s <= kLocal; s *= 4) TwoStagesSideBySide<V>(batch, from, from + kLocal, s, k);
  for (std::size_t g = 0; g < n; g += 2 * kLocal) {  // stage kLocal alone
    for (std::size_t m = g; m < g + kLocal; ++m) {
      Point<V> l = PointAt<V>(batch, m), a = PointAt<V>(batch, m + kLocal);
      Butterfly(l, a, k, kLocal + m - g);
      PutPoint(batch, m, l);
      PutPoint(batch, m + kLocal, a);
    }
  }
  if (k.band.last >= h) return TwoStagesSideBySide<V>(batch, 0, n, h, k);
  for (std::size_t m = k.band.first; m <= k.band.last; ++m) {  // as FinalStages
    Point<V> a0 = PointAt<V>(batch, m), a2 = PointAt<V>(batch, m + 2 * h);
    Sum(a0, PointAt<V>(batch, m + h), k, h + m);
    Sum(a2, PointAt<V>(batch, m + 3 * h), k, h + m);
    Sum(a0, a2, k, 2 * h + m);
    PutPoint(batch, m, a0);
  }
}

void FourSideBySide(float* batch, const Work& k) { SideBySideStages<F4>(batch, k); }

#ifdef FOUR1_EIGHT_LANES
FOUR1_EIGHT void EightSideBySide(float* batch, const Work& k) { SideBySideStages<F8>(batch, k); }
#endif

}  // namespace

Four1::Lanes Four1::Widest() {
#ifdef FOUR1_EIGHT_LANES
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return Lanes::kEight;
#endif
  return Lanes::kFour;
}

Four1::Four1(Lanes lanes) : lanes_(lanes == Lanes::kEight ? Widest() : Lanes::kFour) {
  for (std::size_t k = 0; k < kPoints; ++k) {
    std::size_t r = 0;
    for (std::size_t b = 0; b < kBits; ++b)
      if (k & (std::size_t{1} << b)) r |= std::size_t{1} << (kBits - 1 - b);
    reversed_[k] = static_cast<std::uint16_t>(r);
  }
  for (std::size_t h = 1; h < kPoints; h <<= 1) {
    const float theta = static_cast<float>(kTwoPi / static_cast<double>(2 * h));
    const float s = static_cast<float>(std::sin(static_cast<double>(theta) / 2.0));
    const float wpr = -2.0f * s * s;
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f, wi = 0.0f;
    for (std::size_t m = 0; m < h; ++m) {
      const std::size_t p = 2 * (h + m);
      re_[p] = re_[p + 1] = wr;
      im_[p] = lanes_ == Lanes::kEight ? wi : -wi;  // negating is exact
      im_[p + 1] = wi;
      // Single-precision steps in this order keep every twiddle identical to
      // the in-place recurrence.
      const float old = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + old * wpi + wi;
    }
  }
}

void Four1::TransformSideBySide(float* batch, Band band) const {
  const Work k{nullptr, nullptr, nullptr, reversed_.data(), re_.data(), im_.data(), band};
#ifdef FOUR1_EIGHT_LANES
  if (lanes_ == Lanes::kEight) return EightSideBySide(batch, k);
#endif
  FourSideBySide(batch, k);
}

void Four1::Transform(float* data, Band band) {
  const Work k{data, scratch_.data(), data, reversed_.data(), re_.data(), im_.data(), band};
#ifdef FOUR1_EIGHT_LANES
  if (lanes_ == Lanes::kEight) return EightLanes(k);
#endif
  FourLanes(k);
}

}  // namespace glacitype

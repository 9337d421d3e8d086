#include "tx/morse.h"

#include <cmath>
#include <string_view>

#include "common/audio_block.h"
#include "common/upper_case.h"

namespace glacitype {

namespace {

// ".-" to the table's form: elements read from bit count-1 down to bit 0.
constexpr MorseEntry Code(const char* elements) {
  MorseEntry e{0, 0};
  for (const char* c = elements; *c != '\0'; ++c) {
    e.pattern = static_cast<std::uint8_t>((e.pattern << 1) | (*c == '-' ? 1 : 0));
    ++e.count;
  }
  return e;
}

constexpr float kSampleRateF = 11025.0f;
constexpr float kDot = 0.067f;        // s
constexpr float kDash = 0.2f;         // s
constexpr float kTonePitch = 1000.0f; // Hz
constexpr float kTwoPiF = 6.283185f;
constexpr double kAmplitude = 30000.0;
constexpr std::uint32_t kElementGap = 738;   // samples, truncate(0.067 x 11025)
constexpr std::uint32_t kLetterGap = 2205;   // samples, 0.2 s after the last element's gap
constexpr std::uint32_t kWordGap = 4410;     // samples, 0.4 s for a space
constexpr std::uint32_t kDotSteps = 1, kDashSteps = 3, kLetterSteps = 3, kWordSteps = 6;

std::uint32_t ElementSamples(float d) { return static_cast<std::uint32_t>(d * kSampleRateF); }

// The entry a callsign character sends: lower-case letters as their
// capitals; a character with no code sends no elements (only the gap).
MorseEntry EntryFor(unsigned char ch) {
  ch = static_cast<unsigned char>(UpperCase(static_cast<char>(ch)));
  if (ch < 44 || ch > 90) return MorseEntry{0, 0};
  return MorseTable[ch - 44];
}

bool IsDash(const MorseEntry& e, std::uint32_t i) { return ((e.pattern >> (e.count - 1 - i)) & 1) != 0; }

// Samples and keying steps of one character, gaps included.
void Measure(unsigned char ch, std::uint32_t& samples, std::uint32_t& steps) {
  if (ch == ' ') {
    samples = kWordGap;
    steps = kWordSteps;
    return;
  }
  const MorseEntry e = EntryFor(ch);
  samples = kLetterGap;
  steps = kLetterSteps;
  for (std::uint32_t i = 0; i < e.count; ++i) {
    const bool dash = IsDash(e, i);
    samples += ElementSamples(dash ? kDash : kDot) + kElementGap;
    steps += (dash ? kDashSteps : kDotSteps) + 1;
  }
}

// One element of tone at p; d / L keeps dots and dashes at the same
// pitch, and both ends are faded over 100 samples.
void WriteElement(float d, const std::array<float, 100>& ramp, std::int16_t* out) {
  const float length = d * kSampleRateF;
  const std::uint32_t m = static_cast<std::uint32_t>(length);
  for (std::uint32_t j = 1; j <= m; ++j) {
    const double arg = static_cast<double>(kTwoPiF) * static_cast<double>(d) * static_cast<double>(kTonePitch) *
                       static_cast<double>(j) / static_cast<double>(length);
    float v = static_cast<float>(std::sin(arg));
    if (j <= 100) v = v * ramp[j - 1];
    if (m - j <= 99) v = v * ramp[m - j];
    out[j - 1] = static_cast<std::int16_t>(std::trunc(static_cast<double>(v) * kAmplitude));
  }
}

void Append(CwIdent& ident, std::uint32_t value, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) ident.CwKeyingSequence[ident.CwStepCount++] = value;
}

void SendCharacter(unsigned char ch, const std::array<float, 100>& ramp, CwIdent& ident, std::uint32_t& p) {
  if (ch == ' ') {
    p += kWordGap;
    Append(ident, 0, kWordSteps);
    return;
  }
  const MorseEntry e = EntryFor(ch);
  for (std::uint32_t i = 0; i < e.count; ++i) {
    const bool dash = IsDash(e, i);
    const float d = dash ? kDash : kDot;
    Append(ident, 1, dash ? kDashSteps : kDotSteps);
    WriteElement(d, ramp, ident.CwIdentWaveform.data() + p);
    p += ElementSamples(d);
    Append(ident, 0, 1);
    p += kElementGap;
  }
  Append(ident, 0, kLetterSteps);
  p += kLetterGap;
}

}  // namespace

const std::array<MorseEntry, 47> MorseTable = {{
    Code("--..--"),  // 44 ,
    Code(""),        // 45 - has no code
    Code(".-.-.-"),  // 46 .
    Code("-..-."),   // 47 /
    Code("-----"), Code(".----"), Code("..---"), Code("...--"), Code("....-"),  // 0 .. 4
    Code("....."), Code("-...."), Code("--..."), Code("---.."), Code("----."),  // 5 .. 9
    Code("...-.-"),  // 58 : carries SK
    Code(".-.-."),   // 59 ; carries AR
    Code("-....-"),  // 60 < carries the hyphen
    Code("-...-"),   // 61 =
    Code(".-.--."),  // 62 >
    Code("..--.."),  // 63 ?
    Code(""),        // 64 @ has no code
    Code(".-"), Code("-..."), Code("-.-."), Code("-.."), Code("."), Code("..-."),     // A .. F
    Code("--."), Code("...."), Code(".."), Code(".---"), Code("-.-"), Code(".-.."),  // G .. L
    Code("--"), Code("-."), Code("---"), Code(".--."), Code("--.-"), Code(".-."),    // M .. R
    Code("..."), Code("-"), Code("..-"), Code("...-"), Code(".--"), Code("-..-"),    // S .. X
    Code("-.--"), Code("--.."),                                                      // Y, Z
}};

void BuildCwIdent(const std::string& callsign, const std::array<float, 100>& ShortRamp, CwIdent& ident) {
  ident.CwIdentWaveform.fill(0);
  ident.CwStepCount = 0;
  ident.cut = false;
  std::uint32_t p = 0;
  const std::string_view prefix = "DE ";
  const std::size_t total = prefix.size() + callsign.size();
  for (std::size_t i = 0; i < total; ++i) {
    const unsigned char ch = static_cast<unsigned char>(i < prefix.size() ? prefix[i] : callsign[i - prefix.size()]);
    std::uint32_t samples = 0, steps = 0;
    Measure(ch, samples, steps);
    // Playback reads up to (n / 4096 + 2) blocks, so n must stay below
    // 30 blocks for every read to lie inside the waveform.
    if (p + samples >= CwIdent::kLimitSamples || ident.CwStepCount + steps > CwIdent::kMaxSteps) {
      ident.cut = true;
      break;
    }
    SendCharacter(ch, ShortRamp, ident, p);
  }
  ident.sampleCount = p;
  ident.CwBlockCount = static_cast<std::int32_t>(p / kBlockSamples) + 1;
}

}  // namespace glacitype

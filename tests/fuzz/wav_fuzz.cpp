// The WAV reader (ReadWav, CheckWav) and the analyse command that reads
// through it. libsndfile is not instrumented, so coverage cannot teach the
// fuzzer the file format: the harness writes the chunks itself and lets the
// input choose their fields, sizes and order. An input whose first byte is
// 0xFF is written as the file as it stands.
//
// Input: flags, format tag, channels, rate, bits, fmt size, data size,
// RIFF size, a small number k that some choices use, then the samples.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/analyse.h"
#include "common/audio_block.h"
#include "fuzz/fuzz_support.h"
#include "platform/wave/wav_file.h"

namespace glacitype::fuzz {
namespace {

constexpr std::uint8_t kRawFile = 0xFF;
constexpr std::size_t kMaxRecords = 7294;
constexpr std::size_t kRecordBytes = 1024;

// flags
constexpr std::uint8_t kJunkFirst = 1 << 0;    // a JUNK chunk before fmt
constexpr std::uint8_t kFact = 1 << 1;         // a fact chunk after fmt
constexpr std::uint8_t kList = 1 << 2;         // an odd-sized LIST chunk (with its pad byte) before data
constexpr std::uint8_t kDataFirst = 1 << 3;    // data before fmt
constexpr std::uint8_t kTrailer = 1 << 4;      // a chunk after data
constexpr std::uint8_t kBadAlign = 1 << 5;     // block align and byte rate from k
constexpr std::uint8_t kBigEndian = 1 << 6;    // RIFX
constexpr std::uint8_t kNotWave = 1 << 7;      // form type "WAVX"

constexpr std::uint16_t kPcm = 1, kExtensible = 0xFFFE;
constexpr std::array<std::uint16_t, 12> kTags = {kPcm, kPcm, kPcm, kExtensible, kExtensible, 3, 6, 7, 2, 0x11, 0x31, 0};
constexpr std::array<std::uint16_t, 5> kChannels = {1, 1, 1, 2, 0};
constexpr std::array<std::uint32_t, 8> kRates = {11025, 11025, 11025, 8000, 22050, 44100, 0, 11026};
constexpr std::array<std::uint16_t, 8> kBits = {16, 16, 16, 8, 24, 32, 0, 12};

class Writer {
 public:
  explicit Writer(bool bigEndian) : big_(bigEndian) {}
  void Tag(const char* four) { bytes_.append(four, 4); }
  void U16(std::uint32_t v) { Int(v, 2); }
  void U32(std::uint32_t v) { Int(v, 4); }
  void Raw(const std::string& b) { bytes_ += b; }
  std::string& Bytes() { return bytes_; }

 private:
  void Int(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      const int shift = big_ ? 8 * (n - 1 - i) : 8 * i;
      bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
  }
  bool big_;
  std::string bytes_;
};

struct Built {
  std::string file;
  std::string samples;        // the samples as written into the data chunk
  // Everything after the data chunk's header: a reader that takes the chunk
  // for longer than it is reads on into what follows.
  std::string afterData;
  bool wellFormed = false;    // a plain 11025 Hz mono 16-bit PCM WAV: must be read, every sample
  bool mustRefuse = false;    // another format
  // A plain WAV whose data chunk runs past the end of the file: its whole
  // samples are read, with a notice of the bytes missing.
  bool cutShort = false;
  std::size_t present = 0;    // bytes of the data chunk in the file
  bool bigEndian = false;
};

Built Build(Bytes& in) {
  const std::uint8_t flags = in.Take();
  const std::uint16_t tag = kTags[in.Take() % kTags.size()];
  const std::uint16_t channels = kChannels[in.Take() % kChannels.size()];
  const std::uint32_t rate = kRates[in.Take() % kRates.size()];
  const std::uint16_t bits = kBits[in.Take() % kBits.size()];
  const std::uint8_t fmtChoice = in.Take();
  const std::uint8_t dataChoice = in.Take();
  const std::uint8_t riffChoice = in.Take();
  const std::uint32_t k = in.Take();
  Built b;
  b.samples = in.Rest();
  b.bigEndian = flags & kBigEndian;

  const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  Writer fmt(b.bigEndian);
  fmt.U16(tag);
  fmt.U16(channels);
  fmt.U32(rate);
  fmt.U32((flags & kBadAlign) ? k * 1000 : rate * align);
  fmt.U16((flags & kBadAlign) ? k : align);
  fmt.U16(bits);
  std::size_t natural = 16;
  const bool pcmGuid = !(k & 1);
  if (tag == kExtensible) {
    fmt.U16(22);
    fmt.U16(bits);
    fmt.U32(channels == 1 ? 4 : 3);  // front centre, or front left and right
    // KSDATAFORMAT_SUBTYPE_PCM or _IEEE_FLOAT: the tag, then a fixed tail.
    fmt.U32(pcmGuid ? 1 : 3);
    fmt.Raw(std::string("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12));
    natural = 40;
  }
  const std::array<std::size_t, 6> fmtSizes = {natural, natural, natural, 18, 14, 20 + k};
  const std::size_t fmtSize = fmtSizes[fmtChoice % fmtSizes.size()];
  std::string fmtBytes = fmt.Bytes();
  fmtBytes.resize(fmtSize, '\0');

  const std::uint32_t have = static_cast<std::uint32_t>(b.samples.size());
  const std::array<std::uint32_t, 8> dataSizes = {have, have, have, have > k ? have - k : 0, have + k,
                                                  have + 1, 0xFFFFFFFFu, 0};
  const std::uint32_t dataSize = dataSizes[dataChoice % dataSizes.size()];

  auto chunk = [](Writer& w, const char* id, const std::string& body, std::uint32_t size) {
    w.Tag(id);
    w.U32(size);
    w.Raw(body);
    if (body.size() % 2) w.Raw(std::string(1, '\0'));
  };
  Writer body(b.bigEndian);
  body.Tag((flags & kNotWave) ? "WAVX" : "WAVE");
  if (flags & kJunkFirst) chunk(body, "JUNK", std::string(k % 8 * 2, '\0'), k % 8 * 2);
  auto writeFmt = [&] {
    chunk(body, "fmt ", fmtBytes, static_cast<std::uint32_t>(fmtSize));
    if (flags & kFact) {
      Writer count(b.bigEndian);
      count.U32(have / 2);
      chunk(body, "fact", count.Bytes(), 4);
    }
  };
  if (!(flags & kDataFirst)) writeFmt();
  if (flags & kList) chunk(body, "LIST", std::string("INFOICMT\x01\0\0\0x", 13), 13);
  const std::size_t dataAt = 8 + body.Bytes().size() + 8;  // in the file
  chunk(body, "data", b.samples, dataSize);
  if (flags & kDataFirst) writeFmt();
  if (flags & kTrailer) chunk(body, "cue ", std::string(4, '\0'), 4);

  const std::uint32_t exact = static_cast<std::uint32_t>(body.Bytes().size());
  const std::array<std::uint32_t, 7> riffSizes = {exact, exact, exact, exact > k ? exact - k : 0, exact + k, 0,
                                                  0xFFFFFFFFu};
  Writer file(b.bigEndian);
  file.Tag(b.bigEndian ? "RIFX" : "RIFF");
  file.U32(riffSizes[riffChoice % riffSizes.size()]);
  file.Raw(body.Bytes());
  b.file = file.Bytes();
  b.afterData = b.file.substr(dataAt);

  const bool pcm = tag == kPcm || (tag == kExtensible && pcmGuid);
  const bool oneFormat = pcm && channels == 1 && rate == 11025 && bits == 16;
  b.wellFormed = oneFormat && !(flags & (kBadAlign | kBigEndian | kNotWave | kDataFirst)) &&
                 fmtSize == natural && dataSize == have && have % 2 == 0 &&
                 riffSizes[riffChoice % riffSizes.size()] == exact;
  // The pad byte after an odd chunk is in the file too.
  b.present = have + have % 2;
  b.cutShort = oneFormat && !(flags & (kBadAlign | kBigEndian | kNotWave | kDataFirst | kTrailer)) &&
               fmtSize == natural && dataSize > b.present && riffSizes[riffChoice % riffSizes.size()] == exact;
  b.mustRefuse = !(flags & kNotWave) && (channels != 1 || rate != 11025 || bits < 9 || bits > 16);
  return b;
}

std::int16_t Sample(const std::string& data, std::size_t i, bool bigEndian) {
  const auto lo = static_cast<std::uint8_t>(data[2 * i + (bigEndian ? 1 : 0)]);
  const auto hi = static_cast<std::uint8_t>(data[2 * i + (bigEndian ? 0 : 1)]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

void CheckAnalyse(const std::string& path, std::size_t frames, bool accepted) {
  const std::string out = Scratch().Path("store.dat");
  std::filesystem::remove(out);
  StderrCapture err;
  const int status = RunAnalyse({path, "-o", out});
  if (accepted) {
    FUZZ_CHECK(status == 0, err.Text());
    const std::size_t records = std::min(frames / kBlockSamples, kMaxRecords);
    FUZZ_CHECK(std::filesystem::file_size(out) == records * kRecordBytes, std::to_string(records) + " records");
  } else {
    FUZZ_CHECK(status == 2, "analyse took a file the reader refused");
    FUZZ_CHECK(OneLine(err.Text()), err.Text());
    FUZZ_CHECK(!std::filesystem::exists(out), "output left behind");
  }
}

}  // namespace
}  // namespace glacitype::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glacitype::fuzz;
  Bytes in(data, size);
  Built b;
  if (size > 0 && data[0] == kRawFile) {
    in.Take();
    b.file = in.Rest();
  } else {
    b = Build(in);
  }
  const std::string path = Scratch().Path("in.wav");
  WriteFile(path, b.file);

  std::string checkError, readError, notice;
  const bool checked = glacitype::wave::CheckWav(path, checkError);
  const auto samples = glacitype::wave::ReadWav(path, readError, &notice);
  FUZZ_CHECK(checked == samples.has_value(), checkError + " / " + readError);
  if (!samples) {
    FUZZ_CHECK(!readError.empty() && readError.find('\n') == std::string::npos, readError);
    FUZZ_CHECK(!b.wellFormed && !b.cutShort, "a plain WAV was refused: " + readError);
  } else {
    FUZZ_CHECK(!b.mustRefuse, "accepted a file of another format");
    if (!b.afterData.empty()) {
      FUZZ_CHECK(samples->size() <= b.afterData.size() / 2, std::to_string(samples->size()) + " samples");
      for (std::size_t i = 0; i < samples->size(); ++i)
        FUZZ_CHECK((*samples)[i] == Sample(b.afterData, i, b.bigEndian), "sample " + std::to_string(i));
    }
    if (b.wellFormed || b.cutShort)
      FUZZ_CHECK(samples->size() == b.present / 2, std::to_string(samples->size()) + " samples");
    if (b.wellFormed) FUZZ_CHECK(notice.empty(), notice);
    if (b.cutShort) FUZZ_CHECK(!notice.empty() && notice.find('\n') == std::string::npos, "notice: " + notice);
  }
  CheckAnalyse(path, samples ? samples->size() : 0, samples.has_value());
  return 0;
}

// glacitype analyse: the records it writes are the live receiver's columns,
// and anything but a complete 11025 Hz mono 16-bit WAV is refused cleanly.

#include "cli/analyse.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/memory_form.h"
#include "platform/wave/wav_file.h"
#include "rx/receiver.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

// Runs the analyse command in-process through RunAnalyse on WAV files built inside a scratch
// folder, then checks its exit code, its stderr text and the files left behind. Good input goes
// through wave::WriteWav, while odd formats and short data are put together byte by byte with
// WavHeader and WithData. The output is read back as raw records of 256 little-endian floats, 1024
// bytes each, and compared with what a Receiver yields for the same samples. Refusals are checked
// for exit code 2.
class AnalyseTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.Path(name); }

  ScratchDir scratch_;
  // Bound to scratch_, so it must stay declared after it: members are initialised in declaration
  // order.
  const fs::path& dir_ = scratch_.Dir();
};

// A file that cannot be opened reads as an empty vector, so callers assert the size before they
// index into the result.
std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A tone sweeping up one bin per block over the live channel, plus a little
// noise, so every record differs.
std::vector<std::int16_t> SweepSamples(std::size_t blocks, std::size_t extra) {
  std::vector<std::int16_t> s(blocks * kBlockSamples + extra);
  std::uint32_t lcg = 1;
  for (std::size_t n = 0; n < s.size(); ++n) {
    // Integer division holds the bin steady within a block and steps it at each boundary: samples
    // 0 to 4095 give bin 360, sample 4096 gives 361.
    const double bin = 360.0 + static_cast<double>(n / kBlockSamples);
    // Unsigned arithmetic wraps by definition, and with the fixed seed the noise is the same on
    // every run. The top byte less 128 gives -128 to 127.
    lcg = lcg * 1664525u + 1013904223u;
    const double noise = static_cast<double>(lcg >> 24) - 128.0;
    // A whole bin number means a whole number of cycles in 4096 samples. The peak of about 2000 +
    // 128 stays well inside 16 bits, so the cast cannot overflow.
    s[n] = static_cast<std::int16_t>(std::lround(2000.0 * std::sin(2 * 3.14159265358979 * bin * n / 4096.0) + noise));
  }
  return s;
}

float LittleEndianFloat(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Works from the highest byte down, so the result does not depend on the host's byte order: 00
  // 00 80 3F becomes 0x3F800000, which is 1.0.
  for (int b = 3; b >= 0; --b) v = (v << 8) | bytes[at + static_cast<std::size_t>(b)];
  return std::bit_cast<float>(v);
}

// Keeps a copy of each column it is handed, in order of arrival, so that columns[r] can be set
// against record r of the file.
struct Collect : RecordSink {
  std::vector<SpectrumColumn> columns;
  void AppendRecord(const SpectrumColumn& c) override { columns.push_back(c); }
};

TEST_F(AnalyseTest, WritesTheLiveReceiversColumnsOnePerCompleteBlock) {
  // Blocks are analysed side by side, eight or four at a time: 19 makes
  // whole groups and a last one short of blocks on either width.
  constexpr std::size_t kBlocks = 19;
  const auto samples = SweepSamples(kBlocks, 1000);  // the partial block is dropped
  std::string error;
  ASSERT_TRUE(wave::WriteWav(Path("in.wav"), samples, error)) << error;
  ASSERT_EQ(RunAnalyse({Path("in.wav"), "-o", Path("store.dat")}), 0);
  const auto bytes = ReadBytes(Path("store.dat"));
  // Nineteen records exactly: the 1000 extra samples must not add a twentieth. The assertion also
  // guards the indexing below.
  ASSERT_EQ(bytes.size(), kBlocks * 1024u);
  EXPECT_FALSE(fs::exists(Path("store.dat.part")));

  MemoryForm form;
  Station station;
  Receiver rx(form, station);
  rx.ConfigureAnalyser({});
  Collect live;
  // The reference run feeds the same samples to the receiver one block at a time, in order, which
  // is what the grouped analysis has to match.
  for (std::size_t b = 0; b < kBlocks; ++b) {
    AudioBlock block;
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(b * kBlockSamples), kBlockSamples, block.begin());
    rx.ReceiveStep(block, &live);
  }
  for (std::size_t r = 0; r < kBlocks; ++r)
    for (std::size_t j = 0; j < 256; ++j)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(LittleEndianFloat(bytes, 1024 * r + 4 * j)),
                std::bit_cast<std::uint32_t>(live.columns[r][j]))
          << "record " << r << " element " << j;
  // Record r holds the tone at bin 360 + r (element 115 + r).
  for (std::size_t r = 0; r < kBlocks; ++r) EXPECT_GT(LittleEndianFloat(bytes, 1024 * r + 4 * (115 + r)), 1e4f);
}

// 4095 samples are one short of a block. That is still a success with exit 0 and a file of zero
// bytes, not a refusal. The option also comes before the input here, so both orders are covered.
TEST_F(AnalyseTest, ShortInputGivesAnEmptyRecording) {
  std::string error;
  ASSERT_TRUE(wave::WriteWav(Path("in.wav"), std::vector<std::int16_t>(4095, 100), error)) << error;
  ASSERT_EQ(RunAnalyse({"-o", Path("store.dat"), Path("in.wav")}), 0);
  EXPECT_TRUE(fs::exists(Path("store.dat")));
  EXPECT_EQ(fs::file_size(Path("store.dat")), 0u);
}

TEST_F(AnalyseTest, StopsAtAFullRecording) {
  std::string error;
  // Three blocks more than the 7294 records that are kept, so the input really does run past the
  // limit.
  std::vector<std::int16_t> samples((7294 + 3) * kBlockSamples, 0);
  // A single non-zero sample spreads its energy over the whole spectrum, so an arbitrary element
  // such as 100 can show which record it landed in.
  samples[7293 * kBlockSamples + 2048] = 20000;  // the last record kept is not silent
  ASSERT_TRUE(wave::WriteWav(Path("in.wav"), samples, error)) << error;
  ASSERT_EQ(RunAnalyse({Path("in.wav"), "-o", Path("store.dat")}), 0);
  const auto bytes = ReadBytes(Path("store.dat"));
  ASSERT_EQ(bytes.size(), 7294u * 1024u);
  EXPECT_GT(LittleEndianFloat(bytes, 7293u * 1024u + 4 * 100), 0.0f);
  // The record before it must stay silent, which together with the line above pins the pulse to
  // record 7293 and rules out a shift by one.
  EXPECT_EQ(LittleEndianFloat(bytes, 7292u * 1024u + 4 * 100), 0.0f);
}

// A canonical 44-byte header; dataBytes is what the header claims.
std::vector<unsigned char> WavHeader(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits,
                                     std::uint16_t format, std::uint32_t dataBytes) {
  std::vector<unsigned char> h;
  // Appends the low n bytes of v, lowest first: 11025 is 0x2B11, so four bytes come out as 11 2B
  // 00 00.
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) h.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<unsigned char>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36, plus the
  // data.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(format, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  tag("data");
  put(dataBytes, 4);
  return h;
}

struct BadInput {
  const char* name;
  std::vector<unsigned char> bytes;  // empty: the file is not there at all
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of dumping
// its bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Appends the given number of filler bytes without touching the header, so the amount present can
// differ from the amount the header claims.
std::vector<unsigned char> WithData(std::vector<unsigned char> h, std::size_t bytes) {
  h.resize(h.size() + bytes, 0x11);
  return h;
}

class AnalyseRefuses : public AnalyseTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(AnalyseRefuses, OneLineOnStderrExitTwoAndNoOutput) {
  const std::string in = Path("in.wav");
  if (!GetParam().bytes.empty()) {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(GetParam().bytes.data()), static_cast<std::streamsize>(GetParam().bytes.size()));
  }
  ::testing::internal::CaptureStderr();
  const int rc = RunAnalyse({in, "-o", Path("store.dat")});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 2);
  // Must come before the newline check: on an empty string find gives npos and size() - 1 wraps to
  // the same value, so silence would pass as one line.
  ASSERT_FALSE(err.empty());
  // The first newline is also the last character, so there is exactly one line and it is
  // terminated.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_FALSE(fs::exists(Path("store.dat")));
  EXPECT_FALSE(fs::exists(Path("store.dat.part")));
}

// 2 blocks of 4096 samples at 2 bytes each, 16384 bytes.
const std::size_t kTwoBlocks = 2 * kBlockSamples * 2;  // bytes of 16-bit mono

INSTANTIATE_TEST_SUITE_P(
    Inputs, AnalyseRefuses,
    ::testing::Values(
        BadInput{"Missing", {}},
        BadInput{"Text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        BadInput{"Rate22050", WithData(WavHeader(22050, 1, 16, 1, kTwoBlocks), kTwoBlocks)},
        BadInput{"Stereo", WithData(WavHeader(11025, 2, 16, 1, kTwoBlocks), kTwoBlocks)},
        BadInput{"EightBit", WithData(WavHeader(11025, 1, 8, 1, kTwoBlocks), kTwoBlocks)},
        BadInput{"Float", WithData(WavHeader(11025, 1, 32, 3, kTwoBlocks), kTwoBlocks)}),
    [](const auto& info) { return std::string(info.param.name); });

// At the right rate and channel count, the refusal names the sample format
// that is wrong.
TEST_F(AnalyseTest, RefusalNamesTheSampleFormat) {
  struct Case {
    std::uint16_t bits, format;
    const char* named;
  };
  const Case cases[] = {{8, 1, "Unsigned 8 bit PCM"},
                        {24, 1, "Signed 24 bit PCM"},
                        {32, 3, "32 bit float"},
                        {8, 6, "A-Law"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const auto bytes = WithData(WavHeader(11025, 1, c.bits, c.format, kTwoBlocks), kTwoBlocks);
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the command reads them. Opening it again truncates the previous case's file.
    std::ofstream(Path("in.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunAnalyse({Path("in.wav"), "-o", Path("store.dat")}), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("11025 Hz, 1 channel(s), " + std::string(c.named) + ")"), std::string::npos) << err;
  }
}

// A data chunk cut short keeps its whole samples, and the line says how
// many bytes are missing.
TEST_F(AnalyseTest, ATruncatedDataChunkKeepsItsWholeSamples) {
  struct Case {
    std::size_t present;   // bytes of the two blocks' data in the file
    std::size_t records;
    const char* says;
  };
  // With 16383 bytes present the odd last byte is dropped, leaving 8191 samples: one full block
  // and one record. With 8192 bytes there are exactly 4096 samples, still one record. One byte
  // fewer leaves 4095 samples and no record.
  const Case cases[] = {{kTwoBlocks - 1, 1, "1 byte(s) of its data missing; its 8191 whole samples"},
                        {kTwoBlocks / 2, 1, "8192 byte(s) of its data missing; its 4096 whole samples"},
                        {kTwoBlocks / 2 - 1, 0, "8193 byte(s) of its data missing; its 4095 whole samples"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const auto bytes = WithData(WavHeader(11025, 1, 16, 1, kTwoBlocks), c.present);
    std::ofstream(Path("in.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunAnalyse({Path("in.wav"), "-o", Path("store.dat")}), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("truncated WAV file, " + std::string(c.says)), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    // All cases write to the same store.dat, so the last one, expecting 0 bytes after a run that
    // left 1024, also shows that an earlier output is replaced.
    EXPECT_EQ(fs::file_size(Path("store.dat")), 1024 * c.records);
  }
}

// "IN" and "OUT" in args are placeholders that the test swaps for real paths, since the scratch
// folder does not exist yet when the cases are listed.
struct BadArgs {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class AnalyseUsage : public AnalyseTest, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(AnalyseUsage, MalformedCommandLinesAreRefused) {
  std::string error;
  ASSERT_TRUE(wave::WriteWav(Path("in.wav"), std::vector<std::int16_t>(kBlockSamples, 0), error));
  std::vector<std::string> args;
  for (const auto& a : GetParam().args) args.push_back(a == "IN" ? Path("in.wav") : a == "OUT" ? Path("store.dat") : a);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunAnalyse(args), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("usage"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("store.dat")));
}

INSTANTIATE_TEST_SUITE_P(Args, AnalyseUsage,
                         ::testing::Values(BadArgs{"Nothing", {}}, BadArgs{"NoOutput", {"IN"}},
                                           BadArgs{"DanglingO", {"IN", "-o"}}, BadArgs{"NoInput", {"-o", "OUT"}},
                                           BadArgs{"TwoInputs", {"IN", "IN", "-o", "OUT"}},
                                           BadArgs{"UnknownFlag", {"IN", "-x", "-o", "OUT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up (here: the file size limit) is named as the reason.
TEST_F(AnalyseTest, AFailedWriteSaysWhy) {
  std::string error;
  // Written before the limit applies, because the input itself is far larger than 64 KiB. Its 100
  // blocks would make 102400 bytes of records, so the output has to hit the 65536-byte limit.
  ASSERT_TRUE(wave::WriteWav(Path("in.wav"), std::vector<std::int16_t>(100 * kBlockSamples, 0), error));
  ::testing::internal::CaptureStderr();
  int rc = 0;
  {
    const FileSizeLimit limit(64 * 1024);
    rc = RunAnalyse({Path("in.wav"), "-o", Path("store.dat")});
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 2);
  EXPECT_NE(err.find(std::string("cannot be written: ") + std::strerror(EFBIG)), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_FALSE(fs::exists(Path("store.dat")));
  // Only in.wav may remain. Counting entries catches a leftover temporary whatever its name.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AnalyseTest, UnwritableOutputLeavesNothingBehind) {
  std::string error;
  ASSERT_TRUE(wave::WriteWav(Path("in.wav"), std::vector<std::int16_t>(kBlockSamples, 0), error));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunAnalyse({Path("in.wav"), "-o", Path("no-such-dir/store.dat")}), 2);
  EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
  // The command must not create the missing parent folder either.
  EXPECT_FALSE(fs::exists(Path("no-such-dir")));
}

}  // namespace
}  // namespace glacitype

/*
 * Renders small made-up recordings to PNG with RunRender and checks the pixels. Each test writes a
 * store file, calls RenderRig::Run and, where a picture is due, reads it back, so the expected
 * greys follow from the record values chosen in the test. Further tests cover the time ruler and
 * the caption, and command lines that must be refused without leaving a picture.
 */
#include "cli/render.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording/store_files.h"
#include "grab/grab_picture.h"
#include "platform/clock/date_time.h"
#include "recording/store_info.h"
#include "recording/viewer_pictures.h"
#include "support/png_reader.h"

namespace glacitype {
namespace {

using testing::Filled;
using testing::ScratchDir;
using testing::WriteStore;
using Png = testing::PngPicture;

// An unreadable picture fails the test but is still returned, as a fatal check needs a void
// function. The call must stay qualified: a plain ReadPng here would call itself.
Png ReadPng(const std::string& path) {
  Png png = testing::ReadPng(path);
  EXPECT_TRUE(png.ok) << path;
  return png;
}

// Repeats one byte in all three colour channels: 155 (0x9B) gives 0x9B9B9B. g must lie in 0 ..
// 255, since a larger value would carry into the next channel.
std::uint32_t GreyColour(int g) { return static_cast<std::uint32_t>(g) * 0x010101u; }
constexpr std::uint32_t kWhite = 0x00FFFFFF;

struct RenderRig {
  int Run(std::vector<std::string> args) {
    ::testing::internal::CaptureStderr();
    const int rc = RunRender(args);
    err = ::testing::internal::GetCapturedStderr();
    return rc;
  }
  ScratchDir dir;
  std::string store = dir.Path("store.dat");
  std::string out = dir.Path("out.png");
  std::string err;
};

// Every element of every record is 4000: the track bars decide the grey.
struct MappingCase {
  std::vector<std::string> options;
  std::uint32_t colour;
};

class RenderMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(RenderMapping, AppliesTheTrackBarRules) {
  RenderRig rig;
  // Fourteen records fill one picture column with their mean, and column 1 shows the last record
  // again. Both are 4000 throughout, so one colour fits both checks.
  WriteStore(rig.store, std::vector<SpectrumColumn>(14, Filled(4000.0f)));
  std::vector<std::string> args = {rig.store, "--overview", "-o", rig.out};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  ASSERT_EQ(rig.Run(args), 0) << rig.err;
  EXPECT_EQ(rig.err, "");
  const Png png = ReadPng(rig.out);
  EXPECT_EQ(png.At(0, OverviewRow(5)), GetParam().colour);
  EXPECT_EQ(png.At(1, OverviewRow(200)), GetParam().colour);
}

// The grey is 255 less the scaled value after the threshold is subtracted, limited to 0 .. 255. By
// default 4000 becomes 100, hence 155; at sensitivity 100 it becomes 400 and is limited to black;
// a threshold of 100 leaves 0, which is white.
INSTANTIATE_TEST_SUITE_P(
    Positions, RenderMapping,
    ::testing::Values(MappingCase{{}, GreyColour(155)},                          // gain 0.025: 100
                      MappingCase{{"--sensitivity", "100"}, GreyColour(0)},      // gain 0.1: 400
                      MappingCase{{"--sensitivity", "10"}, GreyColour(251)},     // gain 0.001: 4
                      MappingCase{{"--threshold", "50"}, GreyColour(205)},       // 100 - 50
                      MappingCase{{"--threshold", "100", "--sensitivity", "50"}, kWhite}));

TEST(Render, OverviewOnAWhitePicture) {
  RenderRig rig;
  WriteStore(rig.store, std::vector<SpectrumColumn>(14, Filled(4000.0f)));
  ASSERT_EQ(rig.Run({rig.store, "--overview", "-o", rig.out}), 0) << rig.err;
  const Png png = ReadPng(rig.out);
  ASSERT_EQ(png.width, 521);
  ASSERT_EQ(png.height, 280);
  // Twenty-six separators enclose 25 channels; numbers 12 and 13, on either side of the middle
  // channel, have a colour of their own.
  for (int m = 0; m <= 25; ++m)
    EXPECT_EQ(png.At(0, SeparatorRow(m)), (m == 12 || m == 13) ? 0x0000FFu : 0x008000u) << m;
  // 14 records: their mean and the last record again, then white.
  EXPECT_EQ(png.At(1, 0), GreyColour(155));
  // No separators are drawn past the data, so their rows are white here too.
  for (int y = 0; y < 280; ++y) EXPECT_EQ(png.At(2, y), kWhite) << y;
}

TEST(Render, ChannelViewOfTheChosenChannel) {
  RenderRig rig;
  // Record i: channel 25 (elements 241 .. 250) at 400 x (i + 1), the rest 0.
  std::vector<SpectrumColumn> records;
  for (int i = 0; i < 3; ++i) {
    SpectrumColumn r{};
    for (int j = 0; j < 10; ++j) r[ChannelFirstElement(25) + j] = 400.0f * static_cast<float>(i + 1);
    records.push_back(r);
  }
  WriteStore(rig.store, records);
  ASSERT_EQ(rig.Run({"--channel", "25", "-o", rig.out, rig.store}), 0) << rig.err;
  const Png png = ReadPng(rig.out);
  // Each of the ten elements has a band of 28 rows that shows the column's 14 records twice, the
  // first record lowest in each half. For i = 2 the value 1200 times 0.025 is 30, so rows 11 and
  // 25 of the first band are 225.
  for (int j = 0; j < 10; ++j) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(png.At(0, 28 * j + 13 - i), GreyColour(255 - 10 * (i + 1)));
      EXPECT_EQ(png.At(0, 28 * j + 27 - i), GreyColour(255 - 10 * (i + 1)));
    }
    // The read at the end draws the last record once more, then it stops.
    EXPECT_EQ(png.At(0, 28 * j + 10), GreyColour(225));
    EXPECT_EQ(png.At(0, 28 * j + 9), kWhite);
  }
}

TEST(Render, AnEmptyRecordingDrawsOneWhiteColumnOfDataWithItsSeparators) {
  RenderRig rig;
  WriteStore(rig.store, {});
  ASSERT_EQ(rig.Run({rig.store, "--overview", "-o", rig.out}), 0) << rig.err;
  const Png png = ReadPng(rig.out);
  // Row 133 shows a separator. Row 0 carries data in a filled overview, so white there means that
  // no record was drawn.
  EXPECT_EQ(png.At(0, 133), 0x0000FFu);
  EXPECT_EQ(png.At(0, 0), kWhite);
}

// With store.json the picture gets a time ruler under it and --caption a
// caption above; the picture itself is the same pixels as without them.
TEST(Render, StoreJsonLabelsTheTimeAxis) {
  RenderRig rig;
  std::vector<SpectrumColumn> records(14 * 60, Filled(0.0f));
  // As 14 is not a multiple of 3, the pattern differs from one column to the next, so a picture
  // shifted sideways by one column would not match plain.
  for (std::size_t i = 0; i < records.size(); i += 3) records[i] = Filled(4000.0f);
  WriteStore(rig.store, records);
  // Rendered before store.json exists, so this picture has neither ruler nor caption and serves as
  // the reference.
  ASSERT_EQ(rig.Run({rig.store, "--channel", "13", "-o", rig.out}), 0) << rig.err;
  const Png plain = ReadPng(rig.out);
  ASSERT_EQ(plain.height, 280);

  StoreInfo info;
  info.start = ToTimeStamp({2026, 12, 22, 6, 58, 0, 0});
  info.callsign = "Q0ABC";
  ASSERT_EQ(WriteStoreInfo(rig.dir.Path("store.json"), info), "");
  // Column x ends with record 14 x + 13: the first past 07:00:00.
  int tick = 0;
  while (RecordTime(info, 14 * tick + 13) < ToTimeStamp({2026, 12, 22, 7, 0, 0, 0})) ++tick;

  for (const bool caption : {false, true}) {
    std::vector<std::string> args = {rig.store, "--channel", "13", "-o", rig.out};
    if (caption) args.push_back("--caption");
    ASSERT_EQ(rig.Run(args), 0) << rig.err;
    const Png png = ReadPng(rig.out);
    const int top = caption ? kCaptionHeight : 0;
    ASSERT_EQ(png.width, 521);
    ASSERT_EQ(png.height, top + 280 + kRulerHeight);
    for (int y = 0; y < 280; ++y)
      for (int x = 0; x < 521; ++x) ASSERT_EQ(png.At(x, top + y), plain.At(x, y)) << x << "," << y;
    // The first ruler row is black at the column of 07:00 and nowhere else across the width.
    for (int x = 0; x < 521; ++x) EXPECT_EQ(png.At(x, top + 280) == 0u, x == tick) << x;
    int inked = 0;
    for (int y = 0; y < top; ++y)
      for (int x = 0; x < 521; ++x) inked += png.At(x, y) == 0u;
    EXPECT_EQ(inked > 0, caption);
  }

  // The ruler depends on store.json but the caption does not: its band is still added above the
  // 280 rows.
  std::filesystem::remove(rig.dir.Path("store.json"));
  ASSERT_EQ(rig.Run({rig.store, "--channel", "13", "--caption", "-o", rig.out}), 0) << rig.err;
  EXPECT_EQ(ReadPng(rig.out).height, kCaptionHeight + 280);
}

class RenderBadInput : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RenderBadInput, OneLineOnStderrExit2AndNoFile) {
  RenderRig rig;
  WriteStore(rig.store, std::vector<SpectrumColumn>(14, Filled(1.0f)));
  std::vector<std::string> args;
  for (const std::string& a : GetParam())
    args.push_back(a == "STORE" ? rig.store : a == "OUT" ? rig.out : a == "BADOUT" ? rig.dir.Path("no/such/out.png") : a);
  EXPECT_EQ(rig.Run(args), 2);
  ASSERT_FALSE(rig.err.empty());
  EXPECT_EQ(rig.err.find('\n'), rig.err.size() - 1) << rig.err;
  EXPECT_FALSE(std::filesystem::exists(rig.out));
}

// The refused numbers include channel 0 and 26, sensitivity 0 and 101, and threshold -1 and 101.
// Exactly one of --overview and --channel must be given, so neither and both are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBadInput,
    ::testing::Values(std::vector<std::string>{},
                      std::vector<std::string>{"STORE", "--overview"},
                      std::vector<std::string>{"--overview", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "--channel", "3", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--channel", "0", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--channel", "26", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--channel", "5x", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--channel", "", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "--sensitivity", "0", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "--sensitivity", "101", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "--threshold", "-1", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "--threshold", "101", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "--threshold"},
                      std::vector<std::string>{"STORE", "--overview", "--colour", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "STORE", "--overview", "-o", "OUT"},
                      std::vector<std::string>{"missing.dat", "--overview", "-o", "OUT"},
                      std::vector<std::string>{"STORE", "--overview", "-o", "BADOUT"}));

}  // namespace
}  // namespace glacitype

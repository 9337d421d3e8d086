/*
 * Checks that a saved grab shows the same pixels and times as the live receiver pictures. The
 * fixture plays a synthesised transmission into a receiver rig, stamping each block from a fake
 * clock, and its tests compare column times, ruler, captions, pixels and PNG texts with values
 * worked out from block numbers. The ruler and caption rules are also tried alone on short
 * hand-made lists of column times, where 0 stands for a column without a time.
 */
#include "grab/grab_picture.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/send.h"
#include "grab/column_times.h"
#include "platform/clock/date_time.h"
#include "platform/clock/fake_clock.h"
#include "rx/receiver_rig.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

// The day comes last so that it can default to 22, the date ClockText counts from.
TimeStamp Utc(int h, int m, int s, int day = 22) { return ToTimeStamp({2026, 12, day, h, m, s, 0}); }

// "HH:MM:SS" of a stamp on 22 December 2026, counted by hand.
std::string ClockText(TimeStamp t) {
  // Integer division drops the fraction of a second, as the captions do.
  const TimeStamp s = (t - Utc(0, 0, 0)) / kStampsPerSecond;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

// The empty third field is the dial frequency, so captions made from these facts have no Dial
// part.
const GrabFacts kFacts = {"Q0ABC", "2 Chars/min", std::nullopt, "985-1009 Hz"};

// The program's own transmission received from 06:58:00 UTC, one block
// every 371.5 ms of a fake clock: the picture crosses 07:00.
struct SentAndReceived : ::testing::Test {
  void SetUp() override {
    const std::vector<std::int16_t> samples = SynthesiseHellText("CQ DE Q0ABC", 0);
    // Rounded down: samples after the last whole block are not played, which keeps copy_n inside
    // the vector.
    blocks = samples.size() / kBlockSamples;
    FakeClock clock;
    for (std::size_t n = 0; n < blocks; ++n) {
      // Must come before ReceiveStep, which is handed the block's time from clock.Now().
      clock.Set(BlockTime(start, static_cast<std::int64_t>(n)));
      AudioBlock block;
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(n * kBlockSamples), kBlockSamples, block.begin());
      rig.rx.ReceiveStep(block, nullptr, clock.Now());
    }
  }
  // Hell column x holds 14 frames; a finished column's time is that of its
  // last block. Column j (0 the first finished) ends with block 14 j + 13.
  TimeStamp ColumnEnd(std::int64_t j) const { return BlockTime(start, 14 * j + 13); }
  // Blocks past the last multiple of 14 are in the column still being filled at x = 520 and are
  // not counted.
  std::int64_t Finished() const { return static_cast<std::int64_t>(blocks / 14); }

  test::ReceiverRig rig;
  TimeStamp start = Utc(6, 58, 0);
  std::size_t blocks = 0;
};

TEST_F(SentAndReceived, ColumnTimesAreTheCaptureTimesOfTheirBlocks) {
  // 50 columns of 14 blocks last about 260 s, so the picture is sure to pass 07:00, two minutes
  // after the start.
  ASSERT_GT(Finished(), 50);
  const auto& times = rig.rx.Image2Times();
  // The open column carries the time of the newest block; the finished ones lie to its left, the
  // newest at 519.
  EXPECT_EQ(times.At(520), BlockTime(start, static_cast<std::int64_t>(blocks) - 1));
  for (std::int64_t m = 1; m <= Finished(); ++m) ASSERT_EQ(times.At(520 - m), ColumnEnd(Finished() - m)) << m;
  EXPECT_EQ(times.At(520 - Finished() - 1), 0);
  // Here each block has a column of its own: ten columns, so column 0 is nine blocks older than
  // column 9.
  EXPECT_EQ(rig.rx.Image3Times().At(9), BlockTime(start, static_cast<std::int64_t>(blocks) - 1));
  EXPECT_EQ(rig.rx.Image3Times().At(0), BlockTime(start, static_cast<std::int64_t>(blocks) - 10));

  // Clearing the picture must clear its times too, or a later grab would date an empty picture.
  rig.rx.ClearHellPicture();
  EXPECT_EQ(rig.rx.Image2Times().At(520), 0);
  EXPECT_EQ(TakeGrab(rig.rx, kFacts, start).labels.caption[0], "Q0ABC  (no time)");
}

TEST_F(SentAndReceived, SavedGrabHoldsTheLivePicturesAndTheirTimes) {
  const TimeStamp last = BlockTime(start, static_cast<std::int64_t>(blocks) - 1);
  const Grab grab = TakeGrab(rig.rx, kFacts, last);

  // The first column past 07:00:00.
  std::int64_t j = 0;
  while (ColumnEnd(j) < Utc(7, 0, 0)) ++j;
  // Column 22 ends with block 321 at 06:59:59 and column 23 with block 335 at 07:00:04, so j is
  // 23. x then counts back from the open column at 520.
  const int tickX = static_cast<int>(520 - (Finished() - j));
  ASSERT_EQ(grab.labels.ruler.size(), 1u);
  EXPECT_EQ(grab.labels.ruler[0].x, tickX);
  EXPECT_EQ(grab.labels.ruler[0].label, "07:00");
  EXPECT_EQ(grab.labels.first, ColumnEnd(0));
  EXPECT_EQ(grab.labels.last, last);
  // Column 0 ends with block 13, and 13 x 371.5 ms is 4.83 s, hence 06:58:04. The end has no date
  // because the day is the same.
  EXPECT_EQ(grab.labels.caption[0], "Q0ABC  2026-12-22 06:58:04 to " + ClockText(last) + " UTC");
  EXPECT_EQ(grab.labels.caption[1], "Speed 2 Chars/min  Band 985-1009 Hz");

  ScratchDir dir;
  const std::string path = dir.Path("grab.png");
  ASSERT_EQ(WritePng(grab.picture, path, grab.texts), "");
  const testing::PngPicture png = testing::ReadPng(path);
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 521 + kPictureGap + 10);
  ASSERT_EQ(png.height, kCaptionHeight + 280 + kRulerHeight);
  // Counted so that two blank pictures cannot pass as equal.
  int black = 0;
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 521; ++x) {
      ASSERT_EQ(png.At(x, kCaptionHeight + y), rig.rx.Image2().Pixel(x, y)) << x << "," << y;
      black += rig.rx.Image2().Pixel(x, y) == 0;
    }
  EXPECT_GT(black, 100);  // the sent text is in the picture
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(png.At(521 + kPictureGap + x, kCaptionHeight + kWaterfallTop + y), rig.rx.Image3().Pixel(x, y));
  // The first row under the picture: black at the tick and white beside it, so the tick does not
  // spread to the right.
  EXPECT_EQ(png.At(tickX, kCaptionHeight + 280), 0u);
  EXPECT_EQ(png.At(tickX + 1, kCaptionHeight + 280), 0xFFFFFFu);

  EXPECT_EQ(png.texts.at("Author"), "Q0ABC");
  EXPECT_EQ(png.texts.at("Creation Time"), "2026-12-22T" + ClockText(last) + "Z");
  EXPECT_EQ(png.texts.at("Comment"), "Band 985-1009 Hz, speed 2 Chars/min");
  EXPECT_EQ(png.texts.at("Title"), "Glacitype grab: " + grab.labels.caption[0]);
}

struct RulerCase {
  const char* what;
  std::vector<TimeStamp> times;
  std::vector<std::pair<int, std::string>> marks;
};

TEST(GrabRuler, TicksWhereTenMinutesOfColumnTimePass) {
  // A mark needs a ten-minute step between two neighbouring columns that both have a time. From
  // 07:09 to 07:34 the steps 07:10, 07:20 and 07:30 all fall on column 1, and the last one gives
  // the label. With 07:09, 0, 07:11 neither pair is complete, so 07:10 gets no mark.
  const std::vector<RulerCase> cases = {
      {"nothing received", {0, 0, 0}, {}},
      {"within ten minutes", {Utc(7, 0, 1), Utc(7, 5, 0), Utc(7, 9, 59)}, {}},
      {"a column exactly on the minute", {Utc(7, 9, 59), Utc(7, 10, 0), Utc(7, 10, 5)}, {{1, "07:10"}}},
      {"a gap of 25 minutes labels the last step", {Utc(7, 9, 0), Utc(7, 34, 0)}, {{1, "07:30"}}},
      {"no tick beside a column without time", {Utc(7, 9, 0), 0, Utc(7, 11, 0)}, {}},
      {"midnight", {Utc(23, 59, 58, 21), Utc(0, 0, 3)}, {{1, "00:00"}}},
  };
  for (const RulerCase& c : cases) {
    std::vector<std::pair<int, std::string>> marks;
    for (const RulerMark& m : RulerMarks(c.times)) marks.emplace_back(m.x, m.label);
    EXPECT_EQ(marks, c.marks) << c.what;
  }
}

TEST(GrabCaption, DialFrequencyWhenKnownAndBothDatesAcrossMidnight) {
  // The leading 0 is skipped: the caption starts from the first column that has a time.
  const std::vector<TimeStamp> times = {0, Utc(23, 50, 0, 21), Utc(0, 5, 9)};
  const GrabFacts withDial = {"Q0ABC/P", "1Char/min", 14'070'900, "985-1009 Hz"};
  const GrabLabels labels = LabelGrab(times, withDial);
  EXPECT_EQ(labels.caption[0], "Q0ABC/P  2026-12-21 23:50:00 to 2026-12-22 00:05:09 UTC");
  EXPECT_EQ(labels.caption[1], "Speed 1Char/min  Band 985-1009 Hz  Dial 14.070900 MHz");
  const std::vector<PngText> texts = GrabTexts(labels, withDial, Utc(0, 5, 9));
  // Index 3 is the Comment text. It gives the dial in whole Hz, where the caption gives MHz with
  // six decimals.
  EXPECT_EQ(texts[3].text, "Band 985-1009 Hz, speed 1Char/min, dial 14070900 Hz");
}

}  // namespace
}  // namespace glacitype

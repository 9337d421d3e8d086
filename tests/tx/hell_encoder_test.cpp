/*
 * Checks how a character code becomes pixels in the transmit queue, together with the font and the
 * queue this depends on. A font word is one column of 14 rows, and EncodeHellCharacter appends the
 * columns as pixels of 0 or 1, sending a drawn column repeat times and a blank one once. Slot 0
 * holds the pixel sent last, so a drawn character entering an empty queue starts at slot 1, and
 * count includes slot 0. Some expectations are fixed numbers and some are worked out from the font
 * table.
 */
#include "tx/hell_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glacitype {
namespace {

constexpr std::uint16_t kMarker = 7;  // a value no encoder ever writes

// A queue with every slot marked, so each written slot shows.
TxPixelQueue MarkedQueue(std::uint32_t count) {
  TxPixelQueue q;
  q.slot.fill(kMarker);
  q.count = count;
  return q;
}

// Skips slot 0, which a drawn character leaves alone in an empty queue. Use it only for codes 33
// to 126: a code that is not sent leaves count at 0, so the range would end before it begins, and
// a space writes slot 0 too.
std::vector<std::uint16_t> Pixels(std::uint8_t code, std::uint32_t repeat) {
  TxPixelQueue q;
  EncodeHellCharacter(q, code, repeat);
  return std::vector<std::uint16_t>(q.slot.begin() + 1, q.slot.begin() + q.count);
}

struct EncodeCase {
  const char* name;
  std::uint32_t startCount;
  int code;
  std::uint32_t repeat;
  std::uint32_t endCount;
  std::uint32_t firstWritten;  // first slot written; == endCount when nothing is
};

// A has 2 blank and 5 drawn columns, so at repeat 2 it takes 14 * (2 + 10) = 168 pixels and an
// empty queue ends at 169. M at repeat 4 takes 420 slots: from 28 it ends at 448, but from 100 it
// would reach 520 of 512, so nothing is written, not even a part.
TEST(EncodeHellCharacter, CountsAndSlotsOfTheEdgeCases) {
  const EncodeCase cases[] = {
      {"tab", 5, 9, 1, 5, 5},
      {"line feed", 5, 10, 1, 5, 5},
      {"carriage return", 5, 13, 1, 5, 5},
      {"code 31", 5, 31, 1, 5, 5},
      {"code 127", 5, 127, 1, 5, 5},
      {"code 128", 5, 128, 4, 5, 5},
      {"code 255", 5, 255, 4, 5, 5},
      {"A into an empty queue", 0, 'A', 1, 99, 1},
      {"A at speed 1", 0, 'A', 2, 169, 1},
      {"A at speed 2", 0, 'A', 4, 309, 1},
      {"A behind queued pixels", 20, 'A', 1, 118, 20},
      {"space into an empty queue", 0, ' ', 1, 42, 0},
      {"space into count 5", 5, ' ', 1, 47, 5},
      {"space ignores the repeat", 5, ' ', 4, 47, 5},
      {"vertical bar at repeat 4", 0, '|', 4, 85, 1},
      {"M at repeat 4, the longest", 0, 'M', 4, 421, 1},
      {"M at repeat 4 from the low-water mark", 28, 'M', 4, 448, 28},
      {"a character that would run past slot 511", 100, 'M', 4, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TxPixelQueue q = MarkedQueue(c.startCount);
    EncodeHellCharacter(q, static_cast<std::uint8_t>(c.code), c.repeat);
    EXPECT_EQ(q.count, c.endCount);
    for (std::uint32_t s = 0; s < TxPixelQueue::kSlots; ++s) {
      // Half-open range: equal bounds mean that no slot may change. Looking at all slots also
      // catches a write beyond the new count.
      const bool written = s >= c.firstWritten && s < c.endCount;
      if (written) {
        EXPECT_NE(q.slot[s], kMarker) << "slot " << s;
      } else {
        EXPECT_EQ(q.slot[s], kMarker) << "slot " << s;
      }
    }
    if (c.code == ' ') {
      for (std::uint32_t s = c.firstWritten; s < c.endCount; ++s) EXPECT_EQ(q.slot[s], 0) << "slot " << s;
    }
  }
}

TEST(EncodeHellCharacter, SendsLBottomRowFirst) {
  std::vector<std::uint16_t> expected(14, 0);                    // blank column
  // Bit 0 goes out first, and 0FFC has bits 2 to 11 set: two zeros, ten ones, two zeros.
  const std::vector<std::uint16_t> upright = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};  // 0FFC
  const std::vector<std::uint16_t> foot = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};     // 000C
  expected.insert(expected.end(), upright.begin(), upright.end());
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), foot.begin(), foot.end());
  expected.insert(expected.end(), 14, 0);
  EXPECT_EQ(Pixels('L', 1), expected);
}

TEST(EncodeHellCharacter, RepeatsDrawnColumnsOnly) {
  // Vertical bar: blank, 1F3E, blank.
  const std::vector<std::uint16_t> bar = {0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0};
  std::vector<std::uint16_t> expected(14, 0);
  // The column repeats as a whole, 14 pixels at a time; single pixels are not stretched.
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), bar.begin(), bar.end());
  expected.insert(expected.end(), 14, 0);
  EXPECT_EQ(Pixels('|', 4), expected);
}

TEST(EncodeHellCharacter, LowerCaseSendsTheCapitalsPixelsExceptN) {
  for (std::uint32_t repeat : {1u, 2u, 4u}) {
    SCOPED_TRACE(repeat);
    for (char c = 'a'; c <= 'z'; ++c) {
      if (c == 'n') continue;
      EXPECT_EQ(Pixels(static_cast<std::uint8_t>(c), repeat),
                Pixels(static_cast<std::uint8_t>(c - 'a' + 'A'), repeat))
          << c;
    }
    // n: N's drawn columns one column earlier, two blank columns at the end.
    const auto upper = Pixels('N', repeat);
    const auto lower = Pixels('n', repeat);
    ASSERT_EQ(lower.size(), upper.size());
    // The shift is 14 pixels at every repeat, because the column that moves from the front to the
    // end is blank and is sent once.
    EXPECT_EQ(std::vector<std::uint16_t>(lower.begin(), lower.end() - 14),
              std::vector<std::uint16_t>(upper.begin() + 14, upper.end()));
    EXPECT_EQ(std::vector<std::uint16_t>(lower.end() - 28, lower.end()), std::vector<std::uint16_t>(28, 0));
  }
}

TEST(EncodeHellCharacter, PixelCountFollowsTheColumnsAtEverySpeed) {
  for (std::uint32_t repeat : {1u, 2u, 4u}) {
    for (int code = 33; code <= 126; ++code) {
      const HellFontEntry& e = HellFont[code - 33];
      std::uint32_t blank = 0, drawn = 0;
      // A zero word inside a glyph counts as blank too: the double quote has one at index 2, and
      // it is not repeated.
      for (std::uint32_t c = 0; c < e.columns; ++c) (e.words[c] == 0 ? blank : drawn) += 1;
      const std::uint32_t pixels = 14 * (blank + repeat * drawn);
      TxPixelQueue q;
      EncodeHellCharacter(q, static_cast<std::uint8_t>(code), repeat);
      EXPECT_EQ(q.count, 1 + pixels) << "code " << code << " repeat " << repeat;
      EXPECT_EQ(HellCharacterPixels(static_cast<std::uint8_t>(code), repeat), pixels);
    }
  }
  EXPECT_EQ(HellCharacterPixels('A', 1), 98u);
  EXPECT_EQ(HellCharacterPixels('A', 2), 168u);
  EXPECT_EQ(HellCharacterPixels('A', 4), 308u);
}

TEST(HellFont, HasTheShapeOfTheSet) {
  const std::string noLeadingBlank = "68?n";
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(code);
    const HellFontEntry& e = HellFont[code - 33];
    // Checked first because columns - 1 and columns - 2 are used as indexes below. The upper bound
    // also limits the length: 9 columns, two of them blank, give at most 14 * (2 + 4 * 7) = 420
    // pixels.
    ASSERT_GE(e.columns, 3u);
    ASSERT_LE(e.columns, 9u);
    for (std::uint32_t c = 0; c < 9; ++c) {
      EXPECT_EQ(e.words[c] & ~0x3FFFu, 0u);  // 14 rows only
      if (c >= e.columns) {
        EXPECT_EQ(e.words[c], 0u);  // unused words
      }
    }
    EXPECT_EQ(e.words[e.columns - 1], 0u);
    // These four start with a drawn column and carry both blank columns at the end.
    if (noLeadingBlank.find(static_cast<char>(code)) != std::string::npos) {
      EXPECT_NE(e.words[0], 0u);
      EXPECT_EQ(e.words[e.columns - 2], 0u);
    } else {
      EXPECT_EQ(e.words[0], 0u);
    }
  }
  // The irregular words stand as drawn.
  EXPECT_EQ(HellFont['Z' - 33].words[5], 0x1228u);
  EXPECT_EQ(HellFont['?' - 33].words[3], 0x31CCu);
  EXPECT_EQ(HellFont['Q' - 33].words[5], 0x07F3u);
  EXPECT_EQ(HellFont['"' - 33].words[2], 0u);
  for (std::uint32_t i = 0; i < 14; ++i) EXPECT_EQ(HellRowMask[i], 1u << i);
}

TEST(TxPixelQueue, TakingTheHeadShiftsEverySlotDown) {
  TxPixelQueue q;
  for (std::uint32_t s = 0; s < TxPixelQueue::kSlots; ++s) q.slot[s] = static_cast<std::uint16_t>(s % 2);
  q.slot[511] = 1;
  q.count = 3;
  // The shift covers the whole array, not just the 3 counted slots: slot 510 held 0 and must now
  // hold the 1 from slot 511.
  q.TakeHead();
  EXPECT_EQ(q.count, 2u);
  EXPECT_EQ(q.slot[0], 1);   // the pixel just sent
  EXPECT_EQ(q.slot[1], 0);
  EXPECT_EQ(q.slot[510], 1);
  EXPECT_EQ(q.slot[511], 1); // keeps its value
}

}  // namespace
}  // namespace glacitype

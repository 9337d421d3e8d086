#include "platform/clock/date_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace glacitype {
namespace {

struct EntryCase {
  int year, month, day, hour, minute;
  bool timeOk, dateOk;
};

TEST(DateTime, AcceptsOnlyRealTimesAndCalendarDates) {
  const EntryCase cases[] = {
      {2024, 3, 5, 0, 0, true, true},
      {2024, 3, 5, 23, 59, true, true},
      {2024, 3, 5, 24, 0, false, true},
      {2024, 3, 5, 12, 60, false, true},
      {2024, 4, 30, 12, 0, true, true},
      {2024, 4, 31, 12, 0, true, false},
      {2024, 2, 29, 12, 0, true, true},
      {2023, 2, 29, 12, 0, true, false},
      {1900, 2, 29, 12, 0, true, false},   // century, not a leap year
      {2000, 2, 29, 12, 0, true, true},    // fourth century, a leap year
      {2024, 12, 31, 12, 0, true, true},
      {2024, 13, 1, 12, 0, true, false},
      {2024, 0, 1, 12, 0, true, false},
      {2024, 1, 0, 12, 0, true, false},
      {2024, 1, 32, 12, 0, true, false},
      {1601, 1, 1, 0, 0, true, true},
      {1600, 12, 31, 0, 0, true, false},
      {9999, 12, 31, 23, 59, true, true},
      {10000, 1, 1, 0, 0, true, false},
      {0, 1, 1, 0, 0, true, false},        // an empty year box
      {65535, 1, 1, 65535, 65535, false, false},  // "-1" in every box
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                 std::to_string(c.minute));
    TimeText timeText;
    DateText dateText;
    EXPECT_EQ(FormatTimeText(c.hour, c.minute, timeText), c.timeOk);
    EXPECT_EQ(FormatDateText(c.year, c.month, c.day, EnglishCalendarNames(), dateText), c.dateOk);
    if (!c.timeOk) {
      EXPECT_EQ(timeText[0], '\0');
    }
    if (!c.dateOk) {
      EXPECT_EQ(dateText[0], '\0');
    }
  }
}

struct TextCase {
  int year, month, day, hour, minute;
  const char* time;
  const char* date;
};

TEST(DateTime, DisplayTextHasTwoDigitFieldsAndEnglishNames) {
  const TextCase cases[] = {
      {2024, 3, 5, 9, 5, "09:05", "Tue Mar 05 2024"},
      {2024, 3, 5, 0, 0, "00:00", "Tue Mar 05 2024"},
      {2025, 1, 1, 23, 59, "23:59", "Wed Jan 01 2025"},
      {2000, 2, 29, 12, 30, "12:30", "Tue Feb 29 2000"},
      {1601, 1, 1, 0, 0, "00:00", "Mon Jan 01 1601"},
      {1970, 1, 1, 0, 0, "00:00", "Thu Jan 01 1970"},
      {9999, 12, 31, 0, 0, "00:00", "Fri Dec 31 9999"},
      {2024, 7, 14, 18, 0, "18:00", "Sun Jul 14 2024"},
  };
  for (const TextCase& c : cases) {
    TimeText timeText;
    DateText dateText;
    ASSERT_TRUE(FormatTimeText(c.hour, c.minute, timeText));
    ASSERT_TRUE(FormatDateText(c.year, c.month, c.day, EnglishCalendarNames(), dateText));
    EXPECT_STREQ(timeText.data(), c.time);
    EXPECT_STREQ(dateText.data(), c.date);
  }
}

TEST(DateTime, CLocaleNamesAreEnglish) {
  ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
  DateText dateText;
  ASSERT_TRUE(FormatDateText(2024, 3, 5, dateText));
  EXPECT_STREQ(dateText.data(), "Tue Mar 05 2024");
  const CalendarNames names = LocaleCalendarNames();
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(names.weekday[i], EnglishCalendarNames().weekday[i]);
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(names.month[i], EnglishCalendarNames().month[i]);
}

// The names reach the Form as its 8-bit text: German ones with their
// umlaut as one Latin-1 character, Russian ones (which Latin-1 cannot hold)
// as the English names. The build makes the two locales (LOCPATH).
TEST(DateTime, LocaleNamesAreLatin1OrEnglish) {
  struct Case {
    const char* locale;
    const char* date;   // 5 March 2024, a Tuesday
    const char* month;  // December
  };
  const Case cases[] = {{"de_DE.UTF-8", "Di M\xE4r 05 2024", "Dez"},
                        {"ru_RU.UTF-8", "Tue Mar 05 2024", "Dec"},
                        {"C", "Tue Mar 05 2024", "Dec"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const char* locpath = std::getenv("LOCPATH");
    ASSERT_NE(std::setlocale(LC_TIME, c.locale), nullptr) << "LOCPATH=" << (locpath ? locpath : "");
    DateText dateText;
    ASSERT_TRUE(FormatDateText(2024, 3, 5, dateText));
    EXPECT_STREQ(dateText.data(), c.date);
    EXPECT_STREQ(LocaleCalendarNames().month[11], c.month);
  }
  std::setlocale(LC_TIME, "C");
}

// The room of the date text counts characters: multi-byte UTF-8 names that
// fit in 17 characters are accepted, longer texts are refused.
TEST(DateTime, DateTextRoomCountsCharacters) {
  CalendarNames russian = EnglishCalendarNames();
  russian.weekday[2] = "\xD0\x92\xD1\x82";          // "Вт", 2 characters, 4 bytes
  russian.month[2] = "\xD0\xBC\xD0\xB0\xD1\x80";    // "мар", 3 characters, 6 bytes
  DateText dateText;
  ASSERT_TRUE(FormatDateText(2024, 3, 5, russian, dateText));
  EXPECT_STREQ(dateText.data(), "\xD0\x92\xD1\x82 \xD0\xBC\xD0\xB0\xD1\x80 05 2024");

  CalendarNames wide = EnglishCalendarNames();
  wide.month[2] = "Marc";      // "Tue Marc 05 2024": 16 characters
  EXPECT_TRUE(FormatDateText(2024, 3, 5, wide, dateText));
  wide.month[2] = "March";     // 17 characters: exactly the room
  EXPECT_TRUE(FormatDateText(2024, 3, 5, wide, dateText));
  EXPECT_STREQ(dateText.data(), "Tue March 05 2024");
  wide.month[2] = "Marchh";    // 18 characters
  EXPECT_FALSE(FormatDateText(2024, 3, 5, wide, dateText));
  EXPECT_EQ(dateText[0], '\0');
  // 17 characters of 4 bytes each would still fit the bytes; 18 would not.
  wide.weekday[2] = "\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB";
  wide.month[2] = "\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB";
  EXPECT_TRUE(FormatDateText(2024, 3, 5, wide, dateText));   // 2+1+3+8 = 14
  wide.month[2] = "\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB"
                  "\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB\xF0\x9F\x93\xBB";
  EXPECT_FALSE(FormatDateText(2024, 3, 5, wide, dateText));  // 2+1+7+8 = 18
}

TEST(DateTime, TextCharactersFallsBackToBytesForSingleByteText) {
  EXPECT_EQ(TextCharacters(""), 0u);
  EXPECT_EQ(TextCharacters("Mar"), 3u);
  EXPECT_EQ(TextCharacters("M\xC3\xA4r"), 3u);   // "Mär" in UTF-8
  EXPECT_EQ(TextCharacters("M\xE4r"), 3u);       // "Mär" in Latin-1
  EXPECT_EQ(TextCharacters("\xC3"), 1u);         // a cut-off sequence
}

TEST(DateTime, StampsCountHundredNanosecondsFrom1601) {
  EXPECT_EQ(ToTimeStamp({1601, 1, 1, 0, 0, 0, 0}), 0);
  // The offset between the two epochs that every Windows/Unix bridge uses.
  EXPECT_EQ(ToTimeStamp({1970, 1, 1, 0, 0, 0, 0}), 116'444'736'000'000'000);
  EXPECT_EQ(ToTimeStamp({2024, 3, 5, 10, 1, 0, 0}) - ToTimeStamp({2024, 3, 5, 10, 0, 0, 0}),
            kStampsPerMinute);
  EXPECT_EQ(ToTimeStamp({2024, 3, 5, 10, 0, 1, 5}) - ToTimeStamp({2024, 3, 5, 10, 0, 0, 0}),
            kStampsPerSecond + 5);
  EXPECT_LT(ToTimeStamp({2024, 12, 31, 23, 59, 59, 9'999'999}), ToTimeStamp({2025, 1, 1, 0, 0, 0, 0}));
  const LocalDateTime leap = FromTimeStamp(ToTimeStamp({2024, 2, 29, 7, 8, 9, 1}));
  EXPECT_EQ(leap.year * 10000 + leap.month * 100 + leap.day, 20240229);
  EXPECT_EQ(leap.hour * 10000 + leap.minute * 100 + leap.second, 70809);
  EXPECT_EQ(FromTimeStamp(0).year, 1601);
}

// Walking day by day over leap and century years: each date is one day after
// the one before, and the weekday steps with it.
TEST(DateTime, DayCountAndWeekdayStepOnePerDay) {
  std::int64_t previous = DaysSince1601(1895, 12, 31);
  int weekday = DayOfWeek(1895, 12, 31);
  EXPECT_EQ(weekday, 2);  // a Tuesday
  for (int year = 1896; year <= 1904; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        const std::int64_t days = DaysSince1601(year, month, day);
        ASSERT_EQ(days, previous + 1) << year << "-" << month << "-" << day;
        weekday = (weekday + 1) % 7;
        ASSERT_EQ(DayOfWeek(year, month, day), weekday) << year << "-" << month << "-" << day;
        // And the stamp of its last 100 ns reads back as the same fields.
        const LocalDateTime t = FromTimeStamp(ToTimeStamp({year, month, day, 23, 59, 59, 9'999'999}));
        ASSERT_EQ(t.year * 10000 + t.month * 100 + t.day, year * 10000 + month * 100 + day);
        ASSERT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 235959);
        ASSERT_EQ(t.stamps, 9'999'999);
        previous = days;
      }
    }
  }
  EXPECT_EQ(DaysInMonth(1896, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
}

TEST(DateTime, BoxNumberReadsLikeAtolOverFourCharacters) {
  const struct {
    const char* box;
    std::uint16_t value;
  } cases[] = {
      {"", 0},      {"5", 5},       {"05", 5},     {"2024", 2024}, {"9999", 9999},
      {" 7", 7},    {"\t3", 3},     {"+5", 5},     {"-1", 65535},  {"12ab", 12},
      {"ab", 0},    {"1 2", 1},     {"- 3", 0},    {"+-3", 0},     {"20245", 2024},
      {"   12", 1},  {"    12", 0},  // only four characters are read
      {" 2024", 202},
  };
  for (const auto& c : cases) EXPECT_EQ(BoxNumber(c.box), c.value) << '"' << c.box << '"';
}

}  // namespace
}  // namespace glacitype

// Local calendar dates and times to the minute, as the schedule entry panel
// takes them: range checks with the outcomes of the Windows time and date
// formatting, conversion to a TimeStamp, and the display text
// "HH:mm ddd MMM dd yyyy" with the weekday and month names of the locale.
// Nothing here allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace glacitype {

// The years a date may carry: the first year of the time stamp epoch up to
// the most a four-digit box holds.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

// 100 ns units.
constexpr TimeStamp kStampsPerSecond = 10'000'000;
constexpr TimeStamp kStampsPerMinute = 60 * kStampsPerSecond;
constexpr TimeStamp kStampsPerDay = 86'400 * kStampsPerSecond;

// A local wall-clock date and time, fields as the operator writes them.
struct LocalDateTime {
  int year = 0;
  int month = 0;   // 1 .. 12
  int day = 0;     // 1 .. 31
  int hour = 0;    // 0 .. 23
  int minute = 0;  // 0 .. 59
  int second = 0;  // 0 .. 60 (a leap second counts as the next one)
  int stamps = 0;  // 100 ns units within the second, 0 .. 9'999'999
};

bool IsLeapYear(int year);
// 28 .. 31, or 0 for a month outside 1 .. 12.
int DaysInMonth(int year, int month);
// Hour 0 .. 23 and minute 0 .. 59.
bool IsValidTime(int hour, int minute);
// A day the month has, in a year from kFirstYear to kLastYear.
bool IsValidDate(int year, int month, int day);
// 0 Sunday .. 6 Saturday, proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day);
// Days since 1 January 1601 (negative before it).
std::int64_t DaysSince1601(int year, int month, int day);

// The stamp of a local date and time; the fields must be valid.
TimeStamp ToTimeStamp(const LocalDateTime& t);
// The date and time fields of a stamp (UTC fields for a UTC stamp).
LocalDateTime FromTimeStamp(TimeStamp stamp);

// The abbreviated weekday names (Sunday first) and month names (January
// first) that the date text uses.
struct CalendarNames {
  std::array<const char*, 7> weekday;
  std::array<const char*, 12> month;
};

// English names: what the C locale gives.
const CalendarNames& EnglishCalendarNames();
// The names of the current LC_TIME locale (the program calls
// setlocale(LC_TIME, "") once at start-up) as 8-bit Latin-1 text, the text
// that crosses the Form: a name with a character Latin-1 lacks is the
// English one. The texts stay valid until the next call.
CalendarNames LocaleCalendarNames();

// The time text "HH:mm": room for 9 characters and the terminator.
constexpr std::size_t kTimeTextRoom = 9;
using TimeText = std::array<char, kTimeTextRoom + 1>;

// The date text "ddd MMM dd yyyy": room for 17 characters and the terminator.
// Characters, not bytes: a UTF-8 locale's names take up to 4 bytes each.
constexpr std::size_t kDateTextRoom = 17;
using DateText = std::array<char, 4 * kDateTextRoom + 1>;

// Writes the zero-terminated time text; false (and out left empty) for a time
// that IsValidTime refuses.
bool FormatTimeText(int hour, int minute, TimeText& out);

// Writes the zero-terminated date text; false (and out left empty) for a date
// that IsValidDate refuses or a text longer than kDateTextRoom characters.
bool FormatDateText(int year, int month, int day, const CalendarNames& names,
                    DateText& out);
bool FormatDateText(int year, int month, int day, DateText& out);

// Characters in a text: UTF-8 code points when the text is valid UTF-8,
// otherwise bytes (a single-byte locale encoding).
std::size_t TextCharacters(std::string_view text);

// The number in an entry box, as the C library's atol reads at most the first
// 4 characters: leading blanks and one sign allowed, stops at the first
// non-digit, 0 when there is no digit. Kept modulo 2^16, so "-1" is 65535.
std::uint16_t BoxNumber(std::string_view text);

}  // namespace glacitype

namespace glacitype {

// The local date and time of a stamp as "2026-12-22 10:05", for logs and
// the station page.
std::string StampText(TimeStamp t);

}  // namespace glacitype

/*
 * Converts between calendar fields and 100 ns stamps, and formats dates and times for display.
 * Both directions go through a count of days, in which years start on 1 March so that a leap day
 * comes last. The date text takes its names from the locale, recoded to Latin-1, with the English
 * name where that fails. Those names point into a static buffer that LocaleCalendarNames fills
 * again on each call.
 */
#include "platform/clock/date_time.h"

#include <langinfo.h>

#include <cstdio>

namespace glacitype {

namespace {

// Days from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kDays1601To1970 = 134'774;

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t DaysSince1970(std::int64_t y, int m, int d) {
  // January and February belong to the year before. 1 January 1970 becomes year 1969 with era 4,
  // yoe 369 and doy 306, which adds up to 719,468 and so returns 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                       // 0 .. 399
  // Months count from March as 0, and (153 * m + 2) / 5 is the number of days before month m: 0,
  // 31, 61, 92 and so on.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

// Appends text to out at *used bytes, keeping one byte for the terminator.
bool Append(std::string_view text, DateText& out, std::size_t* used) {
  // Nothing is written when the text does not fit. The terminator itself comes from the caller,
  // which has filled out with zeros.
  if (*used + text.size() >= out.size()) return false;
  for (char c : text) out[(*used)++] = c;
  return true;
}

void PutTwoDigits(int value, char* at) {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// A locale's name as Latin-1 into out: UTF-8 is recoded, Latin-1 taken as
// it is, another 8-bit text only when it is plain ASCII. False when the
// name has a character Latin-1 lacks or does not fit.
template <std::size_t N>
bool NameAsLatin1(const char* name, std::string_view codeset, std::array<char, N>& out) {
  const bool utf8 = codeset == "UTF-8";
  const bool latin1 = codeset == "ISO-8859-1";
  std::size_t used = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    // U+0080 .. U+00FF are the two-byte sequences led by C2 and C3.
    if (c >= 0x80 && utf8) {
      const auto next = static_cast<unsigned char>(p[1]);
      // If the text ends after the lead byte, next is the terminator and fails this test, so p
      // never steps past the end. C3 A4 becomes E4.
      if ((c != 0xC2 && c != 0xC3) || (next & 0xC0) != 0x80) return false;
      c = static_cast<unsigned char>(((c & 0x03) << 6) | (next & 0x3F));
      ++p;
    } else if (c >= 0x80 && !latin1) {
      return false;
    }
    if (used + 1 >= N) return false;
    out[used++] = static_cast<char>(c);
  }
  out[used] = '\0';
  return true;
}

const CalendarNames kEnglish = {
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
     "Nov", "Dec"}};

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidTime(int hour, int minute) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

bool IsValidDate(int year, int month, int day) {
  return year >= kFirstYear && year <= kLastYear && day >= 1 &&
         day <= DaysInMonth(year, month);
}

std::int64_t DaysSince1601(int year, int month, int day) {
  return DaysSince1970(year, month, day) + kDays1601To1970;
}

int DayOfWeek(int year, int month, int day) {
  // 1 January 1601 was a Monday.
  const std::int64_t w = (DaysSince1601(year, month, day) + 1) % 7;
  // The remainder is negative for dates before 1601: 30 December 1600 is day -2, gives -1 and
  // becomes 6, a Saturday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

LocalDateTime FromTimeStamp(TimeStamp stamp) {
  TimeStamp days = stamp / kStampsPerDay, rest = stamp % kStampsPerDay;
  // Division rounds towards zero, so stamps before 1601 need a step back: -1 becomes day -1 with
  // the last 100 ns unit of that day.
  if (rest < 0) {
    rest += kStampsPerDay;
    --days;
  }
  // The inverse of DaysSince1970, on days since 1 March of year 0.
  const std::int64_t z = days - kDays1601To1970 + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  // The corrections take out leap days before dividing by 365. Day 1460 of an era is a 29
  // February: 1460 / 365 would give year 4, but 1459 / 365 gives 3, leaving doy 365, mp 11 and day
  // 29.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  LocalDateTime t;
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const TimeStamp seconds = rest / kStampsPerSecond;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  t.stamps = static_cast<int>(rest % kStampsPerSecond);
  return t;
}

TimeStamp ToTimeStamp(const LocalDateTime& t) {
  // Fields are only added up, so second 60 carries over: 23:59:60 is midnight of the next day.
  const TimeStamp seconds = (static_cast<TimeStamp>(t.hour) * 60 + t.minute) * 60 + t.second;
  return DaysSince1601(t.year, t.month, t.day) * kStampsPerDay +
         seconds * kStampsPerSecond + t.stamps;
}

const CalendarNames& EnglishCalendarNames() { return kEnglish; }

CalendarNames LocaleCalendarNames() {
  static constexpr nl_item kDayItems[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                           ABDAY_5, ABDAY_6, ABDAY_7};
  static constexpr nl_item kMonthItems[12] = {
      ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
      ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  // Static, because the returned names are pointers into it and must outlive the call.
  static std::array<std::array<char, 32>, 19> latin1;   // 7 weekdays, then 12 months
#ifdef __GLIBC__
  // The names' own text, whatever LC_CTYPE is (the program sets LC_TIME only).
  const std::string_view codeset = nl_langinfo(_NL_TIME_CODESET);
#else
  const std::string_view codeset = nl_langinfo(CODESET);
#endif
  // Starting from the English names means a name that cannot be recoded needs no more than a skip
  // below.
  CalendarNames names = kEnglish;
  for (std::size_t i = 0; i < 19; ++i) {
    const bool weekday = i < 7;
    const char* name = nl_langinfo(weekday ? kDayItems[i] : kMonthItems[i - 7]);
    if (!NameAsLatin1(name, codeset, latin1[i])) continue;
    (weekday ? names.weekday[i] : names.month[i - 7]) = latin1[i].data();
  }
  return names;
}

bool FormatTimeText(int hour, int minute, TimeText& out) {
  out.fill('\0');
  if (!IsValidTime(hour, minute)) return false;
  PutTwoDigits(hour, &out[0]);
  out[2] = ':';
  PutTwoDigits(minute, &out[3]);
  return true;
}

bool FormatDateText(int year, int month, int day, const CalendarNames& names,
                    DateText& out) {
  // The zeros serve as the terminator and as the empty text of a refused date.
  out.fill('\0');
  if (!IsValidDate(year, month, day)) return false;
  const char* weekday = names.weekday[DayOfWeek(year, month, day)];
  const char* monthName = names.month[month - 1];
  char tail[9];  // " dd yyyy"
  tail[0] = ' ';
  PutTwoDigits(day, &tail[1]);
  tail[3] = ' ';
  // IsValidDate has limited the year to four digits, so both halves fit in two.
  PutTwoDigits(year / 100, &tail[4]);
  PutTwoDigits(year % 100, &tail[6]);
  tail[8] = '\0';
  std::size_t used = 0;
  // The chain stops at the first part that does not fit. The separating space and the tail take 9
  // of the 17 characters, which leaves 8 for the two names together: "Sat Mar 07 2026" has 15.
  const bool fits = Append(weekday ? weekday : "", out, &used) &&
                    Append(" ", out, &used) &&
                    Append(monthName ? monthName : "", out, &used) &&
                    Append(tail, out, &used) &&
                    TextCharacters(std::string_view(out.data(), used)) <= kDateTextRoom;
  if (!fits) out.fill('\0');
  return fits;
}

bool FormatDateText(int year, int month, int day, DateText& out) {
  return FormatDateText(year, month, day, LocaleCalendarNames(), out);
}

std::size_t TextCharacters(std::string_view text) {
  std::size_t points = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length of the sequence by its lead byte; 0 marks a byte that cannot start one.
    std::size_t length = lead < 0x80 ? 1
                         : (lead & 0xE0) == 0xC0 && lead >= 0xC2 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 && lead <= 0xF4 ? 4
                                                                 : 0;
    // One bad sequence makes the whole text count as bytes. "Mär" is 3 either way: 4 bytes of
    // valid UTF-8, or 3 bytes of Latin-1 in which E4 asks for more bytes than are left.
    if (length == 0 || i + length > text.size()) return text.size();
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return text.size();
    }
    i += length;
    ++points;
  }
  return points;
}

std::uint16_t BoxNumber(std::string_view text) {
  constexpr std::size_t kMaxCharacters = 4;
  // Cut before parsing, so blanks and the sign use up places: two blanks and "123" read as 12. It
  // also keeps value at 9999 or below.
  text = text.substr(0, kMaxCharacters);
  std::size_t i = 0;
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  // The cast wraps negative numbers: "-999" becomes 64537.
  return static_cast<std::uint16_t>(negative ? -value : value);
}

}  // namespace glacitype

namespace glacitype {

std::string StampText(TimeStamp t) {
  // Seconds are dropped, not rounded. The stamp must not be negative, as the loops below only
  // count forwards from 1601.
  const std::int64_t minutes = t / kStampsPerMinute;
  std::int64_t days = minutes / 1440;
  const int minuteOfDay = static_cast<int>(minutes % 1440);
  // 1601 begins a 400-year cycle of the Gregorian calendar.
  int year = kFirstYear + static_cast<int>(days / 146097) * 400;
  // With whole cycles removed, the year loop runs fewer than 400 times.
  days %= 146097;
  while (days >= (IsLeapYear(year) ? 366 : 365)) days -= IsLeapYear(year++) ? 366 : 365;
  // days counts from 0 within the year: 59 in a common year loses 31 and 28, leaving 0 in March,
  // printed as day 1.
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, static_cast<int>(days) + 1,
                minuteOfDay / 60, minuteOfDay % 60);
  return text;
}

}  // namespace glacitype

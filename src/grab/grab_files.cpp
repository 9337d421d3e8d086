/*
 * Builds grab file names from a callsign and a time, and reads the time back out of such a name.
 * Both directions depend on one layout, a callsign part and a fixed tail, so a change to the
 * snprintf format needs the same change in the offsets of GrabFileTime.
 */
#include "grab/grab_files.h"

#include <cstdio>

#include "common/station.h"
#include "platform/clock/date_time.h"

namespace glacitype {

namespace {

bool CallCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool Digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Does not check for overflow or for other characters: callers pass at most four characters that
// Digits has accepted.
int Number(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = 10 * v + (c - '0');
  return v;
}

}  // namespace

std::string GrabFileName(std::string_view callsign, TimeStamp utc) {
  std::string call;
  for (char c : callsign) call += CallCharacter(c) ? c : '-';
  if (call.empty()) call = kNoCallsign;
  const LocalDateTime t = FromTimeStamp(utc);
  char when[32];
  std::snprintf(when, sizeof when, "_%04d%02d%02dT%02d%02dZ.png", t.year, t.month, t.day, t.hour, t.minute);
  return call + when;
}

std::optional<TimeStamp> GrabFileTime(std::string_view name) {
  // CALL then _YYYYMMDDTHHMMZ.png, 19 characters.
  constexpr std::size_t kTail = 19;
  // At least one callsign character must precede the tail; "latest.png", with 10 characters, is
  // turned away here.
  if (name.size() <= kTail) return std::nullopt;
  const std::string_view call = name.substr(0, name.size() - kTail);
  const std::string_view tail = name.substr(name.size() - kTail);
  for (char c : call)
    if (!CallCharacter(c)) return std::nullopt;
  // In "_20261222T0745Z.png" the date starts at 1, the T is at 9, the time starts at 10 and
  // "Z.png" at 14.
  if (tail[0] != '_' || tail[9] != 'T' || tail.substr(14) != "Z.png" || !Digits(tail.substr(1, 8)) ||
      !Digits(tail.substr(10, 4)))
    return std::nullopt;
  const int year = Number(tail.substr(1, 4)), month = Number(tail.substr(5, 2)), day = Number(tail.substr(7, 2));
  const int hour = Number(tail.substr(10, 2)), minute = Number(tail.substr(12, 2));
  if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute)) return std::nullopt;
  return ToTimeStamp({year, month, day, hour, minute, 0, 0});
}

}  // namespace glacitype

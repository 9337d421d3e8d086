// The names of grab files: "<CALL>_<YYYYMMDD>T<HHMM>Z.png" at the UTC
// minute of the grab's last column, and "latest.png" beside them. Only
// names of this pattern are ever removed by the retention rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace glacitype {

inline constexpr const char* kLatestGrab = "latest.png";

// A callsign's letters and digits, anything else as '-' (a portable
// "Q0ABC/P" becomes "Q0ABC-P"); "NOCALL" when there is none.
std::string GrabFileName(std::string_view callsign, TimeStamp utc);

// The UTC minute a name of ours carries, or nothing for any other name.
std::optional<TimeStamp> GrabFileTime(std::string_view name);

}  // namespace glacitype

// The rows of a Hell picture, live or drawn from a recording: one band per
// bin of a channel, each band the 14 rows of a column printed twice.
#pragma once

namespace glacitype {

inline constexpr int kHellBands = 10;        // bins of a channel, one band each
inline constexpr int kHellColumnRows = 14;   // frames per picture column
inline constexpr int kHellBandRows = 2 * kHellColumnRows;   // pixels

}  // namespace glacitype

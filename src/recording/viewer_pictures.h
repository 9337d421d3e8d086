// The two pictures of the recording viewer, drawn over whatever the picture
// already shows, from its left edge: the overview of all 25 channels (one
// column per 14 records, their mean) and the Hell picture of one channel
// (one record per Hell pixel row). The window and the render command both
// draw through these functions.
#pragma once

#include <cstdint>

#include "common/spectrum_column.h"
#include "platform/pixels/pixel_surface.h"
#include "recording/record_reader.h"
#include "rx/display_mapping.h"

namespace glacitype {

// Overview row of record element e (0 .. 255): a separator row stands above
// each channel, so channel c takes rows 11c - 9 .. 11c; elements 254 and 255
// fall below the 280-row picture.
constexpr int OverviewRow(int e) { return e == 0 ? 0 : e + 1 + (e - 1) / 10; }
// Separator above channel m + 1 (m = 0 .. 25).
constexpr int SeparatorRow(int m) { return 11 * m + 1; }

// Reads the recording from its start, 14 records per column, into record,
// which keeps the last record delivered for the next call. Stops at the
// picture's width or after the first column whose 14th read found the end
// of the file, so a file of whole 14-record groups gets one more column
// showing its last record again. Returns the number of columns drawn.
int DrawOverview(RecordReader& reader, SpectrumColumn& record, const DisplayMapping& mapping,
                 PixelSurface& picture);

// Reads the recording from its start into column and draws channel
// (1 .. 25; other values are taken as the nearest channel) as a Hell
// picture: record 14x + i goes to column x at rows 28j + r and 28j + r + 14
// of band j, r counting hellRowIndex down from 13 to 0. The read that finds
// the end of the file still draws one row from column as it stands.
// Returns the number of rows drawn.
int DrawChannelView(RecordReader& reader, SpectrumColumn& column, int channel,
                    std::int32_t& hellRowIndex, const DisplayMapping& mapping,
                    PixelSurface& picture);

}  // namespace glacitype

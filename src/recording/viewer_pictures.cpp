/*
 * Draws a recording in one pass from record 0, left to right, until the width is used up or a read
 * delivers nothing. Both loops test only after drawing, so even an empty recording produces
 * output, made from the buffer the caller passed in.
 */
#include "recording/viewer_pictures.h"

#include <algorithm>

#include "common/form.h"
#include "common/hell_geometry.h"
#include "recording/record_file.h"

namespace glacitype {

namespace {

constexpr double kMeanOf14 = 0.0714285714285714;  // 1/14

std::uint32_t SeparatorColour(int e) {
  // The two red rows frame channel 13, the one the live picture shows.
  return (e == ChannelFirstElement(LiveChannel) || e == ChannelFirstElement(LiveChannel + 1))
             ? clRed
             : clGreen;
}

}  // namespace

int DrawOverview(RecordReader& reader, SpectrumColumn& record, const DisplayMapping& mapping,
                 PixelSurface& picture) {
  const int width = std::min(picture.Width(), kViewerWidth);
  reader.Rewind();
  SpectrumColumn sum;
  int x = 0;
  std::size_t lastDelivered;
  do {
    sum.fill(0.0f);
    for (int k = 0; k < kRecordsPerColumn; ++k) {
      lastDelivered = reader.ReadRecord(record);
      // A read that delivered nothing adds the buffer's old record again.
      for (int e = 0; e < kColumnElements; ++e) sum[e] += record[e];
    }
    int y = 0;
    for (int e = 0; e < kColumnElements; ++e) {
      // y runs ahead of e by the separators drawn so far: elements 1 to 10 take rows 2 to 11, the
      // next separator row 12, and element 11 row 13.
      if (e % 10 == 1) picture.SetPixel(x, y++, SeparatorColour(e));
      // The divisor holds for a group cut short as well, because all 14 passes add a record,
      // repeated or not.
      const float mean = static_cast<float>(static_cast<double>(sum[e]) * kMeanOf14);
      picture.SetPixel(x, y++, mapping.DisplayColour(mean));
    }
    ++x;
  } while (x < width && lastDelivered > 0);
  return x;
}

int DrawChannelView(RecordReader& reader, SpectrumColumn& column, int channel,
                    std::int32_t& hellRowIndex, const DisplayMapping& mapping,
                    PixelSurface& picture) {
  const int width = std::min(picture.Width(), kViewerWidth);
  const int first = ChannelFirstElement(std::clamp(channel, 1, kChannels));
  // Each column fills from the bottom up, so the first record of a column takes the lowest row.
  hellRowIndex = kHellColumnRows - 1;
  reader.Rewind();
  int x = 0;
  int rows = 0;
  std::size_t delivered;
  do {
    delivered = reader.ReadRecord(column);
    for (int j = 0; j < kHellBands; ++j) {
      const std::uint32_t colour = mapping.DisplayColour(column[first + j]);
      picture.SetPixel(x, kHellBandRows * j + hellRowIndex, colour);
      // The same colour again 14 rows lower, so a band shows its line twice: record 0 colours rows
      // 13 and 27 in band 0, and 41 and 55 in band 1.
      picture.SetPixel(x, kHellBandRows * j + hellRowIndex + kHellColumnRows, colour);
    }
    ++rows;
    // After the 14th record the index wraps and the next column begins; otherwise the caller's
    // index stays where drawing stopped, at 10 after three rows.
    if (--hellRowIndex < 0) {
      hellRowIndex = kHellColumnRows - 1;
      ++x;
    }
  } while (x < width && delivered > 0);
  return rows;
}

}  // namespace glacitype

// The receiver: the analyser and the two live pictures it feeds. Each
// captured block becomes one SpectrumColumn, drawn as the newest column of
// the waterfall Image3 (10 x 256, marker rows 120 and 131 red) and as the
// next pixel of the ten double-printed bands of the Hell picture Image2
// (521 x 280), and handed to the recorder. It also drives the overload
// indicator and the Sensitivity and Threshold track bars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/audio_block.h"
#include "common/form.h"
#include "common/hell_geometry.h"
#include "common/spectrum_column.h"
#include "common/station.h"
#include "grab/column_times.h"
#include "platform/pixels/pixel_surface.h"
#include "rx/analyser.h"
#include "rx/display_mapping.h"
#include "rx/record_sink.h"

namespace glacitype {

class Receiver {
 public:
  static constexpr int kWaterfallWidth = 10, kWaterfallHeight = 256;  // pixels
  static constexpr int kHellWidth = 521, kHellHeight = 280;           // pixels
  static constexpr int kMarkerRowTop = 120, kMarkerRowBottom = 131;
  static constexpr std::uint32_t kMarkerColour = 0x0000FF;  // red
  static constexpr std::uint32_t kWhite = 0x00FFFFFF;

  Receiver(Form& form, Station& station);

  // In order: constants; Label6 "1348" and Label5 "659"; the scroll
  // rectangles; RadioGroup1's index is read; portStep runs (the PTT port's
  // re-open rule, which belongs to the caller); ColumnRepeatCount from the
  // index read (0 -> 1, 1 -> 2, 2 -> 4, any other leaves it); window table.
  void ConfigureAnalyser(const std::function<void()>& portStep);

  // The start-up of the displays: Image2 shown and white, HellRowIndex 13,
  // the palette, DisplayGain from TrackBar1 by the Sensitivity rule and a
  // threshold of 0.
  void StartupDisplays();

  // Image2 all white, as at start-up (the viewer's mode changes use it),
  // and its columns without a time.
  void ClearHellPicture();

  // The work of one receive poll on a captured block: every frame scrolls
  // and draws the waterfall, hands the column to sink (if any), draws the
  // Hell pixels and moves HellRowIndex. Image3 is repainted every frame,
  // Image2 only after it scrolled. captured: the block's capture time in
  // UTC, kept for every column it is drawn into (0: unknown).
  void ReceiveStep(const AudioBlock& CaptureBlock, RecordSink* sink, TimeStamp captured = 0);

  // The columns of blocks[0 .. n) alone, in order, bit for bit those
  // ReceiveStep hands on, without drawing the pictures or the overload
  // indicator: what a recording of the blocks holds.
  void RecordSteps(const AudioBlock* blocks, std::size_t n, RecordSink& sink);

  void Timer1Timer();       // overload indicator back to green
  void TrackBar1Change();   // Sensitivity: gain = Position^2 x 0.00001
  void TrackBar3Change();   // Threshold: threshold = Position

  PixelSurface& Image2() { return image2_; }
  PixelSurface& Image3() { return image3_; }
  const PixelSurface& Image2() const { return image2_; }
  const PixelSurface& Image3() const { return image3_; }
  using HellTimes = ColumnTimes<kHellWidth>;
  using WaterfallTimes = ColumnTimes<kWaterfallWidth>;
  const HellTimes& Image2Times() const { return image2Times_; }
  const WaterfallTimes& Image3Times() const { return image3Times_; }
  DisplayMapping& Display() { return display_; }
  std::int32_t& HellRowIndex() { return hellRowIndex_; }
  const SpectrumColumn& Column() const { return column_; }
  // The recording viewer's channel view reads its records into this column.
  SpectrumColumn& Column() { return column_; }
  Analyser& Analysis() { return analyser_; }

  const Rect& WaterfallSrcRect() const { return waterfallSrc_; }
  const Rect& WaterfallDstRect() const { return waterfallDst_; }
  const Rect& HellSrcRect() const { return hellSrc_; }
  const Rect& HellDstRect() const { return hellDst_; }

 private:
  void RaiseOverload();
  void SetGainFromPosition();

  Form& form_;
  Station& station_;
  Analyser analyser_;
  SpectrumColumn column_{};
  PixelSurface image2_{kHellWidth, kHellHeight};
  PixelSurface image3_{kWaterfallWidth, kWaterfallHeight};
  HellTimes image2Times_;
  WaterfallTimes image3Times_;
  DisplayMapping display_;
  std::int32_t hellRowIndex_ = 13;
  Rect waterfallSrc_, waterfallDst_, hellSrc_, hellDst_;
};

}  // namespace glacitype

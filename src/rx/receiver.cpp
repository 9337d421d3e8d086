/*
 * Turns blocks of audio samples into spectrum columns and draws them into two pictures that scroll
 * left. ConfigureAnalyser has to run before the first block, because it sets the analyser's
 * constants and window table and the rectangles the scrolls use. ReceiveStep then works through a
 * block frame by frame, and hellRowIndex_ carries the Hell picture's place over to the next block.
 * RecordSteps feeds a sink without touching the pictures or column_.
 */
#include "rx/receiver.h"

#include <array>
#include <string>

namespace glacitype {

Receiver::Receiver(Form& form, Station& station) : form_(form), station_(station) {}

void Receiver::ConfigureAnalyser(const std::function<void()>& portStep) {
  analyser_.SetConstants();
  // Integer division, as the captions have always read: the frequency just
  // past the bottom row, and that of the top row, in Hz.
  const std::uint32_t halfRate = 2 * analyser_.FftLength;
  form_.SetText(Ctl::Label6, std::to_string((analyser_.LastBin + 1) * kSampleRate / halfRate));
  form_.SetText(Ctl::Label5, std::to_string(analyser_.FirstBin * kSampleRate / halfRate));

  // Source and destination are the same size but one pixel apart, so a copy shifts the picture
  // left by one. With a waterfall 10 wide, columns 1 to 9 land on 0 to 8 and column 9 is free for
  // the next frame.
  const int ww = image3_.Width(), hw = image2_.Width(), hh = image2_.Height();
  waterfallSrc_ = {1, 0, ww, kWaterfallHeight};
  waterfallDst_ = {0, 0, ww - 1, kWaterfallHeight};
  hellSrc_ = {1, 0, hw, hh};
  hellDst_ = {0, 0, hw - 1, hh};

  const int speed = form_.ItemIndex(Ctl::RadioGroup1);
  if (portStep) portStep();
  switch (speed) {
    case 0: station_.ColumnRepeatCount = 1; break;
    case 1: station_.ColumnRepeatCount = 2; break;
    case 2: station_.ColumnRepeatCount = 4; break;
    default: break;
  }
  analyser_.FillWindowTable();
}

void Receiver::StartupDisplays() {
  form_.SetVisible(Ctl::Image2, true);
  ClearHellPicture();
  hellRowIndex_ = 13;
  display_.FillPalette();
  // The same rule as moving the slider, so the picture does not darken by
  // a factor of five the first time the operator touches it.
  SetGainFromPosition();
  display_.DisplayThreshold = 0.0f;
}

void Receiver::ClearHellPicture() {
  const Rect all{0, 0, image2_.Width(), image2_.Height()};
  image2_.CopyRect(all, all, CopyMode::Whiteness);
  image2Times_.Clear();
}

void Receiver::ReceiveStep(const AudioBlock& CaptureBlock, RecordSink* sink, TimeStamp captured) {
  const int wx = image3_.Width() - 1;
  const int hx = image2_.Width() - 1;
  analyser_.CaptureReadPos = 0;
  if (sink) sink->BlockCaptured(captured);
  // Nothing in the loop body itself moves CaptureReadPos; the loop ends because the analyser calls
  // advance it.
  while (analyser_.CaptureReadPos < kBlockSamples) {
    image3_.CopyRect(waterfallDst_, waterfallSrc_, CopyMode::SrcCopy);
    image3Times_.Scroll();
    if (analyser_.ComputeSpectrum(CaptureBlock)) RaiseOverload();
    analyser_.ExtractColumn(column_);

    for (int y = 0; y < kWaterfallHeight; ++y) {
      const bool marker = y == kMarkerRowTop || y == kMarkerRowBottom;
      image3_.SetPixel(wx, y, marker ? kMarkerColour : display_.DisplayColour(column_[y]));
    }
    image3Times_.Drew(captured);

    if (sink) sink->AppendRecord(column_);

    for (int b = 0; b < kHellBands; ++b) {
      const std::uint32_t c = display_.DisplayColour(column_[ChannelFirstElement(LiveChannel) + b]);
      image2_.SetPixel(hx, kHellBandRows * b + hellRowIndex_, c);
      image2_.SetPixel(hx, kHellBandRows * b + hellRowIndex_ + kHellColumnRows, c);
    }
    image2Times_.Drew(captured);

    form_.Repaint(Ctl::Image3);
    // Rows fill from the bottom up, one per frame. From a start of 13, the fourteenth frame takes
    // the index to -1, which wraps it and scrolls the finished column away.
    if (--hellRowIndex_ < 0) {
      hellRowIndex_ = kHellColumnRows - 1;
      image2_.CopyRect(hellDst_, hellSrc_, CopyMode::SrcCopy);
      image2Times_.Scroll();
      form_.Repaint(Ctl::Image2);
    }
  }
}

void Receiver::RecordSteps(const AudioBlock* blocks, std::size_t n, RecordSink& sink) {
  std::array<SpectrumColumn, Four1::kMostSideBySide> columns;
  while (n > 0) {
    // The result counts both the blocks used and the columns written, so it bounds the hand-over
    // and moves the input on; it must be at least 1 for the loop to end.
    const std::size_t took = analyser_.ColumnsSideBySide(blocks, n, columns.data());
    for (std::size_t b = 0; b < took; ++b) sink.AppendRecord(columns[b]);
    blocks += took;
    n -= took;
  }
}

void Receiver::RaiseOverload() {
  form_.SetColour(Ctl::Label7, clRed);
  // Timer1Timer switches this timer off again, so the label stays red until the next tick and then
  // rests.
  form_.SetTimer(Tmr::Timer1, true);
}

void Receiver::Timer1Timer() {
  form_.SetColour(Ctl::Label7, clGreen);
  form_.SetTimer(Tmr::Timer1, false);
}

void Receiver::SetGainFromPosition() {
  display_.SetGainFromPosition(form_.Position(Ctl::TrackBar1));
}

void Receiver::TrackBar1Change() {
  SetGainFromPosition();
  FocusMemo1(form_, station_);
}

void Receiver::TrackBar3Change() {
  display_.DisplayThreshold = static_cast<float>(form_.Position(Ctl::TrackBar3));
  FocusMemo1(form_, station_);
}

}  // namespace glacitype

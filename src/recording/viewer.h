// The recording viewer's own steps in View Recording mode: the check for a
// recording, its own read handle on store.dat (apart from the recorder's, so
// a recording that runs meanwhile goes on and the views show the records
// written so far), the channel track bar, and the two views drawn into
// Image1. The window switches the controls around these steps.
#pragma once

#include <cstdint>
#include <string>

#include "common/form.h"
#include "common/spectrum_column.h"
#include "platform/pixels/pixel_surface.h"
#include "recording/record_file.h"
#include "recording/record_reader.h"
#include "rx/display_mapping.h"

namespace glacitype {

class Viewer {
 public:
  // column and hellRowIndex are the receiver's, which the channel view
  // reads into and moves on.
  Viewer(Form& form, const DisplayMapping& mapping,
         SpectrumColumn& column, std::int32_t& hellRowIndex,
         std::string path = kRecordingFile, FileOps& files = SystemFiles());

  // PlayRecording1Click, first step: false, after the warning
  // "No Recording Available", when there is no store.dat.
  bool RecordingAvailable();
  // PlayRecording1Click, after the controls: the track bar's channel into
  // Edit3, then store.dat opened (a warning if it cannot be, and the views
  // then draw nothing).
  void OpenRecording();
  // Button10Click, first step.
  void CloseRecording();

  void Button11Click();    // "Waterfall": the overview, with the ruler Panel4
  void Button12Click();    // "Glacitype": the viewer channel as a Hell picture
  void TrackBar2Change();  // the channel into Edit3; nothing is redrawn

  // The viewer picture, white at start and never cleared: each view draws
  // over the last one.
  PixelSurface& Image1() { return image1_; }
  int ViewerChannel() const { return viewerChannel_; }
  bool FileOpen() const { return reader_.IsOpen(); }

 private:
  void BeginDrawing();
  void EndDrawing();

  Form& form_;
  PixelSurface image1_{kViewerWidth, kViewerHeight};
  const DisplayMapping& mapping_;
  SpectrumColumn& column_;
  std::int32_t& hellRowIndex_;
  std::string path_;
  FileOps& files_;
  RecordReader reader_;
  // The overview's own record buffer: zero at start, then the last record it
  // read, across views and visits.
  SpectrumColumn overviewRecord_{};
  int viewerChannel_ = LiveChannel;
};

}  // namespace glacitype

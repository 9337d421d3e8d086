/*
 * Runs the viewer's steps on the calling thread. Each drawing handler returns at once unless a
 * file is open; otherwise it shows the notice, draws into image1_, hides the notice and repaints.
 * Both views start again from record 0, so they can be drawn in either order. Moving the track bar
 * changes only the stored channel and its text, which the next Button12Click uses.
 */
#include "recording/viewer.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "recording/viewer_pictures.h"

namespace glacitype {

Viewer::Viewer(Form& form, const DisplayMapping& mapping, SpectrumColumn& column,
               std::int32_t& hellRowIndex, std::string path, FileOps& files)
    : form_(form), mapping_(mapping), column_(column),
      hellRowIndex_(hellRowIndex), path_(std::move(path)), files_(files), reader_(files) {}

bool Viewer::RecordingAvailable() {
  if (files_.Access(path_.c_str()) == 0) return true;
  form_.Warning("No Recording Available");
  return false;
}

void Viewer::OpenRecording() {
  // Done before the open, so the channel is current even when the file cannot be opened.
  TrackBar2Change();
  if (!reader_.Open(path_)) form_.Warning("Cannot open store.dat\n" + ErrorText(errno));
}

void Viewer::CloseRecording() { reader_.Close(); }

void Viewer::TrackBar2Change() {
  viewerChannel_ = std::clamp(form_.Position(Ctl::TrackBar2), 1, kChannels);
  form_.SetText(Ctl::Edit3, "");
  form_.InsertText(Ctl::Edit3, std::to_string(viewerChannel_));
}

void Viewer::BeginDrawing() {
  // The handler holds the window until the picture is done, so the notice
  // must be on the screen before the work starts.
  form_.SetVisible(Ctl::Panel3, true);
  form_.Repaint(Ctl::Panel3);
}

void Viewer::EndDrawing() {
  form_.SetVisible(Ctl::Panel3, false);
  form_.Repaint(Ctl::Image1);
}

void Viewer::Button11Click() {
  if (!reader_.IsOpen()) return;
  BeginDrawing();
  form_.SetVisible(Ctl::Panel4, true);
  // The overview reads into its own buffer and leaves the receiver's column alone; the channel
  // view overwrites that column.
  DrawOverview(reader_, overviewRecord_, mapping_, image1_);
  EndDrawing();
}

void Viewer::Button12Click() {
  if (!reader_.IsOpen()) return;
  BeginDrawing();
  form_.SetVisible(Ctl::Panel4, false);
  DrawChannelView(reader_, column_, viewerChannel_, hellRowIndex_, mapping_, image1_);
  EndDrawing();
}

}  // namespace glacitype

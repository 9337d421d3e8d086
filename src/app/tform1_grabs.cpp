// The window's grab commands: File > "Save Picture..." (Ctrl+S) and
// File > "Grabs...", and the grab settings read from and saved to the
// per-user settings file.
#include <QFile>
#include <QFileDialog>
#include <QSettings>

#include "app/form_widgets.h"
#include "app/grabs_dialog.h"
#include "app/program.h"
#include "app/tform1.h"
#include "grab/grab_files.h"
#include "settings/grab_settings.h"
#include "settings/radio_settings.h"

namespace {

// Takes the settings file named in the options, or the default radio settings path when none is
// named. RadioAndSound1Click makes the same choice, so grab and radio settings share one file;
// change both together.
QString SettingsPath(const glacitype::Options& options) {
  return QFile::decodeName(
      (options.settingsFile.empty() ? glacitype::RadioSettingsPath() : options.settingsFile).c_str());
}

}  // namespace

void TForm1::LoadGrabSettings() {
  QSettings file(SettingsPath(options_), QSettings::IniFormat);
  ApplyGrabSettings(glacitype::LoadGrabSettings(file));
}

// Two copies part here. grabSettings_ keeps the settings as stored, because Grabs1Click fills its
// dialog from it and saves the result. With the --on-grab command merged in, the next accepted
// dialog would write that command to the file.
void TForm1::ApplyGrabSettings(const glacitype::GrabSettings& settings) {
  grabSettings_ = settings;
  glacitype::GrabSettings running = settings;
  // --on-grab stands for this run only; the file keeps its own command.
  if (!options_.onGrab.empty()) running.onGrab = options_.onGrab;
  program_->grabs.Configure(running);
}

void TForm1::BuildViewerTimes() {
  // Directly above Image1 (16, 56): the buttons under it leave no room.
  viewerTimes_ = new glacitype::PictureBox(centralWidget());
  // The top is 56 less the ruler's height, so the ruler's lower edge meets the picture's upper
  // edge at y = 56.
  viewerTimes_->setGeometry(16, 56 - glacitype::kRulerHeight, glacitype::Receiver::kHellWidth,
                            glacitype::kRulerHeight);
  viewerTimes_->setObjectName("RecordingTimes");
  viewerTimes_->setAccessibleName("Recording times");
  viewerTimes_->Attach(&program_->viewerTimes);
  viewerTimes_->setVisible(false);
}

void TForm1::ShowViewerTimes() {
  viewerTimes_->setVisible(program_->viewerTimesShown);
  viewerTimes_->RepaintIfChanged();
}

QWidget* TForm1::ViewerTimes() const { return viewerTimes_; }

// An unset path means the user or the target declined, and nothing is saved or reported.
void TForm1::SavePicture1Click() {
  std::optional<std::string> path;
  if (savePictureTarget_) {
    path = savePictureTarget_();
  } else {
    // The suggested name carries the time of the rightmost column, kHellWidth - 1; if that column
    // has no time yet, the current UTC time is used.
    const glacitype::TimeStamp last = program_->receiver.Image2Times().At(glacitype::Receiver::kHellWidth - 1);
    const QString suggested = QFile::decodeName(grabSettings_.folder.c_str()) + "/" +
                              QString::fromStdString(glacitype::GrabFileName(
                                  program_->Callsign(), last ? last : devices_->utc->Now()));
    const QString chosen = QFileDialog::getSaveFileName(this, "Save Picture", suggested,
                                                        "PNG pictures (*.png)");
    if (!chosen.isEmpty()) path = QFile::encodeName(chosen).toStdString();
  }
  if (!path) return;
  const std::string error = program_->SavePicture(*path);
  if (!error.empty()) Warning("Cannot save the picture\n" + error);
}

void TForm1::SetSavePictureTarget(std::function<std::optional<std::string>()> target) {
  savePictureTarget_ = std::move(target);
}

void TForm1::Grabs1Click() {
  auto* dialog = new glacitype::GrabsDialog(grabSettings_, this);
  // open() returns at once, so the dialog outlives this call and deletes itself when closed. The
  // accepted handler therefore reads its settings before anything else.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    const glacitype::GrabSettings settings = dialog->Settings();
    QSettings file(SettingsPath(options_), QSettings::IniFormat);
    glacitype::SaveGrabSettings(file, settings);
    ApplyGrabSettings(settings);
  });
  dialog->open();
}

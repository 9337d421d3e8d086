// The radio settings of Form1: the "Radio and Sound..." dialog, the PTT
// backend it chooses, its "Test PTT", and the rig's dial frequency in the
// title.
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <cstdio>

#include "app/program.h"
#include "app/radio_dialog.h"
#include "app/switched_lines.h"
#include "app/tform1.h"

namespace {

constexpr int kPttTestMs = 2000;
const char* const kCaption = "Orvane Glacitype Program";

// What changes the backend: the sound devices wait for the next start.
bool SamePtt(const glacitype::RadioSettings& a, const glacitype::RadioSettings& b) {
  return a.ptt == b.ptt && a.rigModel == b.rigModel && a.rigDevice == b.rigDevice && a.rigSpeed == b.rigSpeed &&
         a.cm108Gpio == b.cm108Gpio && a.invertRts == b.invertRts && a.invertDtr == b.invertDtr;
}

}  // namespace

void TForm1::RadioAndSound1Click() {
  if (station_.TransmitActive) {
    Warning("Radio and Sound cannot be changed while transmitting");
    return;
  }
  glacitype::RadioDialog dialog(options_.radio, [this](const glacitype::RadioSettings& s) { return TestPtt(s); },
                                this);
  if (dialog.exec() != QDialog::Accepted) return;
  const glacitype::RadioSettings chosen = dialog.Settings();
  std::string error;
  const std::string path = options_.settingsFile.empty() ? glacitype::RadioSettingsPath() : options_.settingsFile;
  if (!glacitype::SaveRadioSettings(path, chosen, error)) Warning(error);
  UseRadioSettings(chosen);
}

void TForm1::UseRadioSettings(const glacitype::RadioSettings& radio) {
  // A beacon may have started while the dialog was open.
  if (SamePtt(radio, options_.radio) || station_.TransmitActive) return;
  options_.radio = radio;
  ShowPttNote();
  program_->ptt.ClosePttPort();
  lines_->Replace(glacitype::MakePttLines(radio));
  program_->ptt.ReopenAfterSetUp();
  if (radio.ptt == glacitype::PttMethod::Cat)
    dialTimer_->start();
  else
    dialTimer_->stop();
  ReadDialFrequency();
}

std::string TForm1::TestPtt(const glacitype::RadioSettings& radio) {
  UseRadioSettings(radio);
  const std::string refused = program_->ptt.BeginPttTest();
  if (!refused.empty()) return refused;
  QEventLoop wait;
  QTimer::singleShot(kPttTestMs, &wait, &QEventLoop::quit);
  wait.exec();
  return program_->ptt.EndPttTest();
}

void TForm1::ShowPttNote() {
  const glacitype::PttMethod ptt = options_.radio.ptt;
  pttNote_->setText(ptt == glacitype::PttMethod::Cat     ? "PTT by CAT: tone keying only"
                    : ptt == glacitype::PttMethod::Cm108 ? "PTT by CM108: tone keying only"
                                                         : "");
  pttNote_->setAccessibleName(pttNote_->text());
  pttNote_->adjustSize();
}

void TForm1::ReadDialFrequency() {
  const double hz = lines_->ReadFrequency();
  dialHz_ = hz;
  char text[32] = "";
  if (hz > 0) std::snprintf(text, sizeof text, "%.3f kHz", hz / 1000.0);
  dialFrequency_ = text;
  // The title follows only in live view; View Recording keeps its own.
  if (Text(Ctl::Form1) == kCaption) SetText(Ctl::Form1, kCaption);
}

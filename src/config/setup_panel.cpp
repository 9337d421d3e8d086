/*
 * Moves the callsign and port between ORVGLAC.INI, the shared Station and the controls of Panel1.
 * The start-up read fills station_.config directly and falls back to port "NONE" when it fails.
 * Opening the panel fills its controls from that config; OK writes them to the file as one line,
 * and the config then changes by reading that file back, after which the afterReload_ callback
 * runs. extraPort_ carries a port outside the fixed items from the opening of the panel to OK.
 */
#include "config/setup_panel.h"

#include <algorithm>
#include <array>

#include "common/upper_case.h"
#include "config/station_config_file.h"

namespace glacitype {

namespace {

// RadioGroup2's items, by index.
constexpr std::array<const char*, 5> kPortItems = {"COM1", "COM2", "COM3", "COM4", kNoPort};
constexpr int kNoneItem = 4;
constexpr int kExtraItem = 5;   // a port written into ORVGLAC.INI by hand

constexpr const char* kRunSetUp = "\nRun Set Up if you want to Transmit";

}  // namespace

SetupPanel::SetupPanel(Form& form, Station& station, std::string folder)
    : form_(form), station_(station), folder_(std::move(folder)) {}

std::string SetupPanel::ConfigPath() const { return folder_ + "/" + kConfigFileName; }

void SetupPanel::LoadStationConfig() {
  StationConfig& config = station_.config;
  const ConfigReadResult read = ReadStationConfig(ConfigPath(), config);
  if (read.status != ConfigReadResult::Status::Read) {
    if (read.status == ConfigReadResult::Status::Missing)
      form_.Warning(std::string("No Configuration File !") + kRunSetUp);
    else
      form_.Warning(std::string("Cannot read ORVGLAC.INI: ") + read.reason + kRunSetUp);
    // A failed read leaves the config as it was, so both fields are set here. A merely cleared
    // port would be tried as a port name, while "NONE" drives no line.
    config.callsign.clear();
    config.PttPort = kNoPort;
    form_.SetItemIndex(Ctl::RadioGroup2, kNoneItem);
    return;
  }
  if (read.portTooLong) form_.Warning("Port name in ORVGLAC.INI is too long\nNo port is used");
}

void SetupPanel::SetUp1Click() {
  form_.SetEnabled(Ctl::Panel1, true);
  form_.SetVisible(Ctl::Panel1, true);
  form_.SetText(Ctl::Memo2, "");
  form_.InsertText(Ctl::Memo2, station_.config.callsign);
  form_.FocusControl(Ctl::Memo2);
  PresetPortChoice();
}

void SetupPanel::PresetPortChoice() {
  const std::string& port = station_.config.PttPort;
  const auto known = std::find(kPortItems.begin(), kPortItems.end(), port);
  // A port that is none of the items (a USB adapter's device path, say) is
  // offered as one more item, chosen, so that OK keeps it.
  extraPort_ = known == kPortItems.end() ? port : std::string();
  // An empty port, as after a file holding only a callsign, passes an empty string here, and
  // neither branch below then moves the choice.
  form_.SetExtraItem(Ctl::RadioGroup2, extraPort_);
  if (known != kPortItems.end())
    form_.SetItemIndex(Ctl::RadioGroup2, static_cast<int>(known - kPortItems.begin()));
  else if (!extraPort_.empty())
    form_.SetItemIndex(Ctl::RadioGroup2, kExtraItem);
}

char SetupPanel::Memo2KeyPress(char key) const {
  return UpperCase(key);
}

void SetupPanel::BitBtn1Click() {
  form_.SetEnabled(Ctl::Panel1, false);
  form_.SetVisible(Ctl::Panel1, false);
  std::string text = form_.Text(Ctl::Memo2);
  // The file is read by position, so without a first word a lone "COM1" would be taken as the
  // callsign. The second space added below is harmless, since the reader skips runs of whitespace.
  if (text.empty()) text = "NOCALL ";
  const int choice = form_.ItemIndex(Ctl::RadioGroup2);
  text += ' ';
  if (choice == kExtraItem && !extraPort_.empty())
    text += extraPort_;
  else
    text += choice >= 0 && choice < kNoneItem ? kPortItems[static_cast<std::size_t>(choice)] : kPortItems[kNoneItem];
  form_.SetText(Ctl::Memo2, text);

  std::string reason;
  // On failure the panel is already hidden and the station keeps running on its previous settings.
  if (!WriteStationConfig(ConfigPath(), text, reason)) {
    form_.Warning(std::string("Cannot create file ") + kConfigFileName + "\n" + reason);
    return;
  }
  if (!Reload()) return;
  // Runs only after station_.config holds the new values, because the callback works from them;
  // calling an unset std::function would throw.
  if (afterReload_) afterReload_();
  FocusMemo1(form_, station_);
}

bool SetupPanel::Reload() {
  // Read into a copy, so the settings change all at once or not at all.
  StationConfig config = station_.config;
  const ConfigReadResult read = ReadStationConfig(ConfigPath(), config);
  if (read.status != ConfigReadResult::Status::Read) {
    form_.Warning(std::string("Cannot read ORVGLAC.INI: ") + read.reason);
    return false;
  }
  if (read.portTooLong) form_.Warning("Port name in ORVGLAC.INI is too long\nNo port is used");
  station_.config = config;
  return true;
}

void SetupPanel::BitBtn2Click() {
  FocusMemo1(form_, station_);
  form_.SetEnabled(Ctl::Panel1, false);
  form_.SetVisible(Ctl::Panel1, false);
}

}  // namespace glacitype

// The station's two settings at start-up and in the Set Up panel (Panel1):
// the callsign typed in Memo2 and the port chosen in RadioGroup2. OK saves
// the field as ORVGLAC.INI, reads the file back into StationConfig and then
// lets the window bring the Morse identification and the serial port up to
// date; Cancel changes nothing.
#pragma once

#include <functional>
#include <string>

#include "common/form.h"
#include "common/station.h"

namespace glacitype {

class SetupPanel {
 public:
  // `folder` holds ORVGLAC.INI: the working folder in the program.
  SetupPanel(Form& form, Station& station, std::string folder = ".");

  // Start-up: reads ORVGLAC.INI into StationConfig. Without a readable
  // file the station has no callsign and port "NONE", and says so.
  void LoadStationConfig();
  // "Set Up" in the main menu: shows the panel with the stored settings.
  void SetUp1Click();
  // Every character typed into Memo2 goes in upper case.
  char Memo2KeyPress(char key) const;
  void BitBtn1Click();   // OK
  void BitBtn2Click();   // Cancel

  // What OK does once StationConfig holds the new settings: rebuild the
  // Morse identification and re-open (or, for "NONE", close) the port.
  void SetAfterReload(std::function<void()> afterReload) { afterReload_ = std::move(afterReload); }

  std::string ConfigPath() const;

 private:
  void PresetPortChoice();
  bool Reload();

  Form& form_;
  Station& station_;
  std::string folder_;
  std::function<void()> afterReload_;
  std::string extraPort_;   // the port of RadioGroup2's extra item, if shown
};

}  // namespace glacitype

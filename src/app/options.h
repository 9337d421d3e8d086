// What the command line asks of the window: sound devices or WAV files in
// place of the sound card, serial device paths for the port names, and the
// demonstration mode. Plain data; the command line fills it, TForm1 reads it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "settings/radio_settings.h"

namespace glacitype {

struct Options {
  std::string inputDevice;    // part of a capture device's name or id; empty: the default
  std::string outputDevice;   // part of a playback device's name or id; empty: the default
  std::string rxFile;         // capture from this WAV file in place of the sound card
  double rxSpeed = 1.0;       // times real time at which rxFile is played in
  std::string txFile;         // play into this WAV file in place of the sound card
  // "COM1" .. "COM4" mapped to a serial device path, in the order given.
  std::vector<std::pair<std::string, std::string>> comPorts;
  bool demo = false;
  // The radio settings the command line sets for this run (--ptt, --rig,
  // ...), and what the run uses: the settings file under them.
  RadioOverrides radioOverrides;
  RadioSettings radio;
  std::string settingsWarning;   // why the settings file gave defaults; shown at start-up
  std::string http;           // ADDRESS:PORT of the read-only station page; empty: none
  std::string onGrab;         // a program run with each automatic grab's path
  std::string settingsFile;   // the per-user settings file; empty: the user's own
};

}  // namespace glacitype

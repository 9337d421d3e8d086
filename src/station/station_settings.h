// The [station] section of the settings file: what the unattended station
// beacons, when, and when it records. Read with QSettings (INI format), the
// same file the window's radio and sound settings live in.
#pragma once

#include <string>
#include <vector>

#include "station/beacon_plan.h"

namespace glacitype {

struct StationSettings {
  std::string beaconText;         // 8-bit text, as the transmit box holds it
  BeaconRepeat beacon;            // everyMinutes 0: no repeating beacon
  std::vector<DailyWindow> recordings;
  std::string folder = ".";       // ORVGLAC.INI and store.dat
  std::string http = "127.0.0.1:8073";  // the station page; empty: none
};

// Reads the [station] section of `path`. Each value that cannot be used is
// left at its default and described in one line of `problems`.
StationSettings ReadStationSettings(const std::string& path, std::vector<std::string>& problems);

}  // namespace glacitype

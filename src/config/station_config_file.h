// ORVGLAC.INI, the station configuration file: the callsign and the port
// name as the first two whitespace-separated words of the file. Reading
// takes them the way the C library's fscanf("%s %s") does, cutting the
// callsign to 14 characters and refusing an over-long port name. Writing
// goes through a temporary file and a rename, so a failed save leaves the
// old file whole.
#pragma once

#include <string>

#include "common/station.h"

namespace glacitype {

inline constexpr const char* kConfigFileName = "ORVGLAC.INI";

struct ConfigReadResult {
  enum class Status { Read, Missing, Unreadable };
  Status status = Status::Read;
  std::string reason;          // why the file could not be read
  bool portTooLong = false;    // the port word was refused and "NONE" taken
};

// Reads the two words into `config`. A word that is not in the file leaves
// its field as it was; on Missing or Unreadable nothing is changed.
ConfigReadResult ReadStationConfig(const std::string& path, StationConfig& config);

// Writes `content` exactly, with no line end added, replacing the file as
// a whole. False with `reason` set when it could not be written; the old
// file is then untouched.
bool WriteStationConfig(const std::string& path, const std::string& content, std::string& reason);

}  // namespace glacitype

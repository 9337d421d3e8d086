// The state that several subsystems share: the mode flags of the run model
// and the station configuration. One instance lives in the main window for
// the whole run; every subsystem that needs it gets a reference.
#pragma once

#include <cstdint>
#include <string>

namespace glacitype {

// The port that drives no line, and the callsign Set Up stores for an empty
// entry, for which "CQ" and "CW I/D" refuse with kNoCallsignWarning. Both
// are recognised by exact, case-sensitive comparison.
inline constexpr const char* kNoPort = "NONE";
inline constexpr const char* kNoCallsign = "NOCALL";
inline constexpr const char* kNoCallsignWarning = "No Callsign !\nRun Set Up if you want to Transmit";

// The callsign and the serial port of the station, as ORVGLAC.INI holds them.
struct StationConfig {
  static constexpr std::size_t kMaxCallsign = 14;   // characters
  static constexpr std::size_t kMaxPort = 255;      // characters (a device path)
  // Both empty until ORVGLAC.INI is read: a word missing from the file
  // stays empty, and an empty port is tried like any other name.
  std::string callsign;
  std::string PttPort;   // "COM1" .. "COM4", a device path, or "NONE"

  bool HasNoPort() const { return PttPort == kNoPort; }
  bool HasNoCallsign() const { return callsign == kNoCallsign; }
};

// Mode flags, one byte each, holding 0 or 1.
struct Station {
  std::uint8_t TransmitActive = 0;
  std::uint8_t BlockReady = 0;
  std::uint8_t PttPortOpen = 0;
  std::uint8_t RecordingActive = 0;
  std::uint8_t LiveView = 0;
  std::uint8_t TuneActive = 0;
  std::uint8_t CwToneActive = 0;
  std::uint8_t KeyLineOn = 0;
  std::uint8_t BeaconActive = 0;
  std::uint8_t BeaconStopArmed = 0;
  // Times a drawn Hell column is sent: 1, 2 or 4, from the Speed group.
  std::uint32_t ColumnRepeatCount = 1;
  StationConfig config;
};

}  // namespace glacitype

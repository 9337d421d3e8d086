// The station's radio and sound settings, kept per user in
// ~/.config/Glacitype/glacitype.conf (INI): how the transmitter is keyed
// (serial lines, a rig's CAT command through Hamlib, or a CM108 sound
// interface's GPIO), the rig, the line polarity and the sound devices.
// ORVGLAC.INI keeps only the callsign and the port. A file that cannot be
// read or holds a bad value gives one warning and the defaults for what it
// could not give; the command line then overrides any of it for one run.
#pragma once

#include <optional>
#include <string>

namespace glacitype {

enum class PttMethod { Serial, Cat, Cm108 };

// "serial", "cat", "cm108": the words of the file and of --ptt.
const char* PttMethodName(PttMethod method);
std::optional<PttMethod> ParsePttMethod(const std::string& word);

struct RadioSettings {
  PttMethod ptt = PttMethod::Serial;
  int rigModel = 2;             // Hamlib's model number; 2 is a rigctld on the network
  std::string rigDevice;        // CAT: serial device or host:port; CM108: the hidraw device; empty: Hamlib's default
  int rigSpeed = 0;             // baud; 0: the rig's own default
  int cm108Gpio = 3;            // GPIO1 .. GPIO8; most interfaces key on GPIO3
  bool invertRts = false;       // the line is "on" when low
  bool invertDtr = false;
  std::string inputDevice;      // part of a sound device's name or id; empty: the default
  std::string outputDevice;

  bool operator==(const RadioSettings&) const = default;
};

// What the command line sets for one run; unset fields leave the file's.
struct RadioOverrides {
  std::optional<PttMethod> ptt;
  std::optional<int> rigModel;
  std::optional<std::string> rigDevice;
  std::optional<int> rigSpeed;
  bool invertRts = false;
  bool invertDtr = false;
  std::optional<std::string> inputDevice;
  std::optional<std::string> outputDevice;
};

inline constexpr int kMinCm108Gpio = 1;
inline constexpr int kMaxCm108Gpio = 8;

// The file of this user: $XDG_CONFIG_HOME (or ~/.config)/Glacitype/glacitype.conf.
std::string RadioSettingsPath();

// Reads `path`. A missing file is no fault (the defaults, no warning);
// otherwise `warning` names the file and what was wrong with it.
RadioSettings LoadRadioSettings(const std::string& path, std::string& warning);
// Writes the whole file at once (a new file renamed over the old one), so
// a crash mid-write leaves the old settings; its other groups are kept. False with `error` set when it
// could not be written.
bool SaveRadioSettings(const std::string& path, const RadioSettings& settings, std::string& error);

RadioSettings ApplyOverrides(RadioSettings settings, const RadioOverrides& overrides);

}  // namespace glacitype

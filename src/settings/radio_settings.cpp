/*
 * Loads, saves and overrides the settings for keying the transmitter and choosing sound devices.
 * Loading starts from the defaults and replaces them key by key, so one bad value costs only
 * itself; the readers share a single flag, which becomes one warning at the end. Saving rewrites
 * its own two groups and reports whether the write succeeded. ApplyOverrides is meant to follow
 * loading, and works on a copy, so what it changes does not reach the file unless its result is
 * saved.
 */
#include "settings/radio_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <array>

namespace glacitype {

namespace {

// Indexed by the value of PttMethod, in both directions, so the words must stay in the order of
// the enumerators.
constexpr std::array<const char*, 3> kMethodNames = {"serial", "cat", "cm108"};
constexpr int kMaxRigSpeed = 1'000'000;   // baud

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An integer in [min, max], or nothing (missing or bad).
std::optional<int> ReadInt(const QSettings& file, const char* key, int min, int max, bool& bad) {
  // A missing key is not an error: it returns nothing and leaves bad alone. The flag is only ever
  // raised here, never lowered, so one variable can collect the outcome of several reads.
  if (!file.contains(key)) return std::nullopt;
  bool ok = false;
  const int value = file.value(key).toString().trimmed().toInt(&ok);
  if (ok && value >= min && value <= max) return value;
  bad = true;
  return std::nullopt;
}

std::optional<bool> ReadBool(const QSettings& file, const char* key, bool& bad) {
  if (!file.contains(key)) return std::nullopt;
  // Just these two words count, in any letter case; "1" or "yes" raises the flag and the default
  // stays.
  const QString word = file.value(key).toString().trimmed().toLower();
  if (word == "true") return true;
  if (word == "false") return false;
  bad = true;
  return std::nullopt;
}

}  // namespace

const char* PttMethodName(PttMethod method) { return kMethodNames[static_cast<std::size_t>(method)]; }

// The match is exact, so "CAT" or a word with spaces around it gives nothing; LoadRadioSettings
// trims the word first.
std::optional<PttMethod> ParsePttMethod(const std::string& word) {
  for (std::size_t i = 0; i < kMethodNames.size(); ++i)
    if (word == kMethodNames[i]) return static_cast<PttMethod>(i);
  return std::nullopt;
}

std::string RadioSettingsPath() {
  // The generic location carries no application folder of its own, so the path adds it here.
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return (base + "/Glacitype/glacitype.conf").toStdString();
}

RadioSettings LoadRadioSettings(const std::string& path, std::string& warning) {
  warning.clear();
  RadioSettings s;
  if (!QFileInfo::exists(Q(path))) return s;
  const QSettings file(Q(path), QSettings::IniFormat);
  // Qt's reader passes over some lines it cannot parse: a file with text
  // but no key at all is no settings file either. Other sections (the
  // station's, the grabs') may stand alone.
  const bool none = QFileInfo(Q(path)).size() > 0 && file.allKeys().isEmpty();
  if (file.status() != QSettings::NoError || none) {
    warning = "The settings file " + path + " cannot be read.\nThe default radio and sound settings are used.";
    return s;
  }
  bool bad = false;
  if (file.contains("Radio/Ptt")) {
    if (auto m = ParsePttMethod(file.value("Radio/Ptt").toString().trimmed().toStdString()))
      s.ptt = *m;
    else
      bad = true;
  }
  // For example, a RigSpeed of 2000000 is above the limit: rigSpeed keeps its default 0, the flag
  // is raised, and the keys after it are still read.
  s.rigModel = ReadInt(file, "Radio/RigModel", 1, 999'999, bad).value_or(s.rigModel);
  s.rigDevice = file.value("Radio/RigDevice").toString().toStdString();
  s.rigSpeed = ReadInt(file, "Radio/RigSpeed", 0, kMaxRigSpeed, bad).value_or(s.rigSpeed);
  s.cm108Gpio = ReadInt(file, "Radio/Cm108Gpio", kMinCm108Gpio, kMaxCm108Gpio, bad).value_or(s.cm108Gpio);
  s.invertRts = ReadBool(file, "Radio/InvertRts", bad).value_or(s.invertRts);
  s.invertDtr = ReadBool(file, "Radio/InvertDtr", bad).value_or(s.invertDtr);
  s.inputDevice = file.value("Sound/InputDevice").toString().toStdString();
  s.outputDevice = file.value("Sound/OutputDevice").toString().toStdString();
  if (bad)
    warning = "The settings file " + path + " holds a value that is not valid.\nIts default is used.";
  return s;
}

bool SaveRadioSettings(const std::string& path, const RadioSettings& s, std::string& error) {
  if (!QDir().mkpath(QFileInfo(Q(path)).absolutePath())) {
    error = "Cannot create the folder of " + path;
    return false;
  }
  QSettings file(Q(path), QSettings::IniFormat);
  // Written through a new file renamed over the old one, never in place.
  file.setAtomicSyncRequired(true);
  // Only the radio and sound sections are ours: the rest of the file stays.
  file.remove("Radio");
  file.remove("Sound");
  // The groups were emptied just above, so keys that are not written below do not linger in them.
  file.setValue("Radio/Ptt", PttMethodName(s.ptt));
  file.setValue("Radio/RigModel", s.rigModel);
  file.setValue("Radio/RigDevice", Q(s.rigDevice));
  file.setValue("Radio/RigSpeed", s.rigSpeed);
  file.setValue("Radio/Cm108Gpio", s.cm108Gpio);
  file.setValue("Radio/InvertRts", s.invertRts);
  file.setValue("Radio/InvertDtr", s.invertDtr);
  file.setValue("Sound/InputDevice", Q(s.inputDevice));
  file.setValue("Sound/OutputDevice", Q(s.outputDevice));
  // Forces the write now, so that status() tells how it went; otherwise it could happen only when
  // the object is destroyed, too late to report.
  file.sync();
  if (file.status() != QSettings::NoError) {
    error = "Cannot write the settings file " + path;
    return false;
  }
  return true;
}

RadioSettings ApplyOverrides(RadioSettings s, const RadioOverrides& o) {
  if (o.ptt) s.ptt = *o.ptt;
  if (o.rigModel) s.rigModel = *o.rigModel;
  if (o.rigDevice) s.rigDevice = *o.rigDevice;
  if (o.rigSpeed) s.rigSpeed = *o.rigSpeed;
  // These two can only switch inversion on: false means "not given" and leaves a true from the
  // file in place. The optional fields differ, since a given empty string does replace the file's
  // value.
  if (o.invertRts) s.invertRts = true;
  if (o.invertDtr) s.invertDtr = true;
  if (o.inputDevice) s.inputDevice = *o.inputDevice;
  if (o.outputDevice) s.outputDevice = *o.outputDevice;
  return s;
}

}  // namespace glacitype

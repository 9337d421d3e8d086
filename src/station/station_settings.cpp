#include "station/station_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace glacitype {
namespace {

// Characters the transmit box cannot hold (beyond one byte) have no glyph
// and would be skipped anyway; they are left out here.
std::string EightBit(const QString& text) {
  std::string out;
  for (QChar c : text)
    if (c.unicode() >= 0x20 && c.unicode() <= 0xFF) out += static_cast<char>(c.unicode());
  return out;
}

int ReadInt(const QSettings& s, const char* key, int low, int high, int fallback,
            std::vector<std::string>& problems) {
  const QVariant v = s.value(key);
  if (!v.isValid()) return fallback;
  bool ok = false;
  const int n = v.toString().trimmed().toInt(&ok);
  if (ok && n >= low && n <= high) return n;
  problems.push_back(std::string("[station] ") + key + " must be a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                     v.toString().toStdString() + "\"");
  return fallback;
}

}  // namespace

std::string DefaultSettingsPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath("Glacitype/glacitype.conf")
      .toStdString();
}

StationSettings ReadStationSettings(const std::string& path, std::vector<std::string>& problems) {
  StationSettings out;
  if (!QFileInfo(QString::fromStdString(path)).isFile()) {
    problems.push_back("settings file \"" + path + "\" not found: no beacon, no recording windows");
    return out;
  }
  QSettings s(QString::fromStdString(path), QSettings::IniFormat);
  if (s.status() != QSettings::NoError) {
    problems.push_back("settings file \"" + path + "\" cannot be read: no beacon, no recording windows");
    return out;
  }
  s.beginGroup("station");
  out.beaconText = EightBit(s.value("beacon_text").toString()).substr(0, 99);
  out.beacon.everyMinutes = ReadInt(s, "beacon_every", 0, 1440, 0, problems);
  out.beacon.atMinute = ReadInt(s, "beacon_at", 0, 59, 0, problems);
  out.beacon.forMinutes = ReadInt(s, "beacon_for", 1, 1440, 10, problems);
  if (out.beacon.everyMinutes > 0 && out.beacon.forMinutes > out.beacon.everyMinutes) {
    problems.push_back("[station] beacon_for must not be longer than beacon_every: no repeating beacon");
    out.beacon.everyMinutes = 0;
  }
  // QSettings splits a value at commas into a list.
  for (const QString& item : s.value("recordings").toStringList()) {
    if (item.trimmed().isEmpty()) continue;
    if (auto w = ParseDailyWindow(item.toStdString()))
      out.recordings.push_back(*w);
    else
      problems.push_back("[station] recordings: \"" + item.toStdString() + "\" is not HH:MM-HH:MM");
  }
  if (s.contains("folder")) out.folder = s.value("folder").toString().toStdString();
  out.grabFolder = s.value("grab_folder").toString().toStdString();
  if (s.contains("http")) out.http = s.value("http").toString().trimmed().toStdString();
  return out;
}

}  // namespace glacitype

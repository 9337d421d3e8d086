#include "station/station_settings.h"

#include <QFileInfo>
#include <QSettings>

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
  out.beaconText = EightBit(s.value("BeaconText").toString()).substr(0, 99);
  out.beacon.everyMinutes = ReadInt(s, "BeaconEvery", 0, 1440, 0, problems);
  out.beacon.atMinute = ReadInt(s, "BeaconAt", 0, 59, 0, problems);
  out.beacon.forMinutes = ReadInt(s, "BeaconFor", 1, 1440, 10, problems);
  if (out.beacon.everyMinutes > 0 && out.beacon.forMinutes > out.beacon.everyMinutes) {
    problems.push_back("[station] BeaconFor must not be longer than BeaconEvery: no repeating beacon");
    out.beacon.everyMinutes = 0;
  }
  // QSettings splits a value at commas into a list.
  for (const QString& item : s.value("Recordings").toStringList()) {
    if (item.trimmed().isEmpty()) continue;
    if (auto w = ParseDailyWindow(item.toStdString()))
      out.recordings.push_back(*w);
    else
      problems.push_back("[station] Recordings: \"" + item.toStdString() + "\" is not HH:MM-HH:MM");
  }
  if (s.contains("Folder")) {
    // ORVGLAC.INI is read and store.dat written there: an empty value or
    // a missing folder would read no station and record nowhere (or at /).
    const QString folder = s.value("Folder").toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
      out.folder = folder.toStdString();
    else
      problems.push_back("[station] Folder \"" + folder.toStdString() +
                         "\" is not a folder; the working folder is used");
  }
  if (s.contains("Http")) out.http = s.value("Http").toString().trimmed().toStdString();
  return out;
}

}  // namespace glacitype

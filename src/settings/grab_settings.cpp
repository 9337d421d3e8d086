/*
 * Reads and writes the options for automatic picture grabs in one group of a settings file the
 * caller has opened. Ranges are enforced on loading only; saving writes the values as given.
 */
#include "settings/grab_settings.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace glacitype {

std::string DefaultGrabFolder() {
  return QFile::encodeName(QDir::homePath() + "/Pictures/Glacitype").toStdString();
}

GrabSettings LoadGrabSettings(QSettings& file) {
  GrabSettings s;
  file.beginGroup("Grabs");
  s.automatic = file.value("Automatic", false).toBool();
  // Text that is not a number converts to 0 and is then raised to the minimum, so it gives 1
  // minute; the default of 10 applies only when the key is absent.
  s.intervalMinutes = std::clamp(file.value("IntervalMinutes", 10).toInt(), kMinGrabInterval, kMaxGrabInterval);
  s.folder = QFile::encodeName(file.value("Folder", QString()).toString()).toStdString();
  if (s.folder.empty()) s.folder = DefaultGrabFolder();
  s.keepDays = std::clamp(file.value("KeepDays", 30).toInt(), kMinKeepDays, kMaxKeepDays);
  s.onGrab = QFile::encodeName(file.value("OnGrab", QString()).toString()).toStdString();
  file.endGroup();
  return s;
}

void SaveGrabSettings(QSettings& file, const GrabSettings& s) {
  file.beginGroup("Grabs");
  file.setValue("Automatic", s.automatic);
  file.setValue("IntervalMinutes", s.intervalMinutes);
  file.setValue("Folder", QFile::decodeName(s.folder.c_str()));
  file.setValue("KeepDays", s.keepDays);
  file.setValue("OnGrab", QFile::decodeName(s.onGrab.c_str()));
  file.endGroup();
  // Written through a new file renamed over the old one.
  file.setAtomicSyncRequired(true);
  // Writes now instead of leaving it to a later automatic sync.
  file.sync();
}

}  // namespace glacitype

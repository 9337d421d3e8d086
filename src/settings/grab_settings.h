// The grab settings in the per-user settings file (RadioSettingsPath(),
// ~/.config/Glacitype/glacitype.conf), group [Grabs], beside the radio's.
// Values outside their range are brought into it, so a hand-edited file
// cannot stop the grabs.
#pragma once

#include <QSettings>
#include <QString>

#include "grab/grab_schedule.h"

namespace glacitype {

constexpr int kMinGrabInterval = 1, kMaxGrabInterval = 1440;   // minutes
constexpr int kMinKeepDays = 1, kMaxKeepDays = 3650;

// ~/Pictures/Glacitype
std::string DefaultGrabFolder();

GrabSettings LoadGrabSettings(QSettings& file);
void SaveGrabSettings(QSettings& file, const GrabSettings& settings);

}  // namespace glacitype

// What the station page's /state tells, read from the program itself, so
// the window and the unattended station show the same: receiving or
// transmitting, PTT, beacon, recording, the input level of the last block,
// overload, the time of the newest column, the next beacon, the last grab.
#pragma once

#include <QJsonObject>

#include "app/program.h"

namespace glacitype {

// overload: the I/P Level indicator is red.
QJsonObject StationState(Program& program, bool overload);

}  // namespace glacitype

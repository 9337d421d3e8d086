/*
 * Takes one snapshot of the program for the station page as a JSON object, from its flags, the
 * last captured block and the newest waterfall time. The next beacon and the last grab are added
 * only when there is one, so a reader must expect those keys to be absent.
 */
#include "web/station_state.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "grab/grab_picture.h"
#include "platform/clock/date_time.h"

namespace glacitype {

QJsonObject StationState(Program& program, bool overload) {
  const Station& flags = program.station;
  int peak = 0;
  // Widened to int before abs, since -32768 has no positive int16_t. A peak of 16384 gives level
  // 50, and 32767 gives 99.
  for (std::int16_t s : program.input.CaptureBlock()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  const auto& times = program.receiver.Image3Times();
  const TimeStamp newest = times.At(times.Columns() - 1);
  QJsonObject state{
      {"callsign", QString::fromLatin1(flags.config.callsign.c_str())},
      {"transmitting", flags.TransmitActive != 0},
      {"receiving", flags.TransmitActive == 0 && flags.LiveView != 0},
      {"beacon", flags.BeaconActive != 0},
      {"recording", flags.RecordingActive != 0},
      {"ptt", flags.TransmitActive != 0},
      {"input_level", peak * 100 / 32768},
      {"overload", overload},
      {"last_column", newest ? QString::fromStdString(Iso8601(newest)) : QString()},
  };
  if (program.scheduler.BeaconStartArmed)
    state["next_beacon"] = QString::fromStdString(StampText(program.scheduler.BeaconStartTime));
  if (const std::string& grab = program.grabs.LastWritten(); !grab.empty())
    state["last_grab"] = QFileInfo(QFile::decodeName(grab.c_str())).fileName();
  return state;
}

}  // namespace glacitype

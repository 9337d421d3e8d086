#include "station/event_log.h"

#include <QDateTime>

namespace glacitype {

EventLog::EventLog(std::FILE* out, std::function<std::string()> utcNow)
    : out_(out), utcNow_(std::move(utcNow)) {
  if (!utcNow_)
    utcNow_ = [] { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString(); };
}

void EventLog::Line(const std::string& text) {
  // One write per line, so lines of a crash or of another process never mix.
  std::string line = utcNow_() + " " + text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace glacitype

/*
 * Decides when an automatic grab is due, writes it to disk, clears out old ones and starts the
 * user's command. Due keeps its state in next_, which Configure resets; Write does not consult it,
 * so a grab can be written at any time.
 */
#include "grab/grab_schedule.h"

#include <filesystem>
#include <system_error>

#include "grab/grab_files.h"
#include "platform/clock/date_time.h"

namespace glacitype {

void GrabSchedule::Configure(const GrabSettings& settings) {
  settings_ = settings;
  next_ = 0;
}

bool GrabSchedule::Due(TimeStamp blockTime) {
  if (!settings_.automatic || settings_.intervalMinutes <= 0 || blockTime == 0) return false;
  const TimeStamp interval = settings_.intervalMinutes * kStampsPerMinute;
  // Rounds up to the next whole interval: at 10 minutes, 07:45:13 and 07:50:00 give 07:50 and
  // 08:00. After a long gap only one grab is due, not one for each interval missed.
  const TimeStamp following = (blockTime / interval + 1) * interval;
  // A clock set back by more than an interval starts the count again.
  const bool due = next_ != 0 && blockTime >= next_;
  // With next_ at 08:00, a clock set back to 07:55 keeps waiting for 08:00, while 07:49 moves
  // next_ to 07:50.
  if (next_ == 0 || due || blockTime + interval < next_) next_ = following;
  return due;
}

std::string GrabSchedule::Write(const Grab& grab, const std::string& callsign, TimeStamp now) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(settings_.folder, ec);
  std::string error;
  const std::vector<unsigned char> bytes = EncodePng(grab.picture, grab.texts, error);
  const fs::path folder(settings_.folder);
  const std::string path = (folder / GrabFileName(callsign, grab.labels.last ? grab.labels.last : now)).string();
  // Each step runs only if the one before left error empty. A failure in any of them also skips
  // the clean-up and the command and leaves last_ unchanged.
  if (error.empty()) error = WriteFileAtomically(path, bytes);
  if (error.empty()) error = WriteFileAtomically((folder / kLatestGrab).string(), bytes);
  if (!error.empty()) {
    log_("Grab not written: " + error);
    return {};
  }
  log_("Grab written: " + path);
  last_ = path;
  RemoveOldGrabs(now);
  if (!settings_.onGrab.empty()) {
    if (command_.Running())
      log_("The grab command is still running; not started for " + path);
    else
      command_.Start(settings_.onGrab, path);
  }
  return path;
}

void GrabSchedule::RemoveOldGrabs(TimeStamp now) {
  namespace fs = std::filesystem;
  const TimeStamp oldest = now - settings_.keepDays * kStampsPerDay;
  std::error_code ec;
  for (fs::directory_iterator it(settings_.folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto when = GrabFileTime(it->path().filename().string());
    // Age comes from the time in the name, not from the file's own date; a grab exactly at the
    // limit is kept.
    if (!when || *when >= oldest || !it->is_regular_file(ec)) continue;
    std::error_code removed;
    if (fs::remove(it->path(), removed))
      log_("Old grab removed: " + it->path().string());
  }
}

}  // namespace glacitype

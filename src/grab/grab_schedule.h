// Automatic grabs: after every received block the schedule looks at the
// block's UTC time, and when it has passed the next whole interval (10
// minutes: :00, :10, :20, ...) the grab is due. A grab is written under its
// own name and as latest.png (each written beside and renamed into place,
// so an uploader never reads half a file); grabs of ours older than the
// days to keep are removed; then the user's command runs with the grab's
// path, unless the last one is still running.
#pragma once

#include <functional>
#include <string>

#include "grab/grab_picture.h"
#include "platform/clock/clock.h"

namespace glacitype {

struct GrabSettings {
  bool automatic = false;    // off until the operator turns it on
  int intervalMinutes = 10;
  std::string folder;        // where grabs go
  int keepDays = 30;         // grabs of ours older than this are removed
  std::string onGrab;        // a program run with the grab's path; empty: none
};

// Runs the user's program with one argument, never through a shell and
// without waiting for it.
class GrabCommand {
 public:
  virtual ~GrabCommand() = default;
  virtual bool Running() const = 0;
  virtual void Start(const std::string& program, const std::string& argument) = 0;
};

class GrabSchedule {
 public:
  using Log = std::function<void(const std::string&)>;

  GrabSchedule(GrabCommand& command, Log log) : command_(command), log_(std::move(log)) {}

  void Configure(const GrabSettings& settings);
  const GrabSettings& Settings() const { return settings_; }

  // Called with each received block's UTC time: true when a grab is due.
  // The first grab after the schedule is turned on comes at the next
  // whole interval, not at once.
  bool Due(TimeStamp blockTime);

  // Writes the grab and latest.png into the folder, applies the days to
  // keep as of now and starts the command. The grab's path, or empty after
  // a failure (which is logged).
  std::string Write(const Grab& grab, const std::string& callsign, TimeStamp now);
  // The path of the last grab written; empty before the first.
  const std::string& LastWritten() const { return last_; }

 private:
  void RemoveOldGrabs(TimeStamp now);

  GrabCommand& command_;
  Log log_;
  GrabSettings settings_;
  TimeStamp next_ = 0;   // the time of the next grab; 0: not yet known
  std::string last_;
};

}  // namespace glacitype

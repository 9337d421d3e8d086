// The user's grab command as a child process (QProcess): the program and
// its one argument go straight to exec, no shell sees them, so a path with
// spaces or ';' arrives as it is. It runs beside the window thread; its end
// is logged with the exit status and the first line it wrote to stderr.
#pragma once

#include <QProcess>

#include <string>

#include "grab/grab_schedule.h"

namespace glacitype {

class ProcessGrabCommand final : public GrabCommand {
 public:
  explicit ProcessGrabCommand(GrabSchedule::Log log);
  ~ProcessGrabCommand() override;

  bool Running() const override;
  void Start(const std::string& program, const std::string& argument) override;

 private:
  GrabSchedule::Log log_;
  QProcess process_;
  std::string program_;
};

}  // namespace glacitype

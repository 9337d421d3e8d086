/*
 * Runs the grab as a child process and turns its end into one log line. The constructor wires two
 * handlers to process_; Start launches the command without waiting, and a handler later reports
 * through log_ under the name kept in program_.
 */
#include "grab/process_grab_command.h"

#include <QFile>

namespace glacitype {

namespace {

std::string FirstLine(const QByteArray& text) {
  const qsizetype end = text.indexOf('\n');
  return QString::fromLocal8Bit(end < 0 ? text : text.left(end)).trimmed().toStdString();
}

}  // namespace

ProcessGrabCommand::ProcessGrabCommand(GrabSchedule::Log log) : log_(std::move(log)) {
  process_.setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(&process_, &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
    // finished comes once the child has ended, so its whole stderr can be read here.
    const std::string stderrLine = FirstLine(process_.readAllStandardError());
    std::string line = status == QProcess::CrashExit
                           ? "The grab command " + program_ + " crashed"
                           : "The grab command " + program_ + " exited with status " + std::to_string(code);
    if (!stderrLine.empty()) line += ": " + stderrLine;
    log_(line);
  });
  // A program that never started emits no finished, so it is reported here. A crash emits both
  // signals; the test keeps it from being logged twice.
  QObject::connect(&process_, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      log_("The grab command " + program_ + " cannot be started: " + process_.errorString().toStdString());
  });
}

ProcessGrabCommand::~ProcessGrabCommand() {
  // A command still running at exit is stopped rather than waited for.
  if (process_.state() != QProcess::NotRunning) {
    // Disconnected first: waitForFinished would otherwise deliver finished and log the kill as a
    // crash.
    process_.disconnect();
    process_.kill();
    process_.waitForFinished(1000);
  }
}

bool ProcessGrabCommand::Running() const { return process_.state() != QProcess::NotRunning; }

void ProcessGrabCommand::Start(const std::string& program, const std::string& argument) {
  program_ = program;
  process_.start(QFile::decodeName(program.c_str()), {QFile::decodeName(argument.c_str())});
}

}  // namespace glacitype

// The window program's command line: which sound devices or WAV files stand
// in for the sound card, the serial devices behind the port names, and the
// demonstration mode. Every mistake is reported as one line, before any
// window or device is opened.
#pragma once

#include <QStringList>

#include <string>

#include "app/options.h"

namespace glacitype {

enum class CommandLineAction { Run, Help, Version, ListAudioDevices, Error };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  Options options;
  // The help text, the version line, or what is wrong (one line).
  std::string message;
};

// arguments[0] is the program. Qt's own window options (-platform,
// -geometry, -display, -style, ...) are let through for QApplication.
// A QCoreApplication must exist.
CommandLine ParseCommandLine(const QStringList& arguments);

// The run's radio and sound settings: those of the settings file, with what
// the command line gave in their place.
void ApplySettingsFile(Options& options, const RadioSettings& file);

}  // namespace glacitype

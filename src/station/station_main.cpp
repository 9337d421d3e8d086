/*
 * Turns the command line and the settings file into a running UnattendedStation and keeps it on
 * the Qt event loop until a stop signal. A bad command line ends the run with code 2 before a
 * device is made. The settings, devices, station, page and signal handlers are then built in that
 * order, each using the ones before it; as locals they go in reverse order, so the page and the
 * handlers are gone before the station they refer to.
 */
#include "station/station_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <iostream>

#include "app/command_line.h"
#include "app/device_set.h"
#include "app/signal_close.h"
#include "settings/grab_settings.h"
#include "settings/radio_settings.h"
#include "station/unattended_station.h"
#include "web/station_page.h"
#include "web/station_state.h"

namespace glacitype {
namespace {

constexpr const char* kUsage =
    "usage: glacitype station [--config FILE] [--http ADDRESS:PORT] [window options]\n"
    "Runs the station with no window: receives, records, grabs and beacons as the\n"
    "[station] section of the settings file says, and serves a read-only page\n"
    "(default 127.0.0.1:8073; --http off serves none). Events go to standard error.\n"
    "The window options (--input-device, --output-device, --rx-file, --tx-file,\n"
    "--com, ...) are those of glacitype --help.\n";

}  // namespace

int RunStation(const std::vector<std::string>& args) {
  // QCoreApplication keeps references to argc and argv, so they must outlive it; static storage
  // guarantees that.
  static int argc = 1;
  static char name[] = "glacitype";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("glacitype");

  std::string config = RadioSettingsPath();
  QStringList rest{"glacitype station"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Taken out here, so the shared parser does not see it: "--config a.ini --http off" leaves
    // "--http off" in rest. Given twice, the last FILE counts.
    if (args[i] == "--config") {
      if (i + 1 == args.size()) {
        std::cerr << "glacitype station: --config needs a FILE\n";
        return 2;
      }
      config = args[++i];
      continue;
    }
    rest << QString::fromLocal8Bit(args[i].c_str());
  }
  CommandLine commandLine = ParseCommandLine(rest);
  if (commandLine.action != CommandLineAction::Run) {
    std::cerr << "glacitype station: "
              << (commandLine.action == CommandLineAction::Error ? commandLine.message : "option not for the station")
              << '\n' << kUsage;
    return 2;
  }

  EventLog log;
  std::string warning;
  ApplySettingsFile(commandLine.options, LoadRadioSettings(config, warning));
  if (!warning.empty()) log.Line("warning: " + warning);
  std::vector<std::string> problems;
  StationSettings settings = ReadStationSettings(config, problems);
  for (const std::string& p : problems) log.Line("warning: " + p);
  // The command line wins over the file. An empty --http falls through to the file's value, so
  // "off" is the way to ask for no page.
  const std::string http = commandLine.options.http.empty() ? settings.http : commandLine.options.http;

  auto devices = MakeDevices(commandLine.options);
  UnattendedStation station(settings, *devices, log, true);
  for (const auto& [port, device] : commandLine.options.comPorts) station.program().ptt.SetComMap(port, device);
  station.Start();

  // Grabs as the [Grabs] section says; --on-grab stands for this run only.
  const auto configureGrabs = [&] {
    // Opened anew on each call, because the reload handler runs this lambda again after the file
    // was edited.
    QSettings file(QFile::decodeName(config.c_str()), QSettings::IniFormat);
    GrabSettings grabs = LoadGrabSettings(file);
    if (!commandLine.options.onGrab.empty()) grabs.onGrab = commandLine.options.onGrab;
    station.program().grabs.Configure(grabs);
    log.Line(grabs.automatic ? "grabs every " + std::to_string(grabs.intervalMinutes) + " min into " + grabs.folder
                             : "no automatic grabs");
  };
  configureGrabs();

  Program& program = station.program();
  StationPage page({&program.receiver.Image2(), &program.receiver.Image3(),
                    [&] { return StationState(program, station.form().Colour(Ctl::Label7) == clRed); },
                    [&program] { return program.grabs.Settings().folder; }});
  if (!http.empty() && http != "off") {
    std::string error;
    // Port 0 means failure, which costs only the page: the station runs on.
    if (const quint16 port = page.Listen(http, error))
      log.Line("station page on port " + std::to_string(port) + " (" + http + ")");
    else
      log.Line("warning: no station page: " + error);
  }

  SignalClose stopSignals(
      [&] {
        station.Stop();
        QCoreApplication::quit();
      },
      [&] {
        std::vector<std::string> again;
        // A reload covers the [station] and [Grabs] sections; the devices and the page's address
        // stay as they were at start.
        StationSettings reread = ReadStationSettings(config, again);
        for (const std::string& p : again) log.Line("warning: " + p);
        configureGrabs();
        station.Reload(reread);
      });
  QCoreApplication::exec();
  // Does nothing after a stop signal, which has already called Stop; it covers an event loop that
  // ended another way.
  station.Stop();
  return 0;
}

}  // namespace glacitype

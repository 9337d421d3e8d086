// The full program's entry, which the installed command executes for all
// it does not run itself: the headless subcommands grab and station first
// (no display needed), then the command line of the window program, then
// the window and its event loop. Exit code 0 after the window closes, 2 for
// a bad command line.
#include <QCoreApplication>
#include <QMessageBox>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/command_line.h"
#include "app/signal_close.h"
#include "app/tform1.h"
#include "cli/grab.h"
#include "platform/serial/line_guard.h"
#include "platform/wave/end_process.h"
#include "platform/wave/soundcard_wave.h"
#include "station/station_main.h"
#include "web/station_page.h"
#include "web/station_state.h"

namespace {

using SubcommandMain = int (*)(const std::vector<std::string>& args);

struct Subcommand {
  std::string_view name;
  SubcommandMain run;   // the arguments after the subcommand's name
};

// Headless subcommands, dispatched before any Qt application object exists.
constexpr Subcommand kSubcommands[] = {
    {"grab", glacitype::RunGrab},
    {"station", glacitype::RunStation},
};
const Subcommand* FindSubcommand(std::string_view name) {
  for (const Subcommand& s : kSubcommands)
    if (s.name == name) return &s;
  return nullptr;
}

// However the program ends up here, an open port's lines are dropped last.
[[noreturn]] void Leave(int status) {
  glacitype::serial::DropGuardedLines();
  glacitype::wave::EndProcess(status);
}

int Run(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of
  // ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // However the program ends, the window or the station, an open port's
  // lines are dropped.
  glacitype::serial::InstallLineGuard();
  if (argc > 1) {
    if (const Subcommand* sub = FindSubcommand(argv[1]))
      return sub->run(std::vector<std::string>(argv + 2, argv + argc));
  }

  glacitype::CommandLine commandLine;
  {
    // The command line is read without a display, so --help, --version and
    // mistakes need none.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName("glacitype");
    QCoreApplication::setApplicationVersion(GLACITYPE_VERSION);
    commandLine = glacitype::ParseCommandLine(QCoreApplication::arguments());
    switch (commandLine.action) {
      case glacitype::CommandLineAction::Help:
        std::cout << commandLine.message;
        return 0;
      case glacitype::CommandLineAction::Version:
        std::cout << "glacitype " << GLACITYPE_VERSION << '\n';
        return 0;
      case glacitype::CommandLineAction::ListAudioDevices:
        for (const std::string& line : glacitype::wave::ListAudioDevices()) std::printf("%s\n", line.c_str());
        return 0;
      case glacitype::CommandLineAction::Error:
        std::cerr << "glacitype: " << commandLine.message << '\n';
        return 2;
      case glacitype::CommandLineAction::Run:
        break;
    }
    glacitype::Options& options = commandLine.options;
    ApplySettingsFile(options, glacitype::LoadRadioSettings(glacitype::RadioSettingsPath(), options.settingsWarning));
  }

  // The schedule panel names weekdays and months as the user's locale does.
  std::setlocale(LC_TIME, "");
  glacitype::Application app(argc, argv);
  QApplication::setApplicationName("glacitype");
  QApplication::setApplicationVersion(GLACITYPE_VERSION);
  try {
    TForm1 form(commandLine.options);
    QObject::connect(&form, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A stop signal takes the same road as "E&xit".
    glacitype::SignalClose stopSignals([&form] { form.Exit1Click(); });
    // --http: the read-only station page, as the unattended station serves it.
    std::unique_ptr<glacitype::StationPage> page;
    if (const std::string& http = commandLine.options.http; !http.empty()) {
      glacitype::Program& program = form.program();
      const QWidget* level = form.Widget(glacitype::Ctl::Label7);
      page = std::make_unique<glacitype::StationPage>(glacitype::StationPageSource{
          &program.receiver.Image2(), &program.receiver.Image3(),
          [&program, level] {
            return glacitype::StationState(program, level->palette().color(QPalette::Window) == Qt::red);
          },
          [&program] { return program.grabs.Settings().folder; }});
      std::string error;
      if (!page->Listen(http, error)) form.Warning("No station page: " + error);
    }
    form.showMaximized();
    QApplication::exec();
  } catch (const std::exception& e) {
    // Window creation or the loop itself failed: report, then end.
    QMessageBox::critical(nullptr, "Orvane Glacitype Program", QString::fromLocal8Bit(e.what()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { Leave(Run(argc, argv)); }

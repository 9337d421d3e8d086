// The installed command. The headless commands whose code needs neither Qt
// nor the sound server run here, in a process that loads little more than
// libsndfile and libpng: a script that runs them by the hundred does not pay
// each time for loading the window's seventy libraries. For everything else
// (the window, station, grab, --help, --version, a bad command line) this
// process becomes the full program: the same PID, arguments (argv[0] too),
// environment and exit status.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/analyse.h"
#include "cli/ident.h"
#include "cli/render.h"
#include "cli/send.h"
#include "platform/serial/line_guard.h"
#include "platform/wave/end_process.h"

namespace {

struct Subcommand {
  std::string_view name;
  int (*run)(const std::vector<std::string>& args);  // the arguments after the name
};

constexpr Subcommand kSubcommands[] = {
    {"send", glacitype::RunSend},
    {"ident", glacitype::RunIdent},
    {"analyse", glacitype::RunAnalyse},
    {"render", glacitype::RunRender},
};

// One line on stderr. 127 when the full program is not there, 126 when it is
// but cannot be run, as a shell says of a command.
int CannotStart(const std::string& what, std::error_code error) {
  std::fprintf(stderr, "glacitype: cannot start %s: %s\n", what.c_str(), error.message().c_str());
  return error == std::errc::no_such_file_or_directory ? 127 : 126;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (const Subcommand& sub : kSubcommands) {
      if (sub.name != argv[1]) continue;
      // As the full program runs them: a file-size limit makes a write fail,
      // which is reported, and the line guard is in place.
      std::signal(SIGXFSZ, SIG_IGN);
      glacitype::serial::InstallLineGuard();
      const int status = sub.run(std::vector<std::string>(argv + 2, argv + argc));
      glacitype::serial::DropGuardedLines();
      glacitype::wave::EndProcess(status);
    }
  }
  // The full program lies at GLACITYPE_FULL_PROGRAM from this file's folder,
  // installed and in the build tree alike. Neither PATH nor the environment
  // is asked: nothing from outside picks what runs.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return CannotStart("the full program: /proc/self/exe", error);
  const std::string program = (self.parent_path() / GLACITYPE_FULL_PROGRAM).lexically_normal();
  execv(program.c_str(), argv);
  return CannotStart(program, std::error_code(errno, std::generic_category()));
}

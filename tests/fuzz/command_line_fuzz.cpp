// The command line: the window program's options and the arguments of each
// headless command that reads or writes files (send, ident, analyse,
// render), by the first word as the program entry takes it; "station" is
// left out, as it runs until it is stopped. The harness works in a folder of its own holding a WAV file (in.wav) and a
// recording of it (store.dat), both made by the program at start; commands
// may name them, or any other name in the folder, but no path elsewhere.
//
// Input: the arguments after the program name, each ended by a zero byte.
#include <QCoreApplication>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/analyse.h"
#include "cli/ident.h"
#include "cli/render.h"
#include "cli/send.h"
#include "fuzz/fuzz_support.h"

namespace glacitype::fuzz {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFixtures = {"in.wav", "store.dat"};

using SubcommandMain = int (*)(const std::vector<std::string>& args);
SubcommandMain FindSubcommand(const std::string& name) {
  if (name == "send") return RunSend;
  if (name == "ident") return RunIdent;
  if (name == "analyse") return RunAnalyse;
  if (name == "render") return RunRender;
  return nullptr;
}

// The folder as the run started, with the fixtures' bytes.
struct Folder {
  Folder() {
    // ident prints its counts; libFuzzer reports on standard error.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    fs::current_path(Scratch().Dir());
    FUZZ_CHECK(RunSend({"--text", "", "-o", "in.wav"}) == 0, "send");
    FUZZ_CHECK(RunAnalyse({"in.wav", "-o", "store.dat"}) == 0, "analyse");
    for (const std::string& name : kFixtures) bytes[name] = ReadFile(name);
  }

  // Names in the folder that the run did not start with.
  std::vector<std::string> Extra() const {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
      const std::string name = entry.path().filename().string();
      if (!bytes.count(name) && name != ".stderr") extra.push_back(name);
    }
    return extra;
  }
  bool FixturesIntact() const {
    for (const auto& [name, content] : bytes)
      if (ReadFile(name) != content) return false;
    return true;
  }
  void Restore() const {
    for (const std::string& name : Extra()) fs::remove_all(name);
    for (const auto& [name, content] : bytes)
      if (ReadFile(name) != content) WriteFile(name, content);
  }

  std::map<std::string, std::string> bytes;
};

// Paths outside the folder are left alone, but for the device of a
// --com NAME=DEVICE, which the command line only checks.
bool StaysInFolder(const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (w.find('/') != std::string::npos && w.rfind("COM", 0) != 0 && w.rfind("--com=", 0) != 0) return false;
  return true;
}

// A text to send of a few characters: each one is hundreds of blocks.
bool ShortTexts(const std::vector<std::string>& words) {
  for (std::size_t i = 1; i + 1 < words.size(); ++i)
    if (words[i] == "--text" && words[i + 1].size() > 4) return false;
  return true;
}

// A message quotes a wrong argument as it was given, line ends and all.
bool HasLineEnd(const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (w.find('\n') != std::string::npos) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += "'" + w + "' ";
  return s;
}

void RunSubcommand(const Folder& folder, SubcommandMain run, const std::vector<std::string>& words) {
  const std::vector<std::string> args(words.begin() + 1, words.end());
  StderrCapture err;
  const int status = run(args);
  const std::string said = err.Text();
  FUZZ_CHECK(status == 0 || status == 2, Joined(words) + "exit " + std::to_string(status));
  if (status == 2) {
    FUZZ_CHECK(OneLine(said) || HasLineEnd(words), Joined(words) + "said: " + said);
    FUZZ_CHECK(folder.Extra().empty(), Joined(words) + "left " + folder.Extra().front());
    FUZZ_CHECK(folder.FixturesIntact(), Joined(words) + "changed a file and failed");
  } else {
    // Only the output is new: no temporary file is left beside it.
    for (const std::string& name : folder.Extra())
      FUZZ_CHECK(std::find(args.begin(), args.end(), name) != args.end(), Joined(words) + "left " + name);
  }
}

void ParseWindowCommandLine(const Folder& folder, const std::vector<std::string>& words) {
  QStringList arguments{"glacitype"};
  for (const std::string& w : words) arguments << QString::fromLocal8Bit(w.data(), static_cast<qsizetype>(w.size()));
  const CommandLine parsed = ParseCommandLine(arguments);
  if (parsed.action == CommandLineAction::Error && !HasLineEnd(words))
    FUZZ_CHECK(OneLine(parsed.message + "\n"), Joined(words) + "said: " + parsed.message);
  FUZZ_CHECK(folder.Extra().empty() && folder.FixturesIntact(), Joined(words) + "touched the folder");
}

}  // namespace
}  // namespace glacitype::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glacitype;
  using namespace glacitype::fuzz;
  static int argc = 1;
  static char name[] = "glacitype";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static const Folder folder;

  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (!word.empty()) words.push_back(word);
  if (!StaysInFolder(words) || !ShortTexts(words)) return 0;

  if (SubcommandMain run = words.empty() ? nullptr : FindSubcommand(words[0]))
    RunSubcommand(folder, run, words);
  else
    ParseWindowCommandLine(folder, words);
  folder.Restore();
  return 0;
}

// Where the headless commands write and what they read: an output goes onto
// a new name or a regular file only, "-" is standard output, the input is
// never overwritten, and an input that is not a regular file is refused at
// once instead of hanging or reading as nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli/analyse.h"
#include "cli/ident.h"
#include "cli/render.h"
#include "cli/send.h"
#include "common/audio_block.h"
#include "platform/wave/wav_file.h"
#include "recording/store_files.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct Outcome {
  int rc = 0;
  std::string out, err;
};

// Each command with its input in the test's folder (which is also the
// working folder, so a stray "-" file or temporary would show there).
class CommandPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // A FIFO opened with no writer blocks for ever: a hang ends this test
    // program instead of the whole run.
    ::alarm(20);
    ASSERT_EQ(::getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(::chdir(scratch_.Dir().c_str()), 0);
    std::string error;
    ASSERT_TRUE(wave::WriteWav("in.wav", std::vector<std::int16_t>(3 * kBlockSamples, 300), error)) << error;
    testing::WriteStore("in.dat", std::vector<SpectrumColumn>(28, testing::Filled(4000.0f)));
  }
  void TearDown() override {
    ::alarm(0);
    ASSERT_EQ(::chdir(previous_), 0);
  }

  using Command = std::function<int(const std::string& out)>;
  struct Named {
    const char* name;
    Command run;
  };
  static std::vector<Named> Commands() {
    return {
        {"send", [](const std::string& o) { return RunSend({"--text", "E", "-o", o}); }},
        {"ident", [](const std::string& o) { return RunIdent({"--callsign", "Q0ABC", "-o", o}); }},
        {"analyse", [](const std::string& o) { return RunAnalyse({"in.wav", "-o", o}); }},
        {"render", [](const std::string& o) { return RunRender({"in.dat", "--channel", "13", "-o", o}); }},
    };
  }

  static Outcome Run(const std::function<int()>& command) {
    Outcome o;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    o.rc = command();
    o.err = ::testing::internal::GetCapturedStderr();
    o.out = ::testing::internal::GetCapturedStdout();
    return o;
  }

  static void ExpectOneLineRefusal(const Outcome& o) {
    EXPECT_EQ(o.rc, 2);
    ASSERT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  }

  ScratchDir scratch_;
  char previous_[4096] = {};
};

// Targets that exist and are not regular files: each is refused with one
// line and exit 2, and is still there as it was, with nothing left beside it.
TEST_F(CommandPaths, NonRegularTargetsAreRefusedAndLeftAlone) {
  std::ofstream("victim") << "keep me";
  struct Target {
    const char* name;
    std::function<bool()> make;   // false: this machine cannot make it
    mode_t type;
  };
  const Target targets[] = {
      {"symlink", [] { return ::symlink("victim", "target") == 0; }, S_IFLNK},
      {"fifo", [] { return ::mkfifo("target", 0644) == 0; }, S_IFIFO},
      {"directory", [] { return ::mkdir("target", 0755) == 0; }, S_IFDIR},
      // A full device: every write fails.
      {"device", [] { return ::mknod("target", S_IFCHR | 0666, makedev(1, 7)) == 0; }, S_IFCHR},
  };
  for (const Target& t : targets) {
    for (const Named& c : Commands()) {
      SCOPED_TRACE(std::string(c.name) + " onto a " + t.name);
      fs::remove_all("target");
      if (!t.make()) {
        ASSERT_EQ(errno, EPERM) << "cannot make the " << t.name;
        continue;
      }
      const auto before = Names(".");
      const Outcome o = Run([&] { return c.run("target"); });
      ExpectOneLineRefusal(o);
      struct stat st {};
      ASSERT_EQ(::lstat("target", &st), 0) << "the target is gone";
      EXPECT_EQ(st.st_mode & S_IFMT, t.type);
      EXPECT_EQ(ReadAll("victim"), "keep me");
      EXPECT_EQ(Names("."), before);
    }
  }
}

// "-o -" writes the very bytes the command writes to a file, and only them.
TEST_F(CommandPaths, DashIsStandardOutput) {
  for (const Named& c : Commands()) {
    SCOPED_TRACE(c.name);
    const Outcome file = Run([&] { return c.run("file.out"); });
    ASSERT_EQ(file.rc, 0) << file.err;
    const Outcome dash = Run([&] { return c.run("-"); });
    ASSERT_EQ(dash.rc, 0) << dash.err;
    EXPECT_EQ(dash.out, ReadAll("file.out"));
    EXPECT_FALSE(fs::exists("-"));
    EXPECT_EQ(Names("."), (std::set<std::string>{"file.out", "in.dat", "in.wav"}));
  }
}

// Writing over the recording being read would destroy it: refused, also
// through a second name of the same file.
TEST_F(CommandPaths, TheInputIsNeverTheOutput) {
  ASSERT_EQ(::link("in.wav", "also.wav"), 0);
  ASSERT_EQ(::link("in.dat", "also.dat"), 0);
  const std::string wav = ReadAll("in.wav"), dat = ReadAll("in.dat");
  const std::vector<std::vector<std::string>> analyse = {{"in.wav", "-o", "in.wav"},
                                                         {"in.wav", "-o", "also.wav"}};
  for (const auto& args : analyse) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ExpectOneLineRefusal(Run([&] { return RunAnalyse(args); }));
  }
  const std::vector<std::vector<std::string>> render = {{"in.dat", "--overview", "-o", "in.dat"},
                                                        {"in.dat", "--overview", "-o", "also.dat"}};
  for (const auto& args : render) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ExpectOneLineRefusal(Run([&] { return RunRender(args); }));
  }
  EXPECT_EQ(ReadAll("in.wav"), wav);
  EXPECT_EQ(ReadAll("in.dat"), dat);
}

// A FIFO or a folder as input: one line and exit 2 at once, no output.
TEST_F(CommandPaths, InputsThatAreNotRegularFilesAreRefused) {
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  const std::vector<std::vector<std::string>> analyse = {{"fifo", "-o", "out"}, {"folder", "-o", "out"}};
  const std::vector<std::vector<std::string>> render = {{"fifo", "--overview", "-o", "out"},
                                                        {"folder", "--overview", "-o", "out"}};
  for (const auto& args : analyse) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome o = Run([&] { return RunAnalyse(args); });
    ExpectOneLineRefusal(o);
    EXPECT_NE(o.err.find("not a regular file"), std::string::npos) << o.err;
  }
  for (const auto& args : render) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome o = Run([&] { return RunRender(args); });
    ExpectOneLineRefusal(o);
    EXPECT_NE(o.err.find("not a regular file"), std::string::npos) << o.err;
  }
  EXPECT_FALSE(fs::exists("out"));
}

}  // namespace
}  // namespace glacitype

// PTT through Hamlib against a real rigctld with the dummy rig, reached as
// Hamlib's NET rigctl model: what rigctld itself reports after every step,
// a rigctld that goes away, and the rigs that cannot be opened. Hamlib
// itself is loaded only when it is needed, and a broken one is an error.
#include "platform/rig/hamlib_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/serial/line_guard.h"

#include "support/rigctld.h"

namespace glacitype::rig {
namespace {

using serial::PttReading;

// Whether Hamlib's library is in this process's memory.
bool HamlibMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/libhamlib.so") != std::string::npos) return true;
  }
  return false;
}

RigSetup NetRig(const Rigctld& rigctld) {
  RigSetup setup;
  setup.model = 2;
  setup.device = rigctld.Address();
  return setup;
}

TEST(HamlibLinesTest, PttFollowsEveryCallAndCloseDropsIt) {
  Rigctld rigctld;
  ASSERT_TRUE(rigctld.Answers());
  HamlibLines lines(NetRig(rigctld));
  std::string error;
  ASSERT_TRUE(lines.Open("COM2", error)) << error;
  EXPECT_FALSE(lines.HasKeyLine());
  EXPECT_EQ(rigctld.Ptt(), 0);
  EXPECT_EQ(lines.ReadPtt(), PttReading::Off);

  ASSERT_TRUE(lines.SetRts(true));
  EXPECT_EQ(rigctld.Ptt(), 1);
  EXPECT_EQ(lines.ReadPtt(), PttReading::On);
  EXPECT_FALSE(lines.SetDtr(true)) << "a rig has no keying line";
  ASSERT_TRUE(lines.SetRts(false));
  EXPECT_EQ(rigctld.Ptt(), 0);
  // The dummy rig's dial.
  EXPECT_GT(lines.ReadFrequency(), 0.0);

  // Closed while keyed: the rig is unkeyed first.
  ASSERT_TRUE(lines.SetRts(true));
  lines.Close();
  EXPECT_FALSE(lines.IsOpen());
  EXPECT_EQ(rigctld.Ptt(), 0);
}

TEST(HamlibLinesTest, RigctldGoneIsNoticedByTheNextCall) {
  Rigctld rigctld;
  HamlibLines lines(NetRig(rigctld));
  std::string error;
  ASSERT_TRUE(lines.Open("COM2", error)) << error;
  ASSERT_TRUE(lines.SetRts(true));
  rigctld.Kill();
  EXPECT_EQ(lines.ReadPtt(), PttReading::Lost);
  EXPECT_FALSE(lines.SetRts(false));
  EXPECT_EQ(lines.ReadFrequency(), 0.0);
  lines.Close();
}

// A program that dies keyed: the crash handler's drop, on the descriptor
// alone, unkeys the rig.
TEST(HamlibLinesTest, CrashHandlerUnkeysTheRig) {
  Rigctld rigctld;
  EXPECT_EXIT(
      {
        HamlibLines lines(NetRig(rigctld));
        std::string error;
        if (!lines.Open("COM2", error) || !lines.SetRts(true) || rigctld.Ptt() != 1) std::_Exit(3);
        serial::InstallLineGuard();
        serial::ArmLineGuard(lines.EmergencyDrop());
        std::abort();
      },
      testing::KilledBySignal(SIGABRT), "");
  EXPECT_EQ(rigctld.Ptt(), 0);
}

TEST(HamlibLinesTest, RigsThatCannotBeOpenedSayWhy) {
  std::string freePort;
  {
    Rigctld gone;
    freePort = gone.Address();
  }
  struct Row {
    RigSetup setup;
    const char* error;
  };
  const Row rows[] = {
      {{false, 2, freePort, 0, 3}, ""},                          // nothing listens there
      {{false, 999999, "", 0, 3}, "Hamlib knows no rig model 999999"},
      {{true, 0, "/nonexistent/hidraw0", 0, 3}, ""},             // no such CM108
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setup.device);
    HamlibLines lines(row.setup);
    std::string error;
    EXPECT_FALSE(lines.Open("COM2", error));
    EXPECT_FALSE(lines.IsOpen());
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_FALSE(lines.SetRts(true));
    EXPECT_EQ(lines.ReadPtt(), PttReading::Lost);
  }
}

TEST(HamlibLinesTest, ModelListHoldsHamlibsOwnRigsByMaker) {
  const std::vector<RigModel> models = ListRigModels();
  ASSERT_GT(models.size(), 100u);
  auto has = [&](int model, const char* name) {
    return std::any_of(models.begin(), models.end(),
                       [&](const RigModel& m) { return m.model == model && m.name == name; });
  };
  EXPECT_TRUE(has(1, "Dummy"));
  EXPECT_TRUE(has(2, "NET rigctl"));
  EXPECT_TRUE(std::is_sorted(models.begin(), models.end(), [](const RigModel& a, const RigModel& b) {
    return a.maker != b.maker ? a.maker < b.maker : a.name < b.name;
  }));
}

// Hamlib and its relocated rig tables cost megabytes of memory that a
// station keying by a serial line never uses: the library comes in when a
// rig is opened or the model list is asked for, not before. Each case runs
// in a program started afresh (a threadsafe death test re-executes it).
TEST(HamlibLinesTest, HamlibIsLoadedOnlyForAnOpenRigOrTheModelList) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* what;
    void (*step)();
    const char* mapped;   // before the step, after it
  };
  const Row rows[] = {
      {"a rig set up, not opened", [] { HamlibLines lines(RigSetup{}); }, "mapped 0 0"},
      {"the model list", [] { ListRigModels(); }, "mapped 0 1"},
      {"a rigctld's dummy rig opened",
       [] {
         Rigctld rigctld;
         HamlibLines lines(NetRig(rigctld));
         std::string error;
         if (lines.Open("COM2", error)) return;
         std::fprintf(stderr, "not opened: %s\n", error.c_str());
         std::_Exit(3);
       },
       "mapped 0 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(
        {
          const bool before = HamlibMapped();
          row.step();
          std::fprintf(stderr, "mapped %d %d\n", before, HamlibMapped());
          std::_Exit(0);
        },
        testing::ExitedWithCode(0), row.mapped);
  }
}

// A libhamlib.so.4 that lacks Hamlib's functions, found first on the
// library path: the rig cannot be opened and says why, the model list is
// empty, and nothing crashes.
TEST(HamlibLinesTest, AnIncompleteHamlibIsAnErrorNotACrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv("LD_LIBRARY_PATH", GLACITYPE_INCOMPLETE_HAMLIB_DIR, 1);
  EXPECT_EXIT(
      {
        HamlibLines lines(RigSetup{});
        std::string error;
        const bool opened = lines.Open("COM2", error);
        std::fprintf(stderr, "opened %d, %zu models; %s\n", opened, ListRigModels().size(), error.c_str());
        std::_Exit(0);
      },
      testing::ExitedWithCode(0),
      "opened 0, 0 models; Hamlib \\(libhamlib\\.so\\.4\\) cannot be loaded: .*undefined symbol");
  ::unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
}  // namespace glacitype::rig

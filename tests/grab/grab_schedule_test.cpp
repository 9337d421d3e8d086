/*
 * Checks when an automatic grab falls due and what writing one does to the grab folder. Each test
 * builds a rig with a scratch folder, a command that records its calls and a log kept in memory,
 * then drives the schedule with made-up times. Due is asked block by block and depends on the
 * times it was asked before, so the order of those calls matters. Write returns the path of the
 * dated file, renews latest.png, removes old grabs and starts the command, or logs why it did not.
 */
#include "grab/grab_schedule.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "grab/column_times.h"
#include "grab/grab_files.h"
#include "platform/clock/date_time.h"
#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

// The day comes first here and has no default, since these tests span several days.
TimeStamp Utc(int day, int h, int m, int s = 0) { return ToTimeStamp({2026, 12, day, h, m, s, 0}); }

// Stands in for the real command: Start notes program and argument joined by a space and leaves
// running alone, so two writes in a row both start it unless a test sets the flag.
class FakeCommand : public GrabCommand {
 public:
  bool Running() const override { return running; }
  void Start(const std::string& program, const std::string& argument) override {
    calls.push_back(program + " " + argument);
  }
  bool running = false;
  std::vector<std::string> calls;
};

// The schedule holds on to command and a lambda that captures this, so it is declared last, after
// what it uses, and the rig must stay where it was built.
struct ScheduleRig {
  ScheduleRig() {
    // The interval keeps its default, ten minutes by the times the first test expects.
    GrabSettings s;
    s.automatic = true;
    s.folder = dir.Path("grabs");
    s.onGrab = "/usr/local/bin/upload";
    schedule.Configure(s);
  }
  // A small grab whose last column is at last.
  Grab MakeGrab(TimeStamp last, std::uint32_t colour) {
    // The colour fills the whole picture, so a test can tell one grab from the next by a single
    // pixel.
    Grab g;
    g.picture = PixelSurface(3, 2, colour);
    g.labels.last = last;
    g.texts = {{"Author", "Q0ABC"}};
    return g;
  }
  ScratchDir dir;
  FakeCommand command;
  std::vector<std::string> log;
  GrabSchedule schedule{command, [this](const std::string& line) { log.push_back(line); }};
};

// A file that cannot be opened reads as an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GrabSchedule, DueAtEveryWholeIntervalOfBlockTime) {
  ScheduleRig rig;
  // Blocks from 07:08:00 for 25 minutes.
  std::vector<std::string> due;
  // The file name drops the seconds, so the first block after 07:10:00 gives 0710Z. A second true
  // answer within the same ten minutes would show up as a repeated name.
  for (std::int64_t n = 0; BlockTime(Utc(22, 7, 8), n) < Utc(22, 7, 33); ++n) {
    const TimeStamp t = BlockTime(Utc(22, 7, 8), n);
    if (rig.schedule.Due(t)) due.push_back(GrabFileName("Q0ABC", t));
  }
  EXPECT_EQ(due, (std::vector<std::string>{"Q0ABC_20261222T0710Z.png", "Q0ABC_20261222T0720Z.png",
                                           "Q0ABC_20261222T0730Z.png"}));

  // Turned on in the middle of an interval: nothing at once.
  GrabSettings s = rig.schedule.Settings();
  // With 15 minutes, 07:44:59 still belongs to the quarter hour begun at 07:30, and 07:45 opens
  // the next.
  s.intervalMinutes = 15;
  rig.schedule.Configure(s);
  EXPECT_FALSE(rig.schedule.Due(Utc(22, 7, 44, 59)));
  EXPECT_TRUE(rig.schedule.Due(Utc(22, 7, 45)));
  // A clock set back an hour counts again from there.
  EXPECT_FALSE(rig.schedule.Due(Utc(22, 6, 50)));
  // 07:00 is earlier than the grab at 07:45, yet due, because the call at 06:50 moved the count
  // back.
  EXPECT_TRUE(rig.schedule.Due(Utc(22, 7, 0)));
  // Off: never due; unknown times never either.
  s.automatic = false;
  rig.schedule.Configure(s);
  EXPECT_FALSE(rig.schedule.Due(Utc(22, 7, 0)));
  EXPECT_FALSE(rig.schedule.Due(Utc(22, 8, 0)));
  s.automatic = true;
  rig.schedule.Configure(s);
  // A stamp of 0 means no time, even with the schedule on again.
  EXPECT_FALSE(rig.schedule.Due(0));
}

TEST(GrabSchedule, WritesTheGrabAndReplacesLatestByRename) {
  ScheduleRig rig;
  const std::string first = rig.schedule.Write(rig.MakeGrab(Utc(22, 7, 10, 0), 0x000000), "Q0ABC/P", Utc(22, 7, 10));
  // The slash in the station name becomes a hyphen; left in, it would name a subfolder. Write also
  // has to create grabs, which the test does not do.
  EXPECT_EQ(first, rig.dir.Path("grabs/Q0ABC-P_20261222T0710Z.png"));
  const std::string latest = rig.dir.Path("grabs/latest.png");
  EXPECT_EQ(Bytes(latest), Bytes(first));
  struct stat before {};
  ASSERT_EQ(stat(latest.c_str(), &before), 0);
  // An uploader reading the old latest.png keeps reading a whole file.
  std::ifstream reader(latest, std::ios::binary);
  // The reader opened above keeps the old file alive, so its inode number cannot be reused and the
  // comparison below is sound.
  const std::string second = rig.schedule.Write(rig.MakeGrab(Utc(22, 7, 20, 0), 0xFFFFFF), "Q0ABC/P", Utc(22, 7, 20));
  struct stat after {};
  ASSERT_EQ(stat(latest.c_str(), &after), 0);
  // A new inode shows that latest.png was replaced and not rewritten in place.
  EXPECT_NE(before.st_ino, after.st_ino);
  // Read only now, after the replacement, and still the whole first grab.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), Bytes(first));
  EXPECT_EQ(Bytes(latest), Bytes(second));
  EXPECT_EQ(testing::ReadPng(latest).At(0, 0), 0xFFFFFFu);
  for (const auto& e : fs::directory_iterator(rig.dir.Path("grabs")))
    EXPECT_NE(e.path().extension(), ".part") << e.path();
  // The command is given the dated file, not latest.png, once for each write.
  EXPECT_EQ(rig.command.calls, (std::vector<std::string>{"/usr/local/bin/upload " + first,
                                                         "/usr/local/bin/upload " + second}));
}

TEST(GrabSchedule, AStillRunningCommandIsNotStartedAgain) {
  ScheduleRig rig;
  rig.command.running = true;
  const std::string path = rig.schedule.Write(rig.MakeGrab(Utc(22, 7, 10), 0), "Q0ABC", Utc(22, 7, 10));
  EXPECT_TRUE(rig.command.calls.empty());
  // Only the command is skipped: Write still returns a path, and the log line names it.
  EXPECT_EQ(rig.log.back(), "The grab command is still running; not started for " + path);
}

TEST(GrabSchedule, RetentionRemovesOnlyOurOwnOldGrabs) {
  ScheduleRig rig;
  const fs::path folder = rig.dir.Path("grabs");
  fs::create_directories(folder);
  // Thirty days before 22 December 00:00 is 22 November 00:00, so 21 November 23:59 is one minute
  // too old. The age comes from the name, as the files themselves are new, and grabs of another
  // station go too.
  const std::vector<std::string> gone = {"Q0ABC_20261121T2359Z.png", "G4XYZ-P_20250101T0000Z.png"};
  // Each of the others fails the name pattern in one way: an extra suffix, no time, capitals in
  // the extension, a space in the station name, month 13.
  const std::vector<std::string> kept = {"Q0ABC_20261122T0000Z.png",      // exactly 30 days
                                         "Q0ABC_20261101T0000Z.png.bak", "holiday_20261101.png",
                                         "Q0ABC_20261101T0000Z.PNG",      "Q0 ABC_20261101T0000Z.png",
                                         "Q0ABC_20261301T0000Z.png",      "notes.txt"};
  for (const auto& name : gone) std::ofstream(folder / name) << "x";
  for (const auto& name : kept) std::ofstream(folder / name) << "x";
  fs::create_directories(folder / "Q0ABC_20261101T0000Z.png");   // a folder, not a grab
  // Old grabs are cleared as part of Write, counted from the time passed last.
  rig.schedule.Write(rig.MakeGrab(Utc(22, 0, 0), 0), "Q0ABC", Utc(22, 0, 0));
  for (const auto& name : gone) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_TRUE(fs::is_directory(folder / "Q0ABC_20261101T0000Z.png"));
  EXPECT_TRUE(fs::exists(folder / "Q0ABC_20261222T0000Z.png"));
}

TEST(GrabSchedule, AFolderThatCannotBeWrittenIsLoggedAndNothingRuns) {
  ScheduleRig rig;
  // A plain file where a folder is needed makes creating file/grabs fail, whatever rights the test
  // runs with.
  std::ofstream(rig.dir.Path("file")) << "x";
  GrabSettings s = rig.schedule.Settings();
  s.folder = rig.dir.Path("file/grabs");
  rig.schedule.Configure(s);
  EXPECT_EQ(rig.schedule.Write(rig.MakeGrab(Utc(22, 7, 10), 0), "Q0ABC", Utc(22, 7, 10)), "");
  ASSERT_FALSE(rig.log.empty());
  // rfind from position 0 tests the start of the line; the reason that follows is left open.
  EXPECT_EQ(rig.log.back().rfind("Grab not written: ", 0), 0u) << rig.log.back();
  EXPECT_TRUE(rig.command.calls.empty());
}

}  // namespace
}  // namespace glacitype

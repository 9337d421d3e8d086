// The [station] section as the station reads it: the values of a good
// section, and one line naming each value that cannot be used, which is
// left at its default.
#include "station/station_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace glacitype {
namespace {

struct Read {
  StationSettings settings;
  std::vector<std::string> problems;
};

// "DIR" in the section stands for the test's own folder.
Read ReadSection(const ScratchDir& dir, std::string section) {
  for (std::size_t at; (at = section.find("DIR")) != std::string::npos;) section.replace(at, 3, dir.Dir().string());
  const std::string path = dir.Path("glacitype.conf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(path) << "[station]\n" << section;
  Read r;
  r.settings = ReadStationSettings(path, r.problems);
  return r;
}

TEST(StationSettings, AGoodSectionIsReadWhole) {
  ScratchDir dir;
  const Read r = ReadSection(dir,
                             "BeaconText=QRSS DE Q0ABC\nBeaconEvery=30\nBeaconAt=5\nBeaconFor=10\n"
                             "Recordings=06:00-06:40, 18:00-18:40\nFolder=DIR\nHttp=127.0.0.1:8074\n");
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  EXPECT_EQ(r.settings.beaconText, "QRSS DE Q0ABC");
  EXPECT_EQ(r.settings.beacon.everyMinutes, 30);
  EXPECT_EQ(r.settings.beacon.atMinute, 5);
  EXPECT_EQ(r.settings.beacon.forMinutes, 10);
  ASSERT_EQ(r.settings.recordings.size(), 2u);
  // Times are kept as minutes of the day: 18:00 is 1080 and 18:40 is 1120. Looking at the second
  // window also shows that the blank after the comma is accepted.
  EXPECT_EQ(r.settings.recordings[1].startMinute, 18 * 60);
  EXPECT_EQ(r.settings.recordings[1].stopMinute, 18 * 60 + 40);
  EXPECT_EQ(r.settings.folder, dir.Dir().string());
  EXPECT_EQ(r.settings.http, "127.0.0.1:8074");
}

struct BadValue {
  const char* section;
  const char* problem;  // "DIR" stands for the test's folder
};

class StationSettingsBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(StationSettingsBadValue, IsNamedAndLeftAtItsDefault) {
  ScratchDir dir;
  // This gives the case "Folder=DIR/file" a path that exists but is no folder, as against
  // "DIR/missing", which does not exist at all.
  std::ofstream(dir.Path("file")) << "not a folder";
  const Read r = ReadSection(dir, GetParam().section);
  std::string problem = GetParam().problem;
  // The expected line gets the same replacement as the section, because the folder's name is known
  // only once the test runs.
  for (std::size_t at; (at = problem.find("DIR")) != std::string::npos;) problem.replace(at, 3, dir.Dir().string());
  // Exactly one problem is allowed, so a value reported twice fails too. It has to be an ASSERT,
  // as the next check reads the first element.
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], problem);
  // Each case's value, where it was read, is the default again.
  const StationSettings defaults;
  // In the case with BeaconFor=20, the 10 of BeaconEvery is valid by itself, yet the default is
  // expected here: a beacon longer than its interval leaves no repeat.
  EXPECT_EQ(r.settings.beacon.everyMinutes, defaults.beacon.everyMinutes);
  EXPECT_EQ(r.settings.beacon.atMinute, defaults.beacon.atMinute);
  EXPECT_EQ(r.settings.folder, defaults.folder);
}

// Each section holds one mistake and the exact line it must give. BeaconAt=60 is the first value
// past its range, and of the two recording windows only the second, bad one is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, StationSettingsBadValue,
    ::testing::Values(
        BadValue{"BeaconEvery=abc\n", "[station] BeaconEvery must be a whole number from 0 to 1440, not \"abc\""},
        BadValue{"BeaconAt=60\n", "[station] BeaconAt must be a whole number from 0 to 59, not \"60\""},
        BadValue{"BeaconEvery=10\nBeaconFor=20\n",
                 "[station] BeaconFor must not be longer than BeaconEvery: no repeating beacon"},
        BadValue{"Recordings=06:00-06:40, 25:00-26:00\n", "[station] Recordings: \"25:00-26:00\" is not HH:MM-HH:MM"},
        BadValue{"Folder=\n", "[station] Folder \"\" is not a folder; the working folder is used"},
        BadValue{"Folder=DIR/missing\n", "[station] Folder \"DIR/missing\" is not a folder; the working folder is used"},
        BadValue{"Folder=DIR/file\n", "[station] Folder \"DIR/file\" is not a folder; the working folder is used"}));

}  // namespace
}  // namespace glacitype

// The grab settings in the per-user settings file: defaults, what is saved
// reads back, values out of range are brought in, and the radio's and the
// grabs' groups never wipe each other.
#include <gtest/gtest.h>

#include <QSettings>

#include <fstream>
#include <string>

#include "settings/grab_settings.h"
#include "settings/radio_settings.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

GrabSettings Load(const std::string& path) {
  // A new QSettings per call means the values come through the file at path, not from an object an
  // earlier Save filled.
  QSettings file(QString::fromStdString(path), QSettings::IniFormat);
  return LoadGrabSettings(file);
}

void Save(const std::string& path, const GrabSettings& s) {
  // The local QSettings writes its pending changes when it is destroyed on return, so a following
  // load by either settings module finds them.
  QSettings file(QString::fromStdString(path), QSettings::IniFormat);
  SaveGrabSettings(file, s);
}

TEST(GrabSettingsTest, DefaultsRoundTripAndRanges) {
  ScratchDir dir;
  const std::string path = dir.Path("glacitype.conf");
  const GrabSettings none = Load(path);
  EXPECT_FALSE(none.automatic);
  EXPECT_EQ(none.intervalMinutes, 10);
  EXPECT_EQ(none.keepDays, 30);
  EXPECT_EQ(none.folder, DefaultGrabFolder());
  // The suffix is 19 characters long, and only it is compared because the leading folders depend
  // on the user.
  EXPECT_EQ(none.onGrab, "");
  EXPECT_EQ(DefaultGrabFolder().substr(DefaultGrabFolder().size() - 19), "/Pictures/Glacitype");

  // Every field differs from its default, so one that was not saved would show up below. The
  // folder holds a semicolon, which starts a comment in INI text unless the value is quoted.
  const GrabSettings mine = {true, 5, "/srv/grabs; x", 7, "/home/me/bin/upload grab"};
  Save(path, mine);
  const GrabSettings back = Load(path);
  EXPECT_TRUE(back.automatic);
  EXPECT_EQ(back.intervalMinutes, 5);
  EXPECT_EQ(back.folder, "/srv/grabs; x");
  EXPECT_EQ(back.keepDays, 7);
  EXPECT_EQ(back.onGrab, "/home/me/bin/upload grab");

  // The temporary stream truncates the file and closes at the end of the statement, before Load
  // opens it. An interval of 0 must become the minimum, not the default 10.
  std::ofstream(path) << "[Grabs]\nIntervalMinutes=0\nKeepDays=99999\n";
  EXPECT_EQ(Load(path).intervalMinutes, kMinGrabInterval);
  EXPECT_EQ(Load(path).keepDays, kMaxKeepDays);
}

TEST(GrabSettingsTest, RadioAndGrabSettingsShareTheFile) {
  ScratchDir dir;
  const std::string path = dir.Path("glacitype.conf");
  GrabSettings grabs;
  grabs.automatic = true;
  grabs.folder = "/srv/grabs";
  Save(path, grabs);
  std::string warning, error;
  EXPECT_EQ(LoadRadioSettings(path, warning), RadioSettings{});
  EXPECT_EQ(warning, "") << "a file with only grab settings is a good file";

  RadioSettings radio;
  radio.rigModel = 3073;
  ASSERT_TRUE(SaveRadioSettings(path, radio, error)) << error;
  EXPECT_TRUE(Load(path).automatic);
  EXPECT_EQ(Load(path).folder, "/srv/grabs");
  // Now the other direction: the grabs are saved over a file that already holds the radio's group,
  // and rigModel must survive.
  grabs.intervalMinutes = 20;
  Save(path, grabs);
  EXPECT_EQ(LoadRadioSettings(path, warning).rigModel, 3073);
  EXPECT_EQ(Load(path).intervalMinutes, 20);
}

}  // namespace
}  // namespace glacitype

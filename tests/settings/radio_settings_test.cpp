// The per-user radio and sound settings file: what is written is read back,
// the write replaces the file whole, and a broken file gives one warning
// and defaults.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/radio_settings.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

RadioSettings Changed() {
  RadioSettings s;
  s.ptt = PttMethod::Cm108;
  s.rigModel = 3073;
  s.rigDevice = "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0";
  s.rigSpeed = 19200;
  s.cm108Gpio = 4;
  s.invertRts = true;
  s.invertDtr = true;
  s.inputDevice = "USB Audio CODEC";
  s.outputDevice = "Monitor of Built-in";
  return s;
}

TEST(RadioSettingsTest, WrittenSettingsReadBackInANewFolder) {
  ScratchDir dir;
  const std::string path = dir.Path("Glacitype/glacitype.conf");
  std::string warning = "stale", error;
  EXPECT_EQ(LoadRadioSettings(path, warning), RadioSettings{});
  EXPECT_EQ(warning, "") << "a missing file is no fault";

  ASSERT_TRUE(SaveRadioSettings(path, Changed(), error)) << error;
  EXPECT_EQ(LoadRadioSettings(path, warning), Changed());
  EXPECT_EQ(warning, "");

  // The second write goes to a new file renamed over the first, leaves
  // nothing else in the folder, and keeps the file's other groups.
  std::ofstream(path, std::ios::app) << "[Grabs]\nEvery=10\n";
  const ino_t before = Inode(path);
  ASSERT_TRUE(SaveRadioSettings(path, RadioSettings{}, error)) << error;
  EXPECT_NE(Inode(path), before);
  EXPECT_EQ(LoadRadioSettings(path, warning), RadioSettings{});
  std::ifstream kept(path);
  const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Grabs]\nEvery=10"), std::string::npos) << text;
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path("Glacitype"))) ++files;
  EXPECT_EQ(files, 1);
}

TEST(RadioSettingsTest, UnwritablePlaceIsReported) {
  ScratchDir dir;
  WriteFile(dir.Path("file"), "x");
  std::string error;
  EXPECT_FALSE(SaveRadioSettings(dir.Path("file/glacitype.conf"), Changed(), error));
  EXPECT_NE(error.find("file/glacitype.conf"), std::string::npos) << error;
}

TEST(RadioSettingsTest, BrokenFileGivesOneWarningAndDefaults) {
  struct Row {
    const char* text;
    RadioSettings expected;
  };
  RadioSettings catKept;
  catKept.ptt = PttMethod::Cat;
  RadioSettings speedKept;
  speedKept.rigSpeed = 4800;
  RadioSettings invertKept;
  invertKept.invertDtr = true;
  const Row rows[] = {
      // Not an INI file at all: everything is the default.
      {"Ptt cat\nno sections here\n", RadioSettings{}},
      {"[Radio\nPtt=cat\n", RadioSettings{}},
      {"Ptt cat\nfoo\n", RadioSettings{}},
      // One bad value: its default, the rest as written.
      {"[Radio]\nPtt=morse\nRigSpeed=4800\n", speedKept},
      {"[Radio]\nPtt=cat\nRigSpeed=fast\n", catKept},
      {"[Radio]\nPtt=cat\nRigModel=0\n", catKept},
      {"[Radio]\nPtt=cat\nCm108Gpio=9\n", catKept},
      {"[Radio]\nInvertRts=maybe\nInvertDtr=true\n", invertKept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ScratchDir dir;
    const std::string path = dir.Path("glacitype.conf");
    WriteFile(path, row.text);
    std::string warning;
    EXPECT_EQ(LoadRadioSettings(path, warning), row.expected);
    EXPECT_NE(warning.find(path), std::string::npos) << warning;
    EXPECT_EQ(warning.find("\n\n"), std::string::npos);
  }
}

TEST(RadioSettingsTest, FileOfThisUserFollowsTheConfigFolder) {
  ScratchDir dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir.Dir().c_str(), 1);
  EXPECT_EQ(RadioSettingsPath(), dir.Path("Glacitype/glacitype.conf"));
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(RadioSettingsTest, OverridesWinFieldByField) {
  RadioOverrides o;
  o.ptt = PttMethod::Cat;
  o.rigDevice = "127.0.0.1:4532";
  o.invertRts = true;
  RadioSettings expected = Changed();
  expected.ptt = PttMethod::Cat;
  expected.rigDevice = "127.0.0.1:4532";
  EXPECT_EQ(ApplyOverrides(Changed(), o), expected);
  // An unset switch does not clear what the file says.
  EXPECT_EQ(ApplyOverrides(Changed(), RadioOverrides{}), Changed());
}

}  // namespace
}  // namespace glacitype

namespace glacitype {
namespace {

// The file is shared: the station's section and the grabs' live beside the
// radio's, and saving the radio settings must keep them.
TEST(RadioSettingsTest, SavingKeepsTheOtherSectionsOfTheFile) {
  ScratchDir dir;
  const std::string path = dir.Path("glacitype.conf");
  WriteFile(path, "[station]\nBeaconText=CQ DE Q0ABC\nBeaconEvery=10\n\n[Grabs]\nEvery=10\n");
  std::string warning = "stale", error;
  EXPECT_EQ(LoadRadioSettings(path, warning), RadioSettings{});
  EXPECT_EQ(warning, "") << "a file of other sections only is no broken file";

  ASSERT_TRUE(SaveRadioSettings(path, Changed(), error)) << error;
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* kept : {"[station]", "BeaconText=CQ DE Q0ABC", "BeaconEvery=10", "[Grabs]", "Every=10"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from:\n" << text;
  EXPECT_EQ(LoadRadioSettings(path, warning), Changed());
}

}  // namespace
}  // namespace glacitype

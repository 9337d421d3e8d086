#include "config/setup_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "common/memory_form.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMissingWarning = "No Configuration File !\nRun Set Up if you want to Transmit";

// A fresh folder per test, removed afterwards.
class ConfigFolder : public ::testing::Test {
 protected:
  void SetUp() override { station.LiveView = 1; }

  fs::path Ini() const { return folder / "ORVGLAC.INI"; }
  void WriteIni(const std::string& bytes) const {
    std::ofstream(Ini(), std::ios::binary) << bytes;
  }
  std::string ReadIni() const {
    std::ifstream in(Ini(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ScratchDir scratch;
  const fs::path& folder = scratch.Dir();
  MemoryForm form;
  Station station;
};

// From a start-up with the given file to Set Up, what the operator types and
// chooses, and OK or Cancel.
struct PanelCase {
  const char* name;
  std::optional<std::string> fileAtStart;  // nothing: no file
  std::optional<std::string> typed;        // nothing: Memo2 as Set Up filled it
  std::optional<int> radio;                // nothing: as Set Up preset it
  bool cancel;
  std::string savedBytes;                  // the file after the click
  std::string callsign;
  std::string port;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class SetUpPanelCases : public ConfigFolder, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(SetUpPanelCases, SavesAndReloads) {
  const PanelCase& c = GetParam();
  if (c.fileAtStart) WriteIni(*c.fileAtStart);
  SetupPanel panel(form, station, folder.string());
  int reloads = 0;
  panel.SetAfterReload([&] { ++reloads; });
  panel.LoadStationConfig();
  const StationConfig before = station.config;

  panel.SetUp1Click();
  EXPECT_TRUE(form.Visible(Ctl::Panel1));
  EXPECT_TRUE(form.Enabled(Ctl::Panel1));
  EXPECT_EQ(form.Text(Ctl::Memo2), before.callsign);
  EXPECT_EQ(form.focus, Ctl::Memo2);
  if (c.typed) form.SetText(Ctl::Memo2, *c.typed);
  if (c.radio) form.SetItemIndex(Ctl::RadioGroup2, *c.radio);

  if (c.cancel)
    panel.BitBtn2Click();
  else
    panel.BitBtn1Click();

  EXPECT_FALSE(form.Visible(Ctl::Panel1));
  EXPECT_FALSE(form.Enabled(Ctl::Panel1));
  EXPECT_EQ(form.focus, Ctl::Memo1);
  EXPECT_EQ(ReadIni(), c.savedBytes);
  EXPECT_EQ(station.config.callsign, c.callsign);
  EXPECT_EQ(station.config.PttPort, c.port);
  EXPECT_EQ(reloads, c.cancel ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, SetUpPanelCases,
    ::testing::Values(
        // Set Up presets NONE after the missing-file start and shows an empty field.
        PanelCase{"EmptyFieldGivesNocall", std::nullopt, std::nullopt, std::nullopt, false,
                  "NOCALL  NONE", "NOCALL", "NONE"},
        PanelCase{"CallsignAndCom3", "Q0ABC NONE", "Q0ABC", 2, false, "Q0ABC COM3", "Q0ABC", "COM3"},
        PanelCase{"KeptFieldAndPresetPort", "Q0ABC\r\nCOM2\r\n", std::nullopt, std::nullopt, false,
                  "Q0ABC COM2", "Q0ABC", "COM2"},
        // The second word is read as the port; the chosen COM1 is ignored.
        PanelCase{"TwoWords", "Q0ABC NONE", "Q0ABC PORTX", 0, false, "Q0ABC PORTX COM1", "Q0ABC",
                  "PORTX"},
        // Spaces are text, so no NOCALL: the port name becomes the callsign.
        PanelCase{"OnlySpaces", "Q0ABC COM4", "   ", 1, false, "    COM2", "COM2", "COM4"},
        // A port that is none of the five is the chosen extra item: OK keeps it.
        PanelCase{"HandEditedPort", "Q0ABC /dev/ttyUSB0", std::nullopt, std::nullopt, false,
                  "Q0ABC /dev/ttyUSB0", "Q0ABC", "/dev/ttyUSB0"},
        PanelCase{"HandEditedPortChangedToCom1", "Q0ABC /dev/ttyUSB0", std::nullopt, 0, false,
                  "Q0ABC COM1", "Q0ABC", "COM1"},
        PanelCase{"Cancel", "Q0ABC COM1", "W1XYZ", 3, true, "Q0ABC COM1", "Q0ABC", "COM1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFolder, CancelledTypingIsGoneAtTheNextSetUp) {
  WriteIni("Q0ABC COM1");
  SetupPanel panel(form, station, folder.string());
  panel.LoadStationConfig();
  panel.SetUp1Click();
  form.SetText(Ctl::Memo2, "W1XYZ");
  panel.BitBtn2Click();
  panel.SetUp1Click();
  EXPECT_EQ(form.Text(Ctl::Memo2), "Q0ABC");
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), 0);
}

// Set Up offers a port that is none of the five items (a USB adapter's
// device path, or a name written by hand) as a sixth item, chosen; one of
// the five, or an empty port, shows no sixth item.
TEST_F(ConfigFolder, AHandEditedPortIsTheChosenExtraItem) {
  struct Case {
    const char* port;
    const char* extraItem;   // null: none shown
    int chosen;
  };
  const Case cases[] = {{"/dev/ttyUSB0", "/dev/ttyUSB0", 5},
                        {"COM5", "COM5", 5},
                        {"COM2", nullptr, 1},
                        {"NONE", nullptr, 4},
                        {"", nullptr, 4}};   // the choice is left as it was
  SetupPanel panel(form, station, folder.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    station.config = {"Q0ABC", c.port};
    panel.SetUp1Click();
    const auto extra = form.extraItems.find(Ctl::RadioGroup2);
    if (c.extraItem) {
      ASSERT_NE(extra, form.extraItems.end());
      EXPECT_EQ(extra->second, c.extraItem);
    } else {
      EXPECT_EQ(extra, form.extraItems.end());
    }
    EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), c.chosen);
    panel.BitBtn2Click();
  }
}

// At start-up the settings begin empty, and a word the file lacks stays
// empty, so an empty port is tried as any other name.
TEST_F(ConfigFolder, AWordMissingFromTheFileStaysEmpty) {
  const std::pair<const char*, const char*> cases[] = {{"Q0ABC", "Q0ABC"}, {"", ""}, {" \r\n", ""}};
  for (const auto& [bytes, callsign] : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    WriteIni(bytes);
    Station fresh;
    SetupPanel panel(form, fresh, folder.string());
    panel.LoadStationConfig();
    EXPECT_EQ(fresh.config.callsign, callsign);
    EXPECT_EQ(fresh.config.PttPort, "");
  }
  EXPECT_TRUE(form.warnings.empty());
}

TEST_F(ConfigFolder, MissingFileWarnsOnceAndMeansNoPort) {
  station.config = {"OLD", "COM2"};
  SetupPanel panel(form, station, folder.string());
  panel.LoadStationConfig();
  EXPECT_EQ(form.warnings, std::vector<std::string>{kMissingWarning});
  EXPECT_EQ(station.config.callsign, "");
  EXPECT_EQ(station.config.PttPort, "NONE");
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), 4);
}

TEST_F(ConfigFolder, UnreadableFileIsTakenAsMissing) {
  // A directory passes the existence test and fails only when read.
  fs::create_directory(Ini());
  station.config = {"OLD", "COM2"};
  SetupPanel panel(form, station, folder.string());
  panel.LoadStationConfig();
  ASSERT_EQ(form.warnings.size(), 1u);
  EXPECT_EQ(form.warnings[0], "Cannot read ORVGLAC.INI: Is a directory\nRun Set Up if you want to Transmit");
  EXPECT_EQ(station.config.callsign, "");
  EXPECT_EQ(station.config.PttPort, "NONE");
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), 4);
}

// How the two words of a file land in the settings, which held "OLD" and
// "COM2" before the read.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::string callsign;
  std::string port;
  bool tooLongWarning;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadCases : public ConfigFolder, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadCases, TakesTheFirstTwoWords) {
  const ReadCase& c = GetParam();
  WriteIni(c.bytes);
  station.config = {"OLD", "COM2"};
  SetupPanel panel(form, station, folder.string());
  panel.LoadStationConfig();
  EXPECT_EQ(station.config.callsign, c.callsign);
  EXPECT_EQ(station.config.PttPort, c.port);
  EXPECT_EQ(form.warnings.size(), c.tooLongWarning ? 1u : 0u);
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), -1);  // a read file never presets it
}

INSTANTIATE_TEST_SUITE_P(
    File, ReadCases,
    ::testing::Values(
        ReadCase{"OneSpace", "Q0ABC COM3", "Q0ABC", "COM3", false},
        ReadCase{"AllSpaceKinds", " \t\r\n\v\fQ0ABC\v\f\t COM4\r\n", "Q0ABC", "COM4", false},
        ReadCase{"ThirdWordIgnored", "A B C", "A", "B", false},
        ReadCase{"OnlyCallsign", "Q0ABC\n", "Q0ABC", "COM2", false},
        ReadCase{"Empty", "", "OLD", "COM2", false},
        ReadCase{"OnlySpaces", "  \n ", "OLD", "COM2", false},
        ReadCase{"LowerCaseNoneIsAPort", "Q0ABC none", "Q0ABC", "none", false},
        ReadCase{"EightBitText", "\xc4\xe9 COM1", "\xc4\xe9", "COM1", false},
        ReadCase{"CallsignCutTo14", "ABCDEFGHIJKLMNOPQRS COM1", "ABCDEFGHIJKLMN", "COM1", false},
        ReadCase{"Port255Kept", std::string("Q0ABC /").append(254, 'p'), "Q0ABC", std::string("/").append(254, 'p'),
                 false},
        ReadCase{"Port256Refused", std::string("Q0ABC /").append(255, 'p'), "Q0ABC", "NONE", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFolder, SaveIntoAFolderThatIsAFileFails) {
  const fs::path notAFolder = folder / "plain";
  std::ofstream(notAFolder) << "x";
  station.config = {"Q0ABC", "COM1"};
  SetupPanel panel(form, station, notAFolder.string());
  int reloads = 0;
  panel.SetAfterReload([&] { ++reloads; });
  form.focus.reset();
  panel.SetUp1Click();
  form.SetItemIndex(Ctl::RadioGroup2, 2);
  panel.BitBtn1Click();
  EXPECT_EQ(form.warnings, std::vector<std::string>{"Cannot create file ORVGLAC.INI\nNot a directory"});
  EXPECT_EQ(station.config.callsign, "Q0ABC");
  EXPECT_EQ(station.config.PttPort, "COM1");
  EXPECT_EQ(reloads, 0);
  EXPECT_FALSE(form.Visible(Ctl::Panel1));
  EXPECT_EQ(form.focus, Ctl::Memo2);  // not moved back: the rest of OK did not run
}

TEST_F(ConfigFolder, FailedSaveLeavesTheOldFileWhole) {
  WriteIni("Q0ABC COM1");
  fs::create_directory(folder / "ORVGLAC.INI.tmp");
  SetupPanel panel(form, station, folder.string());
  panel.LoadStationConfig();
  panel.SetUp1Click();
  form.SetText(Ctl::Memo2, "W1XYZ");
  panel.BitBtn1Click();
  EXPECT_EQ(form.warnings, std::vector<std::string>{"Cannot create file ORVGLAC.INI\nIs a directory"});
  EXPECT_EQ(ReadIni(), "Q0ABC COM1");
  EXPECT_EQ(station.config.callsign, "Q0ABC");
}

TEST_F(ConfigFolder, SaveReplacesTheFileAndLeavesNoTemporary) {
  WriteIni("A LONGER OLD CONTENT COM1");
  SetupPanel panel(form, station, folder.string());
  panel.LoadStationConfig();
  panel.SetUp1Click();
  form.SetText(Ctl::Memo2, "Q0ABC");
  form.SetItemIndex(Ctl::RadioGroup2, 4);
  panel.BitBtn1Click();
  EXPECT_EQ(ReadIni(), "Q0ABC NONE");
  EXPECT_FALSE(fs::exists(folder / "ORVGLAC.INI.tmp"));
}

TEST(Memo2KeyPress, UpperCasesOnlyLetters) {
  MemoryForm form;
  Station station;
  SetupPanel panel(form, station);
  const std::string typed = "az09/ AZ?\xe9\xff";
  std::string shown;
  for (char c : typed) shown += panel.Memo2KeyPress(c);
  EXPECT_EQ(shown, "AZ09/ AZ?\xe9\xff");
}

}  // namespace
}  // namespace glacitype

/*
 * Checks how PttLines works a transmitter through two lines of a serial port, RTS for PTT and DTR
 * for keying. The port name in the station's config is turned into a device, the open goes through
 * the serial lines object, and trouble is shown as a warning on the form. After a re-open the
 * lines are set again from TransmitActive and KeyLineOn in the station. The fake port records its
 * calls in order, which lets the tests check sequences as well as end states; the last two tests
 * open a pseudo-terminal through the POSIX class instead.
 */
#include "tx/ptt_lines.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "common/memory_form.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/serial/posix_serial_lines.h"

namespace glacitype {
namespace {

using serial::FakeSerialLines;
using Op = FakeSerialLines::Op;

// Compared as a whole with the warning on the form, so the wording and the line break must match
// exactly.
constexpr const char* kCannotDrive =
    "PTT and keying lines cannot be driven on this port\nTransmission goes on by audio only";

class PttLinesTest : public ::testing::Test {
 protected:
  PttLinesTest() { station.config.PttPort = "COM3"; }

  std::vector<std::pair<Op, bool>> Lines() const {
    std::vector<std::pair<Op, bool>> out;
    for (const auto& e : fake.LineHistory()) out.emplace_back(e.op, e.on);
    return out;
  }

  // These three come before ptt because it is built with references to them, and members are
  // constructed in the order of declaration.
  FakeSerialLines fake;
  MemoryForm form;
  Station station;
  PttLines ptt{fake, form, station};
};

TEST_F(PttLinesTest, OpenDropsBothLines) {
  ptt.OpenPttPort();
  ASSERT_TRUE(fake.open);
  EXPECT_EQ(fake.device, "/dev/ttyS2");
  EXPECT_FALSE(fake.rts);
  EXPECT_FALSE(fake.dtr);
  EXPECT_EQ(station.PttPortOpen, 1);
  EXPECT_TRUE(ptt.LinesDriven());
  EXPECT_TRUE(form.warnings.empty());
}

// The steps pass through all four combinations of the two lines, and after each one the line that
// was not driven must still be as it was.
TEST_F(PttLinesTest, PttAndKeyingChangeIndependently) {
  ptt.OpenPttPort();
  struct Step {
    bool ptt;  // which line the step drives
    bool on;
    bool rts, dtr;  // both lines afterwards
  };
  const Step steps[] = {
      {true, true, true, false},  {false, true, true, true},  {false, false, true, false},
      {false, true, true, true},  {true, false, false, true}, {false, false, false, false},
  };
  for (const Step& s : steps) {
    if (s.ptt)
      ptt.SetPttLine(s.on);
    else
      ptt.SetKeyLine(s.on);
    EXPECT_EQ(fake.rts, s.rts);
    EXPECT_EQ(fake.dtr, s.dtr);
  }
}

// An entry from SetComMap comes first, even over a standard name such as COM2. Otherwise COM1 to
// COM4 become ttyS0 to ttyS3, one lower than the name, and any other name is used as it stands.
// Case matters: com1 is not COM1.
TEST(PttLinesDevice, PortNamesMapToDevices) {
  FakeSerialLines fake;
  MemoryForm form;
  Station station;
  PttLines ptt(fake, form, station);
  ptt.SetComMap("COM2", "/dev/ttyUSB0");
  ptt.SetComMap("RIG", "/dev/ttyACM1");
  const std::pair<const char*, const char*> cases[] = {
      {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyUSB0"}, {"COM4", "/dev/ttyS3"},
      {"COM5", "COM5"},       {"COM0", "COM0"},         {"COM", "COM"},
      {"com1", "com1"},       {"none", "none"},         {"/dev/ttyUSB3", "/dev/ttyUSB3"},
      {"RIG", "/dev/ttyACM1"}, {"", ""},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(ptt.DeviceFor(name), device) << name;
}

TEST_F(PttLinesTest, FailedOpenWarnsOnceAndLinesDoNothing) {
  fake.failOpen = true;
  station.config.PttPort = "none";
  ptt.OpenPttPort();
  EXPECT_EQ(form.warnings, std::vector<std::string>{"Cannot open COM Port"});
  // The flag is 1 although the open failed, so it does not tell whether the lines can be used.
  EXPECT_EQ(station.PttPortOpen, 1);
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  ptt.SetPttLine(false);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(form.warnings.size(), 1u);
}

// The port stays open when the lines are refused; only LinesDriven turns false. The line calls add
// no warning, but a re-open tries the lines anew and so warns again.
TEST_F(PttLinesTest, LinesRefusedWarnOncePerOpen) {
  fake.refuseLines = true;
  ptt.OpenPttPort();
  EXPECT_TRUE(fake.open);
  EXPECT_FALSE(ptt.LinesDriven());
  EXPECT_EQ(form.warnings, std::vector<std::string>{kCannotDrive});
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  EXPECT_EQ(form.warnings.size(), 1u);
  ptt.ReopenRule();
  EXPECT_EQ(form.warnings, (std::vector<std::string>{kCannotDrive, kCannotDrive}));
}

TEST_F(PttLinesTest, NoPortBeforeAnyOpen) {
  station.config.PttPort = "NONE";
  ptt.SetPttLine(true);
  ptt.SetPttLine(false);
  // The history holds opens and closes too, so this also shows that a line call does not open the
  // port by itself.
  EXPECT_TRUE(fake.history.empty());
  EXPECT_TRUE(form.warnings.empty());
}

// A re-open (a Speed click, Set Up OK) in every state a transmission can be
// in: PTT comes back only while transmitting, the keying line only while a
// transmission has a pixel or Morse element on.
TEST_F(PttLinesTest, ReopenPutsTheLinesBack) {
  struct Case {
    std::uint8_t transmit, keyLine;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1, 1}, Case{0, 1}}) {
    SCOPED_TRACE(testing::Message() << "TransmitActive " << int(c.transmit) << " KeyLineOn " << int(c.keyLine));
    ptt.OpenPttPort();
    station.TransmitActive = c.transmit;
    station.KeyLineOn = c.keyLine;
    ptt.SetPttLine(c.transmit);
    ptt.SetKeyLine(c.keyLine);
    // Cleared so that the indexes below count from the re-open: entries 0 and 1 are the two lines
    // being dropped, then come the close and the open.
    fake.history.clear();

    ptt.ReopenRule();
    ASSERT_GE(fake.history.size(), 4u);
    EXPECT_EQ(fake.history[2].op, Op::Close);
    EXPECT_EQ(fake.history[3].op, Op::Open);
    EXPECT_EQ(fake.rts, c.transmit == 1);
    // Keying needs both flags. With TransmitActive 0 and KeyLineOn 1 the line stays down, yet the
    // flag below keeps its 1.
    EXPECT_EQ(fake.dtr, c.transmit == 1 && c.keyLine == 1);
    EXPECT_EQ(station.PttPortOpen, 1);
    EXPECT_EQ(station.KeyLineOn, c.keyLine);
    // and the lines keep working afterwards
    ptt.SetPttLine(false);
    ptt.SetKeyLine(false);
    EXPECT_FALSE(fake.rts || fake.dtr);
  }
  EXPECT_TRUE(form.warnings.empty());
}

// The first call finds no port open and so only opens one; the second has to close that port
// before it opens again.
TEST_F(PttLinesTest, TwoReopensCloseTheFirstPort) {
  ptt.ReopenRule();
  ptt.ReopenRule();
  std::vector<Op> ops;
  for (const auto& e : fake.history)
    if (e.op == Op::Open || e.op == Op::Close) ops.push_back(e.op);
  EXPECT_EQ(ops, (std::vector<Op>{Op::Open, Op::Close, Op::Open}));
  EXPECT_TRUE(form.warnings.empty());
}

// With NONE in the config, ReopenRule does not touch a port that is already open, while
// ReopenAfterSetUp closes it and sets PttPortOpen to 0. A later Set Up with a real name opens a
// port again.
TEST_F(PttLinesTest, NoneLeavesThePortToTheReopenRuleButSetUpClosesIt) {
  ptt.OpenPttPort();
  station.config.PttPort = "NONE";
  ptt.ReopenRule();
  EXPECT_TRUE(fake.open);
  EXPECT_EQ(station.PttPortOpen, 1);

  ptt.ReopenAfterSetUp();
  EXPECT_FALSE(fake.open);
  EXPECT_EQ(station.PttPortOpen, 0);
  ptt.SetPttLine(true);
  EXPECT_FALSE(fake.rts);

  station.config.PttPort = "COM1";
  ptt.ReopenAfterSetUp();
  EXPECT_TRUE(fake.open);
  EXPECT_EQ(fake.device, "/dev/ttyS0");
}

// The driver is not trusted to drop the lines on close (the fake does not):
// every road that closes the port drops DTR, then RTS, itself.
TEST_F(PttLinesTest, EveryCloseDropsKeyingThenPttFirst) {
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"ClosePttPort", [&] { ptt.ClosePttPort(); }},
      {"re-open", [&] { ptt.ReopenRule(); }},
      {"Set Up OK with NONE", [&] { station.config.PttPort = "NONE"; ptt.ReopenAfterSetUp(); }},
      {"Release", [&] { ptt.Release(); }},
  };
  for (const auto& [name, close] : roads) {
    SCOPED_TRACE(name);
    // Set again on every pass, because the road with NONE changes the config for those after it.
    station.config.PttPort = "COM3";
    // With no transmission active, the re-open has no reason to raise RTS or DTR again, so both
    // can be expected down on every road.
    station.TransmitActive = 0;
    ptt.OpenPttPort();
    ptt.SetPttLine(true);
    ptt.SetKeyLine(true);
    fake.history.clear();
    close();
    // At least three, not exactly: the re-open goes on to open the port and adds more entries.
    ASSERT_GE(fake.history.size(), 3u);
    EXPECT_EQ(fake.history[0].op, Op::Dtr);
    EXPECT_FALSE(fake.history[0].on);
    EXPECT_EQ(fake.history[1].op, Op::Rts);
    EXPECT_FALSE(fake.history[1].on);
    EXPECT_EQ(fake.history[2].op, Op::Close);
    EXPECT_FALSE(fake.rts);
    EXPECT_FALSE(fake.dtr);
  }
  EXPECT_EQ(station.PttPortOpen, 0);
}

// Set Up OK with NONE while a black pixel holds the keying line: the line
// is dropped and forgotten, so the next re-open leaves it down.
TEST_F(PttLinesTest, NoneForgetsTheKeyingLine) {
  ptt.OpenPttPort();
  station.TransmitActive = 1;
  station.KeyLineOn = 1;
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  station.config.PttPort = "NONE";
  ptt.ReopenAfterSetUp();
  EXPECT_EQ(station.KeyLineOn, 0);
  station.config.PttPort = "COM3";
  ptt.ReopenAfterSetUp();
  // TransmitActive is still 1, so PTT comes back up, while the cleared KeyLineOn keeps the keying
  // line down.
  EXPECT_TRUE(fake.rts);
  EXPECT_FALSE(fake.dtr);
}

// A pseudo-terminal opens like a serial port but has no RTS or DTR.
TEST(PttLinesPty, PseudoTerminalCannotDriveTheLines) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  serial::PosixSerialLines posix;
  MemoryForm form;
  Station station;
  station.config.PttPort = "COM1";
  PttLines ptt(posix, form, station);
  // openpty picks the device name at run time, so COM1 is mapped to whatever it returned.
  ptt.SetComMap("COM1", name);
  ptt.ReopenRule();
  EXPECT_TRUE(posix.IsOpen());
  EXPECT_EQ(station.PttPortOpen, 1);
  EXPECT_EQ(form.warnings, std::vector<std::string>{kCannotDrive});
  station.TransmitActive = 1;
  ptt.SetPttLine(true);
  ptt.SetKeyLine(true);
  ptt.ReopenRule();
  // One warning for each of the two opens; the line calls between them added none.
  EXPECT_EQ(form.warnings.size(), 2u);
  ptt.Release();
  EXPECT_FALSE(posix.IsOpen());
  close(slave);
  close(master);
}

// A second copy of the program on the same port is told the port is busy.
TEST(PttLinesPty, ABusyPortCannotBeOpened) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  serial::PosixSerialLines first, second;
  MemoryForm form;
  Station station;
  station.config.PttPort = "COM1";
  // Each PttLines has its own serial object but shares the form and the station, so the refusal
  // can only come from the device being held open already.
  PttLines firstPtt(first, form, station), secondPtt(second, form, station);
  firstPtt.SetComMap("COM1", name);
  secondPtt.SetComMap("COM1", name);
  firstPtt.OpenPttPort();
  ASSERT_TRUE(first.IsOpen());
  // Opening the first port has already put a warning on the shared form, since a pseudo-terminal
  // cannot drive the lines. Without this the comparison below would find two.
  form.warnings.clear();
  secondPtt.OpenPttPort();
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(form.warnings, std::vector<std::string>{"Cannot open COM Port"});
  close(slave);
  close(master);
}

}  // namespace
}  // namespace glacitype

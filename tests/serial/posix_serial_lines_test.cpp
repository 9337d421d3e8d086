#include "platform/serial/posix_serial_lines.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace glacitype::serial {
namespace {

// A port whose HUPCL is off (as users set it for interfaces that reset on
// open) would stay keyed after kill -9; the open turns it on and leaves
// every other setting alone.
TEST(PosixSerialLines, PseudoTerminalOpensWithHupclAndRefusesTheLines) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  before.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  cfsetospeed(&before, B1200);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
  ASSERT_EQ(tcgetattr(slave, &before), 0);

  PosixSerialLines lines;
  std::string error;
  ASSERT_TRUE(lines.Open(name, error)) << error;
  EXPECT_TRUE(lines.IsOpen());
  EXPECT_FALSE(lines.SetRts(true));
  EXPECT_FALSE(lines.SetDtr(false));
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_cflag, before.c_cflag | HUPCL);
  EXPECT_EQ(cfgetospeed(&after), B1200);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  lines.Close();
  EXPECT_FALSE(lines.IsOpen());
  EXPECT_FALSE(lines.SetRts(false));
  close(slave);
  close(master);
}

// Two programs on one port would drive the same lines: while one holds the
// port it is exclusive and a second open is refused, also for root.
TEST(PosixSerialLines, AnOpenPortIsOursAlone) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  PosixSerialLines first, second;
  std::string error;
  ASSERT_TRUE(first.Open(name, error)) << error;
  int exclusive = 0;
  ASSERT_EQ(ioctl(slave, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  EXPECT_FALSE(second.Open(name, error));
  EXPECT_EQ(error, "in use by another program");
  EXPECT_FALSE(second.IsOpen());

  first.Close();
  EXPECT_TRUE(second.Open(name, error)) << error;
  close(slave);
  close(master);
}

TEST(PosixSerialLines, RefusesWhatIsNoDevice) {
  const ScratchDir scratch;
  const std::string folder = scratch.Dir().string();
  const std::string plain = folder + "/COM5";
  std::ofstream(plain) << "x";

  const std::pair<std::string, std::string> cases[] = {
      {plain, "not a serial device"},
      {folder, "Is a directory"},
      {folder + "/missing", "No such file or directory"},
      {"", "No such file or directory"},
  };
  PosixSerialLines lines;
  for (const auto& [device, reason] : cases) {
    std::string error;
    EXPECT_FALSE(lines.Open(device, error)) << device;
    EXPECT_EQ(error, reason) << device;
    EXPECT_FALSE(lines.IsOpen());
  }
}

}  // namespace
}  // namespace glacitype::serial

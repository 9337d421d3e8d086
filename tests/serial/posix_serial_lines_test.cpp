#include "platform/serial/posix_serial_lines.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace glacitype::serial {
namespace {

TEST(PosixSerialLines, PseudoTerminalOpensButRefusesTheLines) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);

  PosixSerialLines lines;
  std::string error;
  ASSERT_TRUE(lines.Open(name, error)) << error;
  EXPECT_TRUE(lines.IsOpen());
  EXPECT_FALSE(lines.SetRts(true));
  EXPECT_FALSE(lines.SetDtr(false));
  // Opening leaves speed and framing alone.
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  lines.Close();
  EXPECT_FALSE(lines.IsOpen());
  EXPECT_FALSE(lines.SetRts(false));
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

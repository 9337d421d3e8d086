// The window program's command line: what it accepts, and the one line it
// gives for each mistake before any window or device is opened.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/wave/wav_file.h"

using glacitype::CommandLine;
using glacitype::CommandLineAction;
using glacitype::ParseCommandLine;

namespace {

// A WAV header for 8000 Hz mono 16-bit with a few samples.
void WriteWrongRateWav(const QString& path) {
  // WAV numbers are little-endian, so the lowest byte goes first: 8000 is 0x1F40 and is written as
  // 40 1F 00 00.
  auto le = [](std::vector<char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const std::uint32_t samples = 16, dataBytes = samples * 2;
  std::vector<char> b;
  for (char c : std::string("RIFF")) b.push_back(c);
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the data
  // header make 36, and the 32 data bytes bring it to 68.
  le(b, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(c);
  le(b, 16, 4);
  le(b, 1, 2);          // PCM
  le(b, 1, 2);          // mono
  le(b, 8000, 4);       // samples per second
  le(b, 16000, 4);      // bytes per second
  le(b, 2, 2);          // block align
  le(b, 16, 2);         // bits
  for (char c : std::string("data")) b.push_back(c);
  le(b, dataBytes, 4);
  // Silence fills the data chunk to its declared size, so the file is well formed and only its
  // rate can be refused.
  b.resize(b.size() + dataBytes, 0);
  QFile f(path);
  // A fatal assertion returns from this helper alone; SetUp would carry on after it.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(b.data(), static_cast<qint64>(b.size()));
}

// Each test gets a fresh folder with one good WAV, one at the wrong rate and one that is only text
// under a .wav name.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    std::string error;
    ASSERT_TRUE(glacitype::wave::WriteWav(good.toStdString(), std::vector<std::int16_t>(4096, 0),
                                          error))
        << error;
    // The FIFO is not made here, only named below, because just one test needs it.
    WriteWrongRateWav(wrongRate);
    QFile text(notWav);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("CQ CQ CQ DE Q0ABC K");
  }

  // The program name goes first, as in QCoreApplication::arguments(), so tests list only the real
  // arguments.
  static CommandLine Parse(const QStringList& args) {
    return ParseCommandLine(QStringList{"glacitype"} + args);
  }

  // Must stay the first member: the paths below are initialised from it, in order of declaration.
  QTemporaryDir dir;
  QString good = dir.filePath("good.wav");
  QString wrongRate = dir.filePath("8000.wav");
  QString notWav = dir.filePath("text.wav");
  QString fifo = dir.filePath("fifo.wav");
};

TEST_F(CommandLineTest, MistakesGiveOneLine) {
  // message needs to be only a part of what the parser says, so a row can leave out a reason that
  // comes from the reader or the system.
  struct Row {
    QStringList args;
    std::string message;
  };
  // The speed rows cover both ends: inf and 5000 get the same text as 0, so there is an upper
  // limit too. The device path of 256 characters is one more than the longest allowed.
  const Row rows[] = {
      {{"--bogus"}, "Unknown option 'bogus'."},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--input-device"}, "Missing value after '--input-device'."},
      {{"--rx-file", dir.filePath("missing.wav")}, "--rx-file: " + dir.filePath("missing.wav").toStdString()},
      {{"--rx-file", wrongRate}, "--rx-file: " + wrongRate.toStdString() + ": must be 11025 Hz mono 16-bit PCM"},
      {{"--rx-file", notWav}, "--rx-file: " + notWav.toStdString()},
      // A FIFO would block the reader for ever, a folder reads as nothing.
      {{"--rx-file", fifo}, "--rx-file: " + fifo.toStdString() + ": not a regular file"},
      {{"--rx-file", dir.path()}, "--rx-file: " + dir.path().toStdString() + ": not a regular file"},
      {{"--rx-speed", "2"}, "--rx-speed needs --rx-file"},
      {{"--rx-file", good, "--rx-speed", "0"}, "--rx-speed 0: not a number above 0"},
      {{"--rx-file", good, "--rx-speed", "-4"}, "--rx-speed -4: not a number above 0"},
      {{"--rx-file", good, "--rx-speed", "fast"}, "--rx-speed fast: not a number above 0"},
      {{"--rx-file", good, "--rx-speed", "inf"}, "--rx-speed inf: not a number above 0"},
      {{"--rx-file", good, "--rx-speed", "5000"}, "--rx-speed 5000: not a number above 0"},
      {{"--rx-file", good, "--input-device", "usb"}, "--rx-file and --input-device cannot"},
      {{"--tx-file", "out.wav", "--output-device", "usb"}, "--tx-file and --output-device cannot"},
      {{"--tx-file", dir.filePath("no/such/folder.wav")}, "its folder does not exist"},
      {{"--tx-file", dir.path()}, "is a folder"},
      {{"--com", "COM2"}, "--com COM2: expected NAME=DEVICE"},
      {{"--com", "COM2="}, "--com COM2=: expected NAME=DEVICE"},
      {{"--com", "COM5=/dev/ttyUSB0"}, "--com COM5=/dev/ttyUSB0: NAME must be COM1, COM2, COM3 or COM4"},
      {{"--com", "com1=/dev/ttyUSB0"}, "NAME must be"},
      {{"--com", "COM1=" + QString(256, 'x')}, "--com COM1: the device path is longer than 255"},
      {{"--ptt", "vox"}, "--ptt vox: must be serial, cat or cm108"},
      {{"--rig", "ic7300"}, "--rig ic7300: not a rig model number"},
      {{"--rig", "0"}, "--rig 0: not a rig model number"},
      {{"--rig-speed", "-9600"}, "--rig-speed -9600: not a speed in baud"},
      {{"--rig-device", ""}, "--rig-device needs a DEV"},
  };
  // Made before the loop, since its row must find a real FIFO. Nobody writes to it, so a parser
  // that opened it for reading would block instead of reporting the mistake.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);
  ::alarm(20);   // a hang on the FIFO ends this program instead of the run
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.join(' ').toStdString());
    const CommandLine result = Parse(row.args);
    EXPECT_EQ(result.action, CommandLineAction::Error);
    // The whole message is printed on failure, while the trace above names the arguments of the
    // row.
    EXPECT_NE(result.message.find(row.message), std::string::npos) << result.message;
    // The message must hold no line break, not even at its end.
    EXPECT_EQ(result.message.find('\n'), std::string::npos);
  }
  ::alarm(0);
}

// Two command lines are needed, because --rx-file excludes --input-device and --tx-file excludes
// --output-device.
TEST_F(CommandLineTest, EveryOptionReachesTheOptions) {
  const CommandLine result =
      Parse({"--rx-file", good, "--rx-speed", "8", "--output-device", "Monitor", "--com",
             "COM2=/dev/ttyUSB0", "--com", "COM4=/dev/ttyACM1", "--demo"});
  ASSERT_EQ(result.action, CommandLineAction::Run) << result.message;
  const glacitype::Options& o = result.options;
  EXPECT_EQ(o.rxFile, good.toStdString());
  EXPECT_EQ(o.rxSpeed, 8.0);
  EXPECT_EQ(o.outputDevice, "Monitor");
  EXPECT_EQ(o.inputDevice, "");
  EXPECT_EQ(o.txFile, "");
  // A repeated --com adds a pair each time, and the pairs keep the order in which they were given.
  EXPECT_EQ(o.comPorts, (std::vector<std::pair<std::string, std::string>>{
                            {"COM2", "/dev/ttyUSB0"}, {"COM4", "/dev/ttyACM1"}}));
  EXPECT_TRUE(o.demo);

  const CommandLine devices =
      Parse({"--input-device", "USB Audio", "--tx-file", dir.filePath("out.wav")});
  ASSERT_EQ(devices.action, CommandLineAction::Run) << devices.message;
  EXPECT_EQ(devices.options.inputDevice, "USB Audio");
  EXPECT_EQ(devices.options.txFile, dir.filePath("out.wav").toStdString());
  // Without --rx-speed the speed is 1.0, not zero.
  EXPECT_EQ(devices.options.rxSpeed, 1.0);
  EXPECT_FALSE(devices.options.demo);
  // Checking the output leaves no file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("out.wav")));
}

// The command line wins over the settings file for this run, one setting at
// a time; what it does not give comes from the file.
TEST_F(CommandLineTest, RadioOptionsOverrideTheSettingsFile) {
  // The file's values differ from those on the command lines below, so each check shows which side
  // a value came from.
  glacitype::RadioSettings file;
  file.ptt = glacitype::PttMethod::Cm108;
  file.rigModel = 3073;
  file.rigDevice = "/dev/hidraw0";
  file.rigSpeed = 19200;
  file.inputDevice = "USB Audio";
  file.outputDevice = "USB Audio";

  CommandLine run = Parse({"--ptt", "cat", "--rig", "2", "--rig-device", "127.0.0.1:4532",
                           "--invert-rts", "--output-device", "Monitor"});
  ASSERT_EQ(run.action, CommandLineAction::Run) << run.message;
  // Runs after parsing, because it needs to know which options were given: ptt, rig and device
  // stay as parsed, while the rig speed of 19200 and the input device are filled in from the file.
  glacitype::ApplySettingsFile(run.options, file);
  const glacitype::RadioSettings& r = run.options.radio;
  EXPECT_EQ(r.ptt, glacitype::PttMethod::Cat);
  EXPECT_EQ(r.rigModel, 2);
  EXPECT_EQ(r.rigDevice, "127.0.0.1:4532");
  EXPECT_EQ(r.rigSpeed, 19200);
  EXPECT_TRUE(r.invertRts);
  // Neither side sets this one, so it keeps its default.
  EXPECT_FALSE(r.invertDtr);
  EXPECT_EQ(run.options.inputDevice, "USB Audio");
  EXPECT_EQ(run.options.outputDevice, "Monitor");

  // The other way round: the speed given here beats the file's 19200, and the PTT method left out
  // here becomes the file's Cm108.
  CommandLine plain = Parse({"--rig-speed", "4800", "--invert-dtr"});
  ASSERT_EQ(plain.action, CommandLineAction::Run) << plain.message;
  glacitype::ApplySettingsFile(plain.options, file);
  EXPECT_EQ(plain.options.radio.ptt, glacitype::PttMethod::Cm108);
  EXPECT_EQ(plain.options.radio.rigSpeed, 4800);
  EXPECT_TRUE(plain.options.radio.invertDtr);
}

TEST_F(CommandLineTest, HelpVersionListAndQtWindowOptions) {
  const CommandLine help = Parse({"--help"});
  EXPECT_EQ(help.action, CommandLineAction::Help);
  // Only the text before the first line break is compared, so the option list can grow without
  // touching this check.
  EXPECT_EQ(help.message.substr(0, help.message.find('\n')), "Usage: glacitype [options]");
  for (const char* option : {"--list-audio-devices", "--input-device", "--output-device",
                             "--rx-file", "--rx-speed", "--tx-file", "--com", "--demo", "--ptt",
                             "--rig", "--rig-device", "--rig-speed", "--invert-rts", "--invert-dtr",
                             "--http", "--on-grab"})
    EXPECT_NE(help.message.find(option), std::string::npos) << option;
  // Every headless command is named, the station too.
  for (const char* command : {"glacitype send|", "|ident|", "|analyse|", "|render|", "|grab ",
                              "glacitype station "})
    EXPECT_NE(help.message.find(command), std::string::npos) << command;
  // Qt's window options are accepted but not listed in the help.
  EXPECT_EQ(help.message.find("-geometry"), std::string::npos);

  EXPECT_EQ(Parse({"--version"}).action, CommandLineAction::Version);
  EXPECT_EQ(Parse({"--list-audio-devices"}).action, CommandLineAction::ListAudioDevices);
  // Qt's own window options are left for the application object.
  const CommandLine qt = Parse({"-platform", "offscreen", "-geometry", "800x600+0+0"});
  // A single dash with a Qt name passes, where --bogus in the table of mistakes is an error.
  EXPECT_EQ(qt.action, CommandLineAction::Run) << qt.message;
}

}  // namespace

// Grabs from the window: File > "Save Picture..." writes the live pictures
// with their times, and File > "Grabs..." turns on automatic grabs, whose
// command gets each grab's path, never through a shell.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/device_set.h"
#include "app/grabs_dialog.h"
#include "app/program.h"
#include "app/tform1.h"
#include "cli/grab.h"
#include "cli/send.h"
#include "platform/wave/wav_file.h"
#include "grab/column_times.h"
#include "platform/clock/date_time.h"
#include "platform/clock/fake_clock.h"
#include "platform/wave/virtual_wave.h"
#include "recording/store_info.h"
#include "support/png_reader.h"
#include "support/run_until.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

// All times fall on one fixed day, so tests differ only in the time of day.
TimeStamp Utc(int h, int m, int s = 0) { return ToTimeStamp({2026, 12, 22, h, m, s, 0}); }

// A whole window on virtual devices in its own scratch folder. dir is declared before form, so the
// folder object outlives the form that works in it.
struct GrabWindow {
  explicit GrabWindow(const std::string& settings = "") {
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before the form is built from them.
    std::ofstream(dir.Dir() / "ORVGLAC.INI") << "Q0ABC NONE";
    std::ofstream(dir.Dir() / "glacitype.conf") << settings;
    Options options;
    options.settingsFile = dir.Path("glacitype.conf");
    form = std::make_unique<TForm1>(options, MakeVirtualDevices(dir.Dir().string()));
    form->FormActivate();
    form->program().SetGrabLog([this](const std::string& line) { log.push_back(line); });
  }
  // The casts hold because MakeVirtualDevices supplies the clock and the input; with other devices
  // they would be undefined behaviour.
  FakeClock& utc() { return static_cast<FakeClock&>(*form->devices().utc); }
  wave::VirtualWaveIn& input() { return static_cast<wave::VirtualWaveIn&>(*form->devices().input); }

  // Blocks captured one after the other from start, each at its own time.
  // The event loop runs while a grab's command is busy, as the window's does.
  void Receive(const std::vector<std::int16_t>& samples, TimeStamp start) {
    // Only whole blocks are sent; samples left over at the end are dropped.
    for (std::size_t n = 0; n + kBlockSamples <= samples.size(); n += kBlockSamples) {
      // The clock is set before the block completes, so the program sees the block at its own
      // time.
      utc().Set(BlockTime(start, static_cast<std::int64_t>(n / kBlockSamples)));
      ASSERT_TRUE(input().CompleteNext(samples.data() + n, kBlockSamples));
      form->Timer2Timer();
      // Waits up to five seconds for a grab's command to end, so that it is not still busy when
      // the next block, and perhaps the next grab, comes.
      RunUntil([this] { return !form->program().grabCommand.Running(); }, 5000);
    }
  }

  ScratchDir dir;
  std::unique_ptr<TForm1> form;
  std::vector<std::string> log;
};

TEST(WindowGrabs, SavePictureHoldsTheLivePicturesAndTheirTimes) {
  GrabWindow w;
  const std::vector<std::int16_t> air = SynthesiseHellText("CQ DE Q0ABC", 0);
  const auto blocks = static_cast<std::int64_t>(air.size() / kBlockSamples);
  w.Receive(air, Utc(6, 58));
  // The capture times of the fake clock, column by column.
  const Receiver& rx = w.form->program().receiver;
  // Column 520 is the right-hand one of 521 and carries the time of the last block. Ten waterfall
  // columns of one block each put column 0 nine blocks earlier.
  EXPECT_EQ(rx.Image2Times().At(520), BlockTime(Utc(6, 58), blocks - 1));
  EXPECT_EQ(rx.Image3Times().At(0), BlockTime(Utc(6, 58), blocks - 10));

  const std::string path = w.dir.Path("saved picture.png");
  // Supplies the path that the user would otherwise choose.
  w.form->SetSavePictureTarget([&] { return std::optional<std::string>(path); });
  // Moved on after the last block, so the Creation Time checked below can only be the time of
  // saving, not of capture.
  w.utc().Set(Utc(7, 5, 30));
  w.form->findChild<QAction*>("SavePicture1")->trigger();
  const testing::PngPicture png = testing::ReadPng(path);
  ASSERT_TRUE(png.ok);
  // The Hell picture must be copied pixel for pixel, shifted down only by the caption.
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 521; ++x) ASSERT_EQ(png.At(x, kCaptionHeight + y), rx.Image2().Pixel(x, y));
  // The waterfall starts to the right of the 521 columns and the gap, and has its own offset below
  // the caption.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(png.At(521 + kPictureGap + x, kCaptionHeight + kWaterfallTop + y), rx.Image3().Pixel(x, y));
  EXPECT_EQ(png.texts.at("Author"), "Q0ABC");
  EXPECT_EQ(png.texts.at("Creation Time"), "2026-12-22T07:05:30Z");
  EXPECT_EQ(png.texts.at("Comment"), "Band 985-1009 Hz, speed 2 Chars/min");
  EXPECT_TRUE(w.form->shownWarnings().empty());

  w.form->SetSavePictureTarget([&] { return std::optional<std::string>(w.dir.Path("no/such/x.png")); });
  w.form->SavePicture1Click();
  ASSERT_EQ(w.form->shownWarnings().size(), 1u);
  // rfind with position 0 tests the start of the text alone; the reason after the line break is
  // left open.
  EXPECT_EQ(w.form->shownWarnings()[0].rfind("Cannot save the picture\n", 0), 0u);
}

TEST(WindowGrabs, AutomaticGrabsRunTheCommandWithEachPathAndNoShell) {
  GrabWindow w;
  // With an empty settings file these are the defaults.
  EXPECT_FALSE(w.form->grabSettings().automatic);
  EXPECT_EQ(w.form->grabSettings().intervalMinutes, 10);
  EXPECT_EQ(w.form->grabSettings().keepDays, 30);

  // A command and a folder whose names a shell would split at ';'.
  const std::string calls = w.dir.Path("calls.txt");
  const std::string command = w.dir.Path("on grab; echo.sh");
  // The script records how many arguments it got and the first of them, so a path split at its
  // spaces would show as a count above 1. Its error text and status 3 are there to be found in the
  // log.
  std::ofstream(command) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << calls
                         << "'\necho 'nothing uploaded' >&2\nexit 3\n";
  // The file is started directly, so it needs execute permission.
  fs::permissions(command, fs::perms::owner_all);
  const std::string folder = w.dir.Path("my grabs; touch HACKED");

  w.form->Grabs1Click();
  // The dialog is looked up after the click has returned, so Grabs1Click must leave it open and
  // not wait for it to close.
  auto* dialog = w.form->findChild<GrabsDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QCheckBox*>("Automatic")->setChecked(true);
  dialog->findChild<QSpinBox*>("Interval")->setValue(10);
  dialog->findChild<QLineEdit*>("Folder")->setText(QString::fromStdString(folder));
  dialog->findChild<QLineEdit*>("OnGrab")->setText(QString::fromStdString(command));
  dialog->accept();
  QSettings file(w.dir.Path("glacitype.conf").c_str(), QSettings::IniFormat);
  EXPECT_TRUE(file.value("Grabs/Automatic").toBool());
  EXPECT_EQ(file.value("Grabs/Folder").toString().toStdString(), folder);
  EXPECT_EQ(file.value("Grabs/OnGrab").toString().toStdString(), command);

  // 07:09 to 07:21: grabs at 07:10 and 07:20.
  w.Receive(std::vector<std::int16_t>(kBlockSamples * 1940, 0), Utc(7, 9));
  // The grabs fall on multiples of ten minutes by the clock, not ten minutes after the start at
  // 07:09. The 1940 blocks of about 0.37 s last just over twelve minutes, enough to pass 07:20.
  const std::string first = folder + "/Q0ABC_20261222T0710Z.png";
  const std::string second = folder + "/Q0ABC_20261222T0720Z.png";
  EXPECT_TRUE(testing::ReadPng(first).ok);
  EXPECT_TRUE(testing::ReadPng(second).ok);
  EXPECT_TRUE(testing::ReadPng(folder + "/latest.png").ok);
  std::ifstream in(calls);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"1|" + first, "1|" + second}));
  EXPECT_FALSE(fs::exists(w.dir.Path("HACKED")));
  EXPECT_FALSE(fs::exists("HACKED"));
  const std::string ended = "The grab command " + command + " exited with status 3: nothing uploaded";
  // One line for each grab: a command that fails does not keep the next grab from running it
  // again.
  EXPECT_EQ(std::count(w.log.begin(), w.log.end(), ended), 2) << ::testing::PrintToString(w.log);
}

// A recording made in the window has store.json beside store.dat, with the
// capture time of its first record and the dial the rig reports.
TEST(WindowGrabs, ARecordingCarriesItsStartTimeAndDial) {
  GrabWindow w;
  // Set before the recording starts, so the dial is known when its details are written.
  w.form->program().dialFrequency = [] { return std::optional<std::int64_t>(7'077'000); };
  w.form->Button8Click();
  w.Receive(std::vector<std::int16_t>(kBlockSamples * 20, 0), Utc(7, 0, 0) + 1'234'567);
  w.form->Button9Click();
  const auto info = ReadStoreInfo(w.dir.Path("store.json"));
  ASSERT_TRUE(info.has_value());
  // The start was 1'234'567 units past the hour, or 123.4567 ms at 100 ns a unit; 123 whole
  // milliseconds are 1'230'000.
  EXPECT_EQ(info->start, Utc(7, 0, 0) + 1'230'000);   // to the millisecond
  EXPECT_EQ(info->callsign, "Q0ABC");
  EXPECT_EQ(info->dialHz, 7'077'000);
  // Twenty blocks make twenty records of 1024 bytes.
  EXPECT_EQ(fs::file_size(w.dir.Path("store.dat")), 20u * 1024u);
}

// Play Recording with store.json beside store.dat: the views get a time
// ruler above the picture, ticks where 10 minutes of record time pass.
TEST(WindowGrabs, TheViewerLabelsARecordingWithTimes) {
  GrabWindow w;
  {
    // The inner scope closes the file before the viewer reads it. At 14 records a column, the 1400
    // records fill 100 columns.
    std::ofstream store(w.dir.Path("store.dat"), std::ios::binary);
    const std::vector<char> record(1024, 0);
    for (int n = 0; n < 14 * 100; ++n) store.write(record.data(), 1024);
  }
  StoreInfo info;
  info.start = Utc(6, 55, 0);
  ASSERT_EQ(WriteStoreInfo(w.dir.Path("store.json"), info), "");
  // Finds the first column whose last record reaches 07:00. Five minutes are about 808 records of
  // 0.37 s, and column 57 ends with record 14 * 57 + 13 = 811.
  int tick = 0;
  while (RecordTime(info, 14 * tick + 13) < Utc(7, 0, 0)) ++tick;

  // isVisibleTo asks whether the ruler would show if the form did, so no window has to be on
  // screen.
  w.form->PlayRecording1Click();
  EXPECT_FALSE(w.form->ViewerTimes()->isVisibleTo(w.form.get()));
  w.form->Button12Click();
  EXPECT_TRUE(w.form->ViewerTimes()->isVisibleTo(w.form.get()));
  const PixelSurface& ruler = w.form->program().viewerTimes;
  // A tick is a zero pixel in the bottom row. The recording ends before 07:10, so there must be
  // exactly one in the whole width.
  for (int x = 0; x < 521; ++x) EXPECT_EQ(ruler.Pixel(x, kRulerHeight - 1) == 0u, x == tick) << x;
  w.form->Button10Click();
  EXPECT_FALSE(w.form->ViewerTimes()->isVisibleTo(w.form.get()));

  // Without store.json the views are drawn as they always were, untimed.
  fs::remove(w.dir.Path("store.json"));
  // Opened again once the file is gone, so the times of the first showing must not linger.
  w.form->PlayRecording1Click();
  w.form->Button11Click();
  EXPECT_FALSE(w.form->ViewerTimes()->isVisibleTo(w.form.get()));
}

// `glacitype grab` on a WAV of what the window received writes the same
// files, byte for byte, as the window's automatic grabs.
TEST(WindowGrabs, TheGrabSubcommandWritesWhatTheWindowWrites) {
  // Declared before the window, so it outlives the window that writes its grabs here.
  ScratchDir other;
  const std::string windowGrabs = other.Path("window"), cliGrabs = other.Path("cli");
  // Grabs are switched on through the settings file, so they run from the first block without the
  // dialog.
  GrabWindow w("[Grabs]\nAutomatic=true\nIntervalMinutes=2\nFolder=" + windowGrabs + "\n");
  const std::vector<std::int16_t> air = SynthesiseHellText("CQ DE Q0ABC", 0);
  w.Receive(air, Utc(6, 58, 30));
  const std::string wav = other.Path("air.wav");
  std::string error;
  ASSERT_TRUE(wave::WriteWav(wav, air, error)) << error;
  ::testing::internal::CaptureStdout();
  // Interval, start and callsign must equal the window's, since they decide the file names and the
  // contents.
  EXPECT_EQ(RunGrab({wav, "--every", "2", "-o", cliGrabs, "--start", "2026-12-22T06:58:30Z", "--callsign", "Q0ABC"}), 0);
  ::testing::internal::GetCapturedStdout();

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(windowGrabs)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Starting at 06:58:30, the even minutes reached are 07:00, 07:02 and 07:04. latest.png sorts
  // last because capitals come before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"Q0ABC_20261222T0700Z.png", "Q0ABC_20261222T0702Z.png",
                                             "Q0ABC_20261222T0704Z.png", "latest.png"}));
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not two binary pictures.
  for (const std::string& name : names)
    EXPECT_TRUE(bytes(windowGrabs + "/" + name) == bytes(cliGrabs + "/" + name)) << name;
}

}  // namespace
}  // namespace glacitype

#include "recording/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "common/memory_form.h"
#include "common/station.h"
#include "platform/pixels/pixel_surface.h"
#include "recording/store_files.h"
#include "recording/store_info.h"
#include "platform/clock/date_time.h"
#include "recording/viewer.h"
#include "rx/display_mapping.h"

namespace glacitype {
namespace {

using testing::CountingFiles;
using testing::Filled;
using testing::FileSize;
using testing::FullDiskFiles;
using testing::ReadStoreRecord;
using testing::ScratchDir;

// A column that tells records apart: element k of record n is n + k / 256.
SpectrumColumn Numbered(int n) {
  SpectrumColumn c;
  for (int k = 0; k < kColumnElements; ++k) c[k] = static_cast<float>(n) + static_cast<float>(k) / 256.0f;
  return c;
}

struct RecorderRig {
  explicit RecorderRig(FileOps& files = SystemFiles()) : recorder(form, station, store, files) {
    // As after start-up: Record enabled, Close Record disabled.
    form.SetEnabled(Ctl::Button9, false);
  }
  bool Idle() const {
    return !station.RecordingActive && form.Enabled(Ctl::Button8) && !form.Enabled(Ctl::Button9);
  }
  bool Recording() const {
    return station.RecordingActive && !form.Enabled(Ctl::Button8) && form.Enabled(Ctl::Button9);
  }
  ScratchDir dir;
  std::string store = dir.Path("store.dat");
  MemoryForm form;
  Station station;
  Recorder recorder;
};

TEST(Recorder, RecordEmptiesTheOldFileAndAppendsWholeRecordsInOrder) {
  RecorderRig rig;
  testing::WriteStore(rig.store, {Filled(1.0f), Filled(2.0f)});
  ASSERT_TRUE(rig.Idle());

  rig.recorder.Button8Click();
  EXPECT_TRUE(rig.Recording());
  EXPECT_EQ(FileSize(rig.store), 0u);

  for (int n = 0; n < 3; ++n) {
    rig.recorder.AppendRecord(Numbered(n));
    // Each record is in the file as soon as it is appended.
    EXPECT_EQ(FileSize(rig.store), 1024u * (n + 1));
  }
  rig.recorder.Button9Click();
  EXPECT_TRUE(rig.Idle());
  rig.recorder.AppendRecord(Numbered(99));  // Idle: not stored

  EXPECT_EQ(FileSize(rig.store), 3u * 1024u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ReadStoreRecord(rig.store, n), Numbered(n));
  EXPECT_TRUE(rig.form.warnings.empty());
}

TEST(Recorder, StopsByItselfAfterExactly7294Records) {
  RecorderRig rig;
  rig.recorder.StartRecording();
  for (int n = 0; n < kMaxRecords - 1; ++n) rig.recorder.AppendRecord(Numbered(n));
  EXPECT_TRUE(rig.Recording());
  rig.recorder.AppendRecord(Numbered(kMaxRecords - 1));
  EXPECT_TRUE(rig.Idle());
  EXPECT_EQ(rig.recorder.RecordCount(), 7294);

  rig.recorder.AppendRecord(Numbered(kMaxRecords));
  EXPECT_EQ(FileSize(rig.store), 7469056u);
  EXPECT_EQ(ReadStoreRecord(rig.store, 7293), Numbered(7293));
}

TEST(Recorder, RecordThenCloseLeavesAnEmptyRecordingThatCanBeViewed) {
  RecorderRig rig;
  rig.recorder.Button8Click();
  rig.recorder.Button9Click();
  EXPECT_TRUE(rig.Idle());
  ASSERT_TRUE(std::filesystem::exists(rig.store));
  EXPECT_EQ(FileSize(rig.store), 0u);

  DisplayMapping mapping;
  mapping.FillPalette();
  SpectrumColumn column{};
  std::int32_t hellRow = 13;
  Viewer viewer(rig.form, mapping, column, hellRow, rig.store);
  EXPECT_TRUE(viewer.RecordingAvailable());
  viewer.OpenRecording();
  EXPECT_TRUE(viewer.FileOpen());
  EXPECT_TRUE(rig.form.warnings.empty());
}

TEST(Recorder, ATransmissionLeavesNoMarkInTheFile) {
  RecorderRig rig;
  rig.recorder.StartRecording();
  for (int n = 0; n < 5; ++n) rig.recorder.AppendRecord(Numbered(n));
  // While transmitting, capture and the poll stop: no frames arrive.
  rig.station.TransmitActive = 1;
  rig.form.SetEnabled(Ctl::Button8, false);
  rig.station.TransmitActive = 0;
  for (int n = 5; n < 10; ++n) rig.recorder.AppendRecord(Numbered(n));
  rig.recorder.StopRecording();

  EXPECT_EQ(FileSize(rig.store), 10u * 1024u);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(ReadStoreRecord(rig.store, n), Numbered(n)) << n;
}

TEST(Recorder, StopWithNoRecordingOpenDoesNothing) {
  CountingFiles files;
  RecorderRig rig(files);
  rig.form.SetEnabled(Ctl::Button8, false);  // as during a transmission
  rig.recorder.StopRecording();
  EXPECT_FALSE(rig.form.Enabled(Ctl::Button8));
  EXPECT_FALSE(rig.station.RecordingActive);

  // A scheduled stop after the recording ended by itself.
  rig.form.SetEnabled(Ctl::Button8, true);
  rig.recorder.StartRecording();
  for (int n = 0; n < kMaxRecords; ++n) rig.recorder.AppendRecord(Numbered(0));
  ASSERT_TRUE(rig.Idle());
  rig.recorder.StopRecording();
  rig.recorder.StopRecording();
  EXPECT_TRUE(rig.Idle());
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_TRUE(rig.form.warnings.empty());
}

TEST(Recorder, AStartWhileRecordingKeepsTheRunningRecording) {
  CountingFiles files;
  RecorderRig rig(files);
  rig.recorder.StartRecording();
  rig.recorder.AppendRecord(Numbered(0));
  rig.recorder.StartRecording();  // the scheduler's start, say
  rig.recorder.AppendRecord(Numbered(1));
  EXPECT_TRUE(rig.Recording());
  EXPECT_EQ(files.OpenHandles(), 1u);
  rig.recorder.StopRecording();

  EXPECT_EQ(FileSize(rig.store), 2048u);
  EXPECT_EQ(ReadStoreRecord(rig.store, 0), Numbered(0));
  EXPECT_EQ(files.OpenHandles(), 0u);
}

TEST(Recorder, AFileThatCannotBeCreatedIsReportedAndTheRecorderStaysIdle) {
  ScratchDir dir;
  MemoryForm form;
  form.SetEnabled(Ctl::Button9, false);
  Station station;
  CountingFiles files;
  Recorder recorder(form, station, dir.Path("no-such-folder/store.dat"), files);

  recorder.StartRecording();
  ASSERT_EQ(form.warnings.size(), 1u);
  EXPECT_EQ(form.warnings[0], "Cannot create store.dat\nNo such file or directory");
  EXPECT_FALSE(station.RecordingActive);
  EXPECT_TRUE(form.Enabled(Ctl::Button8));
  EXPECT_FALSE(form.Enabled(Ctl::Button9));

  recorder.AppendRecord(Numbered(0));
  recorder.StopRecording();
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(form.warnings.size(), 1u);
}

// The disk fills up during the 4th record: the write is cut short, or
// refused outright when the disk is full on a record boundary.
class RecorderOnAFullDisk : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RecorderOnAFullDisk, KeepsWholeRecordsWarnsOnceAndStops) {
  FullDiskFiles files(GetParam());
  RecorderRig rig(files);
  rig.recorder.StartRecording();
  for (int n = 0; n < 10; ++n) rig.recorder.AppendRecord(Numbered(n));

  ASSERT_EQ(rig.form.warnings.size(), 1u);
  EXPECT_EQ(rig.form.warnings[0].rfind("Recording stopped: cannot write store.dat\n", 0), 0u)
      << rig.form.warnings[0];
  EXPECT_TRUE(rig.Idle());
  EXPECT_EQ(files.writes, 4);  // nothing is tried after the failure
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_EQ(FileSize(rig.store), 3u * 1024u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ReadStoreRecord(rig.store, n), Numbered(n));

  // Close Record afterwards has nothing left to close.
  rig.recorder.StopRecording();
  EXPECT_EQ(rig.form.warnings.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ShortOrRefused, RecorderOnAFullDisk,
                         ::testing::Values(3u * 1024u + 500u, 3u * 1024u));

TEST(RecorderAndViewer, KeepSeparateHandles) {
  CountingFiles files;
  RecorderRig rig(files);
  DisplayMapping mapping;
  mapping.FillPalette();
  mapping.DisplayGain = 1.0f;
  SpectrumColumn column{};
  std::int32_t hellRow = 13;
  Viewer viewer(rig.form, mapping, column, hellRow, rig.store, files);

  // Play Recording while a recording runs shows the records written so far.
  rig.recorder.StartRecording();
  for (int n = 0; n < 3; ++n) rig.recorder.AppendRecord(Filled(200.5f));  // grey 55
  ASSERT_TRUE(viewer.RecordingAvailable());
  viewer.OpenRecording();
  rig.form.positions[Ctl::TrackBar2] = 13;
  viewer.TrackBar2Change();
  viewer.Button12Click();
  EXPECT_EQ(hellRow, 13 - 4);  // 3 records and the read at the end
  EXPECT_EQ(viewer.Image1().Pixel(0, 13), 0x373737u);
  EXPECT_EQ(viewer.Image1().Pixel(0, 11), 0x373737u);
  viewer.CloseRecording();

  rig.recorder.AppendRecord(Filled(0.0f));
  EXPECT_TRUE(rig.Recording());
  EXPECT_EQ(FileSize(rig.store), 4u * 1024u);
  rig.recorder.StopRecording();

  // A scheduled start while the viewer is open starts a recording as usual.
  viewer.OpenRecording();
  rig.recorder.StartRecording();
  rig.recorder.AppendRecord(Filled(0.0f));
  EXPECT_TRUE(rig.Recording());
  EXPECT_EQ(files.OpenHandles(), 2u);
  viewer.Button11Click();
  viewer.CloseRecording();
  rig.recorder.StopRecording();
  EXPECT_EQ(FileSize(rig.store), 1024u);
  EXPECT_EQ(files.OpenHandles(), 0u);
  EXPECT_TRUE(rig.form.warnings.empty());
}

// store.json beside store.dat carries the capture time of the first record,
// the callsign and the dial; Record removes an old one at once.
TEST(RecorderStoreInfo, TheFirstRecordsTimeCallsignAndDial) {
  RecorderRig rig;
  const std::string json = rig.dir.Path("store.json");
  std::ofstream(json) << R"({"start_utc": "2001-01-01T00:00:00Z"})";
  rig.station.config.callsign = "Q0ABC";
  rig.recorder.SetDialFrequency([] { return std::optional<std::int64_t>(14'070'900); });
  rig.recorder.Button8Click();
  EXPECT_FALSE(std::filesystem::exists(json));

  const TimeStamp first = ToTimeStamp({2026, 12, 22, 7, 0, 1, 2'345'678});
  rig.recorder.BlockCaptured(first);
  rig.recorder.AppendRecord(Numbered(0));
  rig.recorder.BlockCaptured(first + 3'715'193);
  rig.recorder.AppendRecord(Numbered(1));
  const auto info = ReadStoreInfo(json);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->start, first - 5'678);   // kept to the millisecond
  EXPECT_EQ(info->callsign, "Q0ABC");
  EXPECT_EQ(info->dialHz, 14'070'900);
  EXPECT_DOUBLE_EQ(info->blockPeriodMs, 4096 * 1000.0 / 11025);
  EXPECT_EQ(testing::FileSize(rig.store), 2 * kRecordBytes);

  // A recording whose blocks carry no time has no store.json.
  rig.recorder.Button9Click();
  rig.recorder.Button8Click();
  rig.recorder.BlockCaptured(0);
  rig.recorder.AppendRecord(Numbered(0));
  EXPECT_FALSE(std::filesystem::exists(json));
}

}  // namespace
}  // namespace glacitype

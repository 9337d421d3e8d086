// The unattended station on virtual devices over a fake clock: a day of
// repeating beacons, each on the air exactly as `glacitype send` writes its
// text and followed by the whole identification; PTT on and off in the log
// at the planned minutes; a recording window that skips the beacon it
// would overlap; new settings taken at the end of a transmission.
#include "station/unattended_station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/send.h"
#include "platform/clock/date_time.h"
#include "platform/clock/fake_clock.h"
#include "platform/wave/virtual_wave.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

// One block: 4096 samples at 11025 Hz, in 100 ns units.
constexpr double kBlockStamps = 4096.0 / 11025.0 * 1e7;
constexpr std::array<TimeStamp, 5> kTimerStamps = {1 * 10'000, 2 * 10'000, 67 * 10'000, 10'000 * 10'000,
                                                   7'000 * 10'000};

TimeStamp At(int day, int hour, int minute) { return ToTimeStamp(LocalDateTime{2026, 12, day, hour, minute, 0, 0}); }

// Minutes since midnight of the 22nd of a log line's time "dd HH:MM:SS".
struct LogLine {
  TimeStamp at;
  std::string text;
};

struct Transmission {
  TimeStamp on = 0, off = 0;
  std::vector<std::int16_t> samples;
};

class StationDay {
 public:
  explicit StationDay(StationSettings settings) {
    std::FILE* f = std::fopen(dir.Path("ORVGLAC.INI").c_str(), "w");
    std::fputs("Q0ABC NONE", f);
    std::fclose(f);
    settings.folder = dir.Dir().string();
    devices = MakeVirtualDevices(settings.folder);
    clock().Set(At(22, 0, 0));
    // The capture times that store.json begins with.
    static_cast<FakeClock&>(*devices->utc).Set(At(22, 0, 0));
    base_ = clock().Now();
    logFile_ = std::tmpfile();
    log = std::make_unique<EventLog>(logFile_, [this] { return std::to_string(clock().Now()); });
    station = std::make_unique<UnattendedStation>(settings, *devices, *log, false);
    station->Start();
  }
  ~StationDay() { std::fclose(logFile_); }

  FakeClock& clock() { return static_cast<FakeClock&>(*devices->clock); }
  wave::VirtualWaveIn& in() { return static_cast<wave::VirtualWaveIn&>(*devices->input); }
  wave::VirtualWaveOut& out() { return static_cast<wave::VirtualWaveOut&>(*devices->output); }

  // Runs block by block, as the sound devices and the form's timers would,
  // until the clock reaches `end`.
  void RunUntil(TimeStamp end) {
    static const std::vector<std::int16_t> silence(kBlockSamples, 0);
    while (clock().Now() < end) {
      ++blocks_;
      clock().Set(base_ + static_cast<TimeStamp>(static_cast<double>(blocks_) * kBlockStamps));
      // Capture runs only while recording: a day of receive steps would
      // cost the test minutes and shows nothing of the schedule.
      if (!out().Paused() && out().Queued() > 0)
        out().CompleteNext();
      else if (station->Flags().RecordingActive && in().CompleteNext(silence.data(), silence.size()) &&
               station->Flags().BlockReady)
        station->OnTimer(Tmr::Timer2);
      FireTimers();
      Follow();
    }
  }

  std::vector<LogLine> Log() {
    std::fflush(logFile_);
    std::rewind(logFile_);
    std::vector<LogLine> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, logFile_)) {
      std::string line(buffer);
      line.pop_back();
      const auto space = line.find(' ');
      lines.push_back({std::stoll(line.substr(0, space)), line.substr(space + 1)});
    }
    std::fseek(logFile_, 0, SEEK_END);
    return lines;
  }
  std::vector<LogLine> LogOf(const std::string& text) {
    std::vector<LogLine> all = Log(), found;
    std::copy_if(all.begin(), all.end(), std::back_inserter(found),
                 [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
    return found;
  }

  ScratchDir dir;
  std::unique_ptr<DeviceSet> devices;
  std::unique_ptr<EventLog> log;
  std::unique_ptr<UnattendedStation> station;
  std::vector<Transmission> transmissions;

 private:
  // Each enabled timer fires once per whole interval since it was enabled.
  void FireTimers() {
    const TimeStamp now = clock().Now();
    for (std::size_t i = 0; i < kTimerStamps.size(); ++i) {
      const Tmr t = static_cast<Tmr>(i);
      if (t == Tmr::Timer2) continue;  // run with each captured block
      if (!station->form().TimerEnabled(t)) {
        since_[i] = 0;
        continue;
      }
      if (since_[i] == 0) since_[i] = now;
      while (station->form().TimerEnabled(t) && now - since_[i] >= kTimerStamps[i]) {
        since_[i] += kTimerStamps[i];
        station->OnTimer(t);
      }
    }
  }
  // Cuts what was played into transmissions.
  void Follow() {
    const bool on = station->Flags().TransmitActive;
    if (on && !wasOn_) {
      transmissions.push_back({clock().Now(), 0, {}});
      out().ClearPlayed();
    }
    if (!on && wasOn_) {
      transmissions.back().off = clock().Now();
      transmissions.back().samples = out().played();
      out().ClearPlayed();
    }
    wasOn_ = on;
  }

  std::FILE* logFile_ = nullptr;
  TimeStamp base_ = 0;
  std::int64_t blocks_ = 0;
  std::array<TimeStamp, 5> since_{};
  bool wasOn_ = false;
};

// The transmission holds send's samples for the text, then the whole
// identification from a block boundary, then silence only.
void ExpectBeaconThenIdentification(const Transmission& t, const std::string& text, const CwIdent& ident) {
  const std::vector<std::int16_t> sent = SynthesiseHellText(text, 0);
  ASSERT_GE(t.samples.size(), sent.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), t.samples.begin()));
  const auto cw = ident.CwIdentWaveform.begin();
  const auto at = std::search(t.samples.begin() + static_cast<std::ptrdiff_t>(sent.size()) - kBlockSamples,
                              t.samples.end(), cw, cw + ident.sampleCount);
  ASSERT_NE(at, t.samples.end()) << "no whole identification";
  EXPECT_EQ((at - t.samples.begin()) % kBlockSamples, 0);
  EXPECT_TRUE(std::all_of(at + ident.sampleCount, t.samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(StationDay, BeaconsEveryHourButTheOneThatWouldOverlapTheRecording) {
  StationSettings settings;
  settings.beaconText = "E";
  settings.beacon = {60, 5, 2};
  settings.recordings = {*ParseDailyWindow("12:00-12:30")};
  StationDay day(settings);
  day.RunUntil(At(23, 0, 0));

  // Hours 0 .. 23 at minute 5, but for 12:05.
  ASSERT_EQ(day.transmissions.size(), 23u);
  const auto on = day.LogOf("PTT on"), off = day.LogOf("PTT off");
  ASSERT_EQ(on.size(), 23u);
  ASSERT_EQ(off.size(), 23u);
  for (std::size_t i = 0; i < day.transmissions.size(); ++i) {
    const int hour = static_cast<int>(i < 12 ? i : i + 1);
    const TimeStamp planned = At(22, hour, 5);
    const Transmission& t = day.transmissions[i];
    // The schedule tick runs every 10 s.
    EXPECT_GE(t.on, planned) << hour;
    EXPECT_LT(t.on, planned + 11 * kStampsPerSecond) << hour;
    EXPECT_EQ(on[i].at, t.on);
    EXPECT_EQ(off[i].at, t.off);
    EXPECT_LT(t.off, planned + 2 * kStampsPerMinute) << "the text is short";
    ExpectBeaconThenIdentification(t, "E", day.station->program().ident);
  }
  EXPECT_EQ(day.LogOf("beacon at 2026-12-22 12:05 skipped: it would overlap a recording").size(), 1u);
  const auto recStart = day.LogOf("recording started"), recStop = day.LogOf("recording closed");
  ASSERT_EQ(recStart.size(), 1u);
  ASSERT_EQ(recStop.size(), 1u);
  EXPECT_GE(recStart[0].at, At(22, 12, 0));
  EXPECT_LT(recStart[0].at, At(22, 12, 0) + 11 * kStampsPerSecond);
  EXPECT_GE(recStop[0].at, At(22, 12, 30));
  EXPECT_EQ(day.LogOf("beacon started").size(), 23u);
  // What was captured in the window is kept under its start, a record a
  // block, so tomorrow's window writes a store.dat of its own.
  EXPECT_FALSE(std::filesystem::exists(day.dir.Path("store.dat")));
  EXPECT_GT(std::filesystem::file_size(day.dir.Path("store-20261222-1200.dat")), 4000u * 1024u);
  EXPECT_FALSE(std::filesystem::exists(day.dir.Path("store.json")));
  EXPECT_TRUE(std::filesystem::exists(day.dir.Path("store-20261222-1200.json")));
}

TEST(StationDay, ABeaconLongerThanItsWindowStopsAtTheWindowsEndWithTheIdentification) {
  StationSettings settings;
  settings.beaconText = "CQ CQ CQ DE Q0ABC K";  // some seven minutes at the first speed
  settings.beacon = {10, 1, 1};
  StationDay day(settings);
  day.RunUntil(At(22, 0, 9));
  ASSERT_EQ(day.transmissions.size(), 1u);
  const Transmission& t = day.transmissions[0];
  // Stopped at 0:02: the character on the air plays out (a character is
  // at most some 20 s), then the identification (some 12 s).
  EXPECT_GE(t.off, At(22, 0, 2));
  EXPECT_LT(t.off, At(22, 0, 3));
  const CwIdent& ident = day.station->program().ident;
  const auto cw = ident.CwIdentWaveform.begin();
  const auto at = std::search(t.samples.begin(), t.samples.end(), cw, cw + ident.sampleCount);
  ASSERT_NE(at, t.samples.end()) << "no whole identification";
  EXPECT_TRUE(std::all_of(at + ident.sampleCount, t.samples.end(), [](std::int16_t s) { return s == 0; }));
  // What went out before it is the start of the text, as send writes it.
  const std::vector<std::int16_t> sent = SynthesiseHellText(settings.beaconText, 0);
  const std::ptrdiff_t before = at - t.samples.begin() - 2 * kBlockSamples;
  ASSERT_GT(before, 0);
  EXPECT_TRUE(std::equal(t.samples.begin(), t.samples.begin() + before, sent.begin()));
}

TEST(StationDay, NewSettingsDuringABeaconAreTakenAtItsEnd) {
  StationSettings settings;
  settings.beaconText = "E";
  settings.beacon = {10, 1, 2};
  StationDay day(settings);
  day.RunUntil(At(22, 0, 1) + 15 * kStampsPerSecond);
  ASSERT_TRUE(day.station->Flags().TransmitActive);
  StationSettings changed = settings;
  changed.beacon = {30, 7, 2};
  day.station->Reload(changed);
  EXPECT_EQ(day.LogOf("settings will be re-read at the end of this transmission").size(), 1u);
  day.RunUntil(At(22, 0, 40));
  // The beacon on the air ended whole, then 0:07 and 0:37 went out, not
  // 0:11, 0:21 and 0:31.
  ASSERT_EQ(day.transmissions.size(), 3u);
  ExpectBeaconThenIdentification(day.transmissions[0], "E", day.station->program().ident);
  for (auto [i, minute] : {std::pair{1, 7}, {2, 37}}) {
    EXPECT_GE(day.transmissions[i].on, At(22, 0, minute));
    EXPECT_LT(day.transmissions[i].on, At(22, 0, minute) + 11 * kStampsPerSecond);
  }
  const auto reread = day.LogOf("settings re-read");
  ASSERT_EQ(reread.size(), 1u);
  EXPECT_GT(reread[0].at, day.transmissions[0].off);
}

}  // namespace
}  // namespace glacitype

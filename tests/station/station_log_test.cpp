// The station's first log line names the sound devices it uses, the
// default ones too (whose own name is empty).
#include "station/unattended_station.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/clock/fake_clock.h"
#include "platform/wave/virtual_wave.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

// Only the name differs from the virtual input, so the station still runs without sound hardware
// but meets a device whose name is empty.
class DefaultIn : public wave::VirtualWaveIn {
 public:
  std::string Name() const override { return {}; }
};

class DefaultOut : public wave::VirtualWaveOut {
 public:
  std::string Name() const override { return {}; }
};

// Starts and stops a station once and gives back the first line it logged. The text is cut before
// ", settings folder" because what follows depends on the scratch folder, which is new on each
// call.
std::string FirstLine(bool defaults) {
  ScratchDir dir;
  StationSettings settings;
  settings.folder = dir.Dir().string();
  auto devices = MakeVirtualDevices(settings.folder);
  if (defaults) {
    // The devices are swapped before the station is built, since it is handed the set by reference
    // and names them when it starts.
    devices->input = std::make_unique<DefaultIn>();
    devices->output = std::make_unique<DefaultOut>();
  }
  std::FILE* file = std::tmpfile();
  {
    // A fixed "T" in place of the time keeps the expected lines independent of the clock. The
    // inner block ends the station and its log before the file is read and closed.
    EventLog log(file, [] { return std::string("T"); });
    UnattendedStation station(settings, *devices, log, false);
    station.Start();
    station.Stop();
  }
  std::rewind(file);
  char buffer[512] = {};
  const bool read = std::fgets(buffer, sizeof buffer, file) != nullptr;
  std::fclose(file);
  // An empty log gives an empty line, which fails the comparison in the test.
  std::string line = read ? buffer : "";
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line.substr(0, line.find(", settings folder"));
}

TEST(StationLog, TheFirstLineNamesTheSoundDevices) {
  EXPECT_EQ(FirstLine(false), "T started; receiving from virtual input, transmitting on virtual output");
  EXPECT_EQ(FirstLine(true),
            "T started; receiving from the default sound input, transmitting on the default sound output");
}

// Recording all day long leaves no beacon free: the log says so once,
// however often the schedule's timer ticks, and lists no skipped beacon.
TEST(StationLog, NoFreeBeaconIsSaidOnce) {
  ScratchDir dir;
  StationSettings settings;
  settings.folder = dir.Dir().string();
  settings.beacon.everyMinutes = 30;
  settings.beacon.forMinutes = 10;
  // From 0:00 to 23:59 only the last minute of the day is free, too short for a beacon of 10
  // minutes.
  settings.recordings.push_back({0, 23 * 60 + 59});
  auto devices = MakeVirtualDevices(settings.folder);
  static_cast<FakeClock&>(*devices->clock).Set(LocalDateTime{2026, 12, 22, 9, 0, 0, 0});
  std::FILE* file = std::tmpfile();
  {
    EventLog log(file, [] { return std::string("T"); });
    UnattendedStation station(settings, *devices, log, false);
    station.Start();
    // The clock stands still between these ticks, so a message written at each tick would be
    // counted more than once.
    for (int tick = 0; tick < 3; ++tick) station.OnTimer(Tmr::Timer4);
    station.Stop();
  }
  std::rewind(file);
  int skipped = 0, none = 0;
  for (char buffer[512]; std::fgets(buffer, sizeof buffer, file);) {
    const std::string line = buffer;
    skipped += line.find("skipped") != std::string::npos;
    none += line == "T no beacon: every beacon of the day would overlap a recording\n";
  }
  std::fclose(file);
  EXPECT_EQ(skipped, 0);
  EXPECT_EQ(none, 1);
}

}  // namespace
}  // namespace glacitype

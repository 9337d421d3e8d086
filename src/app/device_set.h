// The outside world of one run, chosen from the command line: the sound
// card (or WAV files, or the demonstration signal) for capture and
// playback, the serial port and the computer's clock.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "platform/clock/clock.h"
#include "platform/serial/serial_lines.h"
#include "platform/wave/wave_device.h"

namespace glacitype {

struct DeviceSet {
  std::unique_ptr<wave::WaveInDevice> input;
  std::unique_ptr<wave::WaveOutDevice> output;
  std::unique_ptr<serial::SerialLines> serial;
  std::unique_ptr<Clock> clock;
  std::string folder = ".";   // ORVGLAC.INI and store.dat
  std::unique_ptr<Clock> utc;  // UTC, for the times of received columns
};

// The text that the demonstration receives, sent at the first speed.
inline constexpr const char* kDemoText = "CQ CQ CQ DE Q0ABC K";
inline constexpr double kDemoSpeed = 25.0;  // times real time

std::unique_ptr<DeviceSet> MakeDevices(const Options& options);
// The PTT and keying backend that the radio settings choose.
std::unique_ptr<serial::SerialLines> MakePttLines(const RadioSettings& radio);

// No sound, no port: virtual devices that tests complete by hand, a fake
// serial port and fake clocks.
std::unique_ptr<DeviceSet> MakeVirtualDevices(const std::string& folder = ".");

}  // namespace glacitype

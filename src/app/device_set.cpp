#include "app/device_set.h"

#include "cli/send.h"
#include "platform/clock/fake_clock.h"
#include "platform/clock/system_clock.h"
#include "platform/rig/hamlib_lines.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/serial/posix_serial_lines.h"
#include "platform/wave/soundcard_wave.h"
#include "platform/wave/virtual_wave.h"
#include "platform/wave/wavfile_wave.h"

namespace glacitype {

std::unique_ptr<DeviceSet> MakeDevices(const Options& options) {
  auto set = std::make_unique<DeviceSet>();
  // The demonstration wins over a receive file, and a file over the sound card: with demo and
  // rxFile both set, rxFile is ignored.
  if (options.demo)
    set->input = std::make_unique<wave::WavFileWaveIn>(SynthesiseHellText(kDemoText, 0), kDemoSpeed);
  else if (!options.rxFile.empty())
    set->input = std::make_unique<wave::WavFileWaveIn>(options.rxFile, options.rxSpeed);
  else
    set->input = std::make_unique<wave::SoundcardWaveIn>(options.inputDevice);
  // Chosen apart from the input, so a demonstration still plays to the sound card unless txFile is
  // set.
  if (!options.txFile.empty())
    set->output = std::make_unique<wave::WavFileWaveOut>(options.txFile);
  else
    set->output = std::make_unique<wave::SoundcardWaveOut>(options.outputDevice);
  set->serial = MakePttLines(options.radio);
  set->clock = std::make_unique<SystemClock>();
  set->utc = std::make_unique<UtcClock>();
  return set;
}

std::unique_ptr<serial::SerialLines> MakePttLines(const RadioSettings& radio) {
  if (radio.ptt == PttMethod::Serial)
    return std::make_unique<serial::PosixSerialLines>(serial::LinePolarity{radio.invertRts, radio.invertDtr});
  // Every method but Serial ends here; the first field tells Cm108 from the rest.
  return std::make_unique<rig::HamlibLines>(
      rig::RigSetup{radio.ptt == PttMethod::Cm108, radio.rigModel, radio.rigDevice, radio.rigSpeed, radio.cm108Gpio});
}

std::unique_ptr<DeviceSet> MakeVirtualDevices(const std::string& folder) {
  auto set = std::make_unique<DeviceSet>();
  set->input = std::make_unique<wave::VirtualWaveIn>();
  set->output = std::make_unique<wave::VirtualWaveOut>();
  set->serial = std::make_unique<serial::FakeSerialLines>();
  set->clock = std::make_unique<FakeClock>();
  set->utc = std::make_unique<FakeClock>();
  set->folder = folder;
  return set;
}

}  // namespace glacitype

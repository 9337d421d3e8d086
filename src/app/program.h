// Everything the program does, below the window: the subsystems created once
// for the whole run, the start-up sequence, the receive poll, the View
// Recording switch and the release at exit. It reaches the window only
// through Form, so the same code runs in the Qt window and, in tests, on a
// MemoryForm with virtual devices.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "common/form.h"
#include "common/station.h"
#include "config/setup_panel.h"
#include "grab/grab_picture.h"
#include "grab/grab_schedule.h"
#include "grab/process_grab_command.h"
#include "platform/clock/clock.h"
#include "platform/pixels/pixel_surface.h"
#include "platform/serial/serial_lines.h"
#include "platform/wave/wave_device.h"
#include "recording/recorder.h"
#include "recording/viewer.h"
#include "rx/receiver.h"
#include "schedule/schedule_actions.h"
#include "schedule/scheduler.h"
#include "tx/cw_sender.h"
#include "tx/hell_encoder.h"
#include "tx/morse.h"
#include "tx/ptt_lines.h"
#include "tx/sequencer.h"
#include "tx/tone_blocks.h"

namespace glacitype {

// The outside world the program works on.
struct Devices {
  wave::WaveInDevice& input;
  wave::WaveOutDevice& output;
  serial::SerialLines& serial;
  const Clock& clock;
  std::string folder = ".";   // holds ORVGLAC.INI and store.dat
  const Clock* utc = nullptr;  // the capture times of blocks; none: no times
};

class Program : public ScheduleActions {
 public:
  // armReceivePoll: called whenever a captured block is ready, so the
  // window can run the receive poll without polling while idle.
  Program(Form& form, Station& station, Devices devices, std::function<void()> armReceivePoll = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void FormActivate();      // the start-up sequence, once per run
  void Timer2Timer();       // the receive poll
  void ConfigureAnalyser();
  void RadioGroup1Click();
  void PlayRecording1Click();
  void Button10Click();     // "Back to Main"
  // "Waterfall" and "Glacitype", then the time ruler above the picture.
  void Button11Click();
  void Button12Click();
  // File > "Save Picture...": the grab of the live pictures as they are
  // now, written to path. Empty on success, otherwise why not.
  std::string SavePicture(const std::string& path);
  // What a grab's caption says beside the times.
  GrabFacts Facts() const;
  // The callsign for grab names and captions, "NOCALL" when none is set.
  std::string Callsign() const;
  // Where the grab schedule and the grab command report (stderr by default).
  void SetGrabLog(GrabSchedule::Log log) { grabLog_ = std::move(log); }
  // At exit: the transmitter unkeyed and off, the port closed, the sound
  // devices stopped and closed, a running recording closed with every
  // whole record kept. Safe to call more than once.
  void Release();

  // ScheduleActions
  void StartRecording() override { recorder.StartRecording(); }
  void StopRecording() override { recorder.StopRecording(); }
  void StartTransmit() override { sequencer.StartTransmit(); }
  void EndBeacon() override { sequencer.EndBeacon(); }

  Form& form;
  Station& station;
  Devices devices;
  AudioInput input;
  AudioOutput output;
  Receiver receiver;
  ToneBlocks tones;
  TxPixelQueue queue;
  CwIdent ident;
  PttLines ptt;
  CwSender cw;
  TransmitSequencer sequencer;
  SetupPanel setup;
  Recorder recorder;
  Viewer viewer;
  Scheduler scheduler;
  // The rig's dial frequency in Hz when CAT control reads it.
  std::function<std::optional<std::int64_t>()> dialFrequency;
  ProcessGrabCommand grabCommand;
  GrabSchedule grabs;
  // The viewer's time ruler, shown above Image1 while viewerTimesShown.
  PixelSurface viewerTimes{Receiver::kHellWidth, kRulerHeight};
  bool viewerTimesShown = false;

 private:
  void BuildIdent();
  void SwitchViewRecordingControls(bool viewing);
  bool released_ = false;
  TimeStamp blockTime_ = 0;   // UTC capture time of the block in CaptureBlock
  GrabSchedule::Log grabLog_;
};

}  // namespace glacitype

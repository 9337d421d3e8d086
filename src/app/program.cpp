#include "app/program.h"

#include "grab/recording_labels.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace glacitype {
namespace {

// Hidden on entering View Recording mode, shown again on leaving it; their
// enabled states are left alone, so the buttons come back as they were.
constexpr std::initializer_list<Ctl> kLiveOnlyControls = {
    Ctl::Button1, Ctl::Button2, Ctl::Button3, Ctl::Button4, Ctl::Button5,
    Ctl::Button6, Ctl::Button7, Ctl::Button8, Ctl::Button9, Ctl::Memo1,
    Ctl::RadioGroup1, Ctl::Label8, Ctl::Edit1, Ctl::Label7,
    Ctl::Image3, Ctl::Image2, Ctl::Label5, Ctl::Label6};

constexpr std::initializer_list<Ctl> kViewerButtons = {Ctl::Button10, Ctl::Button11, Ctl::Button12};

// RadioGroup1's items, for the grab caption.
constexpr const char* kSpeedCaptions[] = {"2 Chars/min", "1Char/min", "0.5 Char/min"};

std::string DeviceWarning(const std::string& kind, const std::string& name, const std::string& error) {
  return "Cannot open the sound " + kind + (name.empty() ? "" : " \"" + name + "\"") + ": " + error;
}

}  // namespace

Program::Program(Form& f, Station& s, Devices d, std::function<void()> armReceivePoll)
    : form(f), station(s), devices(d),
      input(d.input, s), output(d.output, s),
      receiver(f, s),
      ptt(d.serial, f, s),
      cw(f, s, ident, output, ptt),
      sequencer(f, s, input, output, tones, ident, queue, ptt, cw),
      setup(f, s, d.folder),
      recorder(f, s, d.folder + "/store.dat"),
      viewer(f, receiver.Display(), receiver.Column(),
             receiver.HellRowIndex(), d.folder + "/store.dat"),
      scheduler(f, s, d.clock, *this),
      grabCommand([this](const std::string& line) { grabLog_(line); }),
      grabs(grabCommand, [this](const std::string& line) { grabLog_(line); }),
      grabLog_([](const std::string& line) { std::fprintf(stderr, "glacitype: %s\n", line.c_str()); }) {
  // The capture time is taken when the block is handed over, so a block
  // that waits for the poll (after a transmission) keeps its own time.
  // The dial as CAT control reads it, asked once per grab or recording.
  dialFrequency = [this]() -> std::optional<std::int64_t> {
    const double hz = devices.serial.ReadFrequency();
    return hz > 0 ? std::optional<std::int64_t>(std::llround(hz)) : std::nullopt;
  };
  recorder.SetDialFrequency([this] { return dialFrequency ? dialFrequency() : std::nullopt; });
  input.SetBlockReadyHandler([this, arm = std::move(armReceivePoll)] {
    blockTime_ = devices.utc ? devices.utc->Now() : 0;
    if (arm) arm();
  });
  // What the poll would have done had it run in between; while the poll is
  // off (a transmission) the block waits as before.
  input.SetWaitingStep([this] {
    if (form.TimerEnabled(Tmr::Timer2)) Timer2Timer();
  });
  output.SetRefill([this](std::uint32_t index) { sequencer.RefillPlaybackBuffer(index); });
  // Nothing transmits without proof of progress.
  output.SetFailureHandler([this](const std::string& why) {
    if (!station.TransmitActive) return;
    sequencer.StopTransmit();
    form.Warning("The transmission has been stopped: " + why + ".\nPTT is off.");
  });
  // A receiving station that has stopped hearing says so once; it goes on
  // transmitting and keeping its schedule.
  input.SetFailureHandler([this](const std::string& why) {
    form.Warning("The sound input has stopped: " + why + ".\nThe receive displays will stay still.");
  });
  setup.SetAfterReload([this] {
    BuildIdent();
    ptt.ReopenAfterSetUp();
  });
}

void Program::FormActivate() {
  // The tone step and the block length are constants of the tone blocks
  // and of AudioBlock.
  station.TransmitActive = 0;
  station.BlockReady = 0;
  station.PttPortOpen = 0;
  station.RecordingActive = 0;
  station.LiveView = 1;

  setup.LoadStationConfig();
  ConfigureAnalyser();
  form.SetTimer(Tmr::Timer2, true);

  form.SetEnabled(Ctl::Button4, true);
  for (Ctl c : {Ctl::Button1, Ctl::Button2, Ctl::Button5, Ctl::Button3, Ctl::Button9})
    form.SetEnabled(c, false);

  if (!output.OpenAudioOutput(kSampleRate))
    form.Warning(DeviceWarning("output", devices.output.Name(), devices.output.Error()) +
                 "\nNothing can be transmitted by sound.");
  if (!input.OpenAudioInput(kSampleRate))
    form.Warning(DeviceWarning("input", devices.input.Name(), devices.input.Error()) +
                 "\nThe receive displays will stay still.");

  receiver.StartupDisplays();
  queue.slot.fill(0);
  BuildToneBlocks(tones);
  BuildIdent();
  station.CwToneActive = 0;
}

void Program::BuildIdent() {
  BuildCwIdent(station.config.callsign, tones.ShortRamp, ident);
  if (ident.cut)
    form.Warning("The callsign is too long for the identification.\nIt is sent cut after the last character that fits.");
}

void Program::Timer2Timer() {
  if (!station.BlockReady) return;
  form.SetTimer(Tmr::Timer2, false);
  receiver.ReceiveStep(input.CaptureBlock(), &recorder, blockTime_);
  if (grabs.Due(blockTime_)) grabs.Write(TakeGrab(receiver, Facts(), blockTime_), Callsign(), blockTime_);
  station.BlockReady = 0;
  form.SetTimer(Tmr::Timer2, true);
}

void Program::ConfigureAnalyser() {
  receiver.ConfigureAnalyser([this] { ptt.ReopenRule(); });
}

void Program::RadioGroup1Click() {
  ConfigureAnalyser();
  FocusMemo1(form, station);
}

void Program::PlayRecording1Click() {
  if (!viewer.RecordingAvailable()) return;
  input.Reset();  // the receive poll stays enabled
  station.LiveView = 0;
  SwitchViewRecordingControls(true);
  viewer.OpenRecording();
  receiver.ClearHellPicture();
  form.Repaint(Ctl::Form1);
}

void Program::Button11Click() {
  viewer.Button11Click();
  viewerTimesShown = DrawRecordingTimes(viewerTimes, devices.folder + "/store.dat");
}

void Program::Button12Click() {
  viewer.Button12Click();
  viewerTimesShown = DrawRecordingTimes(viewerTimes, devices.folder + "/store.dat");
}

void Program::Button10Click() {
  viewerTimesShown = false;
  viewer.CloseRecording();
  input.Start();
  station.LiveView = 1;
  SwitchViewRecordingControls(false);
  receiver.ClearHellPicture();
  form.Repaint(Ctl::Image2);
}

std::string Program::Callsign() const {
  return station.config.callsign.empty() ? kNoCallsign : station.config.callsign;
}

GrabFacts Program::Facts() const {
  const int speed = form.ItemIndex(Ctl::RadioGroup1);
  GrabFacts facts;
  facts.callsign = Callsign();
  facts.speed = speed >= 0 && speed < 3 ? kSpeedCaptions[speed] : "";
  if (dialFrequency) facts.dialHz = dialFrequency();
  return facts;
}

std::string Program::SavePicture(const std::string& path) {
  const TimeStamp now = devices.utc ? devices.utc->Now() : 0;
  const Grab grab = TakeGrab(receiver, Facts(), now);
  return WritePng(grab.picture, path, grab.texts);
}

void Program::SwitchViewRecordingControls(bool viewing) {
  for (Ctl c : kViewerButtons) {
    form.SetEnabled(c, viewing);
    form.SetVisible(c, viewing);
  }
  for (Ctl c : kLiveOnlyControls) form.SetVisible(c, !viewing);
  form.SetText(Ctl::Form1, viewing ? "View Recording" : "Orvane Glacitype Program");
  form.SetVisible(Ctl::Recording1, !viewing);
  form.SetVisible(Ctl::SetUp1, !viewing);
  form.SetEnabled(Ctl::SendFile2, !viewing);
  form.SetVisible(Ctl::Image1, viewing);
  if (!viewing) form.SetVisible(Ctl::Panel4, false);  // the ruler of "Waterfall"
  for (Ctl c : {Ctl::TrackBar2, Ctl::Edit3}) {
    form.SetEnabled(c, viewing);
    form.SetVisible(c, viewing);
  }
}

void Program::Release() {
  if (released_) return;
  released_ = true;
  // No refill may queue another block while the devices close.
  station.TransmitActive = 0;
  ptt.Release();
  input.CloseAudioInput();
  output.CloseAudioOutput();
  recorder.StopRecording();
}

}  // namespace glacitype

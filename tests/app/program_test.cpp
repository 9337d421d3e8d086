// The program below the window, end to end on virtual devices: a received
// block to the screen, a typed character to the air, a scheduled beacon.
#include "app/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "cli/analyse.h"
#include "cli/send.h"
#include "common/memory_form.h"
#include "platform/clock/date_time.h"
#include "platform/clock/fake_clock.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/wave/virtual_wave.h"
#include "platform/wave/wav_file.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;

// A MemoryForm that can run a hook while a picture is repainted, which is
// in the middle of a receive step.
class HookedForm : public MemoryForm {
 public:
  void Repaint(Ctl c) override {
    MemoryForm::Repaint(c);
    if (onRepaint) onRepaint(c);
  }
  std::function<void(Ctl)> onRepaint;
};

struct Rig {
  // outputFails: the sound output refuses to open with this error.
  explicit Rig(const std::string& config = "", const std::string& outputFails = "") {
    if (!config.empty()) std::ofstream(folder / "ORVGLAC.INI") << config;
    if (!outputFails.empty()) waveOut.FailOpen(outputFails);
    // What the form description holds before start-up.
    form.SetItemIndex(Ctl::RadioGroup1, 0);
    form.positions[Ctl::TrackBar1] = 50;
    form.positions[Ctl::TrackBar2] = 13;
    form.positions[Ctl::TrackBar3] = 0;
    program = std::make_unique<Program>(form, station,
                                        Devices{waveIn, waveOut, serialLines, clock, folder.string()},
                                        [this] { ++armed; });
    program->FormActivate();
  }

  void Capture(const std::vector<std::int16_t>& block) {
    ASSERT_TRUE(waveIn.CompleteNext(block.data(), block.size()));
  }
  // Plays blocks until the output runs dry or `limit` blocks have played.
  void Play(int limit) {
    for (int i = 0; i < limit && waveOut.CompleteNext(); ++i) {}
  }

  ScratchDir scratch;
  const fs::path& folder = scratch.Dir();
  Station station;
  HookedForm form;
  wave::VirtualWaveIn waveIn;
  wave::VirtualWaveOut waveOut;
  serial::FakeSerialLines serialLines;
  FakeClock clock;
  int armed = 0;
  std::unique_ptr<Program> program;
};

std::vector<std::int16_t> Tone(double hz, double amplitude) {
  std::vector<std::int16_t> block(kBlockSamples);
  for (std::size_t n = 0; n < block.size(); ++n)
    block[n] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * n / kSampleRate)));
  return block;
}

constexpr std::uint32_t kWhite = 0x00FFFFFF;

TEST(ProgramStartup, WithoutConfigurationWarnsOnceAndReceives) {
  Rig rig;
  ASSERT_EQ(rig.form.warnings.size(), 1u);
  EXPECT_EQ(rig.form.warnings[0], "No Configuration File !\nRun Set Up if you want to Transmit");
  EXPECT_EQ(rig.station.config.callsign, "");
  EXPECT_EQ(rig.station.config.PttPort, "NONE");
  EXPECT_EQ(rig.form.ItemIndex(Ctl::RadioGroup2), 4);
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer2));
  EXPECT_EQ(rig.station.LiveView, 1);
  EXPECT_EQ(rig.form.Text(Ctl::Label5), "659");
  EXPECT_EQ(rig.form.Text(Ctl::Label6), "1348");
  for (Ctl c : {Ctl::Button4}) EXPECT_TRUE(rig.form.Enabled(c));
  for (Ctl c : {Ctl::Button1, Ctl::Button2, Ctl::Button3, Ctl::Button5, Ctl::Button9})
    EXPECT_FALSE(rig.form.Enabled(c));
  EXPECT_EQ(rig.waveIn.Queued(), 2u);
  EXPECT_TRUE(rig.waveOut.Paused());
}

TEST(ProgramStartup, ADeviceThatCannotOpenIsNamedAndTheRestRuns) {
  Station station;
  MemoryForm form;
  wave::VirtualWaveIn in;
  wave::VirtualWaveOut out;
  in.FailOpen("no such device");
  serial::FakeSerialLines lines;
  FakeClock clock;
  const ScratchDir scratch;
  const fs::path& folder = scratch.Dir();
  std::ofstream(folder / "ORVGLAC.INI") << "Q0ABC NONE";
  Program program(form, station, Devices{in, out, lines, clock, folder.string()});
  program.FormActivate();
  ASSERT_EQ(form.warnings.size(), 1u);
  EXPECT_NE(form.warnings[0].find("virtual input"), std::string::npos);
  EXPECT_NE(form.warnings[0].find("no such device"), std::string::npos);
  EXPECT_TRUE(form.Enabled(Ctl::Button4));
}

// The sound server goes away while receiving: one warning says so, and the
// station still transmits.
TEST(ProgramReceive, ACaptureThatStopsIsReportedOnceAndTransmitGoesOn) {
  Rig rig("Q0ABC NONE");
  rig.Capture(Tone(1000, 8000));
  rig.program->Timer2Timer();
  ASSERT_TRUE(rig.form.warnings.empty()) << rig.form.warnings[0];
  rig.waveIn.Fail("the sound input failed: Connection terminated");
  EXPECT_FALSE(rig.waveIn.CompleteNext(Tone(1000, 8000).data(), kBlockSamples));
  EXPECT_EQ(rig.form.warnings, std::vector<std::string>{"The sound input has stopped: the sound input failed: "
                                                        "Connection terminated.\nThe receive displays will stay still."});
  rig.form.SetText(Ctl::Memo1, "E");
  rig.program->sequencer.StartTransmit();
  EXPECT_EQ(rig.station.TransmitActive, 1);
}

// A file of one word or none leaves the port empty: it is tried, and a
// port that cannot be opened says so, as any other does.
TEST(ProgramStartup, AMissingPortWordIsTriedAndReported) {
  for (const char* bytes : {"Q0ABC", ""}) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Station station;
    MemoryForm form;
    wave::VirtualWaveIn in;
    wave::VirtualWaveOut out;
    serial::FakeSerialLines lines;
    lines.failOpen = true;
    FakeClock clock;
    const ScratchDir scratch;
    std::ofstream(scratch.Dir() / "ORVGLAC.INI") << bytes;
    Program program(form, station, Devices{in, out, lines, clock, scratch.Dir().string()});
    program.FormActivate();
    EXPECT_EQ(station.config.PttPort, "");
    EXPECT_EQ(form.warnings, std::vector<std::string>{"Cannot open COM Port"});
    ASSERT_FALSE(lines.history.empty());
    EXPECT_EQ(lines.history[0].op, serial::FakeSerialLines::Op::OpenFailed);
    EXPECT_EQ(station.PttPortOpen, 1);
  }
}

TEST(ProgramReceive, ABlockReachesTheWaterfallAndThePollIsArmed) {
  Rig rig("Q0ABC NONE");
  const int armedBefore = rig.armed;
  rig.Capture(Tone(372 * 11025.0 / 4096, 20000));  // bin 372, element 127
  EXPECT_EQ(rig.station.BlockReady, 1);
  EXPECT_GT(rig.armed, armedBefore);
  rig.program->Timer2Timer();
  EXPECT_EQ(rig.station.BlockReady, 0);
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer2));
  const PixelSurface& waterfall = rig.program->receiver.Image3();
  EXPECT_EQ(waterfall.Pixel(9, 127), 0u);          // strong: black
  EXPECT_EQ(waterfall.Pixel(9, 20), kWhite);      // far from the tone: white
  EXPECT_EQ(waterfall.Pixel(9, 120), 0x0000FFu);  // marker row
  // A tick with no block changes nothing.
  const auto before = waterfall.Generation();
  rig.program->Timer2Timer();
  EXPECT_EQ(waterfall.Generation(), before);
}

// The program's own transmitter into its own receiver: every block of the
// Hell text "E" comes out of the capture device as a Hell pixel, dark for a
// tone block and white for a silent one, in the bands of 1000 Hz and in the
// waterfall rows between the markers.
TEST(ProgramReceive, ItsOwnHellSignalComesOutPixelForPixel) {
  Rig rig("Q0ABC NONE");
  const std::vector<std::int16_t> air = SynthesiseHellText("E", 0);
  ASSERT_EQ(air.size() % kBlockSamples, 0u);
  const PixelSurface& hell = rig.program->receiver.Image2();
  const PixelSurface& waterfall = rig.program->receiver.Image3();
  int tones = 0;
  for (std::size_t at = 0; at < air.size(); at += kBlockSamples) {
    const std::vector<std::int16_t> block(air.begin() + at, air.begin() + at + kBlockSamples);
    const bool tone = std::any_of(block.begin(), block.end(), [](std::int16_t v) { return v != 0; });
    tones += tone;
    const int row = rig.program->receiver.HellRowIndex();
    rig.Capture(block);
    rig.program->Timer2Timer();
    // The column may have scrolled one place left after its 14th row.
    const int x = row == 0 ? 519 : 520;
    SCOPED_TRACE("block " + std::to_string(at / kBlockSamples));
    for (int band : {5, 6}) {  // 1000 Hz lies between elements 126 and 127
      EXPECT_EQ(hell.Pixel(x, 28 * band + row) == 0u, tone);
      EXPECT_EQ(hell.Pixel(x, 28 * band + row + 14) == 0u, tone);
    }
    EXPECT_GT(hell.Pixel(x, row) & 0xFF, 200u);  // 985 Hz stays pale
    EXPECT_EQ(waterfall.Pixel(9, 127) == 0u, tone);
    EXPECT_EQ(waterfall.Pixel(9, 60), kWhite);
  }
  EXPECT_EQ(tones, 32);  // the set bits of E: 0FFC, 0CCC three times, 0C0C
}

// Through the sound server two capture buffers at times complete in one
// pull, before the poll has run: the block that waits is analysed first, so
// each block gets its column and its record, in order.
TEST(ProgramReceive, TwoBlocksWithNoPollBetweenAreBothAnalysedInOrder) {
  Rig rig("Q0ABC NONE");
  rig.program->StartRecording();
  const std::vector<std::int16_t> tone = Tone(372 * 11025.0 / 4096, 20000);
  const std::vector<std::int16_t> silence(kBlockSamples, 0);
  rig.Capture(tone);
  rig.Capture(silence);
  rig.program->Timer2Timer();
  EXPECT_EQ(rig.station.BlockReady, 0);
  const PixelSurface& waterfall = rig.program->receiver.Image3();
  EXPECT_EQ(waterfall.Pixel(8, 127), 0u);      // the tone, one column back
  EXPECT_EQ(waterfall.Pixel(9, 127), kWhite);  // then the silence
  rig.program->StopRecording();

  std::vector<std::int16_t> both(tone);
  both.insert(both.end(), silence.begin(), silence.end());
  const std::string wav = (rig.folder / "heard.wav").string(), analysed = (rig.folder / "analysed.dat").string();
  std::string error;
  ASSERT_TRUE(wave::WriteWav(wav, both, error)) << error;
  ASSERT_EQ(RunAnalyse({wav, "-o", analysed}), 0);
  const auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(fs::file_size(rig.folder / "store.dat"), 2 * 1024u);
  EXPECT_TRUE(bytes(rig.folder / "store.dat") == bytes(analysed)) << "the records differ from analyse";
}

TEST(ProgramReceive, ABlockCompletedDuringAReceiveStepIsNotAnalysed) {
  Rig rig("Q0ABC NONE");
  const auto tone = Tone(372 * 11025.0 / 4096, 20000);
  bool injected = false;
  rig.form.onRepaint = [&](Ctl c) {
    if (c == Ctl::Image3 && !injected) {
      injected = true;
      rig.Capture(tone);
    }
  };
  rig.Capture(std::vector<std::int16_t>(kBlockSamples, 0));
  rig.program->Timer2Timer();
  EXPECT_TRUE(injected);
  EXPECT_EQ(rig.station.BlockReady, 0);
  const auto before = rig.program->receiver.Image3().Generation();
  rig.program->Timer2Timer();  // the block that came during the step is gone
  EXPECT_EQ(rig.program->receiver.Image3().Generation(), before);
}

TEST(ProgramReceive, ATransmissionQueuesEachCaptureBufferExactlyOnce) {
  Rig rig("Q0ABC NONE");
  rig.program->sequencer.StartTransmit();
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer2));
  EXPECT_EQ(rig.station.BlockReady, 1);  // the reset handed both buffers back
  EXPECT_EQ(rig.waveIn.Queued(), 2u);
  rig.program->sequencer.StopTransmit();
  EXPECT_EQ(rig.waveIn.Queued(), 2u);
  EXPECT_TRUE(rig.waveIn.Started());
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer2));
}

TEST(ProgramTransmit, TheWindowPlaysExactlyWhatSendWrites) {
  const ScratchDir scratch;
  const std::string out = scratch.Path("cq.wav");
  ASSERT_EQ(RunSend({"--text", "CQ", "--speed", "1", "-o", out}), 0);
  std::string error;
  const auto expected = wave::ReadWav(out, error);
  ASSERT_TRUE(expected) << error;

  Rig rig("Q0ABC NONE");
  rig.form.SetItemIndex(Ctl::RadioGroup1, 1);
  rig.program->RadioGroup1Click();
  rig.form.SetText(Ctl::Memo1, "CQ");
  rig.program->sequencer.StartTransmit();
  rig.Play(static_cast<int>(expected->size() / kBlockSamples));
  ASSERT_EQ(rig.waveOut.played().size(), expected->size());
  EXPECT_TRUE(rig.waveOut.played() == *expected);
  EXPECT_EQ(rig.form.Text(Ctl::Memo1), "");
  EXPECT_EQ(rig.program->queue.count, 0u);
}

TEST(ProgramTransmit, ASpeedClickDuringTransmissionReopensThePortAndKeepsPttUp) {
  Rig rig("Q0ABC /dev/glacitype-test-port");
  rig.program->sequencer.StartTransmit();
  EXPECT_TRUE(rig.serialLines.rts);
  rig.program->RadioGroup1Click();  // re-opens the port
  EXPECT_TRUE(rig.serialLines.open);
  EXPECT_TRUE(rig.serialLines.rts);
  rig.program->sequencer.StopTransmit();
  EXPECT_FALSE(rig.serialLines.rts);
}

// Set Up OK with NONE (or with no item chosen at all) while a black pixel
// keys the line: both lines drop at once,
// and neither Tx OFF nor a later port choice raises them again.
TEST(ProgramTransmit, SetUpWithNoPortMidTransmissionDropsTheLinesForGood) {
  for (const int choice : {4, -1}) {
    SCOPED_TRACE(choice);
    Rig rig("Q0ABC /dev/glacitype-test-port");
    rig.program->setup.SetUp1Click();  // a panel opened before Tx ON keeps its OK
    rig.form.SetText(Ctl::Memo1, "E");
    rig.program->sequencer.StartTransmit();
    rig.Play(20);
    ASSERT_TRUE(rig.serialLines.rts);
    ASSERT_TRUE(rig.serialLines.dtr);
    rig.form.SetItemIndex(Ctl::RadioGroup2, choice);
    rig.program->setup.BitBtn1Click();
    ASSERT_EQ(rig.station.config.PttPort, "NONE");
    EXPECT_FALSE(rig.serialLines.open);
    EXPECT_FALSE(rig.serialLines.rts);
    EXPECT_FALSE(rig.serialLines.dtr);
    rig.Play(20);
    rig.program->sequencer.StopTransmit();
    EXPECT_EQ(rig.station.KeyLineOn, 0);

    rig.program->setup.SetUp1Click();
    rig.form.SetItemIndex(Ctl::RadioGroup2, 2);
    rig.program->setup.BitBtn1Click();
    ASSERT_TRUE(rig.serialLines.open);
    EXPECT_FALSE(rig.serialLines.rts);
    EXPECT_FALSE(rig.serialLines.dtr);
  }
}

// A station must not key a transmitter that sends nothing: with no sound
// output that plays, "Tx ON", "Tune Up On" and a scheduled beacon refuse
// with one warning and the lines stay down.
TEST(ProgramTransmit, WithNoWorkingSoundOutputNothingIsKeyed) {
  enum class Start { TxOn, Beacon, TuneUp };
  struct Case {
    const char* name;
    Start start;
    bool failsToOpen;  // else it fails afterwards, while idle
  };
  for (const Case c : {Case{"Tx ON, output never opened", Start::TxOn, true},
                       Case{"Tx ON, output failed while idle", Start::TxOn, false},
                       Case{"scheduled beacon", Start::Beacon, true},
                       Case{"Tune Up On", Start::TuneUp, false}}) {
    SCOPED_TRACE(c.name);
    auto rig = std::make_unique<Rig>("Q0ABC /dev/glacitype-test-port", c.failsToOpen ? "no sound output device" : "");
    if (!c.failsToOpen) rig->waveOut.Fail("the sound system failed");
    if (c.start == Start::TuneUp) {
      // Failed after "Tx ON" with nobody told, so only Tune is left to ask.
      rig = std::make_unique<Rig>("Q0ABC /dev/glacitype-test-port");
      rig->program->sequencer.StartTransmit();
      rig->waveOut.SetFailureHandler(nullptr);
      rig->waveOut.Fail("the sound system failed");
    }
    const std::size_t warningsBefore = rig->form.warnings.size();
    switch (c.start) {
      case Start::TxOn: rig->program->sequencer.StartTransmit(); break;
      case Start::Beacon:
        rig->station.BeaconActive = 1;  // as the scheduler sets it at the start time
        rig->station.BeaconStopArmed = 1;
        rig->program->StartTransmit();
        EXPECT_EQ(rig->station.BeaconActive, 0);
        EXPECT_EQ(rig->station.BeaconStopArmed, 0);
        break;
      case Start::TuneUp: rig->program->sequencer.Button1Click(); break;
    }
    ASSERT_EQ(rig->form.warnings.size(), warningsBefore + 1);
    const std::string& warning = rig->form.warnings.back();
    EXPECT_EQ(warning.rfind("No working sound output: nothing can be transmitted.\n", 0), 0u) << warning;
    EXPECT_NE(warning.find(c.failsToOpen ? "no sound output device" : "the sound system failed"), std::string::npos);
    EXPECT_EQ(rig->station.TuneActive, 0);
    if (c.start != Start::TuneUp) {
      EXPECT_EQ(rig->station.TransmitActive, 0);
      EXPECT_FALSE(rig->serialLines.rts);
      EXPECT_FALSE(rig->serialLines.dtr);
      EXPECT_TRUE(rig->form.Enabled(Ctl::Button4));
    }
  }
}

// While transmitting, an output that fails ends the transmission as "Tx OFF"
// does, with a warning that says why.
TEST(ProgramTransmit, AnOutputThatFailsMidTransmissionEndsIt) {
  for (const bool beacon : {false, true}) {
    SCOPED_TRACE(beacon ? "beacon" : "Tx ON");
    Rig rig("Q0ABC /dev/glacitype-test-port");
    rig.form.SetText(Ctl::Memo1, "EEEE");
    rig.station.BeaconActive = beacon;
    if (beacon)
      rig.program->StartTransmit();
    else
      rig.program->sequencer.StartTransmit();
    rig.Play(4);  // a tone pixel or two: the key line is up now and then
    ASSERT_TRUE(rig.serialLines.rts);
    const std::size_t warningsBefore = rig.form.warnings.size();
    rig.waveOut.Fail("the sound output has played nothing for three block periods");
    EXPECT_EQ(rig.station.TransmitActive, 0);
    EXPECT_FALSE(rig.serialLines.rts);
    EXPECT_FALSE(rig.serialLines.dtr);
    EXPECT_TRUE(rig.form.Enabled(Ctl::Button4));
    EXPECT_FALSE(rig.form.Enabled(Ctl::Button5));
    ASSERT_EQ(rig.form.warnings.size(), warningsBefore + 1);
    EXPECT_EQ(rig.form.warnings.back(),
              "The transmission has been stopped: the sound output has played nothing for three block periods.\n"
              "PTT is off.");
  }
}

TEST(ProgramExit, ReleaseUnkeysAndClosesEverything) {
  Rig rig("Q0ABC /dev/glacitype-test-port");
  rig.program->StartRecording();
  rig.Capture(std::vector<std::int16_t>(kBlockSamples, 100));
  rig.program->Timer2Timer();
  rig.form.SetText(Ctl::Memo1, "E");
  rig.program->sequencer.StartTransmit();
  rig.Play(20);  // past E's blank first column: a black pixel keys the line
  ASSERT_TRUE(rig.serialLines.rts);
  ASSERT_TRUE(rig.serialLines.dtr);
  rig.program->Release();
  EXPECT_FALSE(rig.serialLines.rts);
  EXPECT_FALSE(rig.serialLines.dtr);
  EXPECT_FALSE(rig.serialLines.open);
  EXPECT_FALSE(rig.waveIn.IsOpen());
  EXPECT_FALSE(rig.waveOut.IsOpen());
  EXPECT_EQ(rig.station.RecordingActive, 0);
  EXPECT_EQ(fs::file_size(rig.folder / "store.dat"), 1024u);
  rig.program->Release();  // a second release does nothing more
}

TEST(ProgramViewer, EnteringAndLeavingRestoresTheButtons) {
  Rig rig("Q0ABC NONE");
  rig.program->StartRecording();
  rig.program->StopRecording();
  std::map<Ctl, bool> before;
  for (Ctl c : {Ctl::Button1, Ctl::Button2, Ctl::Button3, Ctl::Button4, Ctl::Button5, Ctl::Button6,
                Ctl::Button7, Ctl::Button8, Ctl::Button9})
    before[c] = rig.form.Enabled(c);
  rig.program->PlayRecording1Click();
  EXPECT_EQ(rig.station.LiveView, 0);
  EXPECT_EQ(rig.form.Text(Ctl::Form1), "View Recording");
  EXPECT_FALSE(rig.form.Visible(Ctl::Memo1));
  EXPECT_TRUE(rig.form.Visible(Ctl::Image1));
  EXPECT_EQ(rig.form.Text(Ctl::Edit3), "13");
  rig.program->Button10Click();
  EXPECT_EQ(rig.station.LiveView, 1);
  EXPECT_EQ(rig.form.Text(Ctl::Form1), "Orvane Glacitype Program");
  EXPECT_TRUE(rig.form.Visible(Ctl::Memo1));
  EXPECT_FALSE(rig.form.Visible(Ctl::Image1));
  for (auto [c, enabled] : before) EXPECT_EQ(rig.form.Enabled(c), enabled);
  EXPECT_TRUE(rig.waveIn.Started());
}

// The identification built from `callsign`, as start-up and Set Up build it.
std::unique_ptr<CwIdent> IdentOf(const Rig& rig, const std::string& callsign) {
  auto ident = std::make_unique<CwIdent>();
  BuildCwIdent(callsign, rig.program->tones.ShortRamp, *ident);
  return ident;
}

void ExpectSameIdent(const CwIdent& a, const CwIdent& b) {
  EXPECT_EQ(a.sampleCount, b.sampleCount);
  EXPECT_EQ(a.CwBlockCount, b.CwBlockCount);
  EXPECT_EQ(a.CwStepCount, b.CwStepCount);
  EXPECT_TRUE(a.CwIdentWaveform == b.CwIdentWaveform);
  EXPECT_TRUE(a.CwKeyingSequence == b.CwKeyingSequence);
}

TEST(ProgramSetUp, StartUpIdentifiesWithTheCallsignOfTheFile) {
  Rig rig("W1XYZ NONE");
  ExpectSameIdent(rig.program->ident, *IdentOf(rig, "W1XYZ"));
}

// OK builds the identification again from the new callsign, and closes and
// opens the port again.
TEST(ProgramSetUp, OkRebuildsTheIdentificationAndReopensThePort) {
  Rig rig("Q0ABC /dev/glacitype-test-port");
  ASSERT_TRUE(rig.serialLines.open);
  rig.serialLines.history.clear();
  rig.program->setup.SetUp1Click();
  rig.form.SetText(Ctl::Memo2, "W1XYZ");
  rig.program->setup.BitBtn1Click();
  ExpectSameIdent(rig.program->ident, *IdentOf(rig, "W1XYZ"));
  using Op = serial::FakeSerialLines::Op;
  std::vector<Op> opens;
  for (const auto& e : rig.serialLines.history)
    if (e.op == Op::Open || e.op == Op::Close) opens.push_back(e.op);
  EXPECT_EQ(opens, (std::vector<Op>{Op::Close, Op::Open}));
  EXPECT_EQ(rig.serialLines.device, "/dev/glacitype-test-port");
}

// View Recording stops capture with the Hell picture white; Back to Main
// starts capture again with the receive poll on and the Hell picture white,
// also after a block that was waiting when View Recording began has been
// drawn into it.
TEST(ProgramViewer, BackToMainRestoresLiveReceive) {
  Rig rig("Q0ABC NONE");
  std::ofstream(rig.folder / "store.dat", std::ios::binary) << std::string(14 * 1024, '\0');
  const PixelSurface& hell = rig.program->receiver.Image2();
  const auto white = [&hell] {
    for (int y = 0; y < hell.Height(); ++y)
      for (int x = 0; x < hell.Width(); ++x)
        if (hell.Pixel(x, y) != kWhite) return false;
    return true;
  };
  rig.Capture(Tone(1000, 20000));
  rig.program->Timer2Timer();
  ASSERT_FALSE(white());
  rig.Capture(Tone(1000, 20000));
  rig.program->PlayRecording1Click();
  EXPECT_TRUE(white());
  rig.program->Timer2Timer();
  ASSERT_FALSE(white());
  EXPECT_FALSE(rig.waveIn.Started());
  const std::vector<std::int16_t> block(kBlockSamples, 0);
  EXPECT_FALSE(rig.waveIn.CompleteNext(block.data(), block.size()));  // no buffer queued

  rig.program->Button10Click();
  EXPECT_TRUE(rig.waveIn.Started());
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer2));
  EXPECT_TRUE(white());
  rig.Capture(block);
  EXPECT_EQ(rig.station.BlockReady, 1);
}

// Play Recording with no store.dat says so and leaves live receive as it was.
TEST(ProgramViewer, NoRecordingLeavesLiveReceiveRunning) {
  Rig rig("Q0ABC NONE");
  rig.program->PlayRecording1Click();
  EXPECT_EQ(rig.form.warnings, std::vector<std::string>{"No Recording Available"});
  EXPECT_EQ(rig.station.LiveView, 1);
  EXPECT_TRUE(rig.waveIn.Started());
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer2));
  rig.Capture(Tone(1000, 20000));
  rig.program->Timer2Timer();
  EXPECT_EQ(rig.station.BlockReady, 0);
  EXPECT_EQ(rig.program->receiver.Image3().Pixel(9, 127), 0u);
}

// A second recording in the same run starts its count afresh and ends
// full at 7294 records, as the first would.
TEST(ProgramRecording, ASecondRecordingStopsAt7294Records) {
  Rig rig("Q0ABC NONE");
  const std::vector<std::int16_t> block(kBlockSamples, 0);
  auto receive = [&rig, &block](int blocks) {
    for (int i = 0; i < blocks; ++i) {
      rig.Capture(block);
      rig.program->Timer2Timer();
    }
  };
  rig.program->recorder.Button8Click();
  receive(5);
  rig.program->recorder.Button9Click();
  ASSERT_EQ(fs::file_size(rig.folder / "store.dat"), 5u * 1024u);

  rig.program->recorder.Button8Click();
  receive(7293);
  EXPECT_EQ(rig.station.RecordingActive, 1);
  receive(3);
  EXPECT_EQ(rig.station.RecordingActive, 0);
  EXPECT_EQ(fs::file_size(rig.folder / "store.dat"), 7294u * 1024u);
}

// Enters a time on the schedule's entry panel for the slot the menu item
// `open` sets, on 22 December 2026.
void EnterTime(Rig& rig, void (Scheduler::*open)(), const char* hour, const char* minute) {
  (rig.program->scheduler.*open)();
  for (auto [c, text] : {std::pair{Ctl::Edit4, "22"}, {Ctl::Edit5, "12"}, {Ctl::Edit6, "2026"},
                         {Ctl::Edit7, hour}, {Ctl::Edit8, minute}})
    rig.form.SetText(c, text);
  rig.program->scheduler.BitBtn4Click();
}

// Arms a beacon of `text` for 10:00 (and its stop for 10:30 if asked)
// and lets the schedule tick start it.
void StartBeacon(Rig& rig, const std::string& text, bool withStop = false) {
  rig.clock.Set(LocalDateTime{2026, 12, 22, 9, 59, 30, 0});
  EnterTime(rig, &Scheduler::SetUPBeaconStartTime1Click, "10", "00");
  ASSERT_TRUE(rig.form.warnings.empty()) << rig.form.warnings[0];
  EXPECT_TRUE(rig.form.TimerEnabled(Tmr::Timer4));
  rig.form.SetText(Ctl::Edit13, text);
  rig.program->scheduler.BitBtn5Click();
  if (withStop) {
    EnterTime(rig, &Scheduler::SetUpBeaconStopTime1Click, "10", "30");
    ASSERT_EQ(rig.station.BeaconStopArmed, 1);
  }
  rig.clock.Set(LocalDateTime{2026, 12, 22, 10, 0, 5, 0});
  rig.program->scheduler.Timer4Timer();
  ASSERT_EQ(rig.station.TransmitActive, 1);
  ASSERT_EQ(rig.station.BeaconActive, 1);
}

// What a beacon whose characters `taken` went out must have put on the
// air by tone, block for block: the lead-in and the block that took the
// first character, every pixel of those characters, the block from slot 1
// at count 1, then the whole identification, and nothing after it.
void ExpectPixelsThenIdentification(const Rig& rig, const std::string& taken) {
  const ToneBlocks& tones = rig.program->tones;
  std::vector<std::int16_t> expected(3 * kBlockSamples, 0);
  for (char c : taken) {
    TxPixelQueue q;
    q.count = 2;  // never empty: no character is shifted into slot 1
    EncodeHellCharacter(q, static_cast<std::uint8_t>(c), 1);
    for (std::uint32_t i = 2; i < q.count; ++i) {
      const AudioBlock& b = q.slot[i] ? tones.PixelToneBlock : tones.SilentBlock;
      expected.insert(expected.end(), b.begin(), b.end());
    }
  }
  expected.insert(expected.end(), kBlockSamples, 0);
  const auto& cw = rig.program->ident.CwIdentWaveform;
  expected.insert(expected.end(), cw.begin(), cw.begin() + (rig.program->ident.CwBlockCount + 1) * kBlockSamples);
  const auto& played = rig.waveOut.played();
  ASSERT_EQ(played.size() / kBlockSamples, expected.size() / kBlockSamples);
  EXPECT_TRUE(played == expected);
}

// Plays until the transmitter has switched itself off (or `limit` blocks).
void PlayUntilOff(Rig& rig, int limit) {
  for (int i = 0; i < limit && rig.station.TransmitActive; ++i) rig.Play(1);
}

// The beacon's text runs out: its last pixels play out, then the whole
// identification, and the transmitter goes off as its last block ends.
TEST(ProgramBeacon, AScheduledBeaconSendsItsTextThenTheWholeIdentification) {
  Rig rig("Q0ABC NONE");
  StartBeacon(rig, "EN");
  EXPECT_EQ(rig.form.Text(Ctl::Memo1), "EN");
  PlayUntilOff(rig, 400);
  EXPECT_EQ(rig.station.TransmitActive, 0);
  EXPECT_EQ(rig.station.BeaconActive, 0);
  EXPECT_EQ(rig.station.CwToneActive, 0);
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer5));
  EXPECT_FALSE(rig.serialLines.rts);
  ExpectPixelsThenIdentification(rig, "EN");
}

// The stop time comes in the middle of the text: no further character is
// taken, what was queued plays out, then the whole identification.
TEST(ProgramBeacon, TheStopTimeLetsTheQueuedPixelsAndTheIdentificationPlayOut) {
  Rig rig("Q0ABC NONE");
  StartBeacon(rig, "EEEEEEEE", true);
  rig.Play(150);  // E takes 98 blocks: the second E is queued, the third not yet
  rig.clock.Set(LocalDateTime{2026, 12, 22, 10, 30, 5, 0});
  rig.program->scheduler.Timer4Timer();
  EXPECT_EQ(rig.station.BeaconActive, 0);
  EXPECT_EQ(rig.station.BeaconStopArmed, 0);
  EXPECT_EQ(rig.station.TransmitActive, 1);
  const std::string left = rig.form.Text(Ctl::Memo1);
  ASSERT_EQ(left, "EEEEEE");
  PlayUntilOff(rig, 400);
  EXPECT_EQ(rig.station.TransmitActive, 0);
  EXPECT_EQ(rig.form.Text(Ctl::Memo1), left);
  ExpectPixelsThenIdentification(rig, "EE");
}

// With a port the identification is keyed on DTR once the last pixel has
// been heard, under PTT to its last step; PTT drops after it.
TEST(ProgramBeacon, AKeyedIdentificationFollowsThePixelsUnderPtt) {
  Rig rig("Q0ABC /dev/glacitype-test-port");
  StartBeacon(rig, "E");
  int blocks = 0;
  while (!rig.form.TimerEnabled(Tmr::Timer3) && blocks < 200) {
    rig.Play(1);
    ++blocks;
  }
  ASSERT_TRUE(rig.form.TimerEnabled(Tmr::Timer3));
  // The lead-in, the block that took E and E's 98 pixels have all been
  // heard; the white block at count 1 waits, paused, behind the keying.
  EXPECT_EQ(rig.waveOut.played().size() / kBlockSamples, 3u + 98u);
  std::uint32_t steps = 0;
  while (rig.form.TimerEnabled(Tmr::Timer3)) {
    ASSERT_TRUE(rig.serialLines.rts) << "step " << steps;
    rig.program->cw.Timer3Timer();
    ++steps;
  }
  EXPECT_EQ(steps, rig.program->ident.CwStepCount);
  EXPECT_TRUE(rig.serialLines.rts);
  EXPECT_FALSE(rig.serialLines.dtr);
  PlayUntilOff(rig, 3);
  EXPECT_EQ(rig.station.TransmitActive, 0);
  EXPECT_FALSE(rig.serialLines.rts);
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer5));
}

// "Tune Up On" pressed during a beacon does not hold its end back for ever:
// the end of the text ends the carrier, then identifies and switches off.
TEST(ProgramBeacon, TuningDuringABeaconEndsWithTheBeacon) {
  Rig rig("Q0ABC NONE");
  StartBeacon(rig, "");
  rig.program->sequencer.Button1Click();
  PlayUntilOff(rig, 100);
  EXPECT_EQ(rig.station.TransmitActive, 0);
  EXPECT_EQ(rig.station.TuneActive, 0);
  const auto& cw = rig.program->ident.CwIdentWaveform;
  const auto& played = rig.waveOut.played();
  const std::size_t identSamples = (rig.program->ident.CwBlockCount + 1) * kBlockSamples;
  ASSERT_GE(played.size(), identSamples);
  EXPECT_TRUE(std::equal(cw.begin(), cw.begin() + identSamples, played.end() - identSamples));
}

// A beacon that fires while a recording is on view leaves the viewer's
// pictures alone: its end does not start live capture, "Back to Main" does.
TEST(ProgramBeacon, ABeaconDuringViewRecordingLeavesCaptureStopped) {
  Rig rig("Q0ABC NONE");
  rig.program->StartRecording();
  rig.program->StopRecording();
  rig.program->PlayRecording1Click();
  ASSERT_EQ(rig.station.LiveView, 0);
  StartBeacon(rig, "");
  for (int i = 0; i < 100 && rig.station.TransmitActive; ++i) {
    rig.Play(1);
    if (rig.form.TimerEnabled(Tmr::Timer5)) rig.program->sequencer.Timer5Timer();
  }
  ASSERT_EQ(rig.station.TransmitActive, 0);
  EXPECT_FALSE(rig.waveIn.Started());
  EXPECT_EQ(rig.station.LiveView, 0);
  rig.program->Button10Click();
  EXPECT_TRUE(rig.waveIn.Started());
  EXPECT_EQ(rig.waveIn.Queued(), 2u);
}

// Tx OFF ends a beacon for good: the operator's next transmission whose
// text runs out is neither identified nor switched off, and the beacon
// stop no longer fires.
TEST(ProgramBeacon, TxOffEndsTheBeacon) {
  Rig rig("Q0ABC NONE");
  StartBeacon(rig, "EEE", true);
  rig.Play(5);
  rig.program->sequencer.StopTransmit();
  EXPECT_EQ(rig.station.BeaconActive, 0);
  EXPECT_EQ(rig.station.BeaconStopArmed, 0);
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer5));

  rig.form.SetText(Ctl::Memo1, "E");
  rig.program->sequencer.StartTransmit();
  rig.Play(120);
  EXPECT_EQ(rig.station.TransmitActive, 1);
  EXPECT_EQ(rig.station.CwToneActive, 0);
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer5));
  rig.clock.Set(LocalDateTime{2026, 12, 22, 10, 30, 5, 0});
  rig.program->scheduler.Timer4Timer();
  EXPECT_EQ(rig.station.TransmitActive, 1);
  EXPECT_EQ(rig.station.CwToneActive, 0);
  EXPECT_FALSE(rig.form.TimerEnabled(Tmr::Timer5));
}

}  // namespace
}  // namespace glacitype

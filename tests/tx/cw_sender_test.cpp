/*
 * Tests both ways of sending the CW identification. With a PTT port configured, SendCwIdent pauses
 * playback and each Timer3 tick puts one step of the keying sequence on the DTR line, until the
 * last step resumes playback. With the port "NONE" it only sets up block counters and a flag for
 * the audio refill and leaves the device alone. The fixture joins the sender to an in-memory form,
 * fake serial lines and a virtual wave device, so no real timer or hardware takes part. Tests of
 * the keying open the port first, then call the ticks themselves and look at the recorded line
 * changes.
 */
#include "tx/cw_sender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "common/memory_form.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/wave/virtual_wave.h"
#include "tx/tone_blocks.h"

namespace glacitype {
namespace {

using serial::FakeSerialLines;
using wave::WaveCall;

class CwSenderTest : public ::testing::Test {
 protected:
  CwSenderTest() {
    station.LiveView = 1;
    station.config = {"Q0ABC", "COM3"};
    output.OpenAudioOutput(kSampleRate);
    output.Restart();  // playing, as during a transmission
    // Key down for one step, up for one, down for three, then up for four: a dot, a dash and a
    // pause that leaves the line down.
    SetSteps({1, 0, 1, 1, 1, 0, 0, 0, 0});
    ident->CwBlockCount = 18;
    // Controls as the receive mode leaves them.
    for (Ctl c : {Ctl::Button1, Ctl::Button3, Ctl::Button4, Ctl::Button5}) form.SetEnabled(c, true);
    form.SetVisible(Ctl::Panel2, false);
    // Opening and restarting the device above were recorded too; from here the tests count only
    // the sender's own calls.
    device.ClearCalls();
  }

  // Entries past the new count keep their old values, so CwStepCount alone marks the end of the
  // sequence.
  void SetSteps(const std::vector<std::uint32_t>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) ident->CwKeyingSequence[i] = steps[i];
    ident->CwStepCount = static_cast<std::uint32_t>(steps.size());
  }

  // Ticks Timer3 while it runs; the DTR state after every tick.
  std::vector<bool> RunKeying(std::size_t maxTicks = 1000) {
    // The limit ends the loop if the timer is never stopped; the result is then too long to match
    // the sequence.
    std::vector<bool> dtr;
    while (form.TimerEnabled(Tmr::Timer3) && dtr.size() < maxTicks) {
      sender.Timer3Timer();
      dtr.push_back(fake.dtr);
    }
    return dtr;
  }

  std::vector<bool> Expected(std::uint32_t from = 0) const {
    std::vector<bool> out;
    for (std::uint32_t i = from; i < ident->CwStepCount; ++i) out.push_back(ident->CwKeyingSequence[i] == 1);
    return out;
  }

  // Members are constructed in the order they are declared, and the later ones are built from the
  // earlier, so this order must be kept.
  MemoryForm form;
  Station station;
  std::unique_ptr<CwIdent> ident = std::make_unique<CwIdent>();
  wave::VirtualWaveOut device;
  AudioOutput output{device, station};
  FakeSerialLines fake;
  PttLines ptt{fake, form, station};
  CwSender sender{form, station, *ident, output, ptt};
};

TEST_F(CwSenderTest, NocallIsRefusedAndNothingChanges) {
  // The callsign is refused on both paths: first with the port COM3, then with "NONE". Each
  // attempt gives one warning.
  station.config.callsign = "NOCALL";
  ptt.OpenPttPort();
  sender.SendCwIdent();
  station.config.PttPort = "NONE";
  sender.SendCwIdent();
  const std::string warning = "No Callsign !\nRun Set Up if you want to Transmit";
  EXPECT_EQ(form.warnings, (std::vector<std::string>{warning, warning}));
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer3));
  EXPECT_FALSE(form.Visible(Ctl::Panel2));
  EXPECT_EQ(station.CwToneActive, 0);
  EXPECT_TRUE(form.Enabled(Ctl::Button1) && form.Enabled(Ctl::Button3) && form.Enabled(Ctl::Button5));
  EXPECT_TRUE(device.calls().empty());
  EXPECT_EQ(form.focusCalls, 0);
}

TEST_F(CwSenderTest, KeyingFollowsTheSequenceWhilePlaybackWaits) {
  ptt.OpenPttPort();
  // Drops what opening the port recorded, so the history checked below holds only keying.
  fake.history.clear();
  sender.SendCwIdent();
  EXPECT_TRUE(device.Paused());
  EXPECT_TRUE(form.Visible(Ctl::Panel2));
  EXPECT_EQ(form.Text(Ctl::Edit2), " Sending CW Ident. Please Wait");
  EXPECT_TRUE(form.TimerEnabled(Tmr::Timer3));
  EXPECT_EQ(sender.CwStepIndex, 0);
  EXPECT_TRUE(form.Enabled(Ctl::Button3));  // "CW I/D" stays usable
  EXPECT_TRUE(fake.history.empty());        // the first step waits one tick

  // The ticks are made here and not by RunKeying, so that the state between steps can be checked.
  // Playback must stay paused through the eighth of the nine ticks and resume within the ninth.
  std::vector<bool> dtr;
  for (std::uint32_t i = 0; i < ident->CwStepCount; ++i) {
    sender.Timer3Timer();
    dtr.push_back(fake.dtr);
    EXPECT_EQ(station.KeyLineOn, fake.dtr ? 1 : 0);
    if (i + 1 < ident->CwStepCount) {
      EXPECT_TRUE(device.Paused()) << "tick " << i;
      EXPECT_TRUE(form.Visible(Ctl::Panel2));
    }
  }
  EXPECT_EQ(dtr, Expected());
  // Only changes reach the line: on, off, on, off.
  const auto lines = fake.LineHistory();
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].op, FakeSerialLines::Op::Dtr);
    EXPECT_EQ(lines[i].on, i % 2 == 0);
  }
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer3));
  EXPECT_FALSE(form.Visible(Ctl::Panel2));
  EXPECT_FALSE(device.Paused());
  EXPECT_EQ(device.Count(WaveCall::Pause), 1u);
  EXPECT_EQ(device.Count(WaveCall::Restart), 1u);
  EXPECT_EQ(form.focus, Ctl::Memo1);
  EXPECT_FALSE(fake.rts);
}

TEST_F(CwSenderTest, SendingAgainRestartsAtStepZero) {
  ptt.OpenPttPort();
  sender.SendCwIdent();
  for (int i = 0; i < 3; ++i) sender.Timer3Timer();
  // Three ticks have run steps 0 to 2, which are on, off, on, so the second send comes with the
  // key down.
  EXPECT_TRUE(fake.dtr);  // in the middle of the dash
  sender.SendCwIdent();
  EXPECT_EQ(sender.CwStepIndex, 0);
  const std::vector<bool> dtr = RunKeying();
  EXPECT_EQ(dtr, Expected());
  EXPECT_FALSE(device.Paused());
  EXPECT_FALSE(form.Visible(Ctl::Panel2));
}

TEST_F(CwSenderTest, KeyingStepsRunOnAPortThatFailedToOpen) {
  fake.failOpen = true;
  ptt.OpenPttPort();
  sender.SendCwIdent();
  // Without an open port the steps must still be counted through, as the last one is what resumes
  // playback.
  EXPECT_EQ(RunKeying().size(), ident->CwStepCount);
  EXPECT_TRUE(fake.LineHistory().empty());
  EXPECT_FALSE(device.Paused());
  EXPECT_EQ(form.warnings, std::vector<std::string>{"Cannot open COM Port"});
}

TEST_F(CwSenderTest, ShorterRebuildWhileKeyingEndsWithTheLineDown) {
  ptt.OpenPttPort();
  sender.SendCwIdent();
  for (int i = 0; i < 4; ++i) sender.Timer3Timer();
  // Steps 0 to 3 have run and the next index is 4. The new sequence has only two steps, so the
  // following tick finds its index past the end and must stop the timer, release the line and
  // resume playback.
  ASSERT_TRUE(fake.dtr);
  SetSteps({0, 0});
  sender.Timer3Timer();
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer3));
  EXPECT_FALSE(fake.dtr);
  EXPECT_EQ(station.KeyLineOn, 0);
  EXPECT_FALSE(device.Paused());
}

TEST_F(CwSenderTest, TonePathHandsTheWaveformToTheRefill) {
  // An empty callsign is accepted; only "NOCALL" is refused.
  for (const std::string callsign : {"Q0ABC", ""}) {
    SCOPED_TRACE(callsign);
    station.config = {callsign, "NONE"};
    station.CwToneActive = 0;
    // Leftover values that differ from the expected 0 and 18, so the checks show that both are set
    // anew.
    sender.CwBlockIndex = 7;
    sender.CwBlockLimit = 3;
    device.ClearCalls();
    form.focusCalls = 0;
    sender.SendCwIdent();
    EXPECT_EQ(sender.CwBlockLimit, 18);
    EXPECT_EQ(sender.CwBlockIndex, 0);
    EXPECT_EQ(station.CwToneActive, 1);
    EXPECT_FALSE(form.Enabled(Ctl::Button1));
    EXPECT_FALSE(form.Enabled(Ctl::Button5));
    // Unlike during keying, the identification button is disabled here as well.
    EXPECT_FALSE(form.Enabled(Ctl::Button3));
    EXPECT_TRUE(form.Enabled(Ctl::Button4));
    EXPECT_EQ(form.focus, Ctl::Memo1);
    EXPECT_EQ(form.focusCalls, 1);
    EXPECT_TRUE(device.calls().empty());
    EXPECT_FALSE(form.TimerEnabled(Tmr::Timer3));
    EXPECT_FALSE(form.Visible(Ctl::Panel2));
  }
}

// With LiveView at 0 the tone is still started, but the focus stays where it is.
TEST_F(CwSenderTest, TonePathLeavesTheFocusInViewRecording) {
  station.LiveView = 0;
  station.config.PttPort = "NONE";
  sender.SendCwIdent();
  EXPECT_EQ(form.focusCalls, 0);
  EXPECT_EQ(station.CwToneActive, 1);
}

TEST_F(CwSenderTest, BuiltIdentificationKeysInItsSteps) {
  ToneBlocks blocks;
  BuildToneBlocks(blocks);
  BuildCwIdent("Q0ABC", blocks.ShortRamp, *ident);
  // The 99 steps are well below RunKeying's limit of 1000, so the comparison covers the whole
  // sequence.
  ASSERT_EQ(ident->CwStepCount, 99u);
  ptt.OpenPttPort();
  sender.SendCwIdent();
  EXPECT_EQ(RunKeying(), Expected());
  EXPECT_FALSE(fake.dtr);
}

}  // namespace
}  // namespace glacitype

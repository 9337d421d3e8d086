// PTT through Hamlib from the whole program: a real rigctld with the dummy
// rig, reached as the NET rigctl model, is asked for its PTT state itself
// during a transmission and after every way one ends; a rigctld that dies
// mid-transmission, or is not there at all, stops or refuses it with a
// warning.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <csignal>
#include <fstream>
#include <memory>

#include "app/program.h"
#include "app/signal_close.h"
#include "app/tform1.h"
#include "common/memory_form.h"
#include "platform/clock/fake_clock.h"
#include "platform/rig/hamlib_lines.h"
#include "platform/wave/virtual_wave.h"
#include "support/rigctld.h"
#include "support/run_until.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

rig::RigSetup NetRig(const std::string& address) { return {false, 2, address, 0, 3}; }

// The program on a MemoryForm and virtual sound devices, keying a rig at
// `address` for the port COM2.
struct Station1 {
  explicit Station1(const std::string& address) : lines(NetRig(address)) {
    std::ofstream(scratch.Path("ORVGLAC.INI")) << "Q0ABC COM2";
    form.SetItemIndex(Ctl::RadioGroup1, 0);
    program = std::make_unique<Program>(form, station, Devices{waveIn, waveOut, lines, clock, scratch.Dir().string()});
    program->FormActivate();
  }
  void TxOn() {
    form.SetText(Ctl::Memo1, "CQ CQ");
    program->sequencer.StartTransmit();
  }
  void Play(int blocks) {
    for (int i = 0; i < blocks && waveOut.CompleteNext(); ++i) {}
  }

  ScratchDir scratch;
  Station station;
  MemoryForm form;
  wave::VirtualWaveIn waveIn;
  wave::VirtualWaveOut waveOut;
  rig::HamlibLines lines;
  FakeClock clock;
  std::unique_ptr<Program> program;
};

TEST(RigPttTest, PttIsOnExactlyWhileTransmitting) {
  Rigctld rigctld;
  Station1 s(rigctld.Address());
  EXPECT_TRUE(s.form.warnings.empty()) << s.form.warnings.front();
  EXPECT_EQ(rigctld.Ptt(), 0);

  s.TxOn();
  ASSERT_EQ(s.station.TransmitActive, 1);
  EXPECT_EQ(rigctld.Ptt(), 1);
  s.Play(6);
  EXPECT_EQ(s.station.TransmitActive, 1);
  EXPECT_EQ(rigctld.Ptt(), 1);
  s.program->sequencer.StopTransmit();
  EXPECT_EQ(rigctld.Ptt(), 0);

  // Set Up opened before Tx ON, then OK with NONE during the transmission.
  s.program->setup.SetUp1Click();
  s.TxOn();
  EXPECT_EQ(rigctld.Ptt(), 1);
  s.form.SetItemIndex(Ctl::RadioGroup2, 4);
  s.program->setup.BitBtn1Click();
  EXPECT_EQ(s.station.config.PttPort, "NONE");
  EXPECT_EQ(rigctld.Ptt(), 0);
  s.Play(3);
  EXPECT_EQ(rigctld.Ptt(), 0);
  s.program->sequencer.StopTransmit();

  // Back to a port: the rig is keyed by the next transmission, and the
  // release at exit lets it go.
  s.program->setup.SetUp1Click();
  s.form.SetItemIndex(Ctl::RadioGroup2, 1);
  s.program->setup.BitBtn1Click();
  EXPECT_EQ(rigctld.Ptt(), 0);
  s.TxOn();
  EXPECT_EQ(rigctld.Ptt(), 1);
  s.program->Release();
  EXPECT_EQ(rigctld.Ptt(), 0);
  EXPECT_TRUE(s.form.warnings.empty()) << s.form.warnings.front();
}

TEST(RigPttTest, RigctldKilledMidTransmissionStopsIt) {
  Rigctld rigctld;
  Station1 s(rigctld.Address());
  s.TxOn();
  s.Play(2);
  ASSERT_EQ(s.station.TransmitActive, 1);
  rigctld.Kill();
  s.Play(1);
  EXPECT_EQ(s.station.TransmitActive, 0);
  EXPECT_TRUE(s.form.Enabled(Ctl::Button4));
  EXPECT_FALSE(s.form.Enabled(Ctl::Button5));
  ASSERT_EQ(s.form.warnings.size(), 1u);
  EXPECT_EQ(s.form.warnings[0], "The rig stopped answering\nThe transmission is stopped");
  // Nothing more is played, and nothing more is said.
  s.Play(3);
  EXPECT_EQ(s.form.warnings.size(), 1u);
}

// Someone (another program on the rigctld, the rig's own button) switches
// PTT off during the transmission: one warning, and the transmission goes
// on, since the rig still answers.
TEST(RigPttTest, RigReportingPttOffIsWarnedOfOnce) {
  Rigctld rigctld;
  Station1 s(rigctld.Address());
  s.TxOn();
  s.Play(1);
  ASSERT_TRUE(rigctld.Send("T 0\n"));
  s.Play(3);
  EXPECT_EQ(s.station.TransmitActive, 1);
  EXPECT_EQ(s.form.warnings, std::vector<std::string>{"The rig reports PTT off during the transmission"});
  s.program->sequencer.StopTransmit();
  s.TxOn();
  ASSERT_TRUE(rigctld.Send("T 0\n"));
  s.Play(1);
  EXPECT_EQ(s.form.warnings.size(), 2u) << "each transmission warns again";
}

TEST(RigPttTest, RigThatDoesNotAnswerRefusesTheTransmission) {
  std::string address;
  {
    Rigctld gone;
    address = gone.Address();
  }
  Station1 s(address);
  ASSERT_EQ(s.form.warnings.size(), 1u);
  EXPECT_EQ(s.form.warnings[0].rfind("Cannot open the rig: ", 0), 0u) << s.form.warnings[0];
  s.TxOn();
  EXPECT_EQ(s.station.TransmitActive, 0);
  EXPECT_TRUE(s.form.Enabled(Ctl::Button4));
  ASSERT_EQ(s.form.warnings.size(), 2u);
  EXPECT_EQ(s.form.warnings[1], "The rig does not answer\nNothing is transmitted");
  EXPECT_EQ(s.waveOut.Queued(), 0u);
}

TEST(RigPttTest, StopSignalDuringATransmissionLetsTheRigGo) {
  Rigctld rigctld;
  ScratchDir folder;
  std::ofstream(folder.Path("ORVGLAC.INI")) << "Q0ABC COM2";
  auto devices = MakeVirtualDevices(folder.Dir().string());
  devices->serial = std::make_unique<rig::HamlibLines>(NetRig(rigctld.Address()));
  TForm1 form({}, std::move(devices));
  form.resize(700, 480);
  form.show();
  form.activateWindow();
  RunUntil([&] { return form.Enabled(Ctl::Button4) && form.station().PttPortOpen; }, 3000);
  SignalClose stop([&form] { form.Exit1Click(); });
  form.SetText(Ctl::Memo1, "CQ");
  form.Button4Click();
  ASSERT_EQ(form.station().TransmitActive, 1);
  EXPECT_EQ(rigctld.Ptt(), 1);
  std::raise(SIGTERM);
  RunUntil([&] { return !form.isVisible(); }, 3000);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(rigctld.Ptt(), 0);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w)) w->close();
}

}  // namespace
}  // namespace glacitype

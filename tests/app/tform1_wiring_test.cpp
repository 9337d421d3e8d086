// The window's wiring: every button's click, track bar's change, menu
// item's trigger and timer's tick reaches its handler, and the handler does
// its work. Each row fires the control's own signal on a fresh window after
// start-up and checks one effect that only that handler has.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "app/device_set.h"
#include "app/form_widgets.h"
#include "app/program.h"
#include "app/tform1.h"
#include "common/audio_block.h"
#include "platform/wave/virtual_wave.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

// A station with a callsign and no port, and a recording to view.
std::string PreparedFolder(const ScratchDir& dir) {
  // Each stream is a temporary that closes at the end of its statement, so all three files are
  // complete on disk before the returned path reaches MakeVirtualDevices.
  std::ofstream(dir.Dir() / "ORVGLAC.INI") << "Q0ABC NONE";
  std::ofstream(dir.Dir() / "store.dat", std::ios::binary) << std::string(14 * 1024, '\0');
  std::ofstream(dir.Dir() / "beacon.txt") << "HELLO";
  return dir.Dir().string();
}

// One row's world. The member order matters: dir is built first because form's initialiser fills
// that folder, and it is destroyed after form, so the folder outlives the window.
struct Window {
  // Start-up is run by a direct call once every member is built.
  Window() { form.FormActivate(); }
  Station& station() { return form.station(); }
  Program& program() { return form.program(); }

  ScratchDir dir;
  TForm1 form{{}, MakeVirtualDevices(PreparedFolder(dir))};
  // Counted by the slot that the Exit row connects; it stays 0 in the other rows.
  int closes = 0;
};

using Source = std::variant<Ctl, Tmr>;

// Emits the signal the control or timer is connected by.
void Fire(TForm1& form, const Source& source) {
  // QTimer's timeout is a private signal that outside code can't emit, so it is invoked by name.
  // This gives one tick at once, whether or not the timer is running.
  if (const Tmr* t = std::get_if<Tmr>(&source)) {
    ASSERT_TRUE(QMetaObject::invokeMethod(form.Timer(*t), "timeout"));
    return;
  }
  const Ctl c = std::get<Ctl>(source);
  // Menu items are tried first, because they are actions; what is left is looked up as a widget
  // and told apart by its type.
  if (QAction* action = form.Action(c)) {
    emit action->triggered(false);
  } else if (auto* group = dynamic_cast<RadioGroupBox*>(form.Widget(c))) {
    // A radio button signals only a change of state, so item 1 must not already be the checked one
    // after start-up.
    group->items()[1]->setChecked(true);
  } else if (auto* slider = qobject_cast<QSlider*>(form.Widget(c))) {
    // valueChanged is emitted only when the value moves, so the slider must start below its
    // maximum. The slider rows therefore test what the maximum gives, such as a threshold of 100
    // or "25" in Edit3.
    slider->setValue(slider->maximum());
  } else if (auto* button = qobject_cast<QAbstractButton*>(form.Widget(c))) {
    // Emitting the signal directly skips the mouse and the enabled and visible checks, so a button
    // on a hidden panel fires too.
    emit button->clicked(false);
  } else {
    FAIL() << "nothing to fire on " << TForm1::ControlName(c);
  }
}

// arrange brings a fresh window to a state where the effect is absent. ran is called both before
// and after the signal, so it must only look and change nothing.
struct Row {
  const char* name;
  Source source;
  std::function<void(Window&)> arrange;
  std::function<bool(Window&)> ran;
};

// For rows whose effect is already absent after start-up.
void Nothing(Window&) {}

// The year 9999 keeps the entered moment ahead of the present whenever the test runs.
void EnterDate(Window& w) {
  const std::pair<Ctl, const char*> fields[] = {
      {Ctl::Edit4, "01"}, {Ctl::Edit5, "01"}, {Ctl::Edit6, "9999"}, {Ctl::Edit7, "00"}, {Ctl::Edit8, "00"}};
  for (const auto& [box, text] : fields) w.form.SetText(box, text);
}

// Three menu rows share this label, so its exact caption tells which of their handlers ran.
bool Label36Reads(Window& w, const char* caption) { return w.form.Text(Ctl::Label36) == caption; }

// Built once, on the first call, and shared by both tests. Rows must stay in the order the second
// test expects: controls in enum order from Button1 to RadioGroup1, then menu items, then timers.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"Tune Up On", Ctl::Button1, Nothing, [](Window& w) { return w.station().TuneActive == 1; }},
      {"Tune Up Off", Ctl::Button2, [](Window& w) { w.form.Button1Click(); },
       [](Window& w) { return w.station().TuneActive == 0; }},
      {"CW I/D", Ctl::Button3, Nothing, [](Window& w) { return w.station().CwToneActive == 1; }},
      {"Tx ON", Ctl::Button4, Nothing, [](Window& w) { return w.station().TransmitActive == 1; }},
      {"Tx OFF", Ctl::Button5, [](Window& w) { w.form.Button4Click(); },
       [](Window& w) { return w.station().TransmitActive == 0; }},
      {"CQ", Ctl::Button6, Nothing,
       [](Window& w) { return w.form.Text(Ctl::Memo1) == "CQ CQ CQ DE Q0ABC K"; }},
      {"Clear Tx Buf", Ctl::Button7, [](Window& w) { w.form.SetText(Ctl::Memo1, "ABC"); },
       [](Window& w) { return w.form.Text(Ctl::Memo1).empty(); }},
      {"Record", Ctl::Button8, Nothing, [](Window& w) { return w.station().RecordingActive == 1; }},
      {"Close Record", Ctl::Button9, [](Window& w) { w.form.Button8Click(); },
       [](Window& w) { return w.station().RecordingActive == 0; }},
      {"Back to Main", Ctl::Button10, [](Window& w) { w.form.PlayRecording1Click(); },
       [](Window& w) { return w.station().LiveView == 1; }},
      {"Waterfall", Ctl::Button11, [](Window& w) { w.form.PlayRecording1Click(); },
       [](Window& w) { return w.form.Visible(Ctl::Panel4); }},
      {"Glacitype", Ctl::Button12,
       [](Window& w) {
         // Button11Click is needed to show Panel4; without it the panel would be hidden before the
         // signal and the row would stop at its first check.
         w.form.PlayRecording1Click();
         w.form.Button11Click();
       },
       [](Window& w) { return !w.form.Visible(Ctl::Panel4); }},
      {"Set Up OK", Ctl::BitBtn1,
       [](Window& w) {
         // The station file names Q0ABC, so W1XYZ in the configuration shows that the click took
         // the text of Memo2.
         w.form.SetUp1Click();
         w.form.SetText(Ctl::Memo2, "W1XYZ");
       },
       [](Window& w) { return w.station().config.callsign == "W1XYZ"; }},
      {"Set Up Cancel", Ctl::BitBtn2, [](Window& w) { w.form.SetUp1Click(); },
       [](Window& w) { return !w.form.Visible(Ctl::Panel1); }},
      {"Date Cancel", Ctl::BitBtn3, [](Window& w) { w.form.SetUpRecording1Click(); },
       [](Window& w) { return !w.form.Visible(Ctl::Panel5); }},
      {"Date OK", Ctl::BitBtn4,
       [](Window& w) {
         w.form.SetUpRecording1Click();
         EnterDate(w);
       },
       [](Window& w) { return w.form.TimerEnabled(Tmr::Timer4) && !w.form.Text(Ctl::Edit9).empty(); }},
      {"Beacon text OK", Ctl::BitBtn5, [](Window& w) { w.form.SetText(Ctl::Edit13, "BEACON"); },
       [](Window& w) { return std::string(w.program().scheduler.BeaconTextString()) == "BEACON"; }},
      {"Sensitivity", Ctl::TrackBar1, Nothing,
       [](Window& w) { return w.program().receiver.Display().DisplayGain != 0.025f; }},
      {"Channel No.", Ctl::TrackBar2, [](Window& w) { w.form.PlayRecording1Click(); },
       [](Window& w) { return w.form.Text(Ctl::Edit3) == "25"; }},
      {"Threshold", Ctl::TrackBar3, Nothing,
       [](Window& w) { return w.program().receiver.Display().DisplayThreshold == 100.0f; }},
      {"Speed", Ctl::RadioGroup1, Nothing, [](Window& w) { return w.station().ColumnRepeatCount == 2; }},
      {"Send File", Ctl::SendFile2,
       [](Window& w) {
         // The path is captured by value because this lambda has returned by the time the handler
         // asks for a file.
         const std::string path = (w.dir.Dir() / "beacon.txt").string();
         w.form.SetOpenTextFileSource([path] { return std::optional<std::string>(path); });
       },
       [](Window& w) { return w.form.Text(Ctl::Memo1) == "HELLO"; }},
      {"Exit", Ctl::Exit1,
       [](Window& w) { QObject::connect(&w.form, &TForm1::closed, [&w] { ++w.closes; }); },
       [](Window& w) { return w.closes == 1; }},
      {"Set Up", Ctl::SetUp1, Nothing, [](Window& w) { return w.form.Visible(Ctl::Panel1); }},
      {"Recording start", Ctl::SetUpRecording1, Nothing,
       [](Window& w) { return Label36Reads(w, "SETUP RECORDING START"); }},
      // With no start time armed the stop time is refused.
      {"Recording stop", Ctl::SetUpRecordingStopTime1, Nothing,
       [](Window& w) {
         // The whole list is compared, so a second warning, or one left from start-up, fails the
         // row too.
         return w.form.shownWarnings() == std::vector<std::string>{"Error, No Start Time Entered"};
       }},
      {"Play Recording", Ctl::PlayRecording1, Nothing, [](Window& w) { return w.station().LiveView == 0; }},
      {"Beacon start", Ctl::SetUPBeaconStartTime1, Nothing,
       [](Window& w) { return Label36Reads(w, "SETUP BEACON START"); }},
      {"Beacon stop", Ctl::SetUpBeaconStopTime1, Nothing,
       [](Window& w) { return Label36Reads(w, "SETUP BEACON STOP"); }},
      {"Timer1", Tmr::Timer1, [](Window& w) { w.form.SetColour(Ctl::Label7, clRed); },
       [](Window& w) {
         // Red was set beforehand, so this green can only come from the tick.
         return w.form.Widget(Ctl::Label7)->palette().color(QPalette::Window) == QColor(0, 0x80, 0);
       }},
      {"Timer2", Tmr::Timer2,
       [](Window& w) {
         // One silent block is completed on the virtual input, which leaves BlockReady non-zero
         // until the tick handles it.
         const std::vector<std::int16_t> block(kBlockSamples, 0);
         auto& in = dynamic_cast<wave::VirtualWaveIn&>(*w.form.devices().input);
         ASSERT_TRUE(in.CompleteNext(block.data(), block.size()));
       },
       [](Window& w) { return w.station().BlockReady == 0; }},
      {"Timer3", Tmr::Timer3,
       [](Window& w) {
         // The prepared station has no port, so one is named and then opened before keying starts.
         w.station().config.PttPort = "COM2";
         w.program().ptt.OpenPttPort();
         w.form.Button3Click();   // on the keying line, one step per tick
       },
       [](Window& w) { return w.program().cw.CwStepIndex == 1; }},
      {"Timer4", Tmr::Timer4, [](Window& w) { w.form.SetTimer(Tmr::Timer4, true); },   // nothing armed
       [](Window& w) { return !w.form.TimerEnabled(Tmr::Timer4); }},
      {"Timer5", Tmr::Timer5,
       [](Window& w) {
         // Transmission must be on first, or TransmitActive would already be 0 before the tick.
         w.form.Button4Click();
         w.form.SetTimer(Tmr::Timer5, true);
       },
       [](Window& w) { return w.station().TransmitActive == 0; }},
  };
  return rows;
}

TEST(WindowWiring, EverySignalRunsItsHandler) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // A new window for each row keeps one handler's effects out of the next row.
    Window w;
    row.arrange(w);
    // Guards against a row that would pass without its handler. It ends the whole test, while a
    // failed check after the signal lets the later rows run.
    ASSERT_FALSE(row.ran(w)) << "the effect is there before the signal";
    Fire(w.form, row.source);
    EXPECT_TRUE(row.ran(w));
  }
}

// No control with a handler is left out of the table.
TEST(WindowWiring, TheTableHoldsEveryControlWithAHandler) {
  std::vector<Source> expected;
  // Walks the enum itself, 21 values from Button1 to RadioGroup1, so a control added inside that
  // range is demanded of the table at once.
  for (Ctl c = Ctl::Button1; c <= Ctl::RadioGroup1; c = static_cast<Ctl>(static_cast<int>(c) + 1))
    expected.push_back(c);
  // Menu items are listed by hand: a new one with a handler must be added both here and to the
  // table.
  for (Ctl c : {Ctl::SendFile2, Ctl::Exit1, Ctl::SetUp1, Ctl::SetUpRecording1, Ctl::SetUpRecordingStopTime1,
                Ctl::PlayRecording1, Ctl::SetUPBeaconStartTime1, Ctl::SetUpBeaconStopTime1})
    expected.push_back(c);
  for (Tmr t : {Tmr::Timer1, Tmr::Timer2, Tmr::Timer3, Tmr::Timer4, Tmr::Timer5}) expected.push_back(t);
  std::vector<Source> listed;
  for (const Row& row : Rows()) listed.push_back(row.source);
  // Order and count matter as well as membership, so a duplicated or misplaced row fails. A
  // control and a timer with the same number stay distinct, since the variant compares its type
  // first.
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace glacitype

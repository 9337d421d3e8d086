// The handlers of Form1, one per control and event. Each turns its event
// into a call on the program below the window; the start-up runs once,
// from the first activation.
#include "app/program.h"
#include "app/tform1.h"

#include <QTimer>
#include "schedule/scheduler.h"

using glacitype::Ctl;

void TForm1::FormActivate() { StartUp(); }

// The program below is activated first; the warning and the radio's dial come after it.
void TForm1::StartUp() {
  program_->FormActivate();
  if (!options_.settingsWarning.empty()) Warning(options_.settingsWarning);
  // Only CAT control polls the dial here. The direct read fills in the frequency at once instead
  // of after the timer's first interval. UseRadioSettings later starts or stops the same timer
  // when the PTT method changes.
  if (options_.radio.ptt == glacitype::PttMethod::Cat) {
    ReadDialFrequency();
    dialTimer_->start();
  }
  // The first control in tab order holds the focus after start-up.
  FocusControl(Ctl::Memo1);
}

void TForm1::Release() { program_->Release(); }

// close() sends the window a close event, so leaving by the menu takes the same path as closing
// the window itself.
void TForm1::Exit1Click() { close(); }

// Key is passed by reference: the value returned from below replaces it, and the caller goes on
// with that one. The next two handlers work alike.
void TForm1::Memo1KeyPress(char& Key) { Key = program_->sequencer.Memo1KeyPress(Key); }
void TForm1::Memo2KeyPress(char& Key) { Key = program_->setup.Memo2KeyPress(Key); }
// Called on the class, not on program_->scheduler, so the answer depends on the key and not on
// that scheduler's state.
void TForm1::Edit13KeyPress(char& Key) { Key = glacitype::Scheduler::Edit13KeyPress(Key); }

void TForm1::Button1Click() { program_->sequencer.Button1Click(); }
void TForm1::Button2Click() { program_->sequencer.Button2Click(); }
void TForm1::Button3Click() { program_->cw.SendCwIdent(); }
void TForm1::Button4Click() { program_->sequencer.StartTransmit(); }
void TForm1::Button5Click() { program_->sequencer.StopTransmit(); }
void TForm1::Button6Click() { program_->sequencer.Button6Click(); }
void TForm1::Button7Click() { program_->sequencer.Button7Click(); }
void TForm1::Button8Click() { program_->recorder.Button8Click(); }
void TForm1::Button9Click() { program_->recorder.Button9Click(); }
// The program must handle the click first: ShowViewerTimes reads viewerTimesShown, and in the
// opposite order the ruler would show the state from before the click. The next two buttons keep
// the same order.
void TForm1::Button10Click() {
  program_->Button10Click();
  ShowViewerTimes();
}
void TForm1::Button11Click() {
  program_->Button11Click();
  ShowViewerTimes();
}
void TForm1::Button12Click() {
  program_->Button12Click();
  ShowViewerTimes();
}

void TForm1::TrackBar1Change() { program_->receiver.TrackBar1Change(); }
void TForm1::TrackBar2Change() { program_->viewer.TrackBar2Change(); }
void TForm1::TrackBar3Change() { program_->receiver.TrackBar3Change(); }
void TForm1::RadioGroup1Click() { program_->RadioGroup1Click(); }

void TForm1::BitBtn1Click() { program_->setup.BitBtn1Click(); }
void TForm1::BitBtn2Click() { program_->setup.BitBtn2Click(); }
void TForm1::BitBtn3Click() { program_->scheduler.BitBtn3Click(); }
void TForm1::BitBtn4Click() { program_->scheduler.BitBtn4Click(); }
void TForm1::BitBtn5Click() { program_->scheduler.BitBtn5Click(); }

void TForm1::SendFile2Click() { program_->sequencer.SendFile2Click(); }
void TForm1::SetUp1Click() { program_->setup.SetUp1Click(); }
void TForm1::SetUpRecording1Click() { program_->scheduler.SetUpRecording1Click(); }
void TForm1::SetUpRecordingStopTime1Click() { program_->scheduler.SetUpRecordingStopTime1Click(); }
void TForm1::PlayRecording1Click() { program_->PlayRecording1Click(); }
void TForm1::SetUPBeaconStartTime1Click() { program_->scheduler.SetUPBeaconStartTime1Click(); }
void TForm1::SetUpBeaconStopTime1Click() { program_->scheduler.SetUpBeaconStopTime1Click(); }

// Timers still fire while a dialog's exec() or the wait in TestPtt runs its own event loop, so
// station state can change under an open dialog. UseRadioSettings tests TransmitActive again for
// that reason.
void TForm1::Timer1Timer() { program_->receiver.Timer1Timer(); }
void TForm1::Timer2Timer() { program_->Timer2Timer(); }
void TForm1::Timer3Timer() { program_->cw.Timer3Timer(); }
void TForm1::Timer4Timer() { program_->scheduler.Timer4Timer(); }
void TForm1::Timer5Timer() { program_->sequencer.Timer5Timer(); }

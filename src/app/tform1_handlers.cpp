// The handlers of Form1, one per control and event. The window's own work
// (start-up order, the receive poll, the focus rule, the View Recording
// control switches, "E&xit") is here; each subsystem's work is called from
// the handler that its control answers.
#include <QTimer>

#include "app/tform1.h"

using glacitype::Ctl;
using glacitype::Tmr;

namespace {

// The run-time library's toupper in its default locale: only a to z change.
void ToCapital(char& Key) {
  if (Key >= 'a' && Key <= 'z') Key = static_cast<char>(Key - 'a' + 'A');
}

}  // namespace

void TForm1::FormActivate() { StartUp(); }

void TForm1::StartUp() {
  // 1. Transmit tone step and block length: the transmitter and audio code.
  // 2. The shared flags.
  station_.TransmitActive = 0;
  station_.BlockReady = 0;
  station_.PttPortOpen = 0;
  station_.RecordingActive = 0;
  station_.LiveView = 1;
  // 3. LoadStationConfig: the station configuration.
  // 4. ConfigureAnalyser, with OpenPttPort at its port step: the receiver
  //    and the PTT lines.
  // 5. The receive poll.
  SetTimer(Tmr::Timer2, true);
  // 6. The transmit buttons as the receive mode has them.
  SetEnabled(Ctl::Button4, true);
  SetEnabled(Ctl::Button1, false);
  SetEnabled(Ctl::Button2, false);
  SetEnabled(Ctl::Button5, false);
  SetEnabled(Ctl::Button3, false);
  SetEnabled(Ctl::Button9, false);
  // 7. OpenAudioOutput, 8. OpenAudioInput: the audio code.
  // 9. Image2 shown and white, 10. HellRowIndex 13: the receiver.
  // 11. BuildToneBlocks and the cleared pixel queue: the transmitter.
  // 12. IntensityPalette: the receiver.
  // 13. BuildCwIdent: the Morse identification.
  // 14. CwToneActive.
  station_.CwToneActive = 0;
  // 15. DisplayGain and DisplayThreshold, 16. OverlapFactor: the receiver.
  FocusControl(Ctl::Memo1);
}

void TForm1::Release() {
  // The transmitter off, the serial lines dropped, the sound devices and the
  // recording file closed: the integration of the subsystems fills this.
}

void TForm1::Exit1Click() { close(); }

void TForm1::Memo1KeyPress(char& Key) { ToCapital(Key); }
void TForm1::Memo2KeyPress(char& Key) { ToCapital(Key); }
void TForm1::Edit13KeyPress(char& Key) { ToCapital(Key); }

void TForm1::Button1Click() {
  // "Tune Up On": the transmit sequencer.
}

void TForm1::Button2Click() {
  // "Tune Up Off": the transmit sequencer.
}

void TForm1::Button3Click() {
  // "CW I/D", SendCwIdent: the Morse identification.
}

void TForm1::Button4Click() {
  // "Tx ON", StartTransmit: the transmit sequencer.
}

void TForm1::Button5Click() {
  // "Tx OFF", StopTransmit: the transmit sequencer.
}

void TForm1::Button6Click() {
  // "CQ": the transmit sequencer.
}

void TForm1::Button7Click() {
  // "Clear Tx Buf": the transmit sequencer.
}

void TForm1::Button8Click() {
  // "Record", StartRecording: the recorder.
}

void TForm1::Button9Click() {
  // "Close Record", StopRecording: the recorder.
}

void TForm1::Button10Click() {
  // The viewer closes the recording file and capture starts again first.
  LeaveViewRecordingControls();
  // Then the viewer clears Image2 to white and repaints it.
}

void TForm1::Button11Click() {
  // "Waterfall": the recording viewer.
}

void TForm1::Button12Click() {
  // "Glacitype": the recording viewer.
}

void TForm1::TrackBar1Change() {
  // "Sensitivity": the receiver's display gain.
}

void TForm1::TrackBar2Change() {
  // "Channel No.": the recording viewer.
}

void TForm1::TrackBar3Change() {
  // "Threshold": the receiver's display threshold.
}

void TForm1::RadioGroup1Click() {
  // "Speed": the Hell encoder's column repeat.
}

void TForm1::BitBtn1Click() {
  // Set Up OK: the station configuration.
}

void TForm1::BitBtn2Click() {
  // Set Up Cancel: the station configuration.
}

void TForm1::BitBtn3Click() {
  // Date and time Cancel: the scheduler.
}

void TForm1::BitBtn4Click() {
  // Date and time OK: the scheduler.
}

void TForm1::BitBtn5Click() {
  // Beacon text OK: the scheduler.
}

void TForm1::SendFile2Click() {
  // "&Send File": the transmit sequencer.
}

void TForm1::SetUp1Click() {
  // "Set Up": the station configuration.
}

void TForm1::SetUpRecording1Click() {
  // Recording start time: the scheduler.
}

void TForm1::SetUpRecordingStopTime1Click() {
  // Recording stop time: the scheduler.
}

void TForm1::PlayRecording1Click() {
  // The viewer's "No Recording Available" check and the stop of capture
  // come first.
  EnterViewRecordingControls();
  // Then the viewer opens the file, clears Image2 to white and repaints.
}

void TForm1::SetUPBeaconStartTime1Click() {
  // Beacon start time: the scheduler.
}

void TForm1::SetUpBeaconStopTime1Click() {
  // Beacon stop time: the scheduler.
}

void TForm1::Timer1Timer() {
  // Input level indicator back to green: the receiver.
}

void TForm1::Timer2Timer() {
  // The receive poll. Its tick only runs while a block waits, but a tick
  // that finds none changes nothing.
  if (!station_.BlockReady) return;
  SetTimer(Tmr::Timer2, false);
  ReceiveStep();
  station_.BlockReady = 0;
  SetTimer(Tmr::Timer2, true);
}

void TForm1::ReceiveStep() {
  // Analysis, the live pictures and the recording of CaptureBlock: the
  // receiver and the recorder.
}

void TForm1::Timer3Timer() {
  // One Morse keying step on the serial line: the Morse identification.
}

void TForm1::Timer4Timer() {
  // The schedule check: the scheduler.
}

void TForm1::Timer5Timer() {
  // Transmitter off after a beacon: the transmit sequencer.
}

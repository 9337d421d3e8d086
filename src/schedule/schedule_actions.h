// What a schedule slot sets off when it falls due, carried out by the
// recorder and the transmitter. The main window implements it by calling
// those subsystems; tests record the calls.
#pragma once

namespace glacitype {

class ScheduleActions {
 public:
  virtual ~ScheduleActions() = default;

  // The recorder's "Record" and "Close Record".
  virtual void StartRecording() = 0;
  virtual void StopRecording() = 0;
  // The transmitter's "Tx ON"; also called while transmitting, when the
  // beacon text has just replaced what was waiting in Memo1.
  virtual void StartTransmit() = 0;
  // "DE" and the callsign in Morse, by tone or on the keying line. The
  // scheduler has already cleared BeaconActive and BeaconStopArmed, and
  // enables Timer5 right after, so the transmitter goes off 7 s later.
  virtual void SendCwIdent() = 0;
};

}  // namespace glacitype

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
  // The beacon's stop time: the transmitter takes no further character,
  // sends what it has queued and the whole identification, then goes off.
  // The scheduler has already cleared BeaconActive and BeaconStopArmed.
  virtual void EndBeacon() = 0;
};

}  // namespace glacitype

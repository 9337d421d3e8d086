// The unattended station: the window's program (receiver, recorder,
// scheduler, transmitter, PTT) running on a form in memory, with no window.
// It repeats the beacon and opens the recording windows by arming the same
// schedule slots an operator would, so what it sends and records is what
// the window would. Every beacon ends with the identification; one that
// would overlap a recording, or start while the transmitter is still on,
// is skipped with a line in the log. Each recording window's store.dat
// (and store.json) is kept under the window's start time when it closes,
// so the next window does not write over it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/device_set.h"
#include "app/program.h"
#include "station/beacon_plan.h"
#include "station/event_log.h"
#include "station/station_form.h"
#include "station/station_settings.h"

namespace glacitype {

class UnattendedStation {
 public:
  // live: the form's timers run on the event loop; otherwise the caller
  // fires them (OnTimer) and completes the devices by hand.
  UnattendedStation(const StationSettings& settings, DeviceSet& devices, EventLog& log, bool live);
  UnattendedStation(const UnattendedStation&) = delete;
  UnattendedStation& operator=(const UnattendedStation&) = delete;

  void Start();
  // A timer of the form fired.
  void OnTimer(Tmr t);
  // New settings, applied at once while receiving, or at the end of the
  // transmission that is running.
  void Reload(const StationSettings& settings);
  // Lines down, devices closed, a recording closed with its whole records.
  void Stop();

  // What the station page shows.
  const Station& Flags() const { return station_; }
  Program& program() { return *program_; }
  StationForm& form() { return form_; }

 private:
  void Apply(const StationSettings& settings);
  void ArmNextBeacon();
  void ArmNextRecording();
  void CheckChanges();
  void KeepRecording();

  StationSettings settings_;
  DeviceSet& devices_;
  EventLog& log_;
  Station station_;
  StationForm form_;
  std::unique_ptr<Program> program_;
  std::optional<StationSettings> pending_;
  // What the log last said of the transmitter.
  std::uint8_t wasTransmitting_ = 0, wasBeacon_ = 0, wasRecording_ = 0;
  bool started_ = false;
  bool stopped_ = false;
  bool noFreeBeaconSaid_ = false;  // the log has said that no beacon is free
  TimeStamp recordingStart_ = 0;   // of the recording running, local
};

}  // namespace glacitype

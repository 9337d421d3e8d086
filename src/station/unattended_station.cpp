/*
 * Drives the window's program from timer ticks instead of an operator. Timer events come from the
 * form into OnTimer, which passes them to the program's parts; the Timer4 tick also applies
 * waiting settings, files a finished recording and arms the next beacon and recording. The flags
 * in station_ are shared with the program, and CheckChanges turns their changes into log lines.
 * Start must come before the changes are logged, and Stop ends the work once.
 */
#include "station/unattended_station.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/clock/date_time.h"

namespace glacitype {

// form_ and the program keep using station_, so the header must declare station_ first, then
// form_, then program_: members are built in that order and destroyed in reverse.
UnattendedStation::UnattendedStation(const StationSettings& settings, DeviceSet& devices, EventLog& log,
                                     bool live)
    : settings_(settings), devices_(devices), log_(log), form_(station_, live) {
  program_ = std::make_unique<Program>(
      form_, station_,
      Devices{*devices.input, *devices.output, *devices.serial, *devices.clock, settings.folder, devices.utc.get()},
      [this] { form_.ArmReceivePoll(); });
  program_->SetGrabLog([this](const std::string& line) { log_.Line(line); });
  form_.onTimer = [this](Tmr t) { OnTimer(t); };
  form_.onWarning = [this](const std::string& text) { log_.Line("warning: " + text); };
  // Set after the program exists, because CheckChanges reads program_.
  form_.onChange = [this] { CheckChanges(); };
}

void UnattendedStation::Start() {
  // A sound card chosen by no name is the sound server's default.
  const std::string in = devices_.input->Name(), out = devices_.output->Name();
  log_.Line("started; receiving from " + (in.empty() ? std::string("the default sound input") : in) +
            ", transmitting on " + (out.empty() ? std::string("the default sound output") : out) +
            ", settings folder " + settings_.folder);
  program_->FormActivate();
  // Set after FormActivate, so the form changes made during start-up do not reach the log through
  // CheckChanges.
  started_ = true;
  const StationConfig& config = station_.config;
  log_.Line("callsign " + (config.callsign.empty() ? std::string("(none)") : config.callsign) + ", PTT port " +
            config.PttPort);
  Apply(settings_);
}

void UnattendedStation::OnTimer(Tmr t) {
  switch (t) {
    case Tmr::Timer1:
      program_->receiver.Timer1Timer();
      break;
    case Tmr::Timer2:
      program_->Timer2Timer();
      break;
    case Tmr::Timer3:
      program_->cw.Timer3Timer();
      break;
    case Tmr::Timer4: {
      Scheduler& s = program_->scheduler;
      const TimeStamp now = devices_.clock->Now();
      if (s.BeaconStartArmed && now >= s.BeaconStartTime && station_.TransmitActive) {
        // Never two transmissions at once: the one still on the air ends
        // first, and this beacon is not sent.
        s.BeaconStartArmed = 0;
        // Both halves of the slot are cleared before Timer4Timer runs, so the scheduler finds no
        // due start, and ArmNextBeacon below can arm a later beacon.
        station_.BeaconStopArmed = 0;
        log_.Line("beacon at " + StampText(s.BeaconStartTime) + " skipped: still transmitting");
      }
      s.Timer4Timer();
      // A beacon start refused because the recorder runs leaves its stop
      // armed; it must not identify with nothing sent.
      if (!s.BeaconStartArmed && !station_.BeaconActive && !station_.TransmitActive) station_.BeaconStopArmed = 0;
      // Settings held back by Reload wait for the first Timer4 tick with the transmitter off,
      // which can be up to 10 s after the transmission ends.
      if (pending_ && !station_.TransmitActive) {
        settings_ = *pending_;
        pending_.reset();
        log_.Line("settings re-read");
        Apply(settings_);
      }
      // The closed recording is renamed before the next one can start at a later tick and write to
      // the same store files.
      KeepRecording();
      ArmNextBeacon();
      ArmNextRecording();
      break;
    }
    case Tmr::Timer5:
      program_->sequencer.Timer5Timer();
      break;
  }
  // The handlers above can change the station's flags without a form call, so onChange alone would
  // miss some changes.
  CheckChanges();
}

void UnattendedStation::Reload(const StationSettings& settings) {
  if (station_.TransmitActive) {
    // A second reload during the same transmission replaces the first; the newest settings are the
    // ones applied.
    pending_ = settings;
    log_.Line("settings will be re-read at the end of this transmission");
    return;
  }
  settings_ = settings;
  log_.Line("settings re-read");
  Apply(settings_);
}

void UnattendedStation::Apply(const StationSettings& settings) {
  Scheduler& s = program_->scheduler;
  // Slots armed by the previous settings go; a beacon or recording that
  // runs now keeps going to its end.
  if (!station_.BeaconActive) {
    s.BeaconStartArmed = 0;
    station_.BeaconStopArmed = 0;
  }
  if (!station_.RecordingActive) {
    s.RecordStartArmed = 0;
    s.RecordStopArmed = 0;
  }
  // Clears the old text and copies at most size - 1 characters, so a shorter text leaves no tail
  // of the old one and the last element stays zero as the terminator.
  std::fill(s.BeaconText.begin(), s.BeaconText.end(), '\0');
  std::copy_n(settings.beaconText.begin(), std::min(settings.beaconText.size(), s.BeaconText.size() - 1),
              s.BeaconText.begin());
  if (settings.beacon.everyMinutes == 0) log_.Line("no repeating beacon");
  noFreeBeaconSaid_ = false;
  // A recording window that has begun starts at the first tick.
  if (auto now = RecordingAt(settings.recordings, devices_.clock->Now()); now && !station_.RecordingActive) {
    // The start is now, not the window's own start: with a window 06:00-07:00 and a station
    // started at 06:20, the recording runs from about 06:20 to 07:00 and is kept under that later
    // start time.
    s.RecordStartTime = devices_.clock->Now();
    s.RecordStopTime = now->stop;
    s.RecordStartArmed = 1;
    s.RecordStopArmed = 1;
    form_.SetTimer(Tmr::Timer4, true);
  }
  ArmNextBeacon();
  ArmNextRecording();
}

void UnattendedStation::ArmNextBeacon() {
  Scheduler& s = program_->scheduler;
  // There is one beacon slot, so nothing is armed until the previous beacon has started, ended and
  // used up its stop.
  if (settings_.beacon.everyMinutes == 0 || s.BeaconStartArmed || station_.BeaconStopArmed ||
      station_.BeaconActive)
    return;
  const Interval first = NextBeacon(settings_.beacon, devices_.clock->Now());
  // Beacons and recording windows repeat each day: a day of beacons is
  // looked through, and one with none free is said once, not at each tick.
  const TimeStamp horizon = first.start + kStampsPerDay;
  Interval next = first;
  // Needs NextBeacon to give a start later than the time passed in, or the walk would not end.
  // With beacons at 06:00 and 12:00 for 10 minutes and a recording 06:00-07:00, first is 06:00 and
  // next becomes 12:00.
  while (next.start < horizon && OverlapsRecording(settings_.recordings, next))
    next = NextBeacon(settings_.beacon, next.start);
  if (next.start >= horizon || OverlapsRecording(settings_.recordings, next)) {
    if (!noFreeBeaconSaid_)
      log_.Line("no beacon: every beacon of the day would overlap a recording");
    noFreeBeaconSaid_ = true;
    return;
  }
  noFreeBeaconSaid_ = false;
  // Walks the same steps again to log each beacon passed over, now that a free one is known; in
  // the example above, one line for 06:00.
  for (Interval skip = first; skip.start < next.start; skip = NextBeacon(settings_.beacon, skip.start))
    log_.Line("beacon at " + StampText(skip.start) + " skipped: it would overlap a recording");
  s.BeaconStartTime = next.start;
  s.BeaconStopTime = next.stop;
  s.BeaconStartArmed = 1;
  station_.BeaconStopArmed = 1;
  form_.SetTimer(Tmr::Timer4, true);
  log_.Line("next beacon " + StampText(next.start) + " to " + StampText(next.stop));
}

void UnattendedStation::ArmNextRecording() {
  Scheduler& s = program_->scheduler;
  // A stop still armed also blocks, so the times of an unfinished recording are not overwritten.
  if (s.RecordStartArmed || s.RecordStopArmed || station_.RecordingActive) return;
  const auto next = NextRecording(settings_.recordings, devices_.clock->Now());
  if (!next) return;
  s.RecordStartTime = next->start;
  s.RecordStopTime = next->stop;
  s.RecordStartArmed = 1;
  s.RecordStopArmed = 1;
  form_.SetTimer(Tmr::Timer4, true);
  log_.Line("next recording " + StampText(next->start) + " to " + StampText(next->stop));
}

// Compares each flag with the value last logged, so repeated calls add no lines, and a flag that
// changes and changes back between two calls leaves none. The beacon is checked before the
// transmitter, so when both are found changed at once the beacon's line comes first.
void UnattendedStation::CheckChanges() {
  if (!started_) return;
  if (station_.BeaconActive != wasBeacon_) {
    wasBeacon_ = station_.BeaconActive;
    if (wasBeacon_)
      log_.Line("beacon started: \"" + std::string(program_->scheduler.BeaconTextString()) + "\"");
    else
      log_.Line("beacon ended, identifying");
  }
  if (station_.TransmitActive != wasTransmitting_) {
    wasTransmitting_ = station_.TransmitActive;
    log_.Line(wasTransmitting_ ? "PTT on" : "PTT off");
  }
  if (station_.RecordingActive != wasRecording_) {
    wasRecording_ = station_.RecordingActive;
    log_.Line(wasRecording_ ? "recording started" : "recording closed");
    // This time is also the mark that KeepRecording has something to file once the recording
    // closes.
    if (wasRecording_) recordingStart_ = devices_.clock->Now();
  }
}

void UnattendedStation::KeepRecording() {
  // Zero means no recording is waiting to be filed, so calling this at each tick is harmless.
  if (station_.RecordingActive || recordingStart_ == 0) return;
  // "2026-12-22 06:00" -> "store-20261222-0600.dat"
  std::string stamp;
  for (char c : StampText(recordingStart_))
    if (std::isdigit(static_cast<unsigned char>(c))) stamp += c;
  // The 12 digits "202612220600" become "20261222-0600"; insert would throw on a text with fewer
  // than 8 digits.
  stamp.insert(8, "-");
  // Cleared before the renames, so a failed one is reported once and not tried again at each tick.
  recordingStart_ = 0;
  namespace fs = std::filesystem;
  const fs::path folder(settings_.folder);
  for (const char* ext : {".dat", ".json"}) {
    const fs::path from = folder / (std::string("store") + ext), to = folder / ("store-" + stamp + ext);
    std::error_code ec;
    // A file that was not written, such as store.json, is passed over without a warning.
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, to, ec);
    log_.Line(ec ? "warning: " + from.string() + " cannot be kept as " + to.string() + ": " + ec.message()
                 : "recording kept as " + to.string());
  }
}

void UnattendedStation::Stop() {
  if (stopped_) return;
  stopped_ = true;
  // Release comes first: CheckChanges then logs what it switched off or closed, and KeepRecording
  // can rename the files only once the recording is no longer active.
  program_->Release();
  CheckChanges();
  KeepRecording();
  log_.Line("stopped");
}

}  // namespace glacitype

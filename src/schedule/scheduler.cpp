/*
 * Lets the operator book start and stop times for recording and beacon, and sets them off from a
 * timer. A menu click stores the slot in ScheduleSlot and opens the entry panel; BitBtn4Click
 * checks the typed time against that slot's rule, stores it and arms the slot. Only the two start
 * slots switch Timer4 on, and each tick compares the armed slots with the clock, disarms those due
 * and calls ScheduleActions. The beacon's stop flag and active flag live in Station, so they are
 * shared with the code that transmits.
 */
#include "schedule/scheduler.h"

#include <algorithm>
#include <string>

#include "common/upper_case.h"
#include "platform/clock/date_time.h"

namespace glacitype {

namespace {

constexpr char kErrorEntry[] = "Error in Date/Time Entry";
constexpr char kErrorBeforeCurrent[] = "Error, Date Before Current";
constexpr char kErrorBeforeStart[] = "Error, Time is Before Start";
constexpr char kErrorNoStart[] = "Error, No Start Time Entered";
constexpr char kCannotBeacon[] = "Cannot Beacon if Recording";

// BitBtn4Click reads these by position as day, month, year, hour and minute, so the order here
// decides which box means what.
constexpr Ctl kEntryBoxes[] = {Ctl::Edit4, Ctl::Edit5, Ctl::Edit6, Ctl::Edit7, Ctl::Edit8};

}  // namespace

Scheduler::Scheduler(Form& form, Station& station, const Clock& clock,
                     ScheduleActions& actions)
    : form_(form), station_(station), clock_(clock), actions_(actions) {}

void Scheduler::SetUpRecording1Click() {
  ScheduleSlot = kRecordStart;
  form_.SetText(Ctl::Label36, "SETUP RECORDING START");
  ShowTimeEntryPanel();
}

void Scheduler::SetUpRecordingStopTime1Click() {
  // A stop needs a start to measure against; once the start has fired the
  // stop can no longer be set.
  if (!RecordStartArmed) {
    form_.Warning(kErrorNoStart);
    return;
  }
  ScheduleSlot = kRecordStop;
  form_.SetText(Ctl::Label36, "SETUP RECORDING STOP");
  ShowTimeEntryPanel();
}

void Scheduler::SetUPBeaconStartTime1Click() {
  ScheduleSlot = kBeaconStart;
  form_.SetText(Ctl::Label36, "SETUP BEACON START");
  ShowTimeEntryPanel();
}

void Scheduler::SetUpBeaconStopTime1Click() {
  ScheduleSlot = kBeaconStop;
  form_.SetText(Ctl::Label36, "SETUP BEACON STOP");
  ShowTimeEntryPanel();
}

void Scheduler::ShowTimeEntryPanel() {
  form_.SetEnabled(Ctl::Panel5, true);
  form_.SetVisible(Ctl::Panel5, true);
}

// Reached by Cancel and by an accepted entry. A refused entry returns before it, so the panel
// stays open with the typed numbers still in the boxes.
void Scheduler::HideTimeEntryPanel() {
  for (Ctl box : kEntryBoxes) form_.SetText(box, std::string());
  form_.SetEnabled(Ctl::Panel5, false);
  form_.SetVisible(Ctl::Panel5, false);
  FocusMemo1(form_, station_);
}

void Scheduler::BitBtn3Click() { HideTimeEntryPanel(); }

void Scheduler::BitBtn4Click() {
  std::uint16_t field[5];
  for (int i = 0; i < 5; ++i) field[i] = BoxNumber(form_.Text(kEntryBoxes[i]));
  LocalDateTime entry;
  entry.day = field[0];
  entry.month = field[1];
  entry.year = field[2];
  entry.hour = field[3];
  entry.minute = field[4];

  TimeText timeText;
  DateText dateText;
  // The two formatters double as the validity check: when either one fails, nothing has been
  // stored or shown yet.
  if (!FormatTimeText(entry.hour, entry.minute, timeText) ||
      !FormatDateText(entry.year, entry.month, entry.day, dateText)) {
    form_.Warning(kErrorEntry);
    return;
  }
  std::string shown = timeText.data();
  shown += ' ';
  shown += dateText.data();
  const TimeStamp stamp = ToTimeStamp(entry);
  const TimeStamp now = clock_.Now();

  form_.SetEnabled(Ctl::Panel6, true);
  form_.SetVisible(Ctl::Panel6, true);

  // A refused entry leaves the slot's stored time and armed flag as they
  // were: an armed slot keeps firing at its accepted time, and a later stop
  // is still measured against the accepted start.
  switch (ScheduleSlot) {
    case kRecordStart:
      // Entries are whole minutes, so the current minute is already past: at 14:30:20 an entry of
      // 14:30 is refused and 14:31 is the earliest accepted.
      if (stamp <= now) {
        form_.Warning(kErrorBeforeCurrent);
        return;
      }
      RecordStartTime = stamp;
      form_.InsertText(Ctl::Edit9, shown);
      RecordStartArmed = 1;
      form_.SetTimer(Tmr::Timer4, true);
      break;
    case kRecordStop:
      // The refused time stays on show, so the operator sees what was typed.
      form_.InsertText(Ctl::Edit10, shown);
      // A stop is measured against the stored start, not against the clock, and one equal to the
      // start is refused as well.
      if (stamp <= RecordStartTime) {
        form_.Warning(kErrorBeforeStart);
        return;
      }
      RecordStopTime = stamp;
      RecordStopArmed = 1;
      break;
    case kBeaconStart:
      if (stamp <= now) {
        form_.Warning(kErrorBeforeCurrent);
        return;
      }
      BeaconStartTime = stamp;
      form_.InsertText(Ctl::Edit11, shown);
      form_.SetEnabled(Ctl::Panel7, true);
      form_.SetVisible(Ctl::Panel7, true);
      form_.FocusControl(Ctl::Edit13);
      // The slot is armed as soon as its time is accepted. The text is confirmed separately in
      // BitBtn5Click, and until then BeaconText holds what was there before.
      BeaconStartArmed = 1;
      form_.SetTimer(Tmr::Timer4, true);
      break;
    case kBeaconStop:
      form_.InsertText(Ctl::Edit12, shown);
      if (stamp <= BeaconStartTime) {
        form_.Warning(kErrorBeforeStart);
        return;
      }
      BeaconStopTime = stamp;
      station_.BeaconStopArmed = 1;
      break;
    default:
      break;
  }
  HideTimeEntryPanel();
}

char Scheduler::Edit13KeyPress(char key) {
  return UpperCase(key);
}

void Scheduler::BitBtn5Click() {
  // The box takes 100 characters; the buffer keeps 99 and the terminator.
  const std::string typed = form_.Text(Ctl::Edit13);
  const std::size_t kept = std::min(typed.size(), BeaconText.size() - 1);
  // Clearing the whole buffer first ends the new text with a zero and leaves no tail of a longer
  // earlier one.
  BeaconText.fill('\0');
  std::copy_n(typed.begin(), kept, BeaconText.begin());
  form_.SetText(Ctl::Edit13, std::string());
  form_.SetEnabled(Ctl::Panel7, false);
  form_.SetVisible(Ctl::Panel7, false);
  FocusMemo1(form_, station_);
}

bool Scheduler::AnySlotArmed() const {
  return RecordStartArmed || RecordStopArmed || BeaconStartArmed || station_.BeaconStopArmed;
}

void Scheduler::EndBeacon() {
  // Both flags are down before the action runs, so anything it calls already sees the beacon as
  // over.
  station_.BeaconStopArmed = 0;
  station_.BeaconActive = 0;
  actions_.EndBeacon();
}

void Scheduler::Timer4Timer() {
  // The tick that fires the last slot leaves the timer running; the following tick finds nothing
  // armed, stops it and hides Panel6.
  if (!AnySlotArmed()) {
    form_.SetTimer(Tmr::Timer4, false);
    form_.SetEnabled(Ctl::Panel6, false);
    form_.SetVisible(Ctl::Panel6, false);
    return;
  }
  // One reading serves all four slots, so they are judged at the same instant. The tests use >=
  // because a tick seldom falls exactly on the booked time; a slot missed by a few seconds fires
  // on the next tick.
  const TimeStamp now = clock_.Now();
  if (RecordStartArmed && now >= RecordStartTime) {
    // Disarmed before the action is called, so the slot cannot fire a second time on a later tick.
    RecordStartArmed = 0;
    actions_.StartRecording();
  }
  if (RecordStopArmed && now >= RecordStopTime) {
    RecordStopArmed = 0;
    actions_.StopRecording();
  }
  // This comes after the recording stop, so when both fall due in one tick the recorder is told to
  // stop before RecordingActive is tested.
  if (BeaconStartArmed && now >= BeaconStartTime) {
    BeaconStartArmed = 0;
    if (station_.RecordingActive) {
      // The beacon is dropped, not delayed; the stop waits for a later
      // start to turn the timer on again.
      form_.InsertText(Ctl::Edit11, kCannotBeacon);
      form_.SetTimer(Tmr::Timer4, false);
      return;
    }
    form_.SetText(Ctl::Memo1, BeaconText.data());
    station_.BeaconActive = 1;
    actions_.StartTransmit();
  }
  // Tested after the start, so if both times have passed by this tick the beacon is started first
  // and then ended.
  if (station_.BeaconStopArmed && now >= BeaconStopTime) EndBeacon();
}

}  // namespace glacitype

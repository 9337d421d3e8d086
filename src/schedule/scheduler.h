// Scheduled recording and beacon: four slots (recording start and stop,
// beacon start and stop), each a local date and time to the minute, set
// through the entry panel Panel5 and shown on Panel6. The 10 s Timer4 tick
// fires every armed slot that has fallen due, once, in that order. Only an
// accepted entry changes a slot's stored time.
#pragma once

#include <array>
#include <cstdint>

#include "common/form.h"
#include "common/station.h"
#include "platform/clock/clock.h"
#include "schedule/schedule_actions.h"

namespace glacitype {

class Scheduler {
 public:
  // The slot the entry panel is setting.
  enum Slot : int {
    kNoSlot = 0,
    kRecordStart = 1,
    kRecordStop = 2,
    kBeaconStart = 3,
    kBeaconStop = 4,
  };

  static constexpr std::size_t kBeaconTextRoom = 100;  // bytes, terminator included

  Scheduler(Form& form, Station& station, const Clock& clock, ScheduleActions& actions);

  // Menu "Recording" and "Beaconing".
  void SetUpRecording1Click();
  void SetUpRecordingStopTime1Click();
  void SetUPBeaconStartTime1Click();
  void SetUpBeaconStopTime1Click();

  void ShowTimeEntryPanel();
  void HideTimeEntryPanel();
  // OK and Cancel of the entry panel.
  void BitBtn4Click();
  void BitBtn3Click();

  // A key typed into Edit13: the character the box takes (a to z upper-cased).
  static char Edit13KeyPress(char key);
  // OK of the beacon text panel.
  void BitBtn5Click();

  // Timer4, every 10 s while enabled.
  void Timer4Timer();

  // The beacon text as a zero-terminated string.
  const char* BeaconTextString() const { return BeaconText.data(); }

  int ScheduleSlot = kNoSlot;
  TimeStamp RecordStartTime = 0;  // 0 until an entry is accepted
  TimeStamp RecordStopTime = 0;
  TimeStamp BeaconStartTime = 0;
  TimeStamp BeaconStopTime = 0;
  std::uint8_t RecordStartArmed = 0;
  std::uint8_t RecordStopArmed = 0;
  std::uint8_t BeaconStartArmed = 0;
  // BeaconStopArmed and BeaconActive live in Station: the transmit
  // sequencer ends a beacon too when its text runs out.
  std::array<char, kBeaconTextRoom> BeaconText{};

 private:
  bool AnySlotArmed() const;
  void EndBeacon();

  Form& form_;
  Station& station_;
  const Clock& clock_;
  ScheduleActions& actions_;
};

}  // namespace glacitype

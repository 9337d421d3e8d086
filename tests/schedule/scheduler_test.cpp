#include "schedule/scheduler.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/memory_form.h"
#include "platform/clock/date_time.h"
#include "platform/clock/fake_clock.h"

namespace glacitype {
namespace {

// The recorder and transmitter as the scheduler sees them. The recorder
// raises and drops RecordingActive as the real one does; every call is
// logged with the clock reading and the beacon flags at that moment.
class LoggingActions : public ScheduleActions {
 public:
  struct Call {
    std::string what;
    TimeStamp at;
    std::uint8_t beaconActive;
    std::uint8_t beaconStopArmed;
    bool operator==(const Call&) const = default;
  };

  LoggingActions(Station& station, const Clock& clock) : station_(station), clock_(clock) {}

  void StartRecording() override {
    Log("StartRecording");
    station_.RecordingActive = 1;
  }
  void StopRecording() override {
    Log("StopRecording");
    station_.RecordingActive = 0;
  }
  void StartTransmit() override { Log("StartTransmit"); }
  void EndBeacon() override { Log("EndBeacon"); }

  std::vector<Call> calls;

 private:
  void Log(const char* what) {
    calls.push_back({what, clock_.Now(), station_.BeaconActive, station_.BeaconStopArmed});
  }
  Station& station_;
  const Clock& clock_;
};

TimeStamp At(int hour, int minute, int second = 0) {
  return ToTimeStamp({2024, 3, 5, hour, minute, second, 0});
}

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    station.LiveView = 1;
    for (Ctl panel : {Ctl::Panel5, Ctl::Panel6, Ctl::Panel7}) {
      form.SetEnabled(panel, false);
      form.SetVisible(panel, false);
    }
    form.SetText(Ctl::Memo1, "typed by hand");
    clock.Set(At(9, 58, 25));
  }

  void TypeEntry(const std::string& day, const std::string& month, const std::string& year,
                 const std::string& hour, const std::string& minute) {
    form.SetText(Ctl::Edit4, day);
    form.SetText(Ctl::Edit5, month);
    form.SetText(Ctl::Edit6, year);
    form.SetText(Ctl::Edit7, hour);
    form.SetText(Ctl::Edit8, minute);
  }

  // Opens the entry panel through a menu item and presses OK on a time of
  // 5 March 2024.
  void Enter(void (Scheduler::*menu)(), const std::string& hour, const std::string& minute) {
    (scheduler.*menu)();
    ASSERT_TRUE(form.Visible(Ctl::Panel5));
    TypeEntry("05", "03", "2024", hour, minute);
    scheduler.BitBtn4Click();
  }

  void SetBeaconText(const std::string& text) {
    form.SetText(Ctl::Edit13, text);
    scheduler.BitBtn5Click();
  }

  // One Timer4 tick, as the timer delivers it: only while it runs.
  void Tick() {
    ASSERT_TRUE(form.TimerEnabled(Tmr::Timer4));
    scheduler.Timer4Timer();
  }

  // Ticks every 10 s from the clock's reading while Timer4 runs.
  void RunTicksUntilTimerStops(int maxTicks) {
    for (int i = 0; i < maxTicks && form.TimerEnabled(Tmr::Timer4); ++i) {
      clock.Advance(10 * kStampsPerSecond);
      scheduler.Timer4Timer();
    }
    ASSERT_FALSE(form.TimerEnabled(Tmr::Timer4));
  }

  MemoryForm form;
  Station station;
  FakeClock clock;
  LoggingActions actions{station, clock};
  Scheduler scheduler{form, station, clock, actions};
};

TEST_F(SchedulerTest, MenuItemsNameTheSlotAndOpenTheEntryPanel) {
  const struct {
    void (Scheduler::*menu)();
    int slot;
    const char* title;
  } items[] = {
      {&Scheduler::SetUpRecording1Click, Scheduler::kRecordStart, "SETUP RECORDING START"},
      {&Scheduler::SetUpRecordingStopTime1Click, Scheduler::kRecordStop, "SETUP RECORDING STOP"},
      {&Scheduler::SetUPBeaconStartTime1Click, Scheduler::kBeaconStart, "SETUP BEACON START"},
      {&Scheduler::SetUpBeaconStopTime1Click, Scheduler::kBeaconStop, "SETUP BEACON STOP"},
  };
  scheduler.RecordStartArmed = 1;  // the stop item needs an armed start
  for (const auto& item : items) {
    SCOPED_TRACE(item.title);
    (scheduler.*item.menu)();
    EXPECT_EQ(scheduler.ScheduleSlot, item.slot);
    EXPECT_EQ(form.Text(Ctl::Label36), item.title);
    EXPECT_TRUE(form.Visible(Ctl::Panel5));
    EXPECT_TRUE(form.Enabled(Ctl::Panel5));

    TypeEntry("1", "2", "2030", "3", "4");
    scheduler.BitBtn3Click();  // Cancel
    for (Ctl box : {Ctl::Edit4, Ctl::Edit5, Ctl::Edit6, Ctl::Edit7, Ctl::Edit8}) {
      EXPECT_EQ(form.Text(box), "");
    }
    EXPECT_FALSE(form.Visible(Ctl::Panel5));
    EXPECT_FALSE(form.Enabled(Ctl::Panel5));
    EXPECT_EQ(form.focus, Ctl::Memo1);
  }
  EXPECT_TRUE(form.warnings.empty());
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer4));
}

TEST_F(SchedulerTest, RecordingStopNeedsAnArmedStart) {
  scheduler.SetUpRecordingStopTime1Click();
  EXPECT_EQ(form.warnings, std::vector<std::string>{"Error, No Start Time Entered"});
  EXPECT_FALSE(form.Visible(Ctl::Panel5));
  EXPECT_EQ(scheduler.ScheduleSlot, Scheduler::kNoSlot);
}

// Every refused entry: the warning text, the panel left open with what was
// typed, nothing armed, no timer started, and the time shown only where the
// refused entry is a stop.
TEST_F(SchedulerTest, RefusedEntries) {
  const struct {
    const char* what;
    void (Scheduler::*menu)();
    const char* day;
    const char* month;
    const char* year;
    const char* hour;
    const char* minute;
    const char* warning;
    bool panel6Shown;
    Ctl shownIn;
    const char* shown;
  } cases[] = {
      {"hour 24", &Scheduler::SetUpRecording1Click, "05", "03", "2024", "24", "00",
       "Error in Date/Time Entry", false, Ctl::Edit9, ""},
      {"minute 60", &Scheduler::SetUPBeaconStartTime1Click, "05", "03", "2024", "10", "60",
       "Error in Date/Time Entry", false, Ctl::Edit11, ""},
      {"31 April", &Scheduler::SetUpRecording1Click, "31", "04", "2024", "10", "00",
       "Error in Date/Time Entry", false, Ctl::Edit9, ""},
      {"29 February 2025", &Scheduler::SetUpBeaconStopTime1Click, "29", "02", "2025", "10", "00",
       "Error in Date/Time Entry", false, Ctl::Edit12, ""},
      {"month 13", &Scheduler::SetUpRecording1Click, "05", "13", "2024", "10", "00",
       "Error in Date/Time Entry", false, Ctl::Edit9, ""},
      {"empty day", &Scheduler::SetUpRecording1Click, "", "03", "2024", "10", "00",
       "Error in Date/Time Entry", false, Ctl::Edit9, ""},
      {"empty year", &Scheduler::SetUpRecording1Click, "05", "03", "", "10", "00",
       "Error in Date/Time Entry", false, Ctl::Edit9, ""},
      {"negative hour", &Scheduler::SetUpRecording1Click, "05", "03", "2024", "-1", "00",
       "Error in Date/Time Entry", false, Ctl::Edit9, ""},
      {"recording start in the current minute", &Scheduler::SetUpRecording1Click, "05", "03",
       "2024", "09", "58", "Error, Date Before Current", true, Ctl::Edit9, ""},
      {"beacon start in the current minute", &Scheduler::SetUPBeaconStartTime1Click, "05", "03",
       "2024", "09", "58", "Error, Date Before Current", true, Ctl::Edit11, ""},
      {"beacon start a year ago", &Scheduler::SetUPBeaconStartTime1Click, "05", "03", "2023",
       "12", "00", "Error, Date Before Current", true, Ctl::Edit11, ""},
      {"beacon stop at 1601-01-01 00:00, no start entered", &Scheduler::SetUpBeaconStopTime1Click,
       "01", "01", "1601", "00", "00", "Error, Time is Before Start", true, Ctl::Edit12,
       "00:00 Mon Jan 01 1601"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form = MemoryForm();
    station = Station();
    SetUp();
    Scheduler s(form, station, clock, actions);
    (s.*c.menu)();
    TypeEntry(c.day, c.month, c.year, c.hour, c.minute);
    s.BitBtn4Click();
    EXPECT_EQ(form.warnings, std::vector<std::string>{c.warning});
    EXPECT_TRUE(form.Visible(Ctl::Panel5));
    EXPECT_EQ(form.Text(Ctl::Edit4), c.day);
    EXPECT_EQ(form.Text(Ctl::Edit8), c.minute);
    EXPECT_EQ(form.Visible(Ctl::Panel6), c.panel6Shown);
    EXPECT_EQ(form.Text(c.shownIn), c.shown);
    EXPECT_FALSE(form.Visible(Ctl::Panel7));
    EXPECT_FALSE(s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed ||
                 station.BeaconStopArmed);
    EXPECT_EQ(s.RecordStartTime | s.RecordStopTime | s.BeaconStartTime | s.BeaconStopTime, 0);
    EXPECT_FALSE(form.TimerEnabled(Tmr::Timer4));
  }
}

TEST_F(SchedulerTest, StopNotLaterThanItsStartIsRefusedButShown) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  Enter(&Scheduler::SetUPBeaconStartTime1Click, "11", "00");
  ASSERT_TRUE(form.warnings.empty());

  Enter(&Scheduler::SetUpRecordingStopTime1Click, "10", "00");  // equal to its start
  Enter(&Scheduler::SetUpBeaconStopTime1Click, "10", "59");
  EXPECT_EQ(form.warnings, (std::vector<std::string>{"Error, Time is Before Start",
                                                     "Error, Time is Before Start"}));
  EXPECT_EQ(form.Text(Ctl::Edit10), "10:00 Tue Mar 05 2024");
  EXPECT_EQ(form.Text(Ctl::Edit12), "10:59 Tue Mar 05 2024");
  EXPECT_EQ(scheduler.RecordStopArmed, 0);
  EXPECT_EQ(station.BeaconStopArmed, 0);
  EXPECT_EQ(scheduler.RecordStopTime, 0);
  EXPECT_EQ(scheduler.BeaconStopTime, 0);
  EXPECT_TRUE(form.Visible(Ctl::Panel5));
}

// A refused entry leaves the accepted time in force: the armed start does not
// fire early, the armed stop keeps its time, and a stop is still measured
// against the accepted start.
TEST_F(SchedulerTest, RefusedEntryKeepsTheStoredTime) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  Enter(&Scheduler::SetUpRecordingStopTime1Click, "10", "30");
  ASSERT_TRUE(form.warnings.empty());

  Enter(&Scheduler::SetUpRecording1Click, "09", "00");  // in the past
  scheduler.BitBtn3Click();
  Enter(&Scheduler::SetUpRecordingStopTime1Click, "09", "30");  // before the start
  scheduler.BitBtn3Click();
  Enter(&Scheduler::SetUpRecordingStopTime1Click, "09", "59");  // after the refused start only
  scheduler.BitBtn3Click();
  EXPECT_EQ(form.warnings, (std::vector<std::string>{"Error, Date Before Current",
                                                     "Error, Time is Before Start",
                                                     "Error, Time is Before Start"}));
  EXPECT_EQ(scheduler.RecordStartTime, At(10, 0));
  EXPECT_EQ(scheduler.RecordStopTime, At(10, 30));
  EXPECT_EQ(form.Text(Ctl::Edit9), "10:00 Tue Mar 05 2024");

  RunTicksUntilTimerStops(400);
  ASSERT_EQ(actions.calls.size(), 2u);
  EXPECT_EQ(actions.calls[0].what, "StartRecording");
  EXPECT_EQ(actions.calls[0].at, At(10, 0, 5));
  EXPECT_EQ(actions.calls[1].what, "StopRecording");
  EXPECT_EQ(actions.calls[1].at, At(10, 30, 5));
}

// Start 10:00 and stop 10:30 with ticks every 10 s from 09:58:25: each fires
// at the first tick at or after its time, once; the tick after finds nothing
// armed and closes the schedule.
TEST_F(SchedulerTest, RecordingStartsAndStopsAtTheirTicks) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  EXPECT_TRUE(form.TimerEnabled(Tmr::Timer4));
  Enter(&Scheduler::SetUpRecordingStopTime1Click, "10", "30");
  ASSERT_TRUE(form.warnings.empty());
  EXPECT_EQ(form.Text(Ctl::Edit9), "10:00 Tue Mar 05 2024");
  EXPECT_EQ(form.Text(Ctl::Edit10), "10:30 Tue Mar 05 2024");
  EXPECT_TRUE(form.Visible(Ctl::Panel6));
  EXPECT_TRUE(form.Enabled(Ctl::Panel6));
  EXPECT_FALSE(form.Visible(Ctl::Panel5));

  TimeStamp lastTick = 0;
  for (int i = 0; i < 400 && form.TimerEnabled(Tmr::Timer4); ++i) {
    clock.Advance(10 * kStampsPerSecond);
    lastTick = clock.Now();
    scheduler.Timer4Timer();
  }
  EXPECT_EQ(actions.calls, (std::vector<LoggingActions::Call>{
                               {"StartRecording", At(10, 0, 5), 0, 0},
                               {"StopRecording", At(10, 30, 5), 0, 0}}));
  EXPECT_EQ(lastTick, At(10, 30, 15));
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer4));
  EXPECT_FALSE(form.Visible(Ctl::Panel6));
  EXPECT_FALSE(form.Enabled(Ctl::Panel6));
}

TEST_F(SchedulerTest, TickOnTheMinuteFires) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  clock.Set(At(9, 59, 59));
  Tick();
  EXPECT_TRUE(actions.calls.empty());
  clock.Set(At(10, 0, 0));
  Tick();
  ASSERT_EQ(actions.calls.size(), 1u);
  EXPECT_EQ(actions.calls[0].what, "StartRecording");
}

TEST_F(SchedulerTest, BeaconSendsItsTextAndEndsWithTheIdentification) {
  Enter(&Scheduler::SetUPBeaconStartTime1Click, "10", "00");
  EXPECT_EQ(form.Text(Ctl::Edit11), "10:00 Tue Mar 05 2024");
  EXPECT_TRUE(form.Visible(Ctl::Panel7));
  EXPECT_TRUE(form.Enabled(Ctl::Panel7));
  EXPECT_TRUE(form.TimerEnabled(Tmr::Timer4));
  SetBeaconText("CQ CQ DE NOCALL");
  EXPECT_STREQ(scheduler.BeaconTextString(), "CQ CQ DE NOCALL");
  EXPECT_EQ(form.Text(Ctl::Edit13), "");
  EXPECT_FALSE(form.Visible(Ctl::Panel7));
  EXPECT_FALSE(form.Enabled(Ctl::Panel7));
  EXPECT_EQ(form.focus, Ctl::Memo1);

  Enter(&Scheduler::SetUpBeaconStopTime1Click, "10", "20");
  ASSERT_TRUE(form.warnings.empty());
  EXPECT_EQ(station.BeaconStopArmed, 1);
  EXPECT_EQ(form.Text(Ctl::Edit12), "10:20 Tue Mar 05 2024");

  clock.Set(At(10, 0, 5));
  Tick();
  EXPECT_EQ(form.Text(Ctl::Memo1), "CQ CQ DE NOCALL");
  EXPECT_EQ(station.BeaconActive, 1);
  EXPECT_EQ(scheduler.BeaconStartArmed, 0);
  clock.Set(At(10, 19, 55));
  Tick();
  clock.Set(At(10, 20, 5));
  Tick();
  // The beacon is ended with both of its flags already down.
  EXPECT_EQ(actions.calls, (std::vector<LoggingActions::Call>{
                               {"StartTransmit", At(10, 0, 5), 1, 1},
                               {"EndBeacon", At(10, 20, 5), 0, 0}}));
  EXPECT_EQ(station.BeaconStopArmed, 0);
  clock.Set(At(10, 20, 15));
  Tick();
  EXPECT_EQ(actions.calls.size(), 2u);
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer4));
  EXPECT_FALSE(form.Visible(Ctl::Panel6));
}

// The recording runs from 10:00 to 10:30; the beacon due at 10:10 is dropped
// with a note after its time, and the tick stops the schedule timer, so the
// armed beacon stop does not fire.
TEST_F(SchedulerTest, BeaconStartDuringRecordingIsDropped) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  Enter(&Scheduler::SetUpRecordingStopTime1Click, "10", "30");
  Enter(&Scheduler::SetUPBeaconStartTime1Click, "10", "10");
  SetBeaconText("BEACON");
  Enter(&Scheduler::SetUpBeaconStopTime1Click, "10", "15");
  ASSERT_TRUE(form.warnings.empty());

  RunTicksUntilTimerStops(400);
  EXPECT_EQ(clock.Now(), At(10, 10, 5));
  EXPECT_EQ(form.Text(Ctl::Edit11), "10:10 Tue Mar 05 2024Cannot Beacon if Recording");
  EXPECT_EQ(actions.calls, (std::vector<LoggingActions::Call>{
                               {"StartRecording", At(10, 0, 5), 0, 1}}));
  EXPECT_EQ(form.Text(Ctl::Memo1), "typed by hand");
  EXPECT_EQ(station.BeaconActive, 0);
  EXPECT_EQ(scheduler.BeaconStartArmed, 0);
  EXPECT_EQ(station.BeaconStopArmed, 1);
  EXPECT_EQ(scheduler.RecordStopArmed, 1);
  EXPECT_TRUE(form.Visible(Ctl::Panel6));
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer5));

  // A later start turns the timer on again; the waiting slots then fire.
  Enter(&Scheduler::SetUpRecording1Click, "11", "00");
  clock.Set(At(10, 30, 5));
  Tick();
  ASSERT_EQ(actions.calls.size(), 3u);
  EXPECT_EQ(actions.calls[1].what, "StopRecording");
  EXPECT_EQ(actions.calls[2].what, "EndBeacon");
  EXPECT_EQ(station.BeaconStopArmed, 0);
}

// The beacon start and its stop are both overdue while the recording has just
// started: the start is dropped and the tick ends there, so no
// identification goes out.
TEST_F(SchedulerTest, DroppedBeaconEndsTheTickBeforeItsStop) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  Enter(&Scheduler::SetUPBeaconStartTime1Click, "10", "02");
  Enter(&Scheduler::SetUpBeaconStopTime1Click, "10", "03");
  ASSERT_TRUE(form.warnings.empty());
  clock.Set(At(10, 5));
  Tick();
  ASSERT_EQ(actions.calls.size(), 1u);
  EXPECT_EQ(actions.calls[0].what, "StartRecording");
  EXPECT_EQ(station.BeaconStopArmed, 1);
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer5));
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer4));
}

// The computer was asleep past every time: one tick fires all four slots in
// their order, the recording stopping before the beacon's check.
TEST_F(SchedulerTest, OverdueSlotsFireTogetherInOrder) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  Enter(&Scheduler::SetUpRecordingStopTime1Click, "10", "01");
  Enter(&Scheduler::SetUPBeaconStartTime1Click, "10", "02");
  Enter(&Scheduler::SetUpBeaconStopTime1Click, "10", "03");
  ASSERT_TRUE(form.warnings.empty());
  clock.Set(At(12, 0));
  Tick();
  std::vector<std::string> order;
  for (const auto& call : actions.calls) order.push_back(call.what);
  EXPECT_EQ(order, (std::vector<std::string>{"StartRecording", "StopRecording", "StartTransmit",
                                             "EndBeacon"}));
  EXPECT_EQ(form.Text(Ctl::Memo1), "");  // no beacon text was stored
  EXPECT_EQ(station.BeaconActive, 0);
}

TEST_F(SchedulerTest, SlotSetTwiceShowsBothTimesAndUsesTheLast) {
  Enter(&Scheduler::SetUpRecording1Click, "10", "00");
  Enter(&Scheduler::SetUpRecording1Click, "10", "10");
  ASSERT_TRUE(form.warnings.empty());
  EXPECT_EQ(form.Text(Ctl::Edit9), "10:00 Tue Mar 05 202410:10 Tue Mar 05 2024");
  RunTicksUntilTimerStops(400);
  ASSERT_EQ(actions.calls.size(), 1u);
  EXPECT_EQ(actions.calls[0].at, At(10, 10, 5));
}

// A stop needs no start when none was ever entered, and arming it does not
// start the schedule timer; it fires once a start has turned the timer on.
TEST_F(SchedulerTest, BeaconStopWithoutStartWaitsForTheTimer) {
  Enter(&Scheduler::SetUpBeaconStopTime1Click, "09", "00");
  ASSERT_TRUE(form.warnings.empty());
  EXPECT_EQ(station.BeaconStopArmed, 1);
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer4));
  Enter(&Scheduler::SetUpRecording1Click, "11", "00");
  clock.Advance(10 * kStampsPerSecond);
  Tick();
  EXPECT_EQ(actions.calls, (std::vector<LoggingActions::Call>{
                               {"EndBeacon", At(9, 58, 35), 0, 0}}));
}

TEST_F(SchedulerTest, BeaconTextKeepsNinetyNineCharacters) {
  const std::string hundred(100, 'X');
  SetBeaconText(hundred);
  EXPECT_EQ(std::string(scheduler.BeaconTextString()), hundred.substr(0, 99));
  SetBeaconText("SHORT");
  EXPECT_STREQ(scheduler.BeaconTextString(), "SHORT");
}

TEST_F(SchedulerTest, BeaconTextKeyPressUpperCasesLettersOnly) {
  const struct {
    char in, out;
  } keys[] = {{'a', 'A'}, {'z', 'Z'}, {'q', 'Q'}, {'A', 'A'}, {'1', '1'},
              {' ', ' '}, {'{', '{'}, {'`', '`'}, {'\xE9', '\xE9'}, {'\b', '\b'}};
  for (const auto& k : keys) EXPECT_EQ(Scheduler::Edit13KeyPress(k.in), k.out) << int(k.in);
}

// With Memo1 hidden for a recording on view the schedule still works, and the
// focus stays where it was instead of going to the hidden box.
TEST_F(SchedulerTest, ViewRecordingModeKeepsFocusOffTheHiddenMemo) {
  station.LiveView = 0;
  Enter(&Scheduler::SetUPBeaconStartTime1Click, "10", "00");
  ASSERT_TRUE(form.warnings.empty());
  EXPECT_EQ(scheduler.BeaconStartArmed, 1);
  EXPECT_EQ(form.focus, Ctl::Edit13);
  EXPECT_FALSE(form.Visible(Ctl::Panel5));
  SetBeaconText("VIEW");
  EXPECT_EQ(form.focus, Ctl::Edit13);
  EXPECT_EQ(form.focusCalls, 1);
  clock.Set(At(10, 0, 5));
  Tick();
  EXPECT_EQ(form.Text(Ctl::Memo1), "VIEW");
  EXPECT_EQ(actions.calls.size(), 1u);
}

}  // namespace
}  // namespace glacitype

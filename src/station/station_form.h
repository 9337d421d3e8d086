// The station's form: the window's controls kept in memory (MemoryForm),
// with real timers behind Timer1 .. Timer5 when the station runs on the
// event loop. Warnings become lines of the event log, and every change of
// the transmitter's state that the program makes is reported once.
#pragma once

#include <QTimer>

#include <array>
#include <functional>

#include "common/memory_form.h"

namespace glacitype {

class StationForm : public MemoryForm {
 public:
  // live: QTimers fire the handlers; otherwise a test fires them and reads
  // TimerEnabled.
  StationForm(const Station& station, bool live);

  void SetEnabled(Ctl c, bool on) override;
  void SetTimer(Tmr t, bool on) override;
  void Warning(const std::string& text) override;
  void FocusControl(Ctl) override {}

  // The receive poll runs only while a block is ready.
  void ArmReceivePoll();

  std::function<void(Tmr)> onTimer;                  // a timer fired
  std::function<void(const std::string&)> onWarning;
  std::function<void()> onChange;                    // after a control or timer changed

 private:
  void Apply(Tmr t);
  const Station& station_;
  std::array<QTimer, 5> qtimers_;
  bool live_;
};

}  // namespace glacitype

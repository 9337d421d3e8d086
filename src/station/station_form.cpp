#include "station/station_form.h"

namespace glacitype {

StationForm::StationForm(const Station& station, bool live) : station_(station), live_(live) {
  // Overload indicator, receive poll, Morse keying step, schedule check,
  // transmitter off after a beacon: the window's intervals, in ms (the
  // receive poll runs only while a block is ready, see Apply).
  constexpr std::array<int, 5> intervals = {1, 0, 67, 10000, 7000};
  for (std::size_t i = 0; i < qtimers_.size(); ++i) {
    qtimers_[i].setInterval(intervals[i]);
    QObject::connect(&qtimers_[i], &QTimer::timeout, [this, i] {
      if (onTimer) onTimer(static_cast<Tmr>(i));
    });
  }
  // What the form description holds before start-up.
  SetItemIndex(Ctl::RadioGroup1, 0);
  positions[Ctl::TrackBar1] = 50;
  positions[Ctl::TrackBar2] = 13;
  positions[Ctl::TrackBar3] = 0;
}

void StationForm::SetEnabled(Ctl c, bool on) {
  MemoryForm::SetEnabled(c, on);
  if (onChange) onChange();
}

void StationForm::SetTimer(Tmr t, bool on) {
  MemoryForm::SetTimer(t, on);
  Apply(t);
  if (onChange) onChange();
}

void StationForm::ArmReceivePoll() { Apply(Tmr::Timer2); }

void StationForm::Apply(Tmr t) {
  if (!live_) return;
  QTimer& timer = qtimers_[static_cast<std::size_t>(t)];
  bool run = TimerEnabled(t);
  if (t == Tmr::Timer2) run = run && station_.BlockReady;
  // Enabling a running timer keeps its count, as a form's timer does.
  if (run && !timer.isActive()) timer.start();
  if (!run) timer.stop();
}

void StationForm::Warning(const std::string& text) {
  MemoryForm::Warning(text);
  if (onWarning) onWarning(text);
}

}  // namespace glacitype

#include "tx/cw_sender.h"

namespace glacitype {

CwSender::CwSender(Form& form, Station& station, const CwIdent& ident, AudioOutput& output,
                   PttLines& lines)
    : form_(form), station_(station), ident_(ident), output_(output), lines_(lines) {}

void CwSender::SendCwIdent() {
  if (station_.config.HasNoCallsign()) {
    form_.Warning(kNoCallsignWarning);
    return;
  }
  if (station_.config.HasNoPort()) {
    CwBlockLimit = ident_.CwBlockCount;
    CwBlockIndex = 0;
    station_.CwToneActive = 1;
    form_.SetEnabled(Ctl::Button1, false);   // "Tune Up On"
    form_.SetEnabled(Ctl::Button5, false);   // "Tx OFF"
    form_.SetEnabled(Ctl::Button3, false);   // "CW I/D"
    FocusMemo1(form_, station_);
    return;
  }
  // The refill must not run while the line sends, or it would consume
  // pixels and characters that nobody hears.
  output_.Pause();
  form_.SetVisible(Ctl::Panel2, true);
  form_.SetText(Ctl::Edit2, " Sending CW Ident. Please Wait");
  CwStepIndex = 0;
  form_.SetTimer(Tmr::Timer3, true);
}

void CwSender::Timer3Timer() {
  const auto count = static_cast<std::int32_t>(ident_.CwStepCount);
  // The identification may have been rebuilt shorter while it was sending.
  if (CwStepIndex < 0 || CwStepIndex >= count) {
    lines_.FollowKeyLine(false);
    FinishKeying();
    return;
  }
  lines_.FollowKeyLine(ident_.CwKeyingSequence[static_cast<std::size_t>(CwStepIndex)] == 1);
  ++CwStepIndex;
  if (CwStepIndex >= count) FinishKeying();
}

void CwSender::EndKeying() {
  if (!form_.TimerEnabled(Tmr::Timer3)) return;
  form_.SetTimer(Tmr::Timer3, false);
  form_.SetVisible(Ctl::Panel2, false);
  lines_.SetKeyLine(false);
  station_.KeyLineOn = 0;
}

void CwSender::FinishKeying() {
  form_.SetTimer(Tmr::Timer3, false);
  form_.SetVisible(Ctl::Panel2, false);
  output_.Restart();
  FocusMemo1(form_, station_);
}

}  // namespace glacitype

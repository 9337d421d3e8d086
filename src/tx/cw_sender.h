// Sends the Morse identification: by tone through the sound card when the
// port is "NONE" (the transmit refill plays blocks CwBlockIndex ..
// CwBlockLimit of the waveform), otherwise on the keying line, one 67 ms
// step per Timer3 tick while playback waits paused.
#pragma once

#include <cstdint>

#include "audio/audio_output.h"
#include "common/form.h"
#include "common/station.h"
#include "tx/morse.h"
#include "tx/ptt_lines.h"

namespace glacitype {

class CwSender {
 public:
  CwSender(Form& form, Station& station, const CwIdent& ident, AudioOutput& output, PttLines& lines);

  // "CW I/D", the end of a beacon text and the beacon stop. Refuses the
  // callsign "NOCALL" with a warning.
  void SendCwIdent();
  // One keying step; Timer3 fires every 67 ms while the line is sending.
  void Timer3Timer();
  // Ends a keying still running, at once: Timer3 off, Panel2 hidden, the
  // keying line down. Playback stays as it is.
  void EndKeying();

  // The tone path's position, read and advanced by the transmit refill.
  std::int32_t CwBlockIndex = 0;   // next block of the waveform to play
  std::int32_t CwBlockLimit = 0;   // last block to play (CwBlockCount)
  // The keying path's next step of CwKeyingSequence.
  std::int32_t CwStepIndex = 0;

 private:
  void FinishKeying();

  Form& form_;
  Station& station_;
  const CwIdent& ident_;
  AudioOutput& output_;
  PttLines& lines_;
};

}  // namespace glacitype

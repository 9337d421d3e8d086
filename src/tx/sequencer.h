// The transmit sequencer: Tx ON and Tx OFF switch the station between
// capture and playback and set what the operator may use; for every played
// buffer the refill writes the next block (tune carrier, Morse tone,
// the head Hell pixel, or silence), keys the line to follow the pixels,
// and tops the pixel queue up one character at a time from the transmit
// text box. Everything runs on the window thread, completions included,
// so the refill and the handlers never overlap.
#pragma once

#include <cstdint>
#include <string>

#include "audio/audio_input.h"
#include "audio/audio_output.h"
#include "common/form.h"
#include "common/station.h"
#include "tx/cw_sender.h"
#include "tx/hell_encoder.h"
#include "tx/morse.h"
#include "tx/ptt_lines.h"
#include "tx/tone_blocks.h"

namespace glacitype {

class TransmitSequencer {
 public:
  // Largest text file "&Send File" loads into the transmit box.
  static constexpr std::uintmax_t kMaxSendFileBytes = 1024 * 1024;

  TransmitSequencer(Form& form, Station& station, AudioInput& input, AudioOutput& output,
                    const ToneBlocks& blocks, const CwIdent& ident, TxPixelQueue& queue, PttLines& lines,
                    CwSender& cw);

  void StartTransmit();   // "Tx ON" and the beacon start
  void StopTransmit();    // "Tx OFF" and Timer5
  // The end of a beacon, by its stop time or when its text has all been
  // taken: no further character is taken, the queued pixels play out, then
  // the whole identification, and the transmitter goes off as soon as its
  // last block (or keying step) is over. With the transmitter off there is
  // nothing to end.
  void EndBeacon();
  // Fills playback buffer `index` (0 or 1), just played, with the next
  // block, writes it back, then tops up the pixel queue.
  void RefillPlaybackBuffer(std::uint32_t index);

  void Button1Click();    // "Tune Up On"
  void Button2Click();    // "Tune Up Off"
  void Button6Click();    // "CQ"
  void Button7Click();    // "Clear Tx Buf"
  void SendFile2Click();  // "&Send File"
  // The key the transmit box receives for a typed key: a .. z as capitals.
  char Memo1KeyPress(char key);
  void Timer5Timer();     // transmitter off after a beacon

 private:
  bool OutputWorks();
  // How far the end of a beacon has come.
  enum class BeaconClose { kNone, kDraining, kIdentifying };

  // The 4096 samples that go out next, into playback buffer `index`.
  const std::int16_t* ChooseBlock(std::uint32_t index);
  bool IdentificationHeard(std::uint32_t index) const;
  void FollowPixelWithKeyLine(std::uint16_t pixel);
  void TopUpQueue();

  Form& form_;
  Station& station_;
  AudioInput& input_;
  AudioOutput& output_;
  const ToneBlocks& blocks_;
  const CwIdent& ident_;
  TxPixelQueue& queue_;
  PttLines& lines_;
  CwSender& cw_;
  std::string cqText_;  // reused, so a CQ allocates nothing
  BeaconClose close_ = BeaconClose::kNone;
  // The playback buffer that holds the last block of the identification
  // by tone; -1 while none does (keyed, or not yet written).
  std::int32_t lastIdentBuffer_ = -1;
};

}  // namespace glacitype

#include "tx/sequencer.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/upper_case.h"
#include "tx/text_codes.h"

namespace glacitype {

namespace {

constexpr std::size_t kCqBuffer = 256;  // bytes, with the terminating zero
// Last whole block inside the Morse waveform: 128000 samples hold 31.
constexpr std::int32_t kLastCwBlock = static_cast<std::int32_t>(CwIdent::kWaveformSamples / kBlockSamples) - 1;

}  // namespace

TransmitSequencer::TransmitSequencer(Form& form, Station& station, AudioInput& input, AudioOutput& output,
                                     const ToneBlocks& blocks, const CwIdent& ident, TxPixelQueue& queue,
                                     PttLines& lines, CwSender& cw)
    : form_(form),
      station_(station),
      input_(input),
      output_(output),
      blocks_(blocks),
      ident_(ident),
      queue_(queue),
      lines_(lines),
      cw_(cw) {
  cqText_.reserve(kCqBuffer);
}

void TransmitSequencer::StartTransmit() {
  if (!OutputWorks()) {
    // A scheduled beacon that cannot go on the air is over, stop time and all.
    station_.BeaconActive = 0;
    station_.BeaconStopArmed = 0;
    return;
  }
  if (!lines_.ReadyToTransmit()) return;
  station_.TransmitActive = 1;
  close_ = BeaconClose::kNone;
  FocusMemo1(form_, station_);
  // Playback is still paused here, so no refill can see the old count.
  queue_.count = 0;
  form_.SetEnabled(Ctl::Recording1, false);
  form_.SetEnabled(Ctl::Beaconing1, false);
  form_.SetEnabled(Ctl::SetUp1, false);
  form_.SetEnabled(Ctl::Button1, true);   // "Tune Up On"
  form_.SetEnabled(Ctl::Button2, false);  // "Tune Up Off"
  form_.SetEnabled(Ctl::Button3, true);   // "CW I/D"
  form_.SetEnabled(Ctl::Button4, false);  // "Tx ON"
  form_.SetEnabled(Ctl::Button5, true);   // "Tx OFF"
  form_.SetEnabled(Ctl::Button8, false);  // "Record"
  form_.SetTimer(Tmr::Timer2, false);     // no receiving while the transmitter is on
  input_.Reset();
  // The pixels alone drive the keying line from the first one on.
  cw_.EndKeying();
  output_.PrimeOutputBuffers();
  output_.Restart();
  lines_.SetPttLine(true);
}

void TransmitSequencer::StopTransmit() {
  // Cleared before the pause, so a buffer finishing in between is not refilled.
  station_.TransmitActive = 0;
  close_ = BeaconClose::kNone;
  FocusMemo1(form_, station_);
  output_.Pause();
  form_.SetEnabled(Ctl::Button1, false);
  form_.SetEnabled(Ctl::Button2, false);
  form_.SetEnabled(Ctl::Button3, false);
  form_.SetEnabled(Ctl::Button4, true);
  form_.SetEnabled(Ctl::Button5, false);
  // A recording still open keeps "Record" off until it is stopped.
  form_.SetEnabled(Ctl::Button8, station_.RecordingActive == 0);
  form_.SetTimer(Tmr::Timer2, true);
  form_.SetEnabled(Ctl::Recording1, true);
  form_.SetEnabled(Ctl::Beaconing1, true);
  form_.SetEnabled(Ctl::SetUp1, true);
  // A recording on view owns the displays; "Back to Main" restarts capture.
  if (station_.LiveView) {
    input_.QueueCaptureBuffers();
    input_.Start();
  }
  // Tx OFF ends a beacon for good: it is not resumed by the next
  // transmission, nor is its stop time still pending.
  if (station_.BeaconActive) station_.BeaconStopArmed = 0;
  station_.BeaconActive = 0;
  form_.SetTimer(Tmr::Timer5, false);
  // Neither a transmission that ends on a black pixel nor a Morse keying
  // may leave the transmitter keyed without PTT; the carrier ends too.
  cw_.EndKeying();
  station_.TuneActive = 0;
  lines_.SetKeyLine(false);
  station_.KeyLineOn = 0;
  lines_.SetPttLine(false);
}

void TransmitSequencer::EndBeacon() {
  station_.BeaconStopArmed = 0;
  station_.BeaconActive = 0;
  if (!station_.TransmitActive) return;
  close_ = BeaconClose::kDraining;
  // A tuning carrier would hold the pixels and the identification back for
  // ever; the carrier ends with the beacon, and stays off until the end.
  station_.TuneActive = 0;
  form_.SetEnabled(Ctl::Button1, false);  // "Tune Up On"
  form_.SetEnabled(Ctl::Button2, false);  // "Tune Up Off"
  form_.SetEnabled(Ctl::Button3, false);  // "CW I/D"
  form_.SetEnabled(Ctl::Button5, true);   // "Tx OFF"
}

bool TransmitSequencer::IdentificationHeard(std::uint32_t index) const {
  if (station_.CwToneActive || form_.TimerEnabled(Tmr::Timer3)) return false;
  return lastIdentBuffer_ < 0 || lastIdentBuffer_ == static_cast<std::int32_t>(index);
}

void TransmitSequencer::RefillPlaybackBuffer(std::uint32_t index) {
  if (close_ == BeaconClose::kIdentifying && IdentificationHeard(index)) {
    StopTransmit();
    return;
  }
  // The count before the block is chosen, in decimal: at most "448".
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, queue_.count).ptr;
  form_.SetText(Ctl::Edit1, std::string(digits, end));

  output_.Prepare(index);
  const std::int16_t* block = ChooseBlock(index);
  std::copy_n(block, kBlockSamples, output_.Buffer(index));
  output_.Write(index);
  TopUpQueue();
  if (station_.TransmitActive && !lines_.RigStillKeyed()) StopTransmit();
}

const std::int16_t* TransmitSequencer::ChooseBlock(std::uint32_t index) {
  // The last pixel of the beacon has been heard (the block at count 1 is
  // playing): the identification follows it.
  if (close_ == BeaconClose::kDraining && queue_.count == 0) {
    close_ = BeaconClose::kIdentifying;
    lastIdentBuffer_ = -1;
    cw_.SendCwIdent();
  }
  if (station_.TuneActive) return blocks_.TuneBlock.data();
  if (station_.CwToneActive) {
    const std::int32_t n = cw_.CwBlockIndex;
    // The build keeps every block it plays inside the waveform; an index
    // outside it plays silence rather than read past the end.
    const std::int16_t* block = (n >= 0 && n <= kLastCwBlock)
                                    ? ident_.CwIdentWaveform.data() + static_cast<std::size_t>(n) * kBlockSamples
                                    : blocks_.SilentBlock.data();
    cw_.CwBlockIndex = n + 1;
    if (cw_.CwBlockIndex > cw_.CwBlockLimit) {
      station_.CwToneActive = 0;
      if (close_ == BeaconClose::kIdentifying) lastIdentBuffer_ = static_cast<std::int32_t>(index);
      form_.SetEnabled(Ctl::Button3, true);
      form_.SetEnabled(Ctl::Button1, true);
      form_.SetEnabled(Ctl::Button5, true);
      FocusMemo1(form_, station_);
    }
    return block;
  }
  if (queue_.count == 0) return blocks_.SilentBlock.data();
  // At a count of 1 every queued pixel has gone; slot 1 then holds a pixel
  // of an earlier transmission, so it goes out as white.
  const std::uint16_t head = queue_.count == 1 ? 0 : queue_.slot[1];
  FollowPixelWithKeyLine(head);
  queue_.TakeHead();
  return head == 0 ? blocks_.SilentBlock.data() : blocks_.PixelToneBlock.data();
}

void TransmitSequencer::FollowPixelWithKeyLine(std::uint16_t pixel) {
  if (!station_.config.HasNoPort()) lines_.FollowKeyLine(pixel == 1);
}

void TransmitSequencer::TopUpQueue() {
  if (queue_.count > TxPixelQueue::kLowWater || close_ != BeaconClose::kNone) return;
  const int code = form_.TakeFirstCharacter(Ctl::Memo1);
  if (code >= 0) {
    EncodeHellCharacter(queue_, static_cast<std::uint8_t>(code), station_.ColumnRepeatCount);
    return;
  }
  if (station_.BeaconActive) EndBeacon();  // the beacon text has all been taken
}

// Nothing goes on the air without a sound output that plays: the operator
// is told why, once, and the lines stay down.
bool TransmitSequencer::OutputWorks() {
  if (output_.Working()) return true;
  form_.Warning("No working sound output: nothing can be transmitted.\n" + output_.Problem() + "\nPTT stays off.");
  return false;
}

void TransmitSequencer::Button1Click() {
  if (!OutputWorks()) return;
  form_.SetEnabled(Ctl::Button1, false);
  form_.SetEnabled(Ctl::Button2, true);
  form_.SetEnabled(Ctl::Button3, false);
  form_.SetEnabled(Ctl::Button4, false);
  form_.SetEnabled(Ctl::Button5, false);
  station_.TuneActive = 1;
}

void TransmitSequencer::Button2Click() {
  form_.SetEnabled(Ctl::Button1, true);
  form_.SetEnabled(Ctl::Button2, false);
  form_.SetEnabled(Ctl::Button3, true);
  form_.SetEnabled(Ctl::Button4, false);
  form_.SetEnabled(Ctl::Button5, true);
  FocusMemo1(form_, station_);
  station_.TuneActive = 0;
}

void TransmitSequencer::Button6Click() {
  if (station_.config.HasNoCallsign()) {
    form_.Warning(kNoCallsignWarning);
    return;
  }
  cqText_.assign("CQ CQ CQ DE ");
  cqText_.append(station_.config.callsign);
  cqText_.append(" K");
  // The call is built in a 256-byte buffer: 255 characters at most.
  if (cqText_.size() > kCqBuffer - 1) cqText_.resize(kCqBuffer - 1);
  form_.InsertText(Ctl::Memo1, cqText_);
}

void TransmitSequencer::Button7Click() {
  form_.SetText(Ctl::Memo1, std::string());
  FocusMemo1(form_, station_);
}

void TransmitSequencer::SendFile2Click() {
  const auto path = form_.OpenTextFile();
  if (!path) return;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*path, ec);
  if (ec) {
    form_.Warning("Cannot read the file " + *path + "\n" + ec.message());
    return;
  }
  if (size > kMaxSendFileBytes) {
    form_.Warning("The file " + *path + " is too large to send\nA text to send may have at most 1 MiB");
    return;
  }
  std::ifstream in(*path, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(size)) || in.peek() != EOF) {
    form_.Warning("Cannot read the file " + *path);
    return;
  }
  form_.SetText(Ctl::Memo1, TransmitCodes(text));
}

char TransmitSequencer::Memo1KeyPress(char key) {
  return UpperCase(key);
}

void TransmitSequencer::Timer5Timer() {
  form_.SetTimer(Tmr::Timer5, false);
  StopTransmit();
}

}  // namespace glacitype

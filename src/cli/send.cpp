/*
 * Produces the samples of a transmission by running the transmit sequencer against a virtual sound
 * device. SynthesiseHellText puts the codes in Memo1, starts transmitting and completes buffers
 * one by one; each completion can call the refill handler, which lets the sequencer take more text
 * until box and queue are empty. RunSend reads the options and writes the samples to a WAV file.
 */
#include "cli/send.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "common/station.h"
#include "platform/wave/wav_file.h"
#include "tx/hell_encoder.h"
#include "tx/morse.h"
#include "tx/text_codes.h"
#include "tx/virtual_transmitter.h"

namespace glacitype {

namespace {

constexpr const char* kUsage = "usage: glacitype send --text TEXT [--speed 0|1|2] -o OUT.wav";

int Fail(const std::string& message) {
  std::fprintf(stderr, "glacitype send: %s\n", message.c_str());
  return 2;
}

}  // namespace

std::vector<std::int16_t> SynthesiseHellText(const std::string& text, int speed) {
  auto tx = std::make_unique<VirtualTransmitter>(speed, "", kNoPort);
  const std::string codes = TransmitCodes(text);

  // Blocks to come: two primed, one per character taken, one per pixel,
  // and the closing one from slot 1.
  std::size_t blocks = 3 + codes.size();
  // The cast keeps codes above 127 from turning negative where char is signed.
  for (char c : codes) blocks += HellCharacterPixels(static_cast<std::uint8_t>(c), tx->station.ColumnRepeatCount);
  tx->waveOut.ReservePlayed(blocks * kBlockSamples);

  bool finished = false;
  tx->output.SetRefill([&tx, &finished](std::uint32_t index) {
    // The two buffers still queued after the last refill play out and are
    // not refilled again.
    if (finished) return;
    tx->sequencer.RefillPlaybackBuffer(index);
    // Tested after the refill, so the block just filled is still played. An empty text therefore
    // finishes at the first refill.
    finished = tx->form.texts[Ctl::Memo1].empty() && tx->queue.count == 0;
  });
  // The text has to be in the box before the start, or the first refill would find nothing to send
  // and end the run.
  tx->form.SetText(Ctl::Memo1, codes);
  tx->sequencer.StartTransmit();
  while (tx->waveOut.CompleteNext()) {
  }
  tx->sequencer.StopTransmit();
  return tx->waveOut.played();
}

int RunSend(const std::vector<std::string>& args) {
  std::optional<std::string> text;
  std::optional<std::string> out;
  int speed = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Each option takes a value, so a last word standing alone is refused even if it is a known
    // option.
    if (i + 1 >= args.size() || (a != "--text" && a != "--speed" && a != "-o"))
      return Fail("unexpected argument '" + a + "'; " + kUsage);
    const std::string& value = args[++i];
    if (a == "--text") {
      text = value;
    } else if (a == "-o") {
      out = value;
    } else if (value == "0" || value == "1" || value == "2") {
      speed = value[0] - '0';
    } else {
      return Fail("--speed takes 0, 1 or 2, not '" + value + "'");
    }
  }
  if (!text || !out || out->empty()) return Fail(kUsage);

  std::string error;
  if (!wave::WriteWav(*out, SynthesiseHellText(*text, speed), error)) return Fail(error);
  return 0;
}

}  // namespace glacitype

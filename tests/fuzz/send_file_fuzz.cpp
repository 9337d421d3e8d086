// "Send File": the loader puts the file into the transmit box as character
// codes (checked against the C library's own UTF-8 decoder), then the
// transmitter sends the start of it through the Hell encoder, pixel by
// pixel, keying the line of a port. The input is the file; its length
// picks the Speed item. Only the first characters are sent: the loader
// takes up to 1 MiB, and at speed 2 one character takes up to 500 blocks.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/station.h"
#include "fuzz/fuzz_support.h"
#include "tx/hell_encoder.h"
#include "tx/text_codes.h"
#include "tx/virtual_transmitter.h"

namespace glacitype::fuzz {
namespace {

constexpr std::size_t kCharactersSent = 8;

// The codes the box should hold: one per character of a UTF-8 file, those
// above U+00FF as kNoGlyph, or the bytes as they stand for any other file.
std::string ExpectedCodes(const std::string& file) {
  static const iconv_t utf8 = iconv_open("UTF-32LE", "UTF-8");
  FUZZ_CHECK(utf8 != reinterpret_cast<iconv_t>(-1), "no UTF-8 decoder");
  iconv(utf8, nullptr, nullptr, nullptr, nullptr);
  std::vector<char32_t> decoded(file.size() + 1);  // never empty: iconv wants a buffer
  char* in = const_cast<char*>(file.data());
  std::size_t inLeft = file.size();
  char* out = reinterpret_cast<char*>(decoded.data());
  std::size_t outLeft = decoded.size() * sizeof(char32_t);
  if (iconv(utf8, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return file;
  decoded.resize(decoded.size() - outLeft / sizeof(char32_t));
  std::string codes;
  for (char32_t c : decoded) codes += c <= 0xFF ? static_cast<char>(c) : kNoGlyph;
  return codes;
}

// Tone pixels of one character, from the encoder on a queue of its own.
std::size_t TonePixels(std::uint8_t code, std::uint32_t repeat) {
  auto q = std::make_unique<TxPixelQueue>();
  q->count = 1;
  EncodeHellCharacter(*q, code, repeat);
  return static_cast<std::size_t>(std::count(q->slot.begin() + 1, q->slot.begin() + q->count, 1));
}

}  // namespace
}  // namespace glacitype::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace glacitype;
  using namespace glacitype::fuzz;
  const std::string file(reinterpret_cast<const char*>(data), size);
  const std::string path = Scratch().Path("text.txt");
  WriteFile(path, file);
  // The transmit side of a station with a port on its serial lines.
  auto tx = std::make_unique<VirtualTransmitter>(static_cast<int>(size % 3), "Q0ABC", "COM2");
  tx->form.dialogAnswers.push_back(path);
  tx->sequencer.SendFile2Click();
  FUZZ_CHECK(tx->form.warnings.empty(), tx->form.warnings.front());
  const std::string codes = tx->form.Text(Ctl::Memo1);
  FUZZ_CHECK(codes == ExpectedCodes(file), "the box holds " + std::to_string(codes.size()) + " codes");

  const std::size_t sent = std::min(codes.size(), kCharactersSent);
  tx->form.SetText(Ctl::Memo1, codes.substr(0, sent));
  // A character fits the queue whenever it is topped up, unless it is
  // longer than the room above the low-water mark.
  const std::uint32_t repeat = tx->station.ColumnRepeatCount;
  std::size_t expectedTones = 0, blockLimit = 4;
  bool allFit = true;
  for (std::size_t i = 0; i < sent; ++i) {
    const auto code = static_cast<std::uint8_t>(codes[i]);
    expectedTones += TonePixels(code, repeat);
    blockLimit += 1 + HellCharacterPixels(code, repeat);
    allFit = allFit && HellCharacterPixels(code, repeat) < TxPixelQueue::kSlots - TxPixelQueue::kLowWater - 1;
  }

  bool finished = false;
  std::size_t tones = 0, refills = 0;
  tx->output.SetRefill([&](std::uint32_t index) {
    if (finished) return;
    tx->sequencer.RefillPlaybackBuffer(index);
    ++refills;
    const std::int16_t* written = tx->output.Buffer(index);
    const bool tone = std::equal(written, written + kBlockSamples, tx->blocks.PixelToneBlock.begin());
    FUZZ_CHECK(tone || std::equal(written, written + kBlockSamples, tx->blocks.SilentBlock.begin()),
               "refill " + std::to_string(refills) + " is neither a tone nor a silent pixel");
    FUZZ_CHECK(!tone || tx->serialLines.dtr, "a tone pixel went out with the key line down");
    tones += tone;
    finished = tx->queue.count == 0 && tx->form.Text(Ctl::Memo1).empty();
  });
  tx->sequencer.StartTransmit();
  FUZZ_CHECK(tx->serialLines.rts, "PTT is down while transmitting");
  while (!finished && tx->waveOut.CompleteNext()) {
    tx->waveOut.ClearPlayed();
    FUZZ_CHECK(refills <= blockLimit, "still sending after " + std::to_string(refills) + " blocks");
  }
  tx->sequencer.StopTransmit();
  FUZZ_CHECK(finished, "playback stopped before the text was sent");
  FUZZ_CHECK(!tx->serialLines.dtr && !tx->serialLines.rts, "the transmitter was left keyed");
  FUZZ_CHECK(allFit ? tones == expectedTones : tones <= expectedTones,
             std::to_string(tones) + " tone pixels of " + std::to_string(expectedTones));
  return 0;
}

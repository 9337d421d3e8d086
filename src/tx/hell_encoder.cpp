#include "tx/hell_encoder.h"

#include <algorithm>

namespace glacitype {

namespace {

constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kLastCode = 126;
constexpr std::uint32_t kRows = 14;
constexpr std::uint32_t kSpacePixels = 3 * kRows;  // three blank columns, about 15.6 s

std::uint32_t PixelsOf(const HellFontEntry& entry, std::uint32_t repeat) {
  std::uint32_t pixels = 0;
  for (std::uint32_t c = 0; c < entry.columns; ++c) pixels += kRows * (entry.words[c] != 0 ? repeat : 1);
  return pixels;
}

}  // namespace

void TxPixelQueue::TakeHead() {
  std::copy(slot.begin() + 1, slot.end(), slot.begin());
  if (count > 0) --count;
}

std::uint32_t HellCharacterPixels(std::uint8_t code, std::uint32_t ColumnRepeatCount) {
  if (code < kSpace || code > kLastCode) return 0;
  if (code == kSpace) return kSpacePixels;
  return PixelsOf(HellFont[code - 33], ColumnRepeatCount);
}

void EncodeHellCharacter(TxPixelQueue& queue, std::uint8_t code, std::uint32_t ColumnRepeatCount) {
  if (code < kSpace || code > kLastCode) return;
  // The sequencer tops up only at a count of 28 or less, so the longest
  // character (M at repeat 4, 420 pixels) ends at slot 447. A character
  // that would still run past the last slot is not queued at all.
  const std::uint32_t start = (code == kSpace || queue.count != 0) ? queue.count : 1;
  if (start + HellCharacterPixels(code, ColumnRepeatCount) > TxPixelQueue::kSlots) return;

  if (code == kSpace) {
    // Written from the count as it stands: into an empty queue the first
    // zero lands in slot 0, which is never sent.
    for (std::uint32_t i = 0; i < kSpacePixels; ++i) queue.slot[queue.count++] = 0;
    return;
  }
  queue.count = start;
  const HellFontEntry& entry = HellFont[code - 33];
  for (std::uint32_t c = 0; c < entry.columns; ++c) {
    const std::uint32_t word = entry.words[c];
    for (std::uint32_t r = 1; r <= ColumnRepeatCount; ++r) {
      if (r != 1 && word == 0) continue;  // a blank column goes out once at every speed
      for (std::uint32_t mask : HellRowMask) queue.slot[queue.count++] = (word & mask) != 0 ? 1 : 0;
    }
  }
}

}  // namespace glacitype

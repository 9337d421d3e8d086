// The Hell font and the queue of pixels waiting to be sent. Every character
// is drawn as columns of 14 pixels, bottom row first; a drawn column is sent
// ColumnRepeatCount times in a row, a blank one once.
#pragma once

#include <array>
#include <cstdint>

namespace glacitype {

struct HellFontEntry {
  std::uint32_t columns;                 // 3 .. 9
  std::array<std::uint32_t, 9> words;    // bits 0 .. 13, bit 0 the bottom row
};

// Codes 33 .. 126; HellFont[code - 33].
extern const std::array<HellFontEntry, 94> HellFont;
extern const std::array<std::uint32_t, 14> HellRowMask;

struct TxPixelQueue {
  static constexpr std::uint32_t kSlots = 512;
  static constexpr std::uint32_t kLowWater = 28;  // top up while count <= this
  std::array<std::uint16_t, kSlots> slot{};      // 0 silence, 1 tone; slot 1 is the head
  std::uint32_t count = 0;                        // the next free slot

  // Takes the head: slots 1 .. 511 move down one place, count drops by one.
  void TakeHead();
};

// Pixels one character adds: 14 x (blank columns + ColumnRepeatCount x
// drawn columns); 42 for the space; 0 for a code outside 32 .. 126.
std::uint32_t HellCharacterPixels(std::uint8_t code, std::uint32_t ColumnRepeatCount);

// Appends the pixels of one character (8-bit code) to the queue. Codes
// outside 32 .. 126 add nothing. Any character but the space first raises
// a count of 0 to 1, so its first pixel is the head (slot 1). A character
// that would not fit in the 512 slots adds nothing.
void EncodeHellCharacter(TxPixelQueue& queue, std::uint8_t code, std::uint32_t ColumnRepeatCount);

}  // namespace glacitype

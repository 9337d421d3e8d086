#include "tx/text_codes.h"

#include <cstdint>

namespace glacitype {

namespace {

// The length of the UTF-8 sequence that starts at `at` and its code point,
// or 0 when no valid sequence starts there (overlong forms, surrogates and
// code points above U+10FFFF are not valid).
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string TransmitCodes(std::string_view text) {
  std::string codes;
  codes.reserve(text.size());
  char32_t code = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Sequence(text, at, code);
    if (length == 0) return std::string(text);  // not UTF-8: Latin-1 as it stands
    codes += code <= 0xFF ? static_cast<char>(code) : kNoGlyph;
    at += length;
  }
  return codes;
}

}  // namespace glacitype

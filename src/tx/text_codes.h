// The transmitter takes text as 8-bit character codes, one per character:
// codes 32 to 126 have a Hell glyph, every other code is taken and skipped.
// A character above U+00FF has no 8-bit code; it stands as SUB, which has
// no glyph either, so it is skipped like them and never goes out as some
// other character.
#pragma once

#include <string>
#include <string_view>

namespace glacitype {

constexpr char kNoGlyph = '\x1a';  // SUB, the stand-in for a character above U+00FF

// A text as the transmit box holds it: valid UTF-8 (a text file, the
// command line) one code per character, U+0000 to U+00FF as themselves and
// every character above as kNoGlyph; any other text is taken as Latin-1,
// byte for byte.
std::string TransmitCodes(std::string_view text);

}  // namespace glacitype

// The one case rule of the program, as the C library's toupper has it in
// the C locale: only a to z change; every other 8-bit code stays as it is.
#pragma once

namespace glacitype {

constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace glacitype

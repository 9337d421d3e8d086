// `glacitype ident --callsign CALL -o OUT.wav`: writes the Morse
// identification as the tone path plays it (blocks 0 to CwBlockCount of the
// waveform) and prints its sample count, CwBlockCount and keying steps.
#pragma once

#include <string>
#include <vector>

namespace glacitype {

// args: what follows the subcommand name. 0 on success; 2 on bad input,
// with one line on stderr and no output file.
int RunIdent(const std::vector<std::string>& args);

}  // namespace glacitype

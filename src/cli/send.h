// `glacitype send --text TEXT [--speed 0|1|2] -o OUT.wav`: exactly what the
// sound card plays after "Tx ON" with TEXT in the transmit box, produced by
// the transmit sequencer itself on a virtual sound device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glacitype {

// The samples played from "Tx ON" with `text` in the transmit box (taken as
// it stands, no case change; UTF-8 one character at a time, as
// TransmitCodes holds it), a fresh pixel queue, tune and Morse off and port "NONE": the
// two primed silent blocks, then one block per refill, up to the first
// refill after which the box is empty and the queue count is 0. `speed` is
// the Speed item, 0 .. 2 (columns sent 1, 2 or 4 times).
std::vector<std::int16_t> SynthesiseHellText(const std::string& text, int speed);

// args: what follows the subcommand name. 0 on success; 2 on bad input,
// with one line on stderr and no output file.
int RunSend(const std::vector<std::string>& args);

}  // namespace glacitype

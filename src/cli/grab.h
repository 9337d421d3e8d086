// `glacitype grab IN.wav|--input-device NAME [--every MIN] -o DIR
// [--start TIME] [--callsign CALL]`: the automatic grabs of the window,
// without a window. From a WAV file the blocks are received as fast as they
// can be analysed, block n taken as captured at TIME + n x 371.5 ms (TIME:
// the start in UTC, "2026-12-22T07:00:00Z", by default now); from a sound
// card they are received live, with the clock's UTC time, until SIGINT or
// SIGTERM (exit 0). Each grab's path is printed as it is written.
#pragma once

#include <string>
#include <vector>

namespace glacitype {

// args: what follows the subcommand name. 0 on success; 2 on bad input,
// a sound input that cannot be opened or a grab that cannot be written,
// with one line on stderr.
int RunGrab(const std::vector<std::string>& args);

}  // namespace glacitype

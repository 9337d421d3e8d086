// glacitype analyse IN.wav -o store.dat: runs a WAV recording through the
// live receive path and writes one store.dat record per complete block, at
// most a full recording's 7294.
#pragma once

#include <string>
#include <vector>

namespace glacitype {

// args are the words after "analyse". Returns 0, or 2 with one line on
// stderr and no output file when the input is not an 11025 Hz mono 16-bit
// PCM WAV, is cut short, or the output cannot be written.
int RunAnalyse(const std::vector<std::string>& args);

}  // namespace glacitype

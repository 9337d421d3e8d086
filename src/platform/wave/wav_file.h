// WAV files in the program's one format: 11025 Hz, mono, 16-bit PCM.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glacitype::wave {

// Opens a regular file and checks that it is such a WAV: the handle at the
// first sample, or null and one line in error that says what is wrong. A
// data chunk cut short keeps its whole samples; `notice`, when given, then
// says how many bytes are missing (and is empty otherwise).
SNDFILE* OpenWav(const std::string& path, SF_INFO& info, std::string& error,
                 std::string* notice = nullptr);

// Reads the whole file, as OpenWav accepts it.
std::optional<std::vector<std::int16_t>> ReadWav(const std::string& path, std::string& error,
                                                 std::string* notice = nullptr);

// Checks the file as OpenWav does without reading its samples.
bool CheckWav(const std::string& path, std::string& error, std::string* notice = nullptr);

// Writes the samples as a complete file: through a temporary file beside it
// and a rename (or to standard output for "-"), so a failure leaves no
// output file behind.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, std::string& error);

}  // namespace glacitype::wave

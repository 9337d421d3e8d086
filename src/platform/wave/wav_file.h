// WAV files in the program's one format: 11025 Hz, mono, 16-bit PCM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glacitype::wave {

// Reads the whole file. Anything that is not a complete 11025 Hz mono
// 16-bit PCM WAV gives nothing and one line in error that says what is wrong.
std::optional<std::vector<std::int16_t>> ReadWav(const std::string& path, std::string& error);

// Checks that a file is such a WAV without reading its samples.
bool CheckWav(const std::string& path, std::string& error);

// Writes the samples as a complete file: through a temporary file beside it
// and a rename, so a failure leaves no output file behind.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, std::string& error);

}  // namespace glacitype::wave

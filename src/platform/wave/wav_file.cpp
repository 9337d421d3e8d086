#include "platform/wave/wav_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string_view>

#include "common/audio_block.h"

namespace glacitype::wave {
namespace {

struct SndFile {
  SNDFILE* f = nullptr;
  ~SndFile() { if (f) sf_close(f); }
};

// A WAV file starts "RIFF" (or big-endian "RIFX"), its size, "WAVE".
bool HasWavHeader(std::ifstream& in) {
  char head[12] = {};
  if (!in.read(head, sizeof head)) return false;
  const std::string_view riff(head, 4), wave(head + 8, 4);
  return (riff == "RIFF" || riff == "RIFX") && wave == "WAVE";
}

// Opens and validates; on success the handle is left open at the first sample.
bool OpenChecked(const std::string& path, SndFile& file, SF_INFO& info, std::string& error) {
  info = {};
  // Anything else is refused before libsndfile guesses its format: its MPEG
  // decoder writes warnings of its own to standard error. A file that cannot
  // be opened is left to libsndfile, which says why.
  if (std::ifstream probe(path, std::ios::binary); probe && !HasWavHeader(probe)) {
    error = path + ": not a WAV file";
    return false;
  }
  file.f = sf_open(path.c_str(), SFM_READ, &info);
  if (!file.f) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV &&
      (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAVEX) {
    error = path + ": not a WAV file";
    return false;
  }
  if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 || info.channels != 1 ||
      info.samplerate != static_cast<int>(kSampleRate)) {
    error = path + ": must be 11025 Hz mono 16-bit PCM (it is " + std::to_string(info.samplerate) +
            " Hz, " + std::to_string(info.channels) + " channel(s))";
    return false;
  }
  // libsndfile shortens a data chunk that runs past the end of the file
  // silently; a WAV whose header promises more than the file holds is cut.
  char log[4096] = {};
  sf_command(file.f, SFC_GET_LOG_INFO, log, sizeof log);
  const std::string text(log);
  if (text.find("truncated") != std::string::npos || text.find("> file length") != std::string::npos ||
      text.find("should be") != std::string::npos) {
    error = path + ": truncated WAV file";
    return false;
  }
  return true;
}

}  // namespace

bool CheckWav(const std::string& path, std::string& error) {
  SndFile file;
  SF_INFO info;
  return OpenChecked(path, file, info, error);
}

std::optional<std::vector<std::int16_t>> ReadWav(const std::string& path, std::string& error) {
  SndFile file;
  SF_INFO info;
  if (!OpenChecked(path, file, info, error)) return std::nullopt;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
  const sf_count_t got = sf_read_short(file.f, samples.data(), info.frames);
  if (got != info.frames) {
    error = path + ": truncated WAV file";
    return std::nullopt;
  }
  return samples;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, std::string& error) {
  const std::string tmp = path + ".part";
  SF_INFO info{};
  info.samplerate = static_cast<int>(kSampleRate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!f) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t n = static_cast<sf_count_t>(samples.size());
  const bool written = sf_write_short(f, samples.data(), n) == n;
  const bool closed = sf_close(f) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot write the file";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace glacitype::wave

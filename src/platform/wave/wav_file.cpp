/*
 * Reads and writes sample files through libsndfile, on descriptors that the files helpers open.
 * Reading goes through OpenWav, which looks at the header bytes, lets libsndfile parse the file,
 * then checks container, sample format, channels and rate; CheckWav and ReadWav build on the
 * handle it returns. Writing runs in a fixed order: write the samples, close the libsndfile
 * handle, then commit the output, and an error at any step skips the commit.
 */
#include "platform/wave/wav_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/audio_block.h"
#include "platform/files/command_files.h"

namespace glacitype::wave {
namespace {

// Owns a handle for the length of a scope, so the early returns close it. Setting f to null gives
// the handle away.
struct SndFile {
  SNDFILE* f = nullptr;
  ~SndFile() { if (f) sf_close(f); }
};

// A WAV file starts "RIFF" (or big-endian "RIFX"), its size, "WAVE".
bool HasWavHeader(int fd) {
  // pread leaves the file position at 0, where libsndfile starts to parse. A file shorter than 12
  // bytes fails here.
  char head[12] = {};
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
  const std::string_view riff(head, 4), wave(head + 8, 4);
  return (riff == "RIFF" || riff == "RIFX") && wave == "WAVE";
}

// libsndfile's own name of a sample format ("Signed 8 bit PCM", "A-Law").
std::string SampleFormatName(int format) {
  // Only the sample format bits are looked up; the container and byte order bits would not match
  // an entry.
  SF_FORMAT_INFO info{};
  info.format = format & SF_FORMAT_SUBMASK;
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || !info.name)
    return "an unknown sample format";
  return info.name;
}

// libsndfile reads a data chunk that runs past the end of the file as far
// as its whole samples go, and logs "data : CLAIMED (should be PRESENT)".
// The bytes missing, 0 for a whole chunk.
long MissingDataBytes(SNDFILE* f) {
  char log[4096] = {};
  sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
  long claimed = 0, present = 0;
  for (const char* line = log; line && *line; line = std::strchr(line, '\n')) {
    if (*line == '\n') ++line;
    // A line "data : 1000 (should be 600)" gives 400. The opposite mismatch, with more present
    // than claimed, is not counted as missing.
    if (std::sscanf(line, "data : %ld (should be %ld)", &claimed, &present) == 2 && claimed > present)
      return claimed - present;
  }
  return 0;
}

}  // namespace

SNDFILE* OpenWav(const std::string& path, SF_INFO& info, std::string& error, std::string* notice) {
  info = {};
  if (notice) notice->clear();
  const int fd = files::OpenInput(path, error);
  if (fd < 0) return nullptr;
  // Anything else is refused before libsndfile guesses its format: its MPEG
  // decoder writes warnings of its own to standard error.
  if (!HasWavHeader(fd)) {
    ::close(fd);
    error = path + ": not a WAV file";
    return nullptr;
  }
  SndFile file;
  file.f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);  // closes fd also when it fails
  if (!file.f) {
    // There is no handle to ask after a failed open, so the null handle gives the error of that
    // open.
    error = path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV &&
      (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAVEX) {
    error = path + ": not a WAV file";
    return nullptr;
  }
  // The mask drops the byte order bits, so a big-endian file can pass; sf_read_short delivers its
  // samples in the machine's own order.
  if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 || info.channels != 1 ||
      info.samplerate != static_cast<int>(kSampleRate)) {
    error = path + ": must be 11025 Hz mono 16-bit PCM (it is " + std::to_string(info.samplerate) +
            " Hz, " + std::to_string(info.channels) + " channel(s), " + SampleFormatName(info.format) + ")";
    return nullptr;
  }
  // A cut file is still accepted, and a caller that passes no notice is not told.
  if (const long missing = MissingDataBytes(file.f); missing > 0 && notice)
    *notice = path + ": truncated WAV file, " + std::to_string(missing) + " byte(s) of its data missing; its " +
              std::to_string(info.frames) + " whole samples are used";
  SNDFILE* open = file.f;
  // Keeps the destructor from closing the handle that now belongs to the caller.
  file.f = nullptr;
  return open;
}

bool CheckWav(const std::string& path, std::string& error, std::string* notice) {
  SF_INFO info;
  SndFile file{OpenWav(path, info, error, notice)};
  return file.f != nullptr;
}

std::optional<std::vector<std::int16_t>> ReadWav(const std::string& path, std::string& error,
                                                 std::string* notice) {
  SF_INFO info;
  SndFile file{OpenWav(path, info, error, notice)};
  if (!file.f) return std::nullopt;
  // One frame is one sample, because OpenWav lets only mono through.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
  const sf_count_t got = sf_read_short(file.f, samples.data(), info.frames);
  if (got != info.frames) {
    error = path + ": cannot be read: " + sf_strerror(file.f);
    return std::nullopt;
  }
  return samples;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, std::string& error) {
  files::OutputFile out;
  if (!out.Open(path, std::string(), error)) return false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(kSampleRate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open_fd(out.Descriptor(), SFM_WRITE, &info, SF_TRUE);
  if (!f) {
    error = path + ": cannot be written: " + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t n = static_cast<sf_count_t>(samples.size());
  // Cleared so that an older error number is not reported as the reason for this write.
  errno = 0;
  const bool written = sf_write_short(f, samples.data(), n) == n;
  int failure = errno;
  // Closing completes the header, so it has to come before Commit and its result counts as part of
  // the write. The write's errno is saved above because closing may change it; the close's errno
  // is used only when the write itself succeeded.
  const bool closed = sf_close(f) == 0;
  if (written && !closed) failure = errno;
  if (!written || !closed) {
    error = path + ": cannot be written: " + (failure != 0 ? std::strerror(failure) : "write failed");
    return false;
  }
  return out.Commit(error);
}

}  // namespace glacitype::wave

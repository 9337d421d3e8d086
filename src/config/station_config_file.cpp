#include "config/station_config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace glacitype {

namespace {

// The characters fscanf's %s stops at, in the C locale.
bool IsConfigSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the next word, keeping at most `keep` characters of it; `length`
// is the whole length of the word. False at the end of the file.
bool NextWord(std::FILE* f, std::size_t keep, std::string& word, std::size_t& length) {
  int c = std::getc(f);
  while (c != EOF && IsConfigSpace(c)) c = std::getc(f);
  if (c == EOF) return false;
  word.clear();
  length = 0;
  while (c != EOF && !IsConfigSpace(c)) {
    if (length < keep) word.push_back(static_cast<char>(c));
    ++length;
    c = std::getc(f);
  }
  return true;
}

}  // namespace

ConfigReadResult ReadStationConfig(const std::string& path, StationConfig& config) {
  ConfigReadResult result;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) {
    result.status = errno == ENOENT ? ConfigReadResult::Status::Missing
                                    : ConfigReadResult::Status::Unreadable;
    result.reason = std::strerror(errno);
    return result;
  }
  StationConfig read = config;
  std::string word;
  std::size_t length = 0;
  if (NextWord(f, StationConfig::kMaxCallsign, word, length)) {
    read.callsign = word;
    // One character past the limit is enough to know the word is too long.
    if (NextWord(f, StationConfig::kMaxPort + 1, word, length)) {
      if (length > StationConfig::kMaxPort) {
        result.portTooLong = true;
        read.PttPort = kNoPort;
      } else {
        read.PttPort = word;
      }
    }
  }
  // A directory opens like a file here and fails only when read.
  const bool failed = std::ferror(f) != 0;
  const int readErrno = errno;
  std::fclose(f);
  if (failed) {
    result.status = ConfigReadResult::Status::Unreadable;
    result.reason = std::strerror(readErrno);
    return result;
  }
  config = read;
  return result;
}

bool WriteStationConfig(const std::string& path, const std::string& content, std::string& reason) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  const char* data = content.data();
  std::size_t left = content.size();
  bool ok = true;
  while (ok && left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    reason = std::strerror(error != 0 ? error : EIO);
  }
  return ok;
}

}  // namespace glacitype

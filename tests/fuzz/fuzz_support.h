// What the harnesses share: a check that stops the run with a message (in
// every build, Release too), the scratch folder the harness writes its files
// into, a capture of standard error for checking what a command prints, and
// a reader that takes the input a byte at a time.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_dir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLACITYPE_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GLACITYPE_FUZZ_ASAN 1
#endif
#ifdef GLACITYPE_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace glacitype::fuzz {

// The real standard error, kept apart while a capture holds descriptor 2.
// Sanitizer reports go there, so a fault inside a capture is still shown.
inline int ReportFd() {
  static const int fd = [] {
    const int kept = ::dup(STDERR_FILENO);
#ifdef GLACITYPE_FUZZ_ASAN
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(kept)));
#endif
    return kept;
  }();
  return fd;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* what, const std::string& detail) {
  ::dprintf(ReportFd(), "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
  std::abort();
}

#define FUZZ_CHECK(cond, detail) \
  do {                                                                   \
    if (!(cond)) ::glacitype::fuzz::Fail(__FILE__, __LINE__, #cond, (detail)); \
  } while (0)

// The harness's own folder, made on first use and removed when the run ends.
inline const ScratchDir& Scratch() {
  static const ScratchDir dir;
  return dir;
}

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FUZZ_CHECK(out.good(), "cannot write " + path);
}

inline void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whatever the code writes to standard error while this lives goes into a
// file of the scratch folder instead; Text() reads it back.
class StderrCapture {
 public:
  StderrCapture() {
    ReportFd();
    std::fflush(stderr);
    FUZZ_CHECK(::ftruncate(Fd(), 0) == 0 && ::lseek(Fd(), 0, SEEK_SET) == 0, "capture file");
    ::dup2(Fd(), STDERR_FILENO);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    ::dup2(ReportFd(), STDERR_FILENO);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string Text() const {
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(Fd(), buffer, sizeof buffer, at);
      if (n <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  static int Fd() {
    static const int fd = ::open(Scratch().Path(".stderr").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    return fd;
  }
};

// True when text is exactly one line with its line end.
inline bool OneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

// The input a byte at a time; 0 once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Take() { return at_ < size_ ? data_[at_++] : 0; }
  // What is left, all of it.
  std::string Rest() {
    if (at_ >= size_) return {};
    const std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace glacitype::fuzz

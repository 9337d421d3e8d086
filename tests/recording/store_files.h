// Helpers for tests of store.dat: a scratch folder, recordings written and
// read back byte for byte, and file calls that count handles or fail on
// purpose.
#pragma once

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/spectrum_column.h"
#include "recording/record_file.h"
#include "support/scratch_dir.h"

namespace glacitype::testing {

using glacitype::ScratchDir;

inline SpectrumColumn Filled(float v) {
  SpectrumColumn c;
  c.fill(v);
  return c;
}

// Writes the records, then extra raw bytes (a short last record).
inline void WriteStore(const std::string& path, const std::vector<SpectrumColumn>& records,
                       const std::vector<unsigned char>& tail = {}) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (const auto& r : records) {
    // Little-endian singles, byte by byte, whatever the test host.
    for (float v : r) {
      const auto bits = std::bit_cast<std::uint32_t>(v);
      for (int k = 0; k < 4; ++k) f.put(static_cast<char>(bits >> (8 * k)));
    }
  }
  f.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
}

inline std::uintmax_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

// Record n of the file, decoded from its little-endian bytes.
inline SpectrumColumn ReadStoreRecord(const std::string& path, std::size_t n) {
  std::ifstream f(path, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(n * 1024));
  SpectrumColumn c{};
  for (float& v : c) {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(f.get())) << (8 * k);
    v = std::bit_cast<float>(bits);
  }
  EXPECT_TRUE(f.good()) << "record " << n << " is not whole in " << path;
  return c;
}

// The real calls, keeping account of the handles: a close of a handle that
// is not open (twice, or never opened) is a test failure.
class CountingFiles : public FileOps {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = FileOps::Open(path, flags, mode);
    if (fd >= 0) open_.insert(fd);
    return fd;
  }
  int Close(int fd) override {
    EXPECT_EQ(open_.erase(fd), 1u) << "close of handle " << fd << ", which is not open";
    return FileOps::Close(fd);
  }
  std::size_t OpenHandles() const { return open_.size(); }

 private:
  std::set<int> open_;
};

// A disk that fills up: writes succeed until room bytes have been written,
// then one write is cut short (or refused with ENOSPC when nothing fits),
// and every later write is refused.
class FullDiskFiles : public CountingFiles {
 public:
  explicit FullDiskFiles(std::size_t room) : room_(room) {}
  ssize_t Write(int fd, const void* data, std::size_t bytes) override {
    ++writes;
    if (room_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t n = bytes < room_ ? bytes : room_;
    room_ -= n;
    return FileOps::Write(fd, data, n);
  }
  int writes = 0;

 private:
  std::size_t room_;
};

}  // namespace glacitype::testing

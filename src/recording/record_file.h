// The layout of store.dat and the few POSIX file calls the recorder and the
// viewer make on it. The calls sit behind FileOps so that a test can make a
// disk fill up or a file vanish; the program uses SystemFiles().
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <sys/types.h>

#include "common/spectrum_column.h"

namespace glacitype {

// store.dat has no header: record n is the n-th SpectrumColumn, 256
// little-endian IEEE singles at byte offset 1024 * n. Columns are written
// and read as their own bytes, which needs a host with that float format.
static_assert(std::numeric_limits<float>::is_iec559, "records are IEEE singles");
static_assert(std::endian::native == std::endian::little, "records are little-endian");

constexpr std::size_t kRecordBytes = sizeof(SpectrumColumn);  // 1024 bytes
static_assert(kRecordBytes == 1024);

// 14 records make one viewer column and the viewer is 521 columns wide, so
// a full file fills it exactly: 7294 records, 7,469,056 bytes, about 45 min.
constexpr int kRecordsPerColumn = 14;
constexpr int kViewerWidth = 521;    // pixels
constexpr int kViewerHeight = 280;   // pixels
constexpr std::int32_t kMaxRecords = kRecordsPerColumn * kViewerWidth;

constexpr const char* kRecordingFile = "store.dat";

// The POSIX calls, with their own results: -1 and errno on failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Access(const char* path);
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, std::size_t bytes);
  virtual ssize_t Read(int fd, void* data, std::size_t bytes);
  virtual off_t Seek(int fd, off_t offset);
  virtual int Truncate(int fd, off_t length);
  virtual int Close(int fd);
};

// The real calls, shared by every user in the process.
FileOps& SystemFiles();

// The text of errno value err, for a warning.
std::string ErrorText(int err);

}  // namespace glacitype

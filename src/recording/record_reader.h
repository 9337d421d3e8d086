// Reads store.dat one record at a time for the viewer, through its own
// handle. A read overwrites only the bytes it delivers, so a short last
// record fills the front of the buffer and leaves the rest as it was, and a
// read at the end of the file leaves the buffer untouched.
#pragma once

#include <cstddef>
#include <string>

#include "recording/record_file.h"

namespace glacitype {

class RecordReader {
 public:
  explicit RecordReader(FileOps& files = SystemFiles()) : files_(files) {}
  ~RecordReader() { Close(); }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Opens path for reading; false with errno set when it cannot be opened.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Back to record 0.
  void Rewind();
  // Reads the next record over the front of record; the bytes delivered,
  // 0 at the end of the file, on a read error, or with no file open.
  std::size_t ReadRecord(SpectrumColumn& record);

 private:
  FileOps& files_;
  int fd_ = -1;
};

}  // namespace glacitype

/*
 * Holds one descriptor, with -1 for none; Open drops the previous file first, so reopening leaks
 * nothing.
 */
#include "recording/record_reader.h"

#include <cerrno>

#include <fcntl.h>

namespace glacitype {

bool RecordReader::Open(const std::string& path) {
  Close();
  fd_ = files_.Open(path.c_str(), O_RDONLY, 0);
  return fd_ >= 0;
}

void RecordReader::Close() {
  if (fd_ < 0) return;
  files_.Close(fd_);
  fd_ = -1;
}

void RecordReader::Rewind() {
  if (fd_ >= 0) files_.Seek(fd_, 0);
}

std::size_t RecordReader::ReadRecord(SpectrumColumn& record) {
  if (fd_ < 0) return 0;
  ssize_t got;
  // A signal can interrupt the read before a byte arrives; returning 0 then would look like the
  // end of the file.
  do {
    got = files_.Read(fd_, record.data(), kRecordBytes);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace glacitype

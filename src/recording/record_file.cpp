/*
 * Passes each call straight to its POSIX namesake, so results and errno reach the caller
 * unaltered, and short transfers and EINTR are the caller's to handle.
 */
#include "recording/record_file.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace glacitype {

int FileOps::Access(const char* path) { return ::access(path, F_OK); }

// O_CLOEXEC is added to the caller's flags so that a program started by exec does not inherit the
// descriptor.
int FileOps::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags | O_CLOEXEC, mode);
}

ssize_t FileOps::Write(int fd, const void* data, std::size_t bytes) {
  return ::write(fd, data, bytes);
}

ssize_t FileOps::Read(int fd, void* data, std::size_t bytes) { return ::read(fd, data, bytes); }

off_t FileOps::Seek(int fd, off_t offset) { return ::lseek(fd, offset, SEEK_SET); }

int FileOps::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int FileOps::Close(int fd) { return ::close(fd); }

FileOps& SystemFiles() {
  static FileOps files;
  return files;
}

std::string ErrorText(int err) { return std::strerror(err); }

}  // namespace glacitype

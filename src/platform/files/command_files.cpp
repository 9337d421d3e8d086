/*
 * Opens inputs and writes outputs so that a target appears complete or not at all. Open checks the
 * path and creates a temporary file, a writer fills it through Descriptor, and Commit renames it
 * or copies it to standard output. Discard ends each of these paths and also runs before a new
 * Open and on destruction.
 */
#include "platform/files/command_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace glacitype::files {

namespace {

constexpr mode_t kNewFileMode = 0666;   // before the umask, as open() would create it

// Copies the whole file behind fd to standard output: 0 or the errno.
int CopyToStandardOutput(int fd) {
  char buffer[65536];
  // The writer's duplicate descriptor shares this file offset and has left it where writing
  // stopped.
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : 0;
    if (const int failure = WriteAll(STDOUT_FILENO, buffer, static_cast<std::size_t>(n))) return failure;
  }
}

}  // namespace

int WriteAll(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as EIO, or the loop would never end.
    if (n <= 0) return n < 0 ? errno : EIO;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::string SystemError(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

int OpenInput(const std::string& path, std::string& error) {
  // Non-blocking, so that opening a FIFO with no writer returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(path, errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool CheckOutput(const std::string& path, const std::string& input, std::string& error) {
  if (path == kStandardOutput) return true;
  struct stat target {};
  // lstat looks at a link itself, so a symlink fails the regular file test below.
  if (::lstat(path.c_str(), &target) != 0) {
    if (errno == ENOENT) return true;
    error = SystemError(path, errno);
    return false;
  }
  if (!S_ISREG(target.st_mode)) {
    error = path + ": not a regular file; give a new name, a regular file or - for standard output";
    return false;
  }
  struct stat source {};
  // stat follows links, so an input named through a symlink is still recognised as the target.
  if (!input.empty() && ::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev &&
      source.st_ino == target.st_ino) {
    error = path + ": is the input file";
    return false;
  }
  return true;
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const std::string& path, const std::string& input, std::string& error) {
  Discard();
  if (!CheckOutput(path, input, error)) return false;
  path_ = path;
  const bool toStandardOutput = path == kStandardOutput;
  // Beside the target, so the rename stays within one file system.
  std::string pattern =
      (toStandardOutput ? (std::filesystem::temp_directory_path() / "glacitype").string() : path) +
      ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = SystemError(path, errno);
    return false;
  }
  if (toStandardOutput) {
    ::unlink(pattern.c_str());
  } else {
    // Commit tells the two kinds of output apart by this name: empty means standard output.
    temporary_ = pattern;
    // The mask can only be read by setting it, so it is put back at once. mkostemp gives mode
    // 0600; a mask of 022 makes it 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, kNewFileMode & ~mask);
  }
  return true;
}

// The writer may close its duplicate, as fd_ stays open for Commit.
int OutputFile::Descriptor() const { return fd_ < 0 ? -1 : ::dup(fd_); }

bool OutputFile::Commit(std::string& error) {
  // EBADF answers a Commit without a successful Open, or a second one.
  int failure = fd_ < 0 ? EBADF : 0;
  if (failure == 0 && temporary_.empty()) {
    failure = CopyToStandardOutput(fd_);
  } else if (failure == 0) {
    // The target may have turned into something else since Open.
    if (!CheckOutput(path_, std::string(), error)) {
      Discard();
      return false;
    }
    // Cleared after the rename, so that Discard does not unlink that name.
    if (::rename(temporary_.c_str(), path_.c_str()) == 0) temporary_.clear();
    else failure = errno;
  }
  Discard();
  if (failure != 0) error = SystemError(path_, failure);
  return failure == 0;
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace glacitype::files

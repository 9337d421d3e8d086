#include "platform/serial/posix_serial_lines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glacitype::serial {

bool PosixSerialLines::Open(const std::string& device, std::string& error) {
  Close();
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    error = "not a serial device";
    return false;
  }
  fd_ = fd;
  return true;
}

bool PosixSerialLines::SetLine(int bit, bool on) {
  if (fd_ < 0) return false;
  return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool PosixSerialLines::SetRts(bool on) { return SetLine(TIOCM_RTS, on); }
bool PosixSerialLines::SetDtr(bool on) { return SetLine(TIOCM_DTR, on); }

void PosixSerialLines::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace glacitype::serial

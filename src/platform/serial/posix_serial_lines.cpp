#include "platform/serial/posix_serial_lines.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glacitype::serial {

namespace {

// Keying first, then PTT; ioctl alone, so a signal handler may run it.
void DropBothLines(int fd) {
  int bit = TIOCM_DTR;
  ::ioctl(fd, TIOCMBIC, &bit);
  bit = TIOCM_RTS;
  ::ioctl(fd, TIOCMBIC, &bit);
}

}  // namespace

bool PosixSerialLines::Open(const std::string& device, std::string& error) {
  Close();
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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
  // Two programs on one port would drive the same lines unnoticed. The
  // lock keeps out a second copy of this program, also when it runs as
  // root; TIOCEXCL keeps out every other open but root's.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "in use by another program" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  ::ioctl(fd, TIOCEXCL);
  // With HUPCL the driver drops both lines when the port is closed for
  // good, even after kill -9. Nothing else of the settings changes.
  termios settings {};
  if (::tcgetattr(fd, &settings) == 0 && (settings.c_cflag & HUPCL) == 0) {
    settings.c_cflag |= HUPCL;
    ::tcsetattr(fd, TCSANOW, &settings);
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

LineDrop PosixSerialLines::EmergencyDrop() const { return {DropBothLines, fd_}; }

void PosixSerialLines::Close() {
  if (fd_ < 0) return;
  // Another holder (root may open it too) would keep the port exclusive,
  // and our own re-open would then be refused.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace glacitype::serial

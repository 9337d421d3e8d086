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

// Keying first, then PTT, each to its off level (raised where the line is
// inverted); ioctl alone, so a signal handler may run it.
template <bool kInvertRts, bool kInvertDtr>
void DropBothLines(int fd) {
  int bit = TIOCM_DTR;
  ::ioctl(fd, kInvertDtr ? TIOCMBIS : TIOCMBIC, &bit);
  bit = TIOCM_RTS;
  ::ioctl(fd, kInvertRts ? TIOCMBIS : TIOCMBIC, &bit);
}

void (*DropFor(LinePolarity p))(int) {
  if (p.invertRts) return p.invertDtr ? DropBothLines<true, true> : DropBothLines<true, false>;
  return p.invertDtr ? DropBothLines<false, true> : DropBothLines<false, false>;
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
  // good, even after kill -9. An interface that keys on a low line would be
  // keyed by that drop: with an inverted line HUPCL is cleared, and the
  // close leaves the lines where the program put them, off. Nothing else of
  // the settings changes.
  const bool hupcl = !polarity_.invertRts && !polarity_.invertDtr;
  termios settings {};
  if (::tcgetattr(fd, &settings) == 0 && ((settings.c_cflag & HUPCL) != 0) != hupcl) {
    if (hupcl)
      settings.c_cflag |= HUPCL;
    else
      settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    ::tcsetattr(fd, TCSANOW, &settings);
  }
  fd_ = fd;
  return true;
}

bool PosixSerialLines::SetLine(int bit, bool on) {
  if (fd_ < 0) return false;
  const bool inverted = bit == TIOCM_RTS ? polarity_.invertRts : polarity_.invertDtr;
  return ::ioctl(fd_, on != inverted ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool PosixSerialLines::SetRts(bool on) { return SetLine(TIOCM_RTS, on); }
bool PosixSerialLines::SetDtr(bool on) { return SetLine(TIOCM_DTR, on); }

LineDrop PosixSerialLines::EmergencyDrop() const { return {DropFor(polarity_), fd_}; }

void PosixSerialLines::Close() {
  if (fd_ < 0) return;
  // Another holder (root may open it too) would keep the port exclusive,
  // and our own re-open would then be refused.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace glacitype::serial

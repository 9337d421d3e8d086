// A serial port without hardware, for watching what the real program does to
// its lines. Preloaded (LD_PRELOAD) into the program, it takes over the one
// device path named by GLACITYPE_SHIM_DEVICE: open, close, the line and
// exclusivity ioctls, tcgetattr/tcsetattr and flock on it are answered
// here, and every call is appended to the file GLACITYPE_SHIM_LOG as one line
//   <pid> <call> RTS=<0|1> DTR=<0|1>
// with the lines as they are after the call. The port opens as a tty does,
// with both lines raised, and with HUPCL off. The descriptor handed out is a
// real character device (/dev/null), so the program's own checks pass; flock
// locks "<device>.lock", so two processes on the one path see each other.
// Pseudo-terminals cannot do this: they refuse the line ioctls.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using CloseFn = int (*)(int);
using IoctlFn = int (*)(int, unsigned long, ...);
using FlockFn = int (*)(int, int);
using GetattrFn = int (*)(int, termios*);
using SetattrFn = int (*)(int, int, const termios*);

OpenFn realOpen = nullptr;
CloseFn realClose = nullptr;
IoctlFn realIoctl = nullptr;
FlockFn realFlock = nullptr;
GetattrFn realTcgetattr = nullptr;
SetattrFn realTcsetattr = nullptr;

const char* device = nullptr;
const char* logPath = nullptr;
int fakeFd = -1;   // the program's descriptor of the fake port
int lockFd = -1;
int lines = 0;     // TIOCM_RTS | TIOCM_DTR
termios settings{};

__attribute__((constructor)) void Init() {
  realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
  realClose = reinterpret_cast<CloseFn>(dlsym(RTLD_NEXT, "close"));
  realIoctl = reinterpret_cast<IoctlFn>(dlsym(RTLD_NEXT, "ioctl"));
  realFlock = reinterpret_cast<FlockFn>(dlsym(RTLD_NEXT, "flock"));
  realTcgetattr = reinterpret_cast<GetattrFn>(dlsym(RTLD_NEXT, "tcgetattr"));
  realTcsetattr = reinterpret_cast<SetattrFn>(dlsym(RTLD_NEXT, "tcsetattr"));
  device = std::getenv("GLACITYPE_SHIM_DEVICE");
  logPath = std::getenv("GLACITYPE_SHIM_LOG");
}

void Append(char*& p, const char* s) {
  while (*s) *p++ = *s++;
}

void AppendNumber(char*& p, long n) {
  char digits[24];
  int k = 0;
  do digits[k++] = static_cast<char>('0' + n % 10); while ((n /= 10) > 0);
  while (k > 0) *p++ = digits[--k];
}

// Async-signal-safe: the program's crash handler ends up here.
void Log(const char* call, const char* detail = "") {
  if (!logPath) return;
  char line[160];
  char* p = line;
  AppendNumber(p, getpid());
  Append(p, " ");
  Append(p, call);
  Append(p, detail);
  Append(p, (lines & TIOCM_RTS) ? " RTS=1" : " RTS=0");
  Append(p, (lines & TIOCM_DTR) ? " DTR=1\n" : " DTR=0\n");
  const int fd = realOpen(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = write(fd, line, static_cast<std::size_t>(p - line));
  realClose(fd);
}

const char* LineNames(int bits) {
  switch (bits & (TIOCM_RTS | TIOCM_DTR)) {
    case TIOCM_RTS: return ":RTS";
    case TIOCM_DTR: return ":DTR";
    case TIOCM_RTS | TIOCM_DTR: return ":RTS+DTR";
    default: return ":none";
  }
}

int OpenFake(int flags) {
  const int fd = realOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC));
  if (fd < 0) return fd;
  char lockPath[4096];
  char* p = lockPath;
  if (std::strlen(device) > sizeof lockPath - 8) return fd;
  Append(p, device);
  Append(p, ".lock");
  *p = 0;
  lockFd = realOpen(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  fakeFd = fd;
  lines = TIOCM_RTS | TIOCM_DTR;
  settings = termios{};
  settings.c_cflag = B9600 | CS8 | CREAD | CLOCAL;
  Log("open");
  return fd;
}

int OpenAny(const char* path, int flags, va_list args) {
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  if (device && path && std::strcmp(path, device) == 0) return OpenFake(flags);
  return realOpen(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenAny(path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = OpenAny(path, flags, args);
  va_end(args);
  return fd;
}

int close(int fd) {
  if (fd >= 0 && fd == fakeFd) {
    Log("close");
    fakeFd = -1;
    if (lockFd >= 0) realClose(lockFd);
    lockFd = -1;
  }
  return realClose(fd);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (fd < 0 || fd != fakeFd) return realIoctl(fd, request, arg);
  int* bits = static_cast<int*>(arg);
  switch (request) {
    case TIOCMGET:
      *bits = lines;
      return 0;
    case TIOCMBIS:
      lines |= *bits & (TIOCM_RTS | TIOCM_DTR);
      Log("TIOCMBIS", LineNames(*bits));
      return 0;
    case TIOCMBIC:
      lines &= ~*bits;
      Log("TIOCMBIC", LineNames(*bits));
      return 0;
    case TIOCMSET:
      lines = *bits & (TIOCM_RTS | TIOCM_DTR);
      Log("TIOCMSET");
      return 0;
    case TIOCEXCL:
      Log("TIOCEXCL");
      return 0;
    case TIOCNXCL:
      Log("TIOCNXCL");
      return 0;
    default:
      errno = ENOTTY;
      return -1;
  }
}

int tcgetattr(int fd, termios* t) {
  if (fd >= 0 && fd == fakeFd) {
    *t = settings;
    return 0;
  }
  return realTcgetattr(fd, t);
}

int tcsetattr(int fd, int action, const termios* t) {
  if (fd >= 0 && fd == fakeFd) {
    // Anything but HUPCL changed would be a fault of the program.
    const bool onlyHupcl = ((settings.c_cflag ^ t->c_cflag) & ~static_cast<tcflag_t>(HUPCL)) == 0 &&
                           settings.c_iflag == t->c_iflag && settings.c_oflag == t->c_oflag &&
                           settings.c_lflag == t->c_lflag;
    settings = *t;
    Log("tcsetattr", onlyHupcl ? ((t->c_cflag & HUPCL) ? ":HUPCL=1" : ":HUPCL=0") : ":OTHER");
    return 0;
  }
  return realTcsetattr(fd, action, t);
}

int flock(int fd, int operation) {
  if (fd >= 0 && fd == fakeFd) {
    const int result = realFlock(lockFd, operation);
    Log(result == 0 ? "flock:ok" : "flock:busy");
    return result;
  }
  return realFlock(fd, operation);
}

}  // extern "C"

#include "platform/serial/line_guard.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace glacitype::serial {

namespace {

// Read by signal handlers: lock-free atomics only.
std::atomic<void (*)(int)> armedDrop{nullptr};
std::atomic<int> armedFd{-1};
static_assert(std::atomic<void (*)(int)>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

extern "C" void OnCrash(int signal) {
  DropGuardedLines();
  // SA_RESETHAND has put the default action back: the process ends as the
  // signal says, with its core dump.
  std::raise(signal);
}

extern "C" void OnExit() { DropGuardedLines(); }

}  // namespace

void ArmLineGuard(LineDrop drop) {
  armedDrop.store(drop.drop);
  armedFd.store(drop.fd);
}

void DisarmLineGuard() {
  armedFd.store(-1);
  armedDrop.store(nullptr);
}

void DropGuardedLines() {
  const int fd = armedFd.load();
  void (*drop)(int) = armedDrop.load();
  if (fd >= 0 && drop != nullptr) drop(fd);
}

void InstallLineGuard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(OnExit);
  struct sigaction action {};
  action.sa_handler = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : kCrashSignals) sigaction(s, &action, nullptr);
}

}  // namespace glacitype::serial

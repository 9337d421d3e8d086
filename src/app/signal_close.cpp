/*
 * Passes signals from the handler to Qt's event loop through one pipe at file scope, since a
 * handler may make few calls and has no object to reach.
 */
#include "app/signal_close.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace glacitype {

namespace {

int pipeFds[2] = {-1, -1};

extern "C" void OnCloseSignal(int signal) {
  // write may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
  errno = saved;
}

void Install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(s, &action, nullptr);
}

}  // namespace

SignalClose::SignalClose(std::function<void()> close, std::function<void()> hangup, QObject* parent)
    : QObject(parent), close_(std::move(close)), hangup_(std::move(hangup)) {
  if (pipe(pipeFds) != 0) return;
  for (int fd : pipeFds) fcntl(fd, F_SETFD, FD_CLOEXEC);
  // A burst of signals must never block the handler.
  fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
  // Lets the drain loop below end once the pipe is empty instead of waiting for more.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    bool close = false, hangup = false;
    for (ssize_t n; (n = read(pipeFds[0], bytes, sizeof bytes)) > 0;)
      for (ssize_t i = 0; i < n; ++i) (bytes[i] == SIGHUP && hangup_ ? hangup : close) = true;
    if (hangup) hangup_();
    if (close && close_) close_();
  });
  Install(OnCloseSignal);
}

SignalClose::~SignalClose() {
  // The handlers go first, so that none writes to a closed descriptor.
  Install(SIG_DFL);
  delete notifier_;
  for (int& fd : pipeFds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace glacitype

// SIGTERM, SIGINT, SIGHUP (terminal closed, ssh dropped) and SIGQUIT close
// the window the way "E&xit" does, so the release at exit runs and a
// transmitter is never left keyed by a stopped program.
// The signal handler only writes one byte into a pipe; the event loop reads
// it and calls the close action on the window thread.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace glacitype {

class SignalClose : public QObject {
 public:
  // One at a time; the default handlers come back when it is destroyed.
  // With a hangup action, SIGHUP runs it in place of the close (the
  // station re-reads its settings).
  explicit SignalClose(std::function<void()> close, std::function<void()> hangup = {},
                       QObject* parent = nullptr);
  ~SignalClose() override;

 private:
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> close_;
  std::function<void()> hangup_;
};

}  // namespace glacitype

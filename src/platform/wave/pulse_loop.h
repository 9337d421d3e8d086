// A PulseAudio main loop that runs only when its owner asks: Run(0) takes
// in everything the server has sent up to now and returns, Run(ms) waits
// at most that long for something to happen. Nothing of it runs between
// calls, so the server's packets wait in the socket and cost no wake-up.
// Unlike libpulse's own loop it keeps no wake-up pipe: with no second
// thread to wake, each packet costs one poll and one read instead of five
// system calls.
#pragma once

#include <pulse/mainloop-api.h>

#include <memory>
#include <vector>

namespace glacitype::wave {

class PulseLoop {
 public:
  PulseLoop();
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  pa_mainloop_api* Api() { return &api_; }
  // Dispatches until nothing more is pending; when nothing is at first,
  // waits up to `waitMs` for it. False when the loop found nothing to do.
  bool Run(int waitMs);

  struct Event;
  // For the API's callbacks: the loop keeps the event until it is freed.
  Event* Add(std::unique_ptr<Event> e);

 private:
  bool Dispatch(int waitMs);
  void Sweep();

  pa_mainloop_api api_{};
  std::vector<std::unique_ptr<Event>> events_;  // made when libpulse asks, at connection
  bool dispatching_ = false;
};

}  // namespace glacitype::wave

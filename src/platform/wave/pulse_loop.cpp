/*
 * Implements libpulse's main-loop interface on top of poll. Libpulse registers socket, timer and
 * deferred events through a table of functions, and the handles it gets back are Event pointers
 * under another type. Run repeats Dispatch until a round finds nothing to do or the round limit is
 * reached, then Sweep releases the events that were freed meanwhile. Nothing here locks, so the
 * loop and the libpulse calls made on it belong to one thread.
 */
#include "platform/wave/pulse_loop.h"

#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>

namespace glacitype::wave {

// One record serves all three kinds, and only the fields of its own kind are filled in. The
// destroy callbacks of the other kinds stay null, which lets Kill test all three without looking
// at the kind.
struct PulseLoop::Event {
  enum class Kind { Io, Time, Defer };
  PulseLoop* loop = nullptr;
  Kind kind = Kind::Io;
  bool dead = false;
  void* userdata = nullptr;
  int fd = -1;
  pa_io_event_flags_t flags = PA_IO_EVENT_NULL;
  pa_io_event_cb_t ioCallback = nullptr;
  pa_io_event_destroy_cb_t ioDestroy = nullptr;
  bool timeArmed = false;
  std::int64_t dueUs = 0;  // monotonic clock
  pa_time_event_cb_t timeCallback = nullptr;
  pa_time_event_destroy_cb_t timeDestroy = nullptr;
  bool deferOn = false;
  pa_defer_event_cb_t deferCallback = nullptr;
  pa_defer_event_destroy_cb_t deferDestroy = nullptr;
};

namespace {

using Event = PulseLoop::Event;

// libpulse marks a time on its own monotonic clock with this bit in
// tv_usec; times without it are wall-clock times.
constexpr long kRtClockBit = 1L << 30;
constexpr std::size_t kMostFds = 16;
// Rounds of one Run: more than the packets of a 6 s backlog at 10 ms, so
// an event that is always ready cannot hold the window thread; what is
// left waits for the next Run.
constexpr int kMostRounds = 5000;

std::int64_t NowUs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Turns a libpulse time into microseconds on the monotonic clock. A wall-clock time 3 s ahead,
// with the monotonic clock at 100 s, becomes 103000000; as this is done once, a later change of
// the wall clock does not move the timer. Null gives 0, which goes unused because the callers
// disarm the timer.
std::int64_t MonotonicUs(const timeval* tv) {
  if (!tv) return 0;
  // The mark cannot be mistaken for part of the time: microseconds stay below 1000000, and the bit
  // is worth 1073741824.
  if (tv->tv_usec & kRtClockBit)
    return static_cast<std::int64_t>(tv->tv_sec) * 1000000 + (tv->tv_usec & ~kRtClockBit);
  const std::int64_t wall = static_cast<std::int64_t>(tv->tv_sec) * 1000000 + tv->tv_usec;
  return NowUs(CLOCK_MONOTONIC) + (wall - NowUs(CLOCK_REALTIME));
}

template <typename T>
Event* Of(T* e) {
  return reinterpret_cast<Event*>(e);
}

Event* New(pa_mainloop_api* api, Event::Kind kind, void* userdata);

// The events live until the loop sweeps them; freeing only marks them, so
// a callback may free any event, its own included.
void Kill(Event* e) {
  // Freeing twice, or destroying the loop after a free, must not run the destroy callback again.
  if (e->dead) return;
  e->dead = true;
  pa_mainloop_api* api = e->loop->Api();
  if (e->ioDestroy) e->ioDestroy(api, reinterpret_cast<pa_io_event*>(e), e->userdata);
  if (e->timeDestroy) e->timeDestroy(api, reinterpret_cast<pa_time_event*>(e), e->userdata);
  if (e->deferDestroy) e->deferDestroy(api, reinterpret_cast<pa_defer_event*>(e), e->userdata);
}

pa_io_event* IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t flags, pa_io_event_cb_t cb, void* userdata) {
  Event* e = New(api, Event::Kind::Io, userdata);
  e->fd = fd;
  e->flags = flags;
  e->ioCallback = cb;
  return reinterpret_cast<pa_io_event*>(e);
}

pa_time_event* TimeNew(pa_mainloop_api* api, const timeval* tv, pa_time_event_cb_t cb, void* userdata) {
  Event* e = New(api, Event::Kind::Time, userdata);
  e->timeArmed = tv != nullptr;
  e->dueUs = MonotonicUs(tv);
  e->timeCallback = cb;
  return reinterpret_cast<pa_time_event*>(e);
}

pa_defer_event* DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t cb, void* userdata) {
  Event* e = New(api, Event::Kind::Defer, userdata);
  // A deferred event starts switched on and runs in every round until defer_enable turns it off or
  // it is freed.
  e->deferOn = true;
  e->deferCallback = cb;
  return reinterpret_cast<pa_defer_event*>(e);
}

pa_mainloop_api MakeApi() {
  pa_mainloop_api a{};
  a.io_new = IoNew;
  a.io_enable = [](pa_io_event* e, pa_io_event_flags_t flags) { Of(e)->flags = flags; };
  a.io_free = [](pa_io_event* e) { Kill(Of(e)); };
  a.io_set_destroy = [](pa_io_event* e, pa_io_event_destroy_cb_t cb) { Of(e)->ioDestroy = cb; };
  a.time_new = TimeNew;
  // Also how a timer that has fired is armed again; a null time disarms it.
  a.time_restart = [](pa_time_event* e, const timeval* tv) {
    Of(e)->timeArmed = tv != nullptr;
    Of(e)->dueUs = MonotonicUs(tv);
  };
  a.time_free = [](pa_time_event* e) { Kill(Of(e)); };
  a.time_set_destroy = [](pa_time_event* e, pa_time_event_destroy_cb_t cb) { Of(e)->timeDestroy = cb; };
  a.defer_new = DeferNew;
  a.defer_enable = [](pa_defer_event* e, int on) { Of(e)->deferOn = on != 0; };
  a.defer_free = [](pa_defer_event* e) { Kill(Of(e)); };
  a.defer_set_destroy = [](pa_defer_event* e, pa_defer_event_destroy_cb_t cb) { Of(e)->deferDestroy = cb; };
  a.quit = [](pa_mainloop_api*, int) {};  // the owner decides when the loop runs
  return a;
}

}  // namespace

namespace {

Event* New(pa_mainloop_api* api, Event::Kind kind, void* userdata) {
  auto e = std::make_unique<Event>();
  e->loop = static_cast<PulseLoop*>(api->userdata);
  e->kind = kind;
  e->userdata = userdata;
  return e->loop->Add(std::move(e));
}

}  // namespace

// New finds the loop through this pointer, so it must be set before libpulse makes its first
// event.
PulseLoop::PulseLoop() : api_(MakeApi()) { api_.userdata = this; }

PulseLoop::~PulseLoop() {
  // Events libpulse has not freed still get their destroy callbacks here; the memory goes
  // afterwards, with events_.
  for (auto& e : events_) Kill(e.get());
}

bool PulseLoop::Run(int waitMs) {
  bool any = false;
  // Only the first round may wait. With Run(100), a packet after 40 ms ends the wait, and the
  // following rounds poll with 0 until one finds nothing.
  for (int round = 0; round < kMostRounds && Dispatch(any ? 0 : waitMs); ++round) any = true;
  Sweep();
  return any;
}

// One round: the deferred events, then one poll of the sockets (waiting
// only when nothing else is due), then the timers that are due.
bool PulseLoop::Dispatch(int waitMs) {
  dispatching_ = true;
  bool any = false;
  const std::size_t n = events_.size();  // events made during the round wait for the next
  for (std::size_t i = 0; i < n; ++i) {
    // Looked up by index each time, because a callback may add events and make the vector
    // reallocate; the events themselves stay where they are.
    Event* e = events_[i].get();
    if (e->dead || e->kind != Event::Kind::Defer || !e->deferOn) continue;
    e->deferCallback(&api_, reinterpret_cast<pa_defer_event*>(e), e->userdata);
    any = true;
  }
  std::array<pollfd, kMostFds> fds{};
  std::array<Event*, kMostFds> polled{};
  std::size_t count = 0;
  std::int64_t firstDueUs = -1;
  for (std::size_t i = 0; i < n; ++i) {
    Event* e = events_[i].get();
    if (e->dead) continue;
    if (e->kind == Event::Kind::Time && e->timeArmed && (firstDueUs < 0 || e->dueUs < firstDueUs)) firstDueUs = e->dueUs;
    if (e->kind != Event::Kind::Io || e->flags == PA_IO_EVENT_NULL || count == kMostFds) continue;
    fds[count].fd = e->fd;
    fds[count].events = static_cast<short>(((e->flags & PA_IO_EVENT_INPUT) ? POLLIN : 0) |
                                           ((e->flags & PA_IO_EVENT_OUTPUT) ? POLLOUT : 0));
    polled[count++] = e;
  }
  // A deferred callback that has just run may have made new work, so the poll then only looks and
  // does not wait.
  int timeoutMs = any ? 0 : waitMs;
  if (firstDueUs >= 0 && timeoutMs > 0) {
    // Rounded up, so the poll does not end just before the timer is due: 1500 us left gives 2 ms.
    // An overdue timer gives a negative figure, which the clamp makes 0.
    const std::int64_t untilMs = (firstDueUs - NowUs(CLOCK_MONOTONIC) + 999) / 1000;
    timeoutMs = static_cast<int>(std::clamp<std::int64_t>(untilMs, 0, timeoutMs));
  }
  // With no sockets to watch, poll serves as a plain sleep until the timer or the limit; with no
  // wait either, the system call is saved.
  if (count > 0 || timeoutMs > 0) {
    if (poll(fds.data(), count, timeoutMs) > 0) {
      for (std::size_t i = 0; i < count; ++i) {
        Event* e = polled[i];
        // A callback earlier in this round may have freed this event after it was polled.
        if (fds[i].revents == 0 || e->dead) continue;
        const short r = fds[i].revents;
        // poll reports hang-ups and errors even though only input and output were asked for, and
        // libpulse must hear of them to notice a lost connection.
        const auto flags = static_cast<pa_io_event_flags_t>(
            ((r & POLLIN) ? PA_IO_EVENT_INPUT : 0) | ((r & POLLOUT) ? PA_IO_EVENT_OUTPUT : 0) |
            ((r & POLLHUP) ? PA_IO_EVENT_HANGUP : 0) | ((r & (POLLERR | POLLNVAL)) ? PA_IO_EVENT_ERROR : 0));
        e->ioCallback(&api_, reinterpret_cast<pa_io_event*>(e), e->fd, flags, e->userdata);
        any = true;
      }
    }
  }
  // Skipped when no timer was armed before the poll; one armed by a socket callback since then is
  // seen in the next round.
  if (firstDueUs >= 0) {
    const std::int64_t now = NowUs(CLOCK_MONOTONIC);
    for (std::size_t i = 0; i < n; ++i) {
      Event* e = events_[i].get();
      if (e->dead || e->kind != Event::Kind::Time || !e->timeArmed || e->dueUs > now) continue;
      // Disarmed before the call, so the timer fires once and the callback can arm it again with
      // time_restart.
      e->timeArmed = false;
      timeval tv{};
      tv.tv_sec = static_cast<time_t>(e->dueUs / 1000000);
      // Hands the due time back in libpulse's own form: 2500000 us becomes 2 s and 500000 us with
      // the clock mark set.
      tv.tv_usec = static_cast<suseconds_t>(e->dueUs % 1000000) | kRtClockBit;
      e->timeCallback(&api_, reinterpret_cast<pa_time_event*>(e), &tv, e->userdata);
      any = true;
    }
  }
  dispatching_ = false;
  return any;
}

void PulseLoop::Sweep() {
  if (dispatching_) return;
  events_.erase(std::remove_if(events_.begin(), events_.end(), [](const auto& e) { return e->dead; }), events_.end());
}

// The list owns the event from here on. The returned pointer is the handle libpulse keeps, and it
// stays good while the list grows, until the event is freed and swept.
PulseLoop::Event* PulseLoop::Add(std::unique_ptr<Event> e) {
  Event* raw = e.get();
  events_.push_back(std::move(e));
  return raw;
}

}  // namespace glacitype::wave

/*
 * Connects to the sound server and lists its devices, turning libpulse's asynchronous requests
 * into calls that wait. A request is started first, then Settle runs the client's own loop in
 * short steps until a condition holds, the connection fails or the time is up. Answers arrive in
 * callbacks during those runs, on the caller's thread, so the listing they fill needs no lock.
 * Devices needs a successful Connect before it.
 */
#include "platform/wave/pulse_client.h"

#include <pulse/introspect.h>
#include <pulse/error.h>
#include <pulse/operation.h>

#include <QElapsedTimer>

namespace glacitype::wave {
namespace {

constexpr int kConnectMs = 5000;  // for the server to answer a connection
constexpr int kAskMs = 2000;      // for it to answer a question
constexpr int kStepMs = 100;      // between looks at the clock meanwhile

// What the device list gathers from the server's three answers.
struct Listing {
  std::vector<AudioDevice> sources, sinks;
  std::string defaultSource, defaultSink;
  int answers = 0;
};

template <typename Info>
void Collect(const Info* info, int eol, Listing& l, bool input) {
  // A list ends with one extra call whose eol is nonzero and whose info must not be read. It is
  // negative on failure, so a failed list counts as answered too.
  if (eol) {
    ++l.answers;
    return;
  }
  (input ? l.sources : l.sinks).push_back({input, info->name, info->description ? info->description : info->name, false});
}

}  // namespace

void Drop(pa_operation* op) {
  if (!op) return;
  if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
  pa_operation_unref(op);
}

PulseClient::~PulseClient() {
  if (!context_) return;
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  // Carries out what libpulse deferred while disconnecting and sweeps the events it freed; loop_
  // is a member, so it outlives the context.
  loop_.Run(0);
}

bool PulseClient::Connect() {
  context_ = pa_context_new(loop_.Api(), "Glacitype");
  if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    error_ = context_ ? pa_strerror(pa_context_errno(context_)) : "out of memory";
    return false;
  }
  if (Settle([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; }, kConnectMs)) return true;
  // A connection that is still good here means the wait ran out; otherwise the context holds the
  // reason.
  error_ = Good() ? "the sound server does not answer" : Error();
  return false;
}

bool PulseClient::Settle(const std::function<bool()>& ready, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    // The condition is tested before the clock, so an answer that comes during the last step still
    // counts, and the wait may overrun the limit by about one step.
    if (!Good() || clock.elapsed() > limitMs) return false;
    loop_.Run(kStepMs);
  }
  return true;
}

bool PulseClient::Good() const { return context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }

std::string PulseClient::Error() const {
  if (!error_.empty()) return error_;
  return context_ ? pa_strerror(pa_context_errno(context_)) : "not connected";
}

std::vector<AudioDevice> PulseClient::Devices() {
  Listing l;
  pa_operation* ops[] = {
      pa_context_get_server_info(
          context_,
          [](pa_context*, const pa_server_info* info, void* data) {
            auto& l = *static_cast<Listing*>(data);
            if (info && info->default_source_name) l.defaultSource = info->default_source_name;
            if (info && info->default_sink_name) l.defaultSink = info->default_sink_name;
            ++l.answers;
          },
          &l),
      pa_context_get_source_info_list(
          context_,
          [](pa_context*, const pa_source_info* i, int eol, void* data) {
            Collect(i, eol, *static_cast<Listing*>(data), true);
          },
          &l),
      pa_context_get_sink_info_list(
          context_,
          [](pa_context*, const pa_sink_info* i, int eol, void* data) {
            Collect(i, eol, *static_cast<Listing*>(data), false);
          },
          &l),
  };
  // The server info and the end of each list count one each. A request that could not be started
  // never counts, so the listing then comes back empty.
  const bool answered = Settle([&l] { return l.answers == 3; }, kAskMs);
  for (pa_operation* op : ops) Drop(op);  // a late answer must not reach `l`
  if (!answered) return {};
  std::vector<AudioDevice> all = std::move(l.sources);
  all.insert(all.end(), l.sinks.begin(), l.sinks.end());
  for (AudioDevice& d : all) d.isDefault = d.id == (d.input ? l.defaultSource : l.defaultSink);
  return all;
}

}  // namespace glacitype::wave

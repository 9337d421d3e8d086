// A connection to the PulseAudio server on a PulseLoop of its own, for one
// stream or one question to the server. Nothing runs between the owner's
// calls: the server's packets wait in the socket until the owner asks for
// them, so a stream costs a wake-up only when its owner looks at it.
#pragma once

#include <pulse/context.h>
#include <pulse/operation.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/wave/pulse_loop.h"

namespace glacitype::wave {

struct AudioDevice {
  bool input = false;
  std::string id;           // the server's name for it
  std::string description;  // what the operator sees
  bool isDefault = false;
};

// Lets go of an operation; one still waiting for its answer is cancelled,
// so the answer reaches no callback.
void Drop(pa_operation* op);

class PulseClient {
 public:
  PulseClient() = default;
  ~PulseClient();
  PulseClient(const PulseClient&) = delete;
  PulseClient& operator=(const PulseClient&) = delete;

  // Connects to the running server (none is started behind the user's
  // back); false, with Error() saying why, when there is none or it
  // refuses or does not answer.
  bool Connect();
  pa_context* Context() const { return context_; }
  PulseLoop& Loop() { return loop_; }
  // Runs the loop until `ready` holds, the connection fails or `limitMs`
  // pass; false unless `ready` came to hold.
  bool Settle(const std::function<bool()>& ready, int limitMs);
  bool Good() const;
  std::string Error() const;

  // Every device the server offers, sources first, in the server's order;
  // empty when it does not answer.
  std::vector<AudioDevice> Devices();

 private:
  PulseLoop loop_;
  pa_context* context_ = nullptr;
  std::string error_;
};

}  // namespace glacitype::wave

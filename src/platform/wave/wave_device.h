// Sound devices with the contract the program's capture and playback rely
// on: buffers of one AudioBlock, prepared and then queued (Add for input,
// Write for output), one completion per queued buffer, start/pause/restart,
// and Reset, which stops the device and hands every queued buffer back as
// done. A buffer is queued at most once: queueing a queued buffer does
// nothing. Every completion runs on the thread that owns the device (the
// window thread). Ordinary completions arrive from the event loop; the
// buffers handed back by Reset are completed inside Reset, in queue order,
// after all of them have left the queue, so a completion may queue its
// buffer again into the stopped device. An output device reads a buffer's
// samples while it plays them, so a queued buffer may be refilled in place
// while the device is paused. An output device also answers whether it
// can play now, and reports, from the event loop, when it stops playing
// while open: the stream failed, or no queued buffer has completed for
// three block periods while it was not paused. An input device reports,
// likewise, when its capture stops for good while started.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace glacitype::wave {

struct WaveHeader {
  std::int16_t* data = nullptr;    // the buffer's samples
  std::uint32_t bufferLength = 0;  // bytes
  std::uint32_t bytesRecorded = 0; // bytes of fresh capture in the buffer
  std::uint32_t user = 0;          // the buffer's index, 0 or 1
  bool prepared = false;
  bool queued = false;
};

using Completion = std::function<void(WaveHeader&)>;
using Failure = std::function<void(const std::string& why)>;

// Time without a completion, while buffers wait to play, after which an
// output device counts as failed: three block periods.
constexpr int kOutputStallMs = 1115;

// Reports, once for each failure, with what went wrong.
class FailureReporting {
 public:
  void SetFailureHandler(Failure failed) { failed_ = std::move(failed); }

 protected:
  ~FailureReporting() = default;
  void ReportFailure(const std::string& why) {
    if (failed_) failed_(why);
  }

 private:
  Failure failed_;
};

class WaveInDevice : public FailureReporting {
 public:
  virtual ~WaveInDevice() = default;
  // Opens for `rate` samples per second, mono, 16-bit. On failure returns
  // false and Error() says why; later calls then do nothing.
  virtual bool Open(std::uint32_t rate, Completion done) = 0;
  virtual std::string Name() const = 0;
  virtual std::string Error() const = 0;
  virtual void Prepare(WaveHeader& h) = 0;
  virtual void Add(WaveHeader& h) = 0;
  virtual void Start() = 0;
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

class WaveOutDevice : public FailureReporting {
 public:
  virtual ~WaveOutDevice() = default;
  virtual bool Open(std::uint32_t rate, Completion done) = 0;
  virtual std::string Name() const = 0;
  virtual std::string Error() const = 0;
  virtual void Prepare(WaveHeader& h) = 0;
  virtual void Write(WaveHeader& h) = 0;
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  virtual void Reset() = 0;
  virtual void Close() = 0;
  // Whether the device is open and can play now; when not, Error() says why.
  virtual bool Working() = 0;
};

}  // namespace glacitype::wave

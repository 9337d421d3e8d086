// Sound devices with no sound and no clock, for tests and the headless
// subcommands: the caller completes the oldest queued buffer by hand, the
// way the event loop would. They keep the device contract exactly (queued at
// most once, Reset completes every queued buffer inside itself in queue
// order), record every call made on them, and can be told to fail Open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave/header_queue.h"
#include "platform/wave/wave_device.h"

namespace glacitype::wave {

enum class WaveCall { Open, Prepare, Add, Write, Start, Pause, Restart, Reset, Close, Done };

struct WaveEvent {
  WaveCall call;
  std::int32_t buffer;  // the header's user value, or -1 for a device call
  bool operator==(const WaveEvent&) const = default;
};

// The history of calls on one virtual device, oldest first. Done is a
// completion handed to the owner.
class WaveCallLog {
 public:
  const std::vector<WaveEvent>& calls() const { return calls_; }
  std::size_t Count(WaveCall call) const;
  std::size_t Count(WaveCall call, std::int32_t buffer) const;
  void ClearCalls() { calls_.clear(); }

 protected:
  void Log(WaveCall call, std::int32_t buffer = -1) { calls_.push_back({call, buffer}); }

 private:
  std::vector<WaveEvent> calls_;
};

// What the two virtual devices share: opening (or failing to on purpose),
// the queue, and completions, each logged.
class VirtualDevice : public WaveCallLog {
 public:
  // The next Open fails with this text as Error().
  void FailOpen(std::string error) { failOpen_ = std::move(error); }

  bool IsOpen() const { return open_; }
  std::size_t Queued() const { return queue_.Size(); }
  std::uint32_t Rate() const { return rate_; }

 protected:
  bool OpenDevice(std::uint32_t rate, Completion done);
  void PrepareBuffer(WaveHeader& h);
  // Reset: every queued buffer handed back, in queue order.
  void HandBack();
  void Complete(WaveHeader& h);
  // Buffers still queued are dropped without a completion.
  void CloseDevice();

  Completion done_;
  HeaderQueue queue_;
  std::string failOpen_;
  std::string error_;
  std::uint32_t rate_ = 0;
  bool open_ = false;
};

class VirtualWaveIn : public WaveInDevice, public VirtualDevice {
 public:
  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override { return "virtual input"; }
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override { PrepareBuffer(h); }
  void Add(WaveHeader& h) override;
  void Start() override;
  void Reset() override;
  void Close() override;

  // While open and started: copies up to n samples (at most one buffer's
  // worth) to the start of the oldest queued buffer, takes it from the
  // queue and completes it. The rest of the buffer keeps its previous
  // samples; bytesRecorded says how many are fresh. False when nothing was
  // completed.
  bool CompleteNext(const std::int16_t* samples, std::size_t n);
  // Writes samples into the oldest queued buffer without completing it, as a
  // device does part way through a buffer; a Reset then hands it back with
  // those bytes recorded. False when nothing is queued or not started.
  bool FillPartial(const std::int16_t* samples, std::size_t n);
  // Capture stops as a sound server that goes away stops it: reported at
  // once, with `why` as Error().
  void Fail(const std::string& why);

  bool Started() const { return started_; }

 private:
  std::size_t Fill(WaveHeader& h, const std::int16_t* samples, std::size_t n);

  bool started_ = false;
};

class VirtualWaveOut : public WaveOutDevice, public VirtualDevice {
 public:
  // Opened devices play at once, as a sound card does until paused.
  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override { return "virtual output"; }
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override { PrepareBuffer(h); }
  void Write(WaveHeader& h) override;
  void Pause() override;
  void Restart() override;
  void Reset() override;
  void Close() override;
  bool Working() override { return open_ && !failed_; }

  // The device stops playing, as a sound server that went away: Error()
  // says `why`, nothing completes any more and the failure is reported at
  // once. The next Open works again.
  void Fail(const std::string& why);

  // While open and playing (not paused): appends the oldest queued buffer's
  // samples to played(), takes it from the queue and completes it. False
  // when nothing was played.
  bool CompleteNext();

  // Every sample played so far, in order. Buffers handed back by Reset were
  // never played and are not in it.
  const std::vector<std::int16_t>& played() const { return played_; }
  void ReservePlayed(std::size_t samples) { played_.reserve(samples); }
  void ClearPlayed() { played_.clear(); }

  bool Paused() const { return paused_; }

 private:
  std::vector<std::int16_t> played_;
  bool paused_ = false;
  bool failed_ = false;
};

}  // namespace glacitype::wave

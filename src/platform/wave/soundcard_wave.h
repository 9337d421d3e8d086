// The sound card through PulseAudio's client library: SoundcardWaveIn
// captures from a source and SoundcardWaveOut plays to a sink, the default
// ones or one chosen by (part of) its description or name, at 11025 Hz mono
// 16-bit. Each device has a connection of its own, served on the thread
// that owns the device (the window thread) only when a buffer is due, and
// every completion runs there from the event loop: a station wakes a few
// times a block, not a hundred times a second.
#pragma once

#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wave/header_queue.h"
#include "platform/wave/pulse_client.h"
#include "platform/wave/wave_device.h"

struct pa_stream;

namespace glacitype::wave {

// Every sound device, inputs first; empty with no sound server running.
std::vector<AudioDevice> AudioDevices();
// One line per sound device, inputs first: "input: DESCRIPTION [ID]", with
// " (default)" after the default input and the default output.
std::vector<std::string> ListAudioDevices();

// Each queued buffer is filled with captured samples in queue order and
// completed when full. Samples that arrive with no buffer queued are lost.
// Reset stops capture and hands the buffers back, the oldest with what it
// had received so far (bytesRecorded); Start opens capture again.
//
// The server sends what the source captures as it comes (every 10 ms while
// another program reads the source at that latency); the packets wait in
// the socket until the next buffer is due, so capture wakes the program
// about once a block. A stream that fails (the server went away, or dropped
// the stream) stops capture and is reported as a failure.
class SoundcardWaveIn : public WaveInDevice {
 public:
  // `device` empty: the default input.
  explicit SoundcardWaveIn(std::string device = {});
  ~SoundcardWaveIn() override;
  SoundcardWaveIn(const SoundcardWaveIn&) = delete;
  SoundcardWaveIn& operator=(const SoundcardWaveIn&) = delete;

  // Fails when there is no such device or the sound server does not answer.
  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override { return name_; }
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override;
  void Add(WaveHeader& h) override;
  void Start() override;
  void Reset() override;
  void Close() override;

 private:
  bool Failed();
  void Pull();
  void Take(const char* data, std::size_t n);
  void ArmPull();
  void Stop();
  void Fail();

  std::string wanted_;
  std::string source_;  // the server's name for the device
  std::string name_;
  std::string error_;
  std::uint32_t rate_ = 0;
  Completion done_;
  HeaderQueue queue_;
  std::unique_ptr<PulseClient> client_;
  pa_stream* stream_ = nullptr;  // while capturing
  QTimer puller_;
  std::uint32_t fill_ = 0;       // bytes already in the oldest queued buffer
};

// The sound server is given each queued buffer whole as soon as it is
// queued, and holds at most the two the program cycles: the block playing
// and one whole block beyond it, so the window thread may stall for most
// of a block without a gap being heard. A buffer is completed, from the
// event loop, once the server has taken its last sample to play; the
// device asks the server where it is when a buffer is due, not before. A
// stream starts, and after running dry starts again, once the server holds
// one whole block, which the two buffers of the refill cycle always give
// it. Pause holds the stream where it is, with what the server
// held; Restart goes on from there, unless a queued buffer was prepared
// again (to be refilled in place) meanwhile: then the server's copy is
// stale and the queued buffers play again from the start of the oldest.
// Reset drops what the server holds and hands every queued buffer back. A
// stream that fails, or that plays nothing for kOutputStallMs while
// buffers wait (a new stream gets two seconds more to start), is reported
// as a failure.
class SoundcardWaveOut : public WaveOutDevice {
 public:
  explicit SoundcardWaveOut(std::string device = {});
  ~SoundcardWaveOut() override;
  SoundcardWaveOut(const SoundcardWaveOut&) = delete;
  SoundcardWaveOut& operator=(const SoundcardWaveOut&) = delete;

  // Opened devices play at once, as a sound card does until paused.
  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override { return name_; }
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override;
  void Write(WaveHeader& h) override;
  void Pause() override;
  void Restart() override;
  void Reset() override;
  void Close() override;
  // With no stream running, tries one: the sound server may have gone, or
  // come back.
  bool Working() override;

 private:
  bool Connect();
  bool StartStream();
  void EndStream();
  void Feed();
  void Cork(bool hold);
  bool AskPlayed();
  void CompletePlayed();
  void ArmCompleter();
  void Watch();
  void Fail(const std::string& why);

  std::string wanted_;
  std::string sink_;   // the server's name for the device
  std::string name_;
  std::string error_;
  std::uint32_t rate_ = 0;
  Completion done_;
  HeaderQueue queue_;
  std::size_t sent_ = 0;        // buffers at the front of the queue wholly given to the server
  std::int64_t inServer_ = 0;   // bytes given to the server of buffers not yet completed
  std::int64_t given_ = 0;      // bytes given to the server since the stream started
  std::int64_t played_ = 0;     // bytes of those buffers the server has taken, when last asked
  std::unique_ptr<PulseClient> client_;
  pa_stream* stream_ = nullptr;  // the running (or held) stream
  QTimer completer_;  // completes played buffers from the event loop
  QTimer watchdog_;   // proof of progress while buffers wait
  bool paused_ = false;
  bool open_ = false;
  bool failed_ = false;
  bool refilled_ = false;  // a queued buffer was prepared again while paused
  bool starting_ = false;  // no buffer has completed since the stream started
};

}  // namespace glacitype::wave

// The sound card through Qt Multimedia: SoundcardWaveIn captures from an
// audio input and SoundcardWaveOut plays to an audio output, the default
// ones or one chosen by (part of) its description or id, at 11025 Hz mono
// 16-bit. Samples move between the sound server and the queued buffers on
// the thread that owns the device (the window thread), and every completion
// runs there from the event loop. Both ask the server for whole blocks, so
// a station wakes a few times a block, not a hundred times a second.
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wave/header_queue.h"
#include "platform/wave/wave_device.h"

class QAudioSink;
class QIODevice;
struct pa_context;
struct pa_stream;

namespace glacitype::wave {

class PulseLoop;

// One line per sound device, inputs first: "input: DESCRIPTION [ID]", with
// " (default)" after the default input and the default output. Empty when
// there are none (no sound server running).
std::vector<std::string> ListAudioDevices();

// Ends the process with `status`, once the caller's own objects are closed:
// the output streams flushed and, in a sanitizer build, the leak check run,
// but no exit-time destructors of the libraries. Qt Multimedia closes its
// PulseAudio connection in one of those without the lock of the thread that
// serves the connection, so a server event arriving just then (a sink
// going idle after our streams closed) now and then aborts a process that
// has already closed and written everything.
[[noreturn]] void EndProcess(int status);

// Each queued buffer is filled with captured samples in queue order and
// completed when full. Samples that arrive with no buffer queued are lost.
// Reset stops capture and hands the buffers back, the oldest with what it
// had received so far (bytesRecorded); Start opens capture again.
//
// Capture talks to PulseAudio through its own client library, on a main
// loop of ours that runs only when the next buffer is due: the server sends
// what the source captures as it comes (every 10 ms while another program
// reads the source at that latency), and the packets wait in the socket
// until then, so capture wakes the program about once a block. Qt still
// finds the device. A stream that fails (the server went away, or dropped
// the stream) stops capture and is reported as a failure.
class SoundcardWaveIn : public WaveInDevice {
 public:
  // `device` empty: the default input.
  explicit SoundcardWaveIn(std::string device = {});
  ~SoundcardWaveIn() override;
  SoundcardWaveIn(const SoundcardWaveIn&) = delete;
  SoundcardWaveIn& operator=(const SoundcardWaveIn&) = delete;

  // Fails when there is no such device, it refuses the format, or the
  // sound server does not answer.
  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override { return name_; }
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override;
  void Add(WaveHeader& h) override;
  void Start() override;
  void Reset() override;
  void Close() override;

 private:
  bool Settle(const std::function<bool()>& ready);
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
  std::unique_ptr<PulseLoop> loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;  // while capturing
  QTimer puller_;
  std::uint32_t fill_ = 0;       // bytes already in the oldest queued buffer
};

// The sound server takes samples straight from the queued buffers and
// holds up to two blocks: the one playing and one whole block beyond it,
// so the window thread may stall for most of a block without a gap being
// heard. A buffer is completed, from the event loop, once the server has
// taken its last sample to play. A stream starts, and after running dry
// starts again, once the server holds a little more than one block, which
// the two buffers of the refill cycle always give it. Pause holds the stream where it is, with
// what the server held; Restart goes on from there, unless a queued buffer
// was prepared again (to be refilled in place) meanwhile: then the server's
// copy is stale and the queued buffers play again from the start of the
// oldest. Reset drops what
// the server holds and hands every queued buffer back. A stream that fails,
// or that plays nothing for kOutputStallMs while buffers wait (a new
// stream gets two seconds more to start), is reported as a failure.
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

  class Feeder;

 private:
  friend class Feeder;
  std::int64_t Read(char* data, std::int64_t max);
  void CompletePlayed();
  void ArmCompleter();
  void Watch();
  void StartStream();
  void EndStream();
  void StreamStateChanged();
  void Fail(const std::string& why);

  std::string wanted_;
  std::string name_;
  std::string error_;
  Completion done_;
  HeaderQueue queue_;
  std::size_t sent_ = 0;        // buffers at the front of the queue wholly given to the server
  std::uint32_t offset_ = 0;    // bytes of the next buffer already given
  std::int64_t inServer_ = 0;   // bytes given to the server of buffers not yet completed
  std::unique_ptr<Feeder> feeder_;
  QAudioDevice device_;
  QAudioFormat format_;
  std::unique_ptr<QAudioSink> sink_;  // the running (or held) stream
  QTimer completer_;  // completes played buffers from the event loop
  QTimer watchdog_;   // proof of progress while buffers wait
  bool paused_ = false;
  bool open_ = false;
  bool failed_ = false;
  bool refilled_ = false;  // a queued buffer was prepared again while paused
  bool starting_ = false;  // no buffer has completed since the stream started
};

}  // namespace glacitype::wave

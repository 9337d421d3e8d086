// WAV files in place of the sound card. WavFileWaveIn captures from an
// 11025 Hz mono 16-bit WAV file (or from samples given directly) and
// WavFileWaveOut plays into one, each at the pace of the block period
// (371.5 ms), or `speed` times faster. Completions come from the Qt event
// loop of the thread that owns the device, like those of the sound card.
#pragma once

#include <sndfile.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave/header_queue.h"
#include "platform/wave/wave_device.h"

namespace glacitype::wave {

// One buffer is completed per block period while started, filled with the
// next 4096 samples of the file; when no buffer is queued the block is lost,
// as it would be on a sound card. Only complete blocks are delivered: when
// fewer than 4096 samples remain the device stops delivering for good
// (Finished() turns true) and queued buffers stay queued. Reset hands the
// oldest buffer back with the samples that had arrived since the last
// completion, the others with none.
class WavFileWaveIn : public WaveInDevice {
 public:
  explicit WavFileWaveIn(std::string path, double speed = 1.0);
  explicit WavFileWaveIn(std::vector<std::int16_t> samples, double speed = 1.0);
  ~WavFileWaveIn() override;
  WavFileWaveIn(const WavFileWaveIn&) = delete;
  WavFileWaveIn& operator=(const WavFileWaveIn&) = delete;

  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override;
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override;
  void Add(WaveHeader& h) override;
  void Start() override;
  void Reset() override;
  void Close() override;

  bool Finished() const { return finished_; }
  std::size_t Position() const { return position_; }  // samples taken from the file so far

 private:
  void Tick();
  void Deliver();

  std::string path_;
  std::vector<std::int16_t> samples_;
  double speed_;
  std::int64_t periodNs_ = 0;
  Completion done_;
  HeaderQueue queue_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::int64_t dueNs_ = 0;  // clock time at which the next block is complete
  std::size_t position_ = 0;
  std::string error_;
  bool open_ = false;
  bool started_ = false;
  bool finished_ = false;
};

// Each queued buffer plays for one block period while the device is not
// paused; then its samples are appended to the file and it is completed.
// Pause holds the buffer being played where it is. The file's header is
// kept up to date after every block, so a run cut short still leaves a
// readable file; Close (or destruction) finalises it. A block the file
// refuses is a failure: the device then stops.
class WavFileWaveOut : public WaveOutDevice {
 public:
  explicit WavFileWaveOut(std::string path, double speed = 1.0);
  ~WavFileWaveOut() override;
  WavFileWaveOut(const WavFileWaveOut&) = delete;
  WavFileWaveOut& operator=(const WavFileWaveOut&) = delete;

  // Opened devices play at once, as a sound card does until paused.
  bool Open(std::uint32_t rate, Completion done) override;
  std::string Name() const override { return "WAV file " + path_; }
  std::string Error() const override { return error_; }
  void Prepare(WaveHeader& h) override;
  void Write(WaveHeader& h) override;
  void Pause() override;
  void Restart() override;
  void Reset() override;
  void Close() override;
  // Until a block could not be written (the disk full, the file gone).
  bool Working() override { return file_ && error_.empty(); }

  std::size_t SamplesWritten() const { return written_; }

 private:
  void Schedule();
  void Tick();

  std::string path_;
  double speed_;
  std::int64_t periodNs_ = 0;
  Completion done_;
  HeaderQueue queue_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::int64_t remainingNs_ = 0;  // of the head buffer, while paused
  std::int64_t dueNs_ = 0;        // clock time at which the head buffer has played
  bool headPlaying_ = false;
  bool inCompletion_ = false;  // the next buffer's period is set after the completion
  SNDFILE* file_ = nullptr;
  std::size_t written_ = 0;
  std::string error_;
  bool paused_ = false;
};

}  // namespace glacitype::wave

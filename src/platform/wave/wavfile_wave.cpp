/*
 * Paces WAV samples like a sound card, with a single-shot timer and a monotonic clock that decides
 * when a block is due. On input, Start arms the timer, and Tick moves the deadline on and has
 * Deliver copy one block into the oldest queued buffer and complete it. On output, Write or
 * Restart calls Schedule to begin a block period, and Tick writes the buffer to the file at the
 * end of it, completes it and times the next. Completions may call back into the device, so the
 * state is settled before them and checked again after.
 */
#include "platform/wave/wavfile_wave.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/audio_block.h"
#include "platform/wave/wav_file.h"

namespace glacitype::wave {
namespace {

constexpr double kBlockNs = 1e9 * static_cast<double>(kBlockSamples) / kSampleRate;  // 371.5 ms

bool ValidSpeed(double speed) { return std::isfinite(speed) && speed > 0.0; }

// Speed 2 halves the 371.5 ms block to about 185.8 ms, which IntervalMs rounds up to 186. The
// minimum of 1 ns keeps the period usable as a divisor in Reset.
std::int64_t PeriodNs(double speed) {
  return ValidSpeed(speed) ? std::max<std::int64_t>(1, static_cast<std::int64_t>(kBlockNs / speed)) : 0;
}

// Timer interval for something due in `ns`, in whole milliseconds rounded up
// so that it never fires early.
int IntervalMs(std::int64_t ns) {
  return ns <= 0 ? 0 : static_cast<int>((ns + 999'999) / 1'000'000);
}

std::string CheckOpen(std::uint32_t rate, double speed) {
  if (rate != kSampleRate) return "WAV file devices run at 11025 Hz only";
  if (!ValidSpeed(speed)) return "the speed factor must be a positive number";
  return {};
}

}  // namespace

// ---- input ----

WavFileWaveIn::WavFileWaveIn(std::string path, double speed) : path_(std::move(path)), speed_(speed) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

// The empty path tells Open to keep these samples instead of reading a file.
WavFileWaveIn::WavFileWaveIn(std::vector<std::int16_t> samples, double speed)
    : WavFileWaveIn(std::string(), speed) {
  samples_ = std::move(samples);
}

WavFileWaveIn::~WavFileWaveIn() { Close(); }

std::string WavFileWaveIn::Name() const { return path_.empty() ? "sample input" : "WAV file " + path_; }

bool WavFileWaveIn::Open(std::uint32_t rate, Completion done) {
  Close();
  error_ = CheckOpen(rate, speed_);
  if (error_.empty() && !path_.empty()) {
    // A failed read leaves its reason in error_, so the one test below covers both kinds of
    // failure.
    auto read = ReadWav(path_, error_);
    if (read) samples_ = std::move(*read);
  }
  if (!error_.empty()) return false;
  done_ = std::move(done);
  periodNs_ = PeriodNs(speed_);
  position_ = 0;
  finished_ = false;
  started_ = false;
  open_ = true;
  return true;
}

void WavFileWaveIn::Prepare(WaveHeader& h) {
  if (open_) h.prepared = true;
}

void WavFileWaveIn::Add(WaveHeader& h) {
  if (open_ && h.prepared && queue_.Push(h)) h.bytesRecorded = 0;
}

void WavFileWaveIn::Start() {
  // Once the samples have run out, only another Open makes Start work again. After a Reset before
  // that point, Start goes on from position_.
  if (!open_ || started_ || finished_) return;
  started_ = true;
  clock_.start();
  dueNs_ = periodNs_;
  timer_.start(IntervalMs(dueNs_));
}

void WavFileWaveIn::Tick() {
  if (!started_) return;
  // Late ticks catch up one block per pass through the event loop.
  if (clock_.nsecsElapsed() >= dueNs_) {
    // Moved on before the completion runs, so dueNs_ - periodNs_ is the time of the latest block,
    // which Reset relies on.
    dueNs_ += periodNs_;
    Deliver();
  }
  // Checked again because Deliver may have reached the end or the completion may have stopped the
  // device.
  if (started_ && !finished_) timer_.start(IntervalMs(dueNs_ - clock_.nsecsElapsed()));
}

void WavFileWaveIn::Deliver() {
  // Only whole blocks are delivered: 10000 samples give two blocks of 4096, and the last 1808 do
  // not complete a buffer here.
  if (samples_.size() - position_ < kBlockSamples) {
    finished_ = true;
    started_ = false;
    timer_.stop();
    return;
  }
  const std::int16_t* block = samples_.data() + position_;
  position_ += kBlockSamples;
  WaveHeader* h = queue_.Pop();
  if (!h) return;  // no buffer to take the block: it is lost
  const std::size_t n = std::min<std::size_t>(kBlockSamples, h->bufferLength / sizeof(std::int16_t));
  std::copy_n(block, n, h->data);
  h->bytesRecorded = static_cast<std::uint32_t>(n * sizeof(std::int16_t));
  if (done_) done_(*h);
}

void WavFileWaveIn::Reset() {
  if (!open_) return;
  timer_.stop();
  if (started_ && !queue_.Empty()) {
    // The oldest buffer holds what arrived since the last completion.
    WaveHeader& h = *queue_.Front();
    // At speed 1, a Reset 100 ms after the last block gives 0.269 of a period, so 1102 samples.
    // The clamp covers a tick that is overdue, and the minimum below keeps the copy inside both
    // the samples and the buffer.
    const std::int64_t sinceLast = clock_.nsecsElapsed() - (dueNs_ - periodNs_);
    const double part = std::clamp(static_cast<double>(sinceLast) / static_cast<double>(periodNs_), 0.0, 1.0);
    std::size_t n = static_cast<std::size_t>(part * kBlockSamples);
    n = std::min({n, samples_.size() - position_, h.bufferLength / sizeof(std::int16_t)});
    std::copy_n(samples_.data() + position_, n, h.data);
    // A later Start continues after the samples handed back here.
    position_ += n;
    h.bytesRecorded = static_cast<std::uint32_t>(n * sizeof(std::int16_t));
  }
  started_ = false;
  queue_.HandBackAll(done_);
}

void WavFileWaveIn::Close() {
  timer_.stop();
  while (queue_.Pop()) {
  }
  open_ = false;
  started_ = false;
}

// ---- output ----

WavFileWaveOut::WavFileWaveOut(std::string path, double speed) : path_(std::move(path)), speed_(speed) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  // This clock is not restarted by Open or Restart, so deadlines are times since construction.
  clock_.start();
}

WavFileWaveOut::~WavFileWaveOut() { Close(); }

bool WavFileWaveOut::Open(std::uint32_t rate, Completion done) {
  Close();
  error_ = CheckOpen(rate, speed_);
  if (!error_.empty()) return false;
  SF_INFO info{};
  info.samplerate = static_cast<int>(kSampleRate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path_.c_str(), SFM_WRITE, &info);
  if (!file_) {
    error_ = path_ + ": " + sf_strerror(nullptr);
    return false;
  }
  // The header is brought up to date after each write, so the file stays readable even if Close is
  // never reached.
  sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  done_ = std::move(done);
  periodNs_ = PeriodNs(speed_);
  written_ = 0;
  paused_ = false;
  headPlaying_ = false;
  return true;
}

void WavFileWaveOut::Prepare(WaveHeader& h) {
  if (file_) h.prepared = true;
}

void WavFileWaveOut::Write(WaveHeader& h) {
  if (file_ && h.prepared && queue_.Push(h)) Schedule();
}

// Starts the head buffer's block period when the device is playing and
// nothing is being played yet.
void WavFileWaveOut::Schedule() {
  // inCompletion_ keeps a Write made inside a completion from starting a period at the current
  // time; Tick times that buffer from the previous deadline instead. After a write error nothing
  // starts until Open clears error_.
  if (!error_.empty() || paused_ || headPlaying_ || inCompletion_ || queue_.Empty()) return;
  headPlaying_ = true;
  // A block paused after 100 ms at speed 1 has 271.5 ms left and resumes with that; otherwise a
  // full period starts.
  dueNs_ = clock_.nsecsElapsed() + (remainingNs_ > 0 ? remainingNs_ : periodNs_);
  remainingNs_ = 0;
  timer_.start(IntervalMs(dueNs_ - clock_.nsecsElapsed()));
}

void WavFileWaveOut::Tick() {
  if (!headPlaying_) return;
  const std::int64_t now = clock_.nsecsElapsed();
  if (now < dueNs_) {
    timer_.start(IntervalMs(dueNs_ - now));
    return;
  }
  WaveHeader* h = queue_.Front();
  headPlaying_ = false;
  if (!h) return;
  // The samples are read at the end of the period, so a refill made while paused is what reaches
  // the file.
  const sf_count_t n = static_cast<sf_count_t>(h->bufferLength / sizeof(std::int16_t));
  const sf_count_t put = sf_write_short(file_, h->data, n);
  written_ += static_cast<std::size_t>(std::max<sf_count_t>(put, 0));
  if (put != n) {
    // Not played: it stays queued, and nothing completes any more.
    error_ = path_ + ": " + sf_strerror(file_);
    ReportFailure("the WAV file cannot be written (" + error_ + ")");
    return;
  }
  // Removed before the completion, so that the owner can queue the same buffer again from inside
  // it.
  queue_.Pop();
  // The next buffer follows on from this one's due time, not from now, so
  // the pace stays steady however late the event loop runs.
  const std::int64_t due = dueNs_;
  inCompletion_ = true;
  if (done_) done_(*h);
  inCompletion_ = false;
  // The completion may have closed or paused the device, so both are tested again.
  if (file_ && !paused_ && !queue_.Empty()) {
    headPlaying_ = true;
    // With a deadline of 1000 ms served at 1040, the next is 1371.5 and not 1411.5.
    dueNs_ = due + periodNs_;
    timer_.start(IntervalMs(dueNs_ - clock_.nsecsElapsed()));
  }
}

void WavFileWaveOut::Pause() {
  if (!file_ || paused_) return;
  paused_ = true;
  if (headPlaying_) {
    timer_.stop();
    remainingNs_ = std::max<std::int64_t>(0, dueNs_ - clock_.nsecsElapsed());
    headPlaying_ = false;
  }
}

void WavFileWaveOut::Restart() {
  if (!file_ || !paused_) return;
  paused_ = false;
  Schedule();
}

void WavFileWaveOut::Reset() {
  if (!file_) return;
  timer_.stop();
  headPlaying_ = false;
  // The rest of a paused block is dropped with its buffer, so the next buffer gets a full period.
  remainingNs_ = 0;
  queue_.HandBackAll(done_);
}

void WavFileWaveOut::Close() {
  timer_.stop();
  headPlaying_ = false;
  remainingNs_ = 0;
  while (queue_.Pop()) {
  }
  if (file_) {
    sf_close(file_);
    file_ = nullptr;
  }
}

}  // namespace glacitype::wave

#include "platform/wave/soundcard_wave.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <pulse/pulseaudio.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "common/audio_block.h"
#include "platform/wave/pulse_loop.h"

namespace glacitype::wave {
namespace {

// The whole of the playback in the server: the block playing and one whole
// block queued beyond it.
constexpr qsizetype kSinkBufferBytes = 2 * kBlockBytes;  // 743 ms at 11025 Hz
constexpr double kBytesPerMs = 2.0 * kSampleRate / 1000.0;
constexpr int kLeastCheckMs = 5;    // between looks at what the server has played
constexpr int kMostCheckMs = 200;
// A sound server that has been idle may take a second or two to start the
// first stream: the watchdog allows a new stream this long on top.
constexpr int kStreamStartMs = 2000;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Id(const QAudioDevice& d) { return d.id().toStdString(); }
std::string Description(const QAudioDevice& d) { return d.description().toStdString(); }

// The device named by `wanted`: its exact id first, then the first whose
// description or id contains `wanted`, ignoring case. Empty `wanted` is the
// default device.
QAudioDevice Find(QAudioDevice::Mode mode, const std::string& wanted, std::string& error) {
  const char* kind = mode == QAudioDevice::Input ? "input" : "output";
  const QList<QAudioDevice> all =
      mode == QAudioDevice::Input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
  if (wanted.empty()) {
    QAudioDevice d = mode == QAudioDevice::Input ? QMediaDevices::defaultAudioInput()
                                                 : QMediaDevices::defaultAudioOutput();
    if (d.isNull()) error = std::string("no sound ") + kind + " device (is a sound server running?)";
    return d;
  }
  for (const QAudioDevice& d : all)
    if (Id(d) == wanted) return d;
  const std::string w = Lower(wanted);
  for (const QAudioDevice& d : all)
    if (Lower(Description(d)).find(w) != std::string::npos || Lower(Id(d)).find(w) != std::string::npos)
      return d;
  error = std::string("no sound ") + kind + " device matches \"" + wanted + "\"";
  return {};
}

QAudioFormat Format(std::uint32_t rate) {
  QAudioFormat f;
  f.setSampleRate(static_cast<int>(rate));
  f.setChannelCount(1);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

bool Usable(const QAudioDevice& d, std::uint32_t rate, std::string& error) {
  if (d.isNull()) return false;
  if (!d.isFormatSupported(Format(rate))) {
    error = Description(d) + ": does not take " + std::to_string(rate) + " Hz mono 16-bit";
    return false;
  }
  return true;
}

std::string StreamError(QAudio::Error e) {
  switch (e) {
    case QAudio::NoError: return {};
    case QAudio::OpenError: return "the sound device cannot be opened";
    case QAudio::IOError: return "the sound device failed";
    case QAudio::UnderrunError: return {};  // ran dry: ordinary while nothing is queued
    case QAudio::FatalError: return "the sound system failed";
  }
  return "the sound device failed";
}

}  // namespace

void EndProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
  __lsan_do_leak_check();  // what the skipped exit would have checked
#endif
  std::_Exit(status);
}

std::vector<std::string> ListAudioDevices() {
  std::vector<std::string> lines;
  const auto add = [&lines](const char* kind, const QList<QAudioDevice>& all, const QAudioDevice& def) {
    for (const QAudioDevice& d : all)
      lines.push_back(std::string(kind) + ": " + Description(d) + " [" + Id(d) + "]" +
                      (d.id() == def.id() ? " (default)" : ""));
  };
  add("input", QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
  add("output", QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
  return lines;
}

// ---- input ----

namespace {

// What the server may hold for us while the window thread is busy:
// 16 blocks, 6 s.
constexpr std::uint32_t kCaptureQueueBytes = 16 * kBlockBytes;
constexpr int kSettleMs = 5000;     // for the server to answer a connection
constexpr int kSettleStepMs = 100;  // between looks at the clock meanwhile
constexpr int kLeastPullMs = 20;    // between looks when data comes late
// A source that goes away ends the capture, with a warning, rather than
// moving it to whatever device the server picks.
constexpr auto kCaptureFlags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);

}  // namespace

SoundcardWaveIn::SoundcardWaveIn(std::string device) : wanted_(std::move(device)) {
  puller_.setSingleShot(true);
  puller_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&puller_, &QTimer::timeout, [this] { Pull(); });
}

SoundcardWaveIn::~SoundcardWaveIn() { Close(); }

// Runs our main loop until `ready` holds, the connection fails or the
// server has not answered for kSettleMs.
bool SoundcardWaveIn::Settle(const std::function<bool()>& ready) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (Failed() || clock.elapsed() > kSettleMs) {
      if (error_.empty()) error_ = "the sound server does not answer";
      return false;
    }
    loop_->Run(kSettleStepMs);
  }
  return true;
}

// Whether the connection or the stream has failed; Error() then says why.
bool SoundcardWaveIn::Failed() {
  const bool contextFailed = context_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
  const bool streamFailed = stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
  if ((contextFailed || streamFailed) && error_.empty())
    error_ = std::string("the sound input failed: ") + pa_strerror(pa_context_errno(context_));
  return contextFailed || streamFailed;
}

bool SoundcardWaveIn::Open(std::uint32_t rate, Completion done) {
  Close();
  error_.clear();
  const QAudioDevice d = Find(QAudioDevice::Input, wanted_, error_);
  if (!Usable(d, rate, error_)) return false;
  name_ = Description(d);
  source_ = Id(d);
  rate_ = rate;
  loop_ = std::make_unique<PulseLoop>();
  context_ = pa_context_new(loop_->Api(), "Glacitype");
  // No server started behind the user's back: with none running, Qt has
  // found no device before this point.
  if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      !Settle([this] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })) {
    if (error_.empty()) error_ = std::string("the sound server refuses: ") + pa_strerror(pa_context_errno(context_));
    Close();
    return false;
  }
  done_ = std::move(done);
  return true;
}

void SoundcardWaveIn::Prepare(WaveHeader& h) {
  if (context_) h.prepared = true;
}

void SoundcardWaveIn::Add(WaveHeader& h) {
  if (context_ && h.prepared && queue_.Push(h)) h.bytesRecorded = 0;
}

// Asks for fragments of a whole block.
void SoundcardWaveIn::Start() {
  if (!context_ || stream_) return;
  const pa_sample_spec format{PA_SAMPLE_S16LE, rate_, 1};
  stream_ = pa_stream_new(context_, "Glacitype capture", &format, nullptr);
  pa_buffer_attr attr{};
  attr.maxlength = kCaptureQueueBytes;
  attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = kBlockBytes;
  if (!stream_ ||
      pa_stream_connect_record(stream_, source_.c_str(), &attr, kCaptureFlags) < 0 ||
      !Settle([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; })) {
    if (error_.empty()) error_ = "the sound input cannot be started";
    Stop();
    return;
  }
  fill_ = 0;
  ArmPull();
}

// Due when the oldest queued buffer should be full.
void SoundcardWaveIn::ArmPull() {
  const WaveHeader* h = queue_.Front();
  const std::uint32_t left = h ? h->bufferLength - fill_ : kBlockBytes;
  const int ms = static_cast<int>(static_cast<double>(left) / kBytesPerMs);
  puller_.start(std::max(ms, kLeastPullMs));
}

// Lets the server's packets in, then moves what has been captured into the
// queued buffers, completing each as it fills.
void SoundcardWaveIn::Pull() {
  if (!stream_) return;
  loop_->Run(0);
  if (Failed()) {
    Fail();
    return;
  }
  const void* data = nullptr;
  std::size_t n = 0;
  while (stream_ && pa_stream_readable_size(stream_) > 0 && pa_stream_peek(stream_, &data, &n) == 0 && n > 0) {
    if (data) Take(static_cast<const char*>(data), n);  // no data: a hole the server left
    pa_stream_drop(stream_);
  }
  if (stream_) ArmPull();
}

void SoundcardWaveIn::Take(const char* data, std::size_t n) {
  while (n > 0) {
    WaveHeader* h = queue_.Front();
    if (!h) return;  // nowhere to go: lost
    const std::size_t part = std::min<std::size_t>(n, h->bufferLength - fill_);
    std::memcpy(reinterpret_cast<char*>(h->data) + fill_, data, part);
    fill_ += static_cast<std::uint32_t>(part);
    data += part;
    n -= part;
    if (fill_ == h->bufferLength) {
      queue_.Pop();
      h->bytesRecorded = fill_;
      fill_ = 0;
      if (done_) done_(*h);
    }
  }
}

void SoundcardWaveIn::Stop() {
  puller_.stop();
  if (!stream_) return;
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  loop_->Run(0);
}

// Capture stops for good (the receive displays stay still); the failure is
// reported from the event loop, never from inside a call on the device.
void SoundcardWaveIn::Fail() {
  Stop();
  QTimer::singleShot(0, &puller_, [this, why = error_] { ReportFailure(why); });
}

void SoundcardWaveIn::Reset() {
  if (!context_) return;
  Pull();  // take in what has arrived up to now
  Stop();
  if (WaveHeader* h = queue_.Front()) h->bytesRecorded = fill_;
  fill_ = 0;
  queue_.HandBackAll(done_);
}

void SoundcardWaveIn::Close() {
  Stop();
  while (queue_.Pop()) {
  }
  fill_ = 0;
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  loop_.reset();
}

// ---- output ----

// The stream's source: reads straight from the queued buffers.
class SoundcardWaveOut::Feeder : public QIODevice {
 public:
  explicit Feeder(SoundcardWaveOut& owner) : owner_(owner) {}
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override { return owner_.Read(data, max); }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  SoundcardWaveOut& owner_;
};

SoundcardWaveOut::SoundcardWaveOut(std::string device)
    : wanted_(std::move(device)), feeder_(std::make_unique<Feeder>(*this)) {
  completer_.setSingleShot(true);
  completer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&completer_, &QTimer::timeout, [this] { CompletePlayed(); });
  watchdog_.setSingleShot(true);
  QObject::connect(&watchdog_, &QTimer::timeout,
                   [this] { Fail("the sound output has played nothing for three block periods"); });
  // Unbuffered: the stream must not read ahead of what it asks for.
  feeder_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SoundcardWaveOut::~SoundcardWaveOut() { Close(); }

bool SoundcardWaveOut::Open(std::uint32_t rate, Completion done) {
  Close();
  error_.clear();
  device_ = Find(QAudioDevice::Output, wanted_, error_);
  if (!Usable(device_, rate, error_)) return false;
  name_ = Description(device_);
  format_ = Format(rate);
  done_ = std::move(done);
  paused_ = false;
  failed_ = false;
  open_ = true;
  StartStream();
  if (failed_) {
    Close();
    return false;
  }
  return true;
}

// Each stream gets a sink of its own, which starts with the oldest queued
// buffer from its start.
void SoundcardWaveOut::StartStream() {
  refilled_ = false;
  starting_ = true;
  sent_ = 0;
  offset_ = 0;
  inServer_ = 0;
  sink_ = std::make_unique<QAudioSink>(device_, format_);
  sink_->setBufferSize(kSinkBufferBytes);
  QObject::connect(sink_.get(), &QAudioSink::stateChanged, &completer_, [this] { StreamStateChanged(); });
  sink_->start(feeder_.get());
  const std::string failed = StreamError(sink_->error());
  if (!failed.empty()) Fail(failed);
}

// Drops what the server holds.
void SoundcardWaveOut::EndStream() {
  completer_.stop();
  watchdog_.stop();
  if (!sink_) return;
  QObject::disconnect(sink_.get(), nullptr, &completer_, nullptr);
  sink_->stop();
  sink_.reset();
}

void SoundcardWaveOut::StreamStateChanged() {
  if (sink_ && sink_->state() == QAudio::StoppedState) {
    const std::string failed = StreamError(sink_->error());
    if (!failed.empty()) Fail(failed);
  }
}

// Reported from the event loop, never from inside a call on the device, so
// the caller's own sequence (Tx ON raising PTT after the restart) is never
// cut in two.
void SoundcardWaveOut::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  error_ = why;
  completer_.stop();
  watchdog_.stop();
  QTimer::singleShot(0, &completer_, [this, why] { ReportFailure(why); });
}

bool SoundcardWaveOut::Working() {
  if (!open_) return false;
  if (sink_ && !failed_) return true;
  EndStream();
  QAudioSink probe(device_, format_);
  QIODevice* io = probe.start();
  const std::string failed = io ? StreamError(probe.error()) : "the sound output cannot be started";
  probe.stop();
  if (!failed.empty()) {
    error_ = failed;
    return false;
  }
  failed_ = false;
  error_.clear();
  if (!paused_) StartStream();
  return true;
}

std::int64_t SoundcardWaveOut::Read(char* data, std::int64_t max) {
  if (paused_ || failed_) return 0;
  std::int64_t copied = 0;
  while (copied < max) {
    WaveHeader* h = queue_.At(sent_);
    if (!h) break;
    const std::int64_t n = std::min<std::int64_t>(max - copied, h->bufferLength - offset_);
    std::memcpy(data + copied, reinterpret_cast<const char*>(h->data) + offset_, static_cast<std::size_t>(n));
    copied += n;
    offset_ += static_cast<std::uint32_t>(n);
    if (offset_ == h->bufferLength) {
      ++sent_;
      offset_ = 0;
    }
  }
  inServer_ += copied;
  if (copied > 0 && !completer_.isActive()) ArmCompleter();
  // Nothing to give: the stream stops asking until a buffer is queued.
  return copied;
}

// Completes, oldest first, every buffer whose last sample the server has
// taken from its queue, then looks again when the next one is due.
void SoundcardWaveOut::CompletePlayed() {
  if (!sink_ || paused_ || failed_) return;
  const std::int64_t waiting = std::max<std::int64_t>(0, sink_->bufferSize() - sink_->bytesFree());
  std::int64_t played = inServer_ - waiting;
  bool completed = false;
  while (!paused_ && sent_ > 0 && played >= queue_.Front()->bufferLength) {
    WaveHeader* h = queue_.Pop();
    --sent_;
    played -= h->bufferLength;
    inServer_ -= h->bufferLength;
    completed = true;
    if (done_) done_(*h);
  }
  if (completed) {
    starting_ = false;
    Watch();
  }
  if (!paused_ && inServer_ > 0) ArmCompleter();
}

// Due when the oldest buffer given to the server should have played, at
// the rate the stream plays.
void SoundcardWaveOut::ArmCompleter() {
  if (!sink_) return;
  const std::int64_t waiting = std::max<std::int64_t>(0, sink_->bufferSize() - sink_->bytesFree());
  const WaveHeader* front = queue_.Front();
  const std::int64_t left = front ? front->bufferLength - (inServer_ - waiting) : 0;
  const int ms = static_cast<int>(static_cast<double>(left) / kBytesPerMs);
  completer_.start(std::clamp(ms, kLeastCheckMs, kMostCheckMs));
}

// While the stream plays and buffers wait, one must complete within
// kOutputStallMs of the last.
void SoundcardWaveOut::Watch() {
  if (paused_ || failed_ || queue_.Empty())
    watchdog_.stop();
  else
    watchdog_.start(kOutputStallMs + (starting_ ? kStreamStartMs : 0));
}

void SoundcardWaveOut::Prepare(WaveHeader& h) {
  if (!open_) return;
  h.prepared = true;
  if (h.queued && paused_) refilled_ = true;
}

void SoundcardWaveOut::Write(WaveHeader& h) {
  if (!open_ || !h.prepared || !queue_.Push(h)) return;
  if (paused_ || failed_) return;
  if (!watchdog_.isActive()) Watch();
  // A stream that found nothing to play has stopped asking; new data wakes it.
  emit feeder_->readyRead();
}

// The server keeps what it holds, unplayed, until the restart.
void SoundcardWaveOut::Pause() {
  if (!open_ || paused_) return;
  paused_ = true;
  completer_.stop();
  watchdog_.stop();
  if (queue_.Empty()) {
    EndStream();  // nothing to hold: an idle station keeps no stream
    return;
  }
  if (sink_) sink_->suspend();
}

void SoundcardWaveOut::Restart() {
  if (!open_ || !paused_) return;
  paused_ = false;
  if (failed_) return;
  if (sink_ && !refilled_) {
    sink_->resume();
    if (inServer_ > 0) ArmCompleter();
  } else {
    EndStream();
    StartStream();
  }
  Watch();
}

void SoundcardWaveOut::Reset() {
  if (!open_) return;
  EndStream();
  if (!paused_ && !failed_) StartStream();
  sent_ = 0;
  offset_ = 0;
  inServer_ = 0;
  queue_.HandBackAll(done_);
}

void SoundcardWaveOut::Close() {
  EndStream();
  open_ = false;
  while (queue_.Pop()) {
  }
  sent_ = 0;
  offset_ = 0;
  inServer_ = 0;
}

}  // namespace glacitype::wave

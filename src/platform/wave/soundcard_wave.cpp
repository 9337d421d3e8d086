#include "platform/wave/soundcard_wave.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace glacitype::wave {
namespace {

// What the sound server holds beyond our queue: small, so the buffers heard
// are the buffers just completed, yet several server periods long so the
// stream never runs dry while the event loop is busy for a moment.
constexpr qsizetype kSinkBufferBytes = 2048;    // 93 ms at 11025 Hz
constexpr qsizetype kSourceBufferBytes = 8192;  // one block: capture wakes once a block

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

SoundcardWaveIn::SoundcardWaveIn(std::string device) : wanted_(std::move(device)) {}

SoundcardWaveIn::~SoundcardWaveIn() { Close(); }

bool SoundcardWaveIn::Open(std::uint32_t rate, Completion done) {
  Close();
  error_.clear();
  const QAudioDevice d = Find(QAudioDevice::Input, wanted_, error_);
  if (!Usable(d, rate, error_)) return false;
  name_ = Description(d);
  source_ = std::make_unique<QAudioSource>(d, Format(rate));
  source_->setBufferSize(kSourceBufferBytes);
  done_ = std::move(done);
  return true;
}

void SoundcardWaveIn::Prepare(WaveHeader& h) {
  if (source_) h.prepared = true;
}

void SoundcardWaveIn::Add(WaveHeader& h) {
  if (source_ && h.prepared && queue_.Push(h)) h.bytesRecorded = 0;
}

void SoundcardWaveIn::Start() {
  if (!source_ || started_) return;
  io_ = source_->start();
  const std::string failed = StreamError(source_->error());
  if (!io_ || !failed.empty()) {
    error_ = failed.empty() ? "the sound input cannot be started" : failed;
    source_->stop();
    io_ = nullptr;
    return;
  }
  started_ = true;
  fill_ = 0;
  QObject::connect(io_, &QIODevice::readyRead, io_, [this] { Pull(); });
}

// Moves what the server has captured into the queued buffers, completing
// each as it fills.
void SoundcardWaveIn::Pull() {
  std::array<char, 4096> discard;
  while (started_ && io_) {
    WaveHeader* h = queue_.Front();
    qint64 got;
    if (!h) {
      got = io_->read(discard.data(), static_cast<qint64>(discard.size()));  // nowhere to go: lost
    } else {
      char* to = reinterpret_cast<char*>(h->data) + fill_;
      got = io_->read(to, static_cast<qint64>(h->bufferLength - fill_));
      if (got > 0) fill_ += static_cast<std::uint32_t>(got);
      if (fill_ == h->bufferLength) {
        queue_.Pop();
        h->bytesRecorded = fill_;
        fill_ = 0;
        if (done_) done_(*h);
        continue;
      }
    }
    if (got <= 0) break;
  }
}

void SoundcardWaveIn::Stop() {
  if (started_) {
    if (io_) QObject::disconnect(io_, nullptr, nullptr, nullptr);
    source_->stop();
  }
  io_ = nullptr;
  started_ = false;
}

void SoundcardWaveIn::Reset() {
  if (!source_) return;
  if (started_) Pull();  // take in what has arrived up to now
  Stop();
  if (WaveHeader* h = queue_.Front()) h->bytesRecorded = fill_;
  fill_ = 0;
  queue_.HandBackAll(done_);
}

void SoundcardWaveIn::Close() {
  if (source_) Stop();
  while (queue_.Pop()) {
  }
  fill_ = 0;
  source_.reset();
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
  completer_.setInterval(0);
  QObject::connect(&completer_, &QTimer::timeout, [this] { CompletePlayed(); });
  // Unbuffered: the stream must not read ahead of what it asks for, so a
  // buffer refilled in place while paused is heard as refilled.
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
  open_ = true;
  StartStream();
  error_ = StreamError(sink_->error());
  if (!error_.empty()) {
    Close();
    return false;
  }
  return true;
}

// Each stream gets a sink of its own: a sink stopped with samples still in
// the server does not ask for data again when it is started anew.
void SoundcardWaveOut::StartStream() {
  sink_ = std::make_unique<QAudioSink>(device_, format_);
  sink_->setBufferSize(kSinkBufferBytes);
  sink_->start(feeder_.get());
}

// Ends the stream, taking back what the server held but had not played
// yet, so that nothing stale is heard when the stream starts again. The
// take-back reaches into buffers wholly sent but not yet completed; only
// what belonged to buffers already completed is lost.
void SoundcardWaveOut::StopStream() {
  if (!sink_) return;
  std::int64_t back = std::max<qsizetype>(0, sink_->bufferSize() - sink_->bytesFree()) & ~qsizetype{1};
  while (back > 0) {
    if (back <= offset_) {
      offset_ -= static_cast<std::uint32_t>(back);
      break;
    }
    back -= offset_;
    offset_ = 0;
    if (sent_ == 0) break;
    --sent_;  // its completion is not due any more
    offset_ = queue_.At(sent_)->bufferLength;
  }
  sink_->stop();
  sink_.reset();
}

std::int64_t SoundcardWaveOut::Read(char* data, std::int64_t max) {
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
      completer_.start();
    }
  }
  // Nothing to give: the stream idles until a buffer is queued.
  return copied;
}

void SoundcardWaveOut::CompletePlayed() {
  while (sent_ > 0) {
    WaveHeader* h = queue_.Pop();
    --sent_;
    if (done_) done_(*h);
  }
}

void SoundcardWaveOut::Prepare(WaveHeader& h) {
  if (open_) h.prepared = true;
}

void SoundcardWaveOut::Write(WaveHeader& h) {
  if (!open_ || !h.prepared || !queue_.Push(h)) return;
  // A stream that found nothing to play has stopped asking; new data wakes it.
  if (sink_ && sink_->state() == QAudio::IdleState) emit feeder_->readyRead();
}

void SoundcardWaveOut::Pause() {
  if (!open_ || paused_) return;
  paused_ = true;
  // A suspended stream still costs the idle station its timing updates, and
  // it would replay what the server held before the pause: end it instead.
  StopStream();
}

void SoundcardWaveOut::Restart() {
  if (!open_ || !paused_) return;
  paused_ = false;
  StartStream();
}

void SoundcardWaveOut::Reset() {
  if (!open_) return;
  completer_.stop();
  StopStream();  // drops what the server still holds
  sent_ = 0;
  offset_ = 0;
  if (!paused_) StartStream();
  queue_.HandBackAll(done_);
}

void SoundcardWaveOut::Close() {
  completer_.stop();
  StopStream();
  open_ = false;
  while (queue_.Pop()) {
  }
  sent_ = 0;
  offset_ = 0;
}

}  // namespace glacitype::wave

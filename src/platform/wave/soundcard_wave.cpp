#include "platform/wave/soundcard_wave.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <pulse/pulseaudio.h>

#include "common/audio_block.h"

namespace glacitype::wave {
namespace {

constexpr double kBytesPerMs = 2.0 * kSampleRate / 1000.0;
constexpr int kStartMs = 5000;  // for the server to set up a stream
constexpr int kAskMs = 200;     // for it to say where playback is

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Kind(bool input) { return input ? "input" : "output"; }

// The device named by `wanted`: its exact name first, then the first whose
// description or name contains `wanted`, ignoring case. Empty `wanted` is
// the default device. Null, with `error` set, when there is none.
const AudioDevice* Find(const std::vector<AudioDevice>& all, bool input, const std::string& wanted,
                        std::string& error) {
  const std::string kind = Kind(input);
  const auto first = [&](const auto& matches) -> const AudioDevice* {
    const auto d = std::find_if(all.begin(), all.end(), [&](const AudioDevice& d) { return d.input == input && matches(d); });
    return d == all.end() ? nullptr : &*d;
  };
  if (wanted.empty()) {
    const AudioDevice* d = first([](const AudioDevice& d) { return d.isDefault; });
    if (!d) error = "no sound " + kind + " device (is a sound server running?)";
    return d;
  }
  if (const AudioDevice* d = first([&](const AudioDevice& d) { return d.id == wanted; })) return d;
  const std::string w = Lower(wanted);
  const AudioDevice* d = first([&](const AudioDevice& d) {
    return Lower(d.description).find(w) != std::string::npos || Lower(d.id).find(w) != std::string::npos;
  });
  if (!d) error = "no sound " + kind + " device matches \"" + wanted + "\"";
  return d;
}

// Connects `client` and finds the device; false, with `error` set, when
// either fails.
bool Reach(PulseClient& client, bool input, const std::string& wanted, std::string& id, std::string& name,
           std::string& error) {
  if (!client.Connect()) {
    error = "no sound " + Kind(input) + " device (is a sound server running?): " + client.Error();
    return false;
  }
  const std::vector<AudioDevice> all = client.Devices();
  const AudioDevice* d = Find(all, input, wanted, error);
  if (!d) return false;
  id = d->id;
  name = d->description;
  return true;
}

// A stream goes to the device it was opened on or nowhere: one whose
// device goes away ends with a warning, rather than moving to whatever
// device the server picks (for playback, perhaps the computer's speakers
// while the transmitter is keyed). Capture lets the server set the
// source's latency to the whole-block fragments it asks for; playback sets
// its own below.
constexpr auto kPlayFlags = PA_STREAM_DONT_MOVE;
constexpr auto kCaptureFlags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);

bool StreamGood(pa_stream* s) { return s && PA_STREAM_IS_GOOD(pa_stream_get_state(s)); }

// Ends a stream, at once: what the server held of it is dropped.
void Disconnect(PulseClient& client, pa_stream*& s) {
  if (!s) return;
  pa_stream_disconnect(s);
  pa_stream_unref(s);
  s = nullptr;
  client.Loop().Run(0);
}

}  // namespace

std::vector<AudioDevice> AudioDevices() {
  PulseClient client;
  return client.Connect() ? client.Devices() : std::vector<AudioDevice>{};
}

std::vector<std::string> ListAudioDevices() {
  std::vector<std::string> lines;
  for (const AudioDevice& d : AudioDevices())
    lines.push_back(std::string(d.input ? "input" : "output") + ": " + d.description + " [" + d.id + "]" +
                    (d.isDefault ? " (default)" : ""));
  return lines;
}

// ---- input ----

namespace {

// What the server may hold for us while the window thread is busy:
// 16 blocks, 6 s.
constexpr std::uint32_t kCaptureQueueBytes = 16 * kBlockBytes;
// The server hands a fragment over up to a period of the source after it was
// captured (5 to 10 ms behind a reader asking for 10 ms): looking this much
// after a buffer should be full finds it full at the first look, so a block
// costs one wake-up, and a receive display 30 ms later is not seen.
constexpr int kPullLateMs = 30;

}  // namespace

SoundcardWaveIn::SoundcardWaveIn(std::string device) : wanted_(std::move(device)) {
  puller_.setSingleShot(true);
  puller_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&puller_, &QTimer::timeout, [this] { Pull(); });
}

SoundcardWaveIn::~SoundcardWaveIn() { Close(); }

// Whether the connection or the stream has failed; Error() then says why.
bool SoundcardWaveIn::Failed() {
  const bool failed = !client_->Good() || (stream_ && !StreamGood(stream_));
  if (failed && error_.empty()) error_ = "the sound input failed: " + client_->Error();
  return failed;
}

bool SoundcardWaveIn::Open(std::uint32_t rate, Completion done) {
  Close();
  error_.clear();
  client_ = std::make_unique<PulseClient>();
  if (!Reach(*client_, true, wanted_, source_, name_, error_)) {
    Close();
    return false;
  }
  rate_ = rate;
  done_ = std::move(done);
  return true;
}

void SoundcardWaveIn::Prepare(WaveHeader& h) {
  if (client_) h.prepared = true;
}

void SoundcardWaveIn::Add(WaveHeader& h) {
  if (client_ && h.prepared && queue_.Push(h)) h.bytesRecorded = 0;
}

// Asks for fragments of a whole block.
void SoundcardWaveIn::Start() {
  if (!client_ || stream_) return;
  const pa_sample_spec format{PA_SAMPLE_S16LE, rate_, 1};
  stream_ = pa_stream_new(client_->Context(), "Glacitype capture", &format, nullptr);
  pa_buffer_attr attr{};
  attr.maxlength = kCaptureQueueBytes;
  attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = kBlockBytes;
  if (!stream_ || pa_stream_connect_record(stream_, source_.c_str(), &attr, kCaptureFlags) < 0 ||
      !client_->Settle([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }, kStartMs)) {
    if (error_.empty()) error_ = "the sound input cannot be started: " + client_->Error();
    Stop();
    return;
  }
  fill_ = 0;
  ArmPull();
}

// Due a little after the oldest queued buffer should be full.
void SoundcardWaveIn::ArmPull() {
  const WaveHeader* h = queue_.Front();
  const std::uint32_t left = h ? h->bufferLength - fill_ : kBlockBytes;
  puller_.start(static_cast<int>(static_cast<double>(left) / kBytesPerMs) + kPullLateMs);
}

// Lets the server's packets in, then moves what has been captured into the
// queued buffers, completing each as it fills.
void SoundcardWaveIn::Pull() {
  if (!stream_) return;
  client_->Loop().Run(0);
  if (Failed()) {
    Fail();
    return;
  }
  const void* data = nullptr;
  std::size_t n = 0;
  // A peek of an empty stream gives nothing; no separate look at its size.
  while (stream_ && pa_stream_peek(stream_, &data, &n) == 0 && n > 0) {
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
  Disconnect(*client_, stream_);
}

// Capture stops for good (the receive displays stay still); the failure is
// reported from the event loop, never from inside a call on the device.
void SoundcardWaveIn::Fail() {
  Stop();
  QTimer::singleShot(0, &puller_, [this, why = error_] { ReportFailure(why); });
}

void SoundcardWaveIn::Reset() {
  if (!client_) return;
  Pull();  // take in what has arrived up to now
  Stop();
  if (WaveHeader* h = queue_.Front()) h->bytesRecorded = fill_;
  fill_ = 0;
  queue_.HandBackAll(done_);
}

void SoundcardWaveIn::Close() {
  if (client_) Stop();
  while (queue_.Pop()) {
  }
  fill_ = 0;
  client_.reset();
}

// ---- output ----

namespace {

// The server's buffer: room for the two blocks of the refill cycle (it is
// never given more), with a stream that starts on a whole block. The
// server drives the sound card at the buffer's target less two requests:
// about 20 ms between taking a sample and it being heard, so a buffer
// completes about when its last sample is heard, and the card is not
// driven at a latency that costs the server many wake-ups.
constexpr std::uint32_t kPlayQueueBytes = 4 * kBlockBytes;
constexpr std::uint32_t kPlayRequestBytes = kBlockBytes;
constexpr std::uint32_t kPlayTargetBytes = 2 * kPlayRequestBytes + 448;
constexpr std::uint32_t kPlayStartBytes = kBlockBytes;
constexpr int kLeastCheckMs = 5;    // between looks at where playback is
constexpr int kMostCheckMs = 1000;
// A sound server that has been idle may take a second or two to start the
// first stream: the watchdog allows a new stream this long on top.
constexpr int kStreamStartMs = 2000;

}  // namespace

SoundcardWaveOut::SoundcardWaveOut(std::string device) : wanted_(std::move(device)) {
  completer_.setSingleShot(true);
  completer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&completer_, &QTimer::timeout, [this] { CompletePlayed(); });
  watchdog_.setSingleShot(true);
  QObject::connect(&watchdog_, &QTimer::timeout,
                   [this] { Fail("the sound output has played nothing for three block periods"); });
}

SoundcardWaveOut::~SoundcardWaveOut() { Close(); }

bool SoundcardWaveOut::Connect() {
  client_ = std::make_unique<PulseClient>();
  return Reach(*client_, false, wanted_, sink_, name_, error_);
}

bool SoundcardWaveOut::Open(std::uint32_t rate, Completion done) {
  Close();
  error_.clear();
  rate_ = rate;
  paused_ = false;
  failed_ = false;
  if (!Connect() || !StartStream()) {
    Close();
    return false;
  }
  done_ = std::move(done);
  open_ = true;
  return true;
}

// A stream of its own, which starts with the oldest queued buffer from its
// start; false, with Error() saying why, when the server refuses it.
bool SoundcardWaveOut::StartStream() {
  refilled_ = false;
  starting_ = true;
  sent_ = 0;
  inServer_ = 0;
  given_ = 0;
  played_ = 0;
  const pa_sample_spec format{PA_SAMPLE_S16LE, rate_, 1};
  stream_ = pa_stream_new(client_->Context(), "Glacitype playback", &format, nullptr);
  pa_buffer_attr attr{};
  attr.maxlength = kPlayQueueBytes;
  attr.tlength = kPlayTargetBytes;
  attr.prebuf = kPlayStartBytes;
  attr.minreq = kPlayRequestBytes;
  attr.fragsize = static_cast<std::uint32_t>(-1);
  if (!stream_ || pa_stream_connect_playback(stream_, sink_.c_str(), &attr, kPlayFlags, nullptr, nullptr) < 0 ||
      !client_->Settle([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }, kStartMs)) {
    error_ = "the sound output cannot be started: " + client_->Error();
    EndStream();
    return false;
  }
  Feed();
  return true;
}

// Drops what the server holds.
void SoundcardWaveOut::EndStream() {
  completer_.stop();
  watchdog_.stop();
  if (client_) Disconnect(*client_, stream_);
}

// Gives the server every queued buffer it does not have yet, whole.
void SoundcardWaveOut::Feed() {
  if (!stream_ || paused_ || failed_) return;
  bool gave = false;
  while (WaveHeader* h = queue_.At(sent_)) {
    if (pa_stream_write(stream_, h->data, h->bufferLength, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      Fail("the sound output failed: " + client_->Error());
      return;
    }
    ++sent_;
    inServer_ += h->bufferLength;
    given_ += h->bufferLength;
    gave = true;
  }
  if (!gave) return;
  client_->Loop().Run(0);  // on its way now
  if (!completer_.isActive()) ArmCompleter();
}

// How far the server has taken the buffers not yet completed: asks it.
// False when it does not say.
bool SoundcardWaveOut::AskPlayed() {
  pa_operation* op = pa_stream_update_timing_info(stream_, nullptr, nullptr);
  const bool answered =
      op && client_->Settle([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, kAskMs) &&
      pa_operation_get_state(op) == PA_OPERATION_DONE;
  Drop(op);
  const pa_timing_info* t = answered ? pa_stream_get_timing_info(stream_) : nullptr;
  if (!t || t->read_index_corrupt) return false;
  played_ = t->read_index - (given_ - inServer_);
  return true;
}

// Completes, oldest first, every buffer whose last sample the server has
// taken, then looks again when the next one is due.
void SoundcardWaveOut::CompletePlayed() {
  if (!stream_ || paused_ || failed_) return;
  if (!AskPlayed()) {
    if (!client_->Good() || !StreamGood(stream_)) {
      Fail("the sound output failed: " + client_->Error());
      return;
    }
  }
  bool completed = false;
  while (!paused_ && sent_ > 0 && played_ >= queue_.Front()->bufferLength) {
    WaveHeader* h = queue_.Pop();
    --sent_;
    played_ -= h->bufferLength;
    inServer_ -= h->bufferLength;
    completed = true;
    if (done_) done_(*h);  // may queue it again, which gives it to the server
  }
  if (completed) {
    starting_ = false;
    Watch();
  }
  if (!paused_ && stream_ && inServer_ > 0 && !completer_.isActive()) ArmCompleter();
}

// Due when the oldest buffer given to the server should have been taken,
// at the rate the stream plays.
void SoundcardWaveOut::ArmCompleter() {
  const WaveHeader* front = queue_.Front();
  const std::int64_t left = front ? front->bufferLength - played_ : 0;
  const int ms = static_cast<int>(static_cast<double>(left) / kBytesPerMs) + 1;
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
  if (stream_ && !failed_) return true;
  EndStream();
  if (!client_->Good() && !Connect()) return false;
  if (!StartStream()) return false;
  failed_ = false;
  error_.clear();
  if (paused_) EndStream();
  return true;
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
  Feed();
}

void SoundcardWaveOut::Cork(bool hold) {
  Drop(pa_stream_cork(stream_, hold ? 1 : 0, nullptr, nullptr));
  client_->Loop().Run(0);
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
  if (stream_) Cork(true);
}

void SoundcardWaveOut::Restart() {
  if (!open_ || !paused_) return;
  paused_ = false;
  if (failed_) return;
  if (stream_ && !refilled_) {
    Cork(false);
    Feed();  // what was queued while paused
    if (inServer_ > 0 && !completer_.isActive()) ArmCompleter();
  } else {
    EndStream();
    if (!StartStream()) Fail(error_);
  }
  Watch();
}

void SoundcardWaveOut::Reset() {
  if (!open_) return;
  EndStream();
  sent_ = 0;
  inServer_ = 0;
  queue_.HandBackAll(done_);
  if (!paused_ && !failed_ && !StartStream()) Fail(error_);
}

void SoundcardWaveOut::Close() {
  EndStream();
  client_.reset();
  open_ = false;
  while (queue_.Pop()) {
  }
  sent_ = 0;
  inServer_ = 0;
}

}  // namespace glacitype::wave

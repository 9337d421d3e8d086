/*
 * Records calls and moves buffers between a queue and the owner, with nothing happening by itself.
 * The overridden device calls log first and check the state afterwards, so a call that the device
 * ignores still appears in the history. A buffer must be prepared while the device is open before
 * Add or Write queues it. It then leaves through CompleteNext or Reset, and both end in Complete,
 * which logs Done and calls the owner.
 */
#include "platform/wave/virtual_wave.h"

#include <algorithm>

namespace glacitype::wave {
namespace {

std::int32_t BufferOf(const WaveHeader& h) { return static_cast<std::int32_t>(h.user); }

}  // namespace

std::size_t WaveCallLog::Count(WaveCall call) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [call](const WaveEvent& e) { return e.call == call; }));
}

std::size_t WaveCallLog::Count(WaveCall call, std::int32_t buffer) const {
  return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), WaveEvent{call, buffer}));
}

// ---- shared ----

bool VirtualDevice::OpenDevice(std::uint32_t rate, Completion done) {
  Log(WaveCall::Open);
  // The text is used up by one Open, so the Open after it goes through.
  if (!failOpen_.empty()) {
    error_ = failOpen_;
    failOpen_.clear();
    return false;
  }
  error_.clear();
  rate_ = rate;
  done_ = std::move(done);
  open_ = true;
  return true;
}

void VirtualDevice::PrepareBuffer(WaveHeader& h) {
  Log(WaveCall::Prepare, BufferOf(h));
  if (open_) h.prepared = true;
}

void VirtualDevice::HandBack() {
  // The lambda goes through Complete instead of passing done_ itself, so that each buffer handed
  // back is logged as Done.
  queue_.HandBackAll([this](WaveHeader& h) { Complete(h); });
}

void VirtualDevice::Complete(WaveHeader& h) {
  Log(WaveCall::Done, BufferOf(h));
  if (done_) done_(h);
}

void VirtualDevice::CloseDevice() {
  Log(WaveCall::Close);
  while (queue_.Pop()) {
  }
  open_ = false;
}

// ---- input ----

bool VirtualWaveIn::Open(std::uint32_t rate, Completion done) {
  started_ = false;
  return OpenDevice(rate, std::move(done));
}

void VirtualWaveIn::Add(WaveHeader& h) {
  Log(WaveCall::Add, BufferOf(h));
  // The count is cleared only when Push takes the buffer: adding one that is already queued must
  // not wipe what FillPartial recorded in it.
  if (open_ && h.prepared && queue_.Push(h)) h.bytesRecorded = 0;
}

void VirtualWaveIn::Start() {
  Log(WaveCall::Start);
  if (open_) started_ = true;
}

void VirtualWaveIn::Reset() {
  Log(WaveCall::Reset);
  if (!open_) return;
  // Cleared before the hand-back, so buffers added again by a completion wait for the next Start.
  started_ = false;
  HandBack();
}

void VirtualWaveIn::Close() {
  CloseDevice();
  started_ = false;
}

void VirtualWaveIn::Fail(const std::string& why) {
  started_ = false;
  error_ = why;
  ReportFailure(why);
}

std::size_t VirtualWaveIn::Fill(WaveHeader& h, const std::int16_t* samples, std::size_t n) {
  const std::size_t room = h.bufferLength / sizeof(std::int16_t);
  const std::size_t count = std::min(n, room);
  // With n = 0 the samples pointer is not touched. An 8192-byte buffer has room for 4096 samples,
  // so n = 5000 copies 4096.
  if (count) std::copy_n(samples, count, h.data);
  h.bytesRecorded = static_cast<std::uint32_t>(count * sizeof(std::int16_t));
  return count;
}

bool VirtualWaveIn::CompleteNext(const std::int16_t* samples, std::size_t n) {
  if (!open_ || !started_ || queue_.Empty()) return false;
  WaveHeader* h = queue_.Pop();
  Fill(*h, samples, n);
  Complete(*h);
  return true;
}

bool VirtualWaveIn::FillPartial(const std::int16_t* samples, std::size_t n) {
  if (!open_ || !started_ || queue_.Empty()) return false;
  // Each call writes from the start of the buffer and replaces the earlier part, it does not
  // append.
  Fill(*queue_.Front(), samples, n);
  return true;
}

// ---- output ----

bool VirtualWaveOut::Open(std::uint32_t rate, Completion done) {
  paused_ = false;
  failed_ = false;
  return OpenDevice(rate, std::move(done));
}

void VirtualWaveOut::Write(WaveHeader& h) {
  Log(WaveCall::Write, BufferOf(h));
  if (open_ && h.prepared) queue_.Push(h);
}

void VirtualWaveOut::Pause() {
  Log(WaveCall::Pause);
  if (open_) paused_ = true;
}

void VirtualWaveOut::Restart() {
  Log(WaveCall::Restart);
  if (open_) paused_ = false;
}

void VirtualWaveOut::Reset() {
  Log(WaveCall::Reset);
  if (open_) HandBack();
}

void VirtualWaveOut::Close() { CloseDevice(); }

void VirtualWaveOut::Fail(const std::string& why) {
  // Queued buffers stay queued and the device stays open, so Reset can still hand them back.
  failed_ = true;
  error_ = why;
  ReportFailure(why);
}

bool VirtualWaveOut::CompleteNext() {
  if (!open_ || paused_ || failed_ || queue_.Empty()) return false;
  WaveHeader* h = queue_.Pop();
  // The whole bufferLength is taken, and before Complete, because the owner may refill the buffer
  // in its completion.
  played_.insert(played_.end(), h->data, h->data + h->bufferLength / sizeof(std::int16_t));
  Complete(*h);
  return true;
}

}  // namespace glacitype::wave

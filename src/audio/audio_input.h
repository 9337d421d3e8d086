// Double-buffered capture: two capture buffers alternate in the input
// device; each full one is copied into CaptureBlock, queued again at once,
// and BlockReady is raised for the receive poll. A block that completes
// while the one before still waits for the poll (the sound server at times
// hands over two in one go) has the waiting one analysed first, so no
// captured block is lost. The buffers a reset hands back are not captured
// blocks: they overwrite CaptureBlock as before.
#pragma once

#include <functional>

#include "common/audio_block.h"
#include "common/station.h"
#include "platform/wave/wave_buffers.h"

namespace glacitype {

class AudioInput {
 public:
  AudioInput(wave::WaveInDevice& device, Station& station);

  // Opens the device and starts capture. False when the device could not be
  // opened or started (the device's Error() says why); capture then simply
  // never runs.
  bool OpenAudioInput(std::uint32_t rate);
  void QueueCaptureBuffers();
  void OnCaptureBufferFull(wave::WaveHeader& header);
  void Reset();                       // waveInReset
  void Start() { device_.Start(); }   // waveInStart
  void CloseAudioInput();
  // Called, from the event loop, when capture stops for good while started.
  void SetFailureHandler(wave::Failure failed) { device_.SetFailureHandler(std::move(failed)); }

  const AudioBlock& CaptureBlock() const { return captureBlock_; }
  // Called after BlockReady has been raised, so the poll can be armed.
  void SetBlockReadyHandler(std::function<void()> handler) { onBlockReady_ = std::move(handler); }
  // Runs the receive step on the block that still waits, when another
  // completes; it must leave BlockReady 0 once the step has run.
  void SetWaitingStep(std::function<void()> step) { waitingStep_ = std::move(step); }

 private:
  wave::WaveInDevice& device_;
  Station& station_;
  wave::WaveBuffers buffers_;
  AudioBlock captureBlock_{};
  std::function<void()> onBlockReady_;
  std::function<void()> waitingStep_;
  bool resetting_ = false;  // the completions are the reset's hand-back
};

}  // namespace glacitype

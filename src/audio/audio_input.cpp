#include "audio/audio_input.h"

#include <algorithm>

namespace glacitype {

AudioInput::AudioInput(wave::WaveInDevice& device, Station& station)
    : device_(device), station_(station) {}

bool AudioInput::OpenAudioInput(std::uint32_t rate) {
  const bool opened = device_.Open(rate, [this](wave::WaveHeader& h) { OnCaptureBufferFull(h); });
  QueueCaptureBuffers();
  device_.Start();
  return opened && device_.Error().empty();
}

void AudioInput::QueueCaptureBuffers() {
  for (auto& h : buffers_.headers) {
    device_.Prepare(h);
    device_.Add(h);
  }
}

void AudioInput::OnCaptureBufferFull(wave::WaveHeader& header) {
  wave::WaveHeader& h = buffers_.headers[header.user & 1];
  if (station_.BlockReady && !resetting_ && waitingStep_) waitingStep_();
  // Always the whole buffer, whatever bytesRecorded says: a buffer handed
  // back by a reset keeps the rest of its previous fill.
  std::copy_n(h.data, kBlockSamples, captureBlock_.begin());
  device_.Prepare(h);
  device_.Add(h);
  station_.BlockReady = 1;
  if (onBlockReady_) onBlockReady_();
}

void AudioInput::Reset() {
  resetting_ = true;
  device_.Reset();
  resetting_ = false;
}

void AudioInput::CloseAudioInput() {
  Reset();
  device_.Close();
}

}  // namespace glacitype

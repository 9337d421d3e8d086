#include "audio/audio_output.h"

#include <algorithm>

namespace glacitype {

AudioOutput::AudioOutput(wave::WaveOutDevice& device, Station& station)
    : device_(device), station_(station) {}

bool AudioOutput::OpenAudioOutput(std::uint32_t rate) {
  const bool opened = device_.Open(rate, [this](wave::WaveHeader& h) { OnPlaybackBufferDone(h); });
  device_.Pause();
  return opened;
}

void AudioOutput::PrimeOutputBuffers() {
  // A buffer still queued from the last transmission stays queued once
  // (the device refuses to queue it twice) and is silenced in place.
  for (auto& h : buffers_.headers) {
    device_.Prepare(h);
    std::fill_n(h.data, kBlockSamples, std::int16_t{0});
    device_.Write(h);
  }
}

void AudioOutput::OnPlaybackBufferDone(wave::WaveHeader& header) {
  if (station_.TransmitActive && refill_) refill_(header.user & 1);
}

void AudioOutput::CloseAudioOutput() {
  device_.Reset();
  device_.Close();
}

}  // namespace glacitype

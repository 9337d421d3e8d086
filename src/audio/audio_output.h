// Double-buffered playback: opened paused; at "Tx ON" two silent buffers are
// queued and, while TransmitActive is 1, every played buffer goes to the
// refill, which fills it with the next AudioBlock and writes it back.
#pragma once

#include <array>
#include <functional>

#include "common/audio_block.h"
#include "common/station.h"
#include "platform/wave/wave_device.h"

namespace glacitype {

class AudioOutput {
 public:
  using Refill = std::function<void(std::uint32_t index)>;

  AudioOutput(wave::WaveOutDevice& device, Station& station);

  // Opens the device and leaves it paused with no buffer queued. False when
  // the device could not be opened (its Error() says why).
  bool OpenAudioOutput(std::uint32_t rate);
  void PrimeOutputBuffers();
  void OnPlaybackBufferDone(wave::WaveHeader& header);
  void Pause() { device_.Pause(); }       // waveOutPause
  void Restart() { device_.Restart(); }   // waveOutRestart
  void CloseAudioOutput();

  // The refill's access to buffer `index`: prepare, fill, write.
  void Prepare(std::uint32_t index) { device_.Prepare(headers_[index & 1]); }
  std::int16_t* Buffer(std::uint32_t index) { return headers_[index & 1].data; }
  void Write(std::uint32_t index) { device_.Write(headers_[index & 1]); }

  void SetRefill(Refill refill) { refill_ = std::move(refill); }

 private:
  wave::WaveOutDevice& device_;
  Station& station_;
  std::array<std::int16_t, 2 * kBlockSamples> memory_{};
  std::array<wave::WaveHeader, 2> headers_{};
  Refill refill_;
};

}  // namespace glacitype

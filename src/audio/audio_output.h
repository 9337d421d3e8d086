// Double-buffered playback: opened paused; at "Tx ON" two silent buffers are
// queued and, while TransmitActive is 1, every played buffer goes to the
// refill, which fills it with the next AudioBlock and writes it back.
// Nothing transmits without proof of progress: the device says whether it
// can play, and reports when it stops playing.
#pragma once

#include <functional>
#include <string>

#include "common/audio_block.h"
#include "common/station.h"
#include "platform/wave/wave_buffers.h"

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
  void Prepare(std::uint32_t index) { device_.Prepare(buffers_.headers[index & 1]); }
  std::int16_t* Buffer(std::uint32_t index) { return buffers_.headers[index & 1].data; }
  void Write(std::uint32_t index) { device_.Write(buffers_.headers[index & 1]); }

  void SetRefill(Refill refill) { refill_ = std::move(refill); }

  // Whether the output can play now; Problem() says why not.
  bool Working() { return device_.Working(); }
  std::string Problem() const { return device_.Error().empty() ? "it is not open" : device_.Error(); }
  // Told, from the event loop, when the output stops playing, with why.
  void SetFailureHandler(wave::Failure failed) { device_.SetFailureHandler(std::move(failed)); }

 private:
  wave::WaveOutDevice& device_;
  Station& station_;
  wave::WaveBuffers buffers_;
  Refill refill_;
};

}  // namespace glacitype

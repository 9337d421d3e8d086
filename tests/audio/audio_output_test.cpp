#include "audio/audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/wave/virtual_wave.h"

namespace glacitype {
namespace {

using wave::VirtualWaveOut;
using wave::WaveCall;

// Stands in for the transmit sequencer: every refill writes the next block
// of a constant value (1, 2, 3, ...), so the played samples show which
// refill they came from.
class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output.SetRefill([this](std::uint32_t index) {
      ++refills;
      output.Prepare(index);
      std::fill_n(output.Buffer(index), kBlockSamples, static_cast<std::int16_t>(refills));
      output.Write(index);
    });
    ASSERT_TRUE(output.OpenAudioOutput(kSampleRate));
  }
  // "Tx ON" as far as playback is concerned.
  void TxOn() {
    station.TransmitActive = 1;
    output.PrimeOutputBuffers();
    output.Restart();
  }
  void TxOff() {
    station.TransmitActive = 0;
    output.Pause();
  }
  // The constant value of played block `block`.
  std::int16_t PlayedBlock(std::size_t block) const {
    const auto& p = device.played();
    const auto first = p.begin() + static_cast<std::ptrdiff_t>(block * kBlockSamples);
    const bool constant = std::all_of(first, first + kBlockSamples, [&](std::int16_t s) { return s == *first; });
    return constant ? *first : std::int16_t{-1};
  }

  VirtualWaveOut device;
  Station station;
  AudioOutput output{device, station};
  int refills = 0;
};

TEST_F(AudioOutputTest, OpensPausedWithNothingQueued) {
  EXPECT_EQ(device.Rate(), kSampleRate);
  EXPECT_TRUE(device.Paused());
  EXPECT_EQ(device.Queued(), 0u);
  EXPECT_FALSE(device.CompleteNext());
}

TEST_F(AudioOutputTest, TwoSilentBlocksPlayBeforeTheFirstRefill) {
  TxOn();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(device.CompleteNext());
  ASSERT_EQ(device.played().size(), 5 * kBlockSamples);
  const std::vector<std::int16_t> expected{0, 0, 1, 2, 3};
  for (std::size_t b = 0; b < expected.size(); ++b) EXPECT_EQ(PlayedBlock(b), expected[b]) << "block " << b;
  EXPECT_EQ(device.Queued(), 2u);  // the cycle keeps both buffers going
}

TEST_F(AudioOutputTest, PrimingWhileBuffersAreStillQueuedQueuesEachOnceAndSilent) {
  TxOn();
  ASSERT_TRUE(device.CompleteNext());
  ASSERT_TRUE(device.CompleteNext());  // both buffers now hold refilled tone
  TxOff();
  ASSERT_EQ(device.Queued(), 2u);

  TxOn();
  EXPECT_EQ(device.Queued(), 2u);
  device.ClearPlayed();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(device.CompleteNext());
  EXPECT_EQ(PlayedBlock(0), 0);
  EXPECT_EQ(PlayedBlock(1), 0);
  EXPECT_EQ(PlayedBlock(2), 3);  // the first refill of this transmission
  EXPECT_EQ(device.Queued(), 2u);
}

TEST_F(AudioOutputTest, CompletionAfterTransmitActiveClearsIsNotRefilled) {
  TxOn();
  station.TransmitActive = 0;  // "Tx OFF" has begun; the pause has not come yet
  ASSERT_TRUE(device.CompleteNext());
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(device.Queued(), 1u);
  EXPECT_EQ(device.Count(WaveCall::Write, 0), 1u);  // only the priming write
  output.Pause();
  EXPECT_FALSE(device.CompleteNext());
}

TEST_F(AudioOutputTest, ResetHandsQueuedBuffersBackWithoutPlayingThem) {
  TxOn();
  station.TransmitActive = 0;
  output.CloseAudioOutput();
  EXPECT_EQ(device.Count(WaveCall::Done), 2u);
  EXPECT_TRUE(device.played().empty());
  EXPECT_EQ(device.Queued(), 0u);
  EXPECT_FALSE(device.IsOpen());
}

}  // namespace
}  // namespace glacitype

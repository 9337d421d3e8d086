#include "audio/audio_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/wave/virtual_wave.h"

namespace glacitype {
namespace {

using wave::VirtualWaveIn;
using wave::WaveCall;
using wave::WaveEvent;

AudioBlock Ramp(std::int16_t start) {
  AudioBlock b{};
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::int16_t>(start + static_cast<int>(i % 1000));
  return b;
}

class AudioInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input.SetBlockReadyHandler([this] { copies.push_back(input.CaptureBlock()); });
    ASSERT_TRUE(input.OpenAudioInput(kSampleRate));
  }
  bool Complete(const AudioBlock& b) { return device.CompleteNext(b.data(), b.size()); }
  // The buffers completed since the call log was last cleared, in order.
  std::vector<std::int32_t> Completed() const {
    std::vector<std::int32_t> out;
    for (const WaveEvent& e : device.calls())
      if (e.call == WaveCall::Done) out.push_back(e.buffer);
    return out;
  }

  VirtualWaveIn device;
  Station station;
  AudioInput input{device, station};
  std::vector<AudioBlock> copies;
};

TEST_F(AudioInputTest, OpensAtElevenKilohertzWithBothBuffersQueuedAndRunning) {
  EXPECT_EQ(device.Rate(), kSampleRate);
  EXPECT_TRUE(device.Started());
  EXPECT_EQ(device.Queued(), 2u);
  EXPECT_EQ(station.BlockReady, 0);
}

// The sound server at times completes two buffers before the poll has run:
// the waiting block is analysed first, so both are seen, in order.
TEST_F(AudioInputTest, ABlockCompletingWhileThePreviousWaitsHasThatOneAnalysedFirst) {
  std::vector<AudioBlock> analysed;
  input.SetWaitingStep([&] {
    analysed.push_back(input.CaptureBlock());
    station.BlockReady = 0;
  });
  const AudioBlock first = Ramp(100), second = Ramp(-3000), third = Ramp(77);
  ASSERT_TRUE(Complete(first));
  ASSERT_TRUE(Complete(second));
  ASSERT_TRUE(Complete(third));
  EXPECT_EQ(analysed, (std::vector<AudioBlock>{first, second}));
  EXPECT_EQ(station.BlockReady, 1);
  EXPECT_EQ(input.CaptureBlock(), third);  // waits for the poll
  // Each completed buffer went straight back to the device.
  EXPECT_EQ(device.Queued(), 2u);
  EXPECT_EQ(Completed(), (std::vector<std::int32_t>{0, 1, 0}));

  // The buffers a reset hands back are no captured blocks: no step for them.
  analysed.clear();
  input.Reset();
  EXPECT_TRUE(analysed.empty());
  EXPECT_EQ(station.BlockReady, 1);
}

TEST_F(AudioInputTest, BufferHandedBackByResetIsCopiedWhole) {
  const AudioBlock a = Ramp(1), b = Ramp(5000), fresh = Ramp(-20000);
  ASSERT_TRUE(Complete(a));  // buffer 0 now holds a
  ASSERT_TRUE(Complete(b));  // buffer 1 now holds b
  constexpr std::size_t kFresh = 300;  // samples captured before the reset
  ASSERT_TRUE(device.FillPartial(fresh.data(), kFresh));
  copies.clear();
  station.BlockReady = 0;

  input.Reset();

  ASSERT_EQ(copies.size(), 2u);
  AudioBlock expected = a;
  std::copy_n(fresh.begin(), kFresh, expected.begin());
  EXPECT_EQ(copies[0], expected);  // fresh samples, then the rest of the old fill
  EXPECT_EQ(copies[1], b);         // nothing fresh: the whole previous fill
  EXPECT_EQ(station.BlockReady, 1);
  EXPECT_FALSE(device.Started());
  EXPECT_EQ(device.Queued(), 2u);  // queued again by the completions
}

// After the reset of "Tx ON" capture restarts either by queueing and starting
// ("Tx OFF") or by starting alone ("Back to Main"); both must leave each
// buffer queued exactly once, so blocks keep alternating between them.
TEST_F(AudioInputTest, RestartAfterResetQueuesEachBufferOnce) {
  struct Case {
    const char* name;
    bool queueAgain;
  };
  for (const Case c : {Case{"Tx OFF", true}, Case{"Back to Main", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Complete(Ramp(7)));
    input.Reset();
    if (c.queueAgain) input.QueueCaptureBuffers();
    input.Start();
    EXPECT_EQ(device.Queued(), 2u);
    device.ClearCalls();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Complete(Ramp(static_cast<std::int16_t>(i))));
    const std::vector<std::int32_t> order = Completed();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_NE(order[0], order[1]);
    EXPECT_EQ(order[0], order[2]);
    EXPECT_EQ(order[1], order[3]);
    EXPECT_EQ(input.CaptureBlock(), Ramp(3));
  }
}

TEST(AudioInputOpen, DeviceThatFailsToOpenNeverCompletes) {
  VirtualWaveIn device;
  device.FailOpen("no sound input device");
  Station station;
  AudioInput input(device, station);
  EXPECT_FALSE(input.OpenAudioInput(kSampleRate));
  EXPECT_EQ(device.Error(), "no sound input device");
  const AudioBlock b = Ramp(9);
  EXPECT_FALSE(device.CompleteNext(b.data(), b.size()));
  EXPECT_EQ(device.Queued(), 0u);
  EXPECT_EQ(station.BlockReady, 0);
}

}  // namespace
}  // namespace glacitype

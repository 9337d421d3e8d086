#include "platform/wave/virtual_wave.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/audio_block.h"
#include "platform/wave/wave_buffers.h"

namespace glacitype::wave {
namespace {

using Buffers = WaveBuffers;

TEST(VirtualWaveIn, QueuesAPreparedBufferAtMostOnce) {
  VirtualWaveIn in;
  Buffers b;
  ASSERT_TRUE(in.Open(kSampleRate, [](WaveHeader&) {}));
  in.Add(b.headers[0]);  // not prepared: refused
  EXPECT_EQ(in.Queued(), 0u);
  in.Prepare(b.headers[0]);
  in.Add(b.headers[0]);
  in.Add(b.headers[0]);
  in.Prepare(b.headers[0]);  // preparing a queued buffer leaves it queued
  in.Add(b.headers[0]);
  EXPECT_EQ(in.Queued(), 1u);
  EXPECT_TRUE(b.headers[0].queued);
}

TEST(VirtualWaveIn, CompletesOnlyWhileStartedAndTellsHowMuchIsFresh) {
  VirtualWaveIn in;
  Buffers b;
  std::vector<std::uint32_t> done;
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) { done.push_back(h.bytesRecorded); }));
  in.Prepare(b.headers[0]);
  in.Add(b.headers[0]);
  const AudioBlock block{};
  EXPECT_FALSE(in.CompleteNext(block.data(), block.size()));
  in.Start();
  EXPECT_TRUE(in.CompleteNext(block.data(), 100));
  EXPECT_FALSE(in.CompleteNext(block.data(), block.size()));  // nothing queued any more
  EXPECT_EQ(done, (std::vector<std::uint32_t>{200}));
  EXPECT_FALSE(b.headers[0].queued);
}

// Reset hands every queued buffer back inside itself, in queue order, and
// only after all of them have left the queue, so a completion can queue its
// buffer again into the stopped device.
TEST(VirtualWave, ResetCompletesInQueueOrderAfterEmptyingTheQueue) {
  struct Seen {
    std::uint32_t user;
    std::size_t queuedThen;
  };
  VirtualWaveIn in;
  VirtualWaveOut out;
  Buffers bi, bo;
  std::vector<Seen> seenIn, seenOut;
  ASSERT_TRUE(in.Open(kSampleRate, [&](WaveHeader& h) {
    seenIn.push_back({h.user, in.Queued()});
    in.Add(h);
  }));
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader& h) {
    seenOut.push_back({h.user, out.Queued()});
    out.Write(h);
  }));
  for (const std::uint32_t i : {1u, 0u}) {
    in.Prepare(bi.headers[i]);
    in.Add(bi.headers[i]);
    out.Prepare(bo.headers[i]);
    out.Write(bo.headers[i]);
  }
  in.Start();
  in.Reset();
  out.Reset();
  for (const auto* seen : {&seenIn, &seenOut}) {
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0].user, 1u);
    EXPECT_EQ((*seen)[0].queuedThen, 0u);
    EXPECT_EQ((*seen)[1].user, 0u);
    EXPECT_EQ((*seen)[1].queuedThen, 1u);  // only the first one's re-queue
  }
  EXPECT_FALSE(in.Started());
  EXPECT_EQ(in.Queued(), 2u);
  EXPECT_EQ(out.Queued(), 2u);
  EXPECT_TRUE(out.played().empty());
}

TEST(VirtualWaveOut, PlaysQueuedSamplesInOrderOnlyWhileNotPaused) {
  VirtualWaveOut out;
  Buffers b;
  int done = 0;
  ASSERT_TRUE(out.Open(kSampleRate, [&](WaveHeader&) { ++done; }));
  b.memory[0].fill(5);
  b.memory[1].fill(-7);
  for (auto& h : b.headers) {
    out.Prepare(h);
    out.Write(h);
  }
  out.Pause();
  EXPECT_FALSE(out.CompleteNext());
  b.memory[0].fill(6);  // refilled in place while paused
  out.Restart();
  EXPECT_TRUE(out.CompleteNext());
  EXPECT_TRUE(out.CompleteNext());
  EXPECT_FALSE(out.CompleteNext());
  ASSERT_EQ(out.played().size(), 2 * kBlockSamples);
  EXPECT_EQ(out.played().front(), 6);
  EXPECT_EQ(out.played()[kBlockSamples - 1], 6);
  EXPECT_EQ(out.played()[kBlockSamples], -7);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(out.Count(WaveCall::Done, 0), 1u);
}

TEST(VirtualWave, FailedOpenReportsTheErrorAndLaterCallsDoNothing) {
  VirtualWaveIn in;
  VirtualWaveOut out;
  in.FailOpen("no input");
  out.FailOpen("no output");
  Buffers b;
  EXPECT_FALSE(in.Open(kSampleRate, [](WaveHeader&) {}));
  EXPECT_FALSE(out.Open(kSampleRate, [](WaveHeader&) {}));
  EXPECT_EQ(in.Error(), "no input");
  EXPECT_EQ(out.Error(), "no output");
  in.Prepare(b.headers[0]);
  in.Add(b.headers[0]);
  in.Start();
  out.Prepare(b.headers[1]);
  out.Write(b.headers[1]);
  EXPECT_EQ(in.Queued(), 0u);
  EXPECT_EQ(out.Queued(), 0u);
  EXPECT_FALSE(in.Started());
  EXPECT_FALSE(out.CompleteNext());
  // The calls were still made and are in the history.
  EXPECT_EQ(in.Count(WaveCall::Add), 1u);
  EXPECT_EQ(out.Count(WaveCall::Write, 1), 1u);
  // The failure is for one Open only.
  EXPECT_TRUE(in.Open(kSampleRate, [](WaveHeader&) {}));
  EXPECT_TRUE(in.Error().empty());
}

}  // namespace
}  // namespace glacitype::wave

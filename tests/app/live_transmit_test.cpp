// Live transmission through the real sound server: what the null sink's
// monitor records is, sample for sample, what `glacitype send` writes for
// the same text, even when the window thread stalls for a while in the
// middle. Needs the private server of the test script (PULSE_SERVER);
// skipped without it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "cli/send.h"
#include "common/memory_form.h"
#include "platform/clock/fake_clock.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/wave/soundcard_wave.h"
#include "platform/wave/virtual_wave.h"
#include "support/run_until.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

std::size_t FirstSound(const std::vector<std::int16_t>& s) {
  return static_cast<std::size_t>(std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; }) - s.begin());
}

// The window thread stalls this long once the transmission is under way;
// GLACITYPE_STALL_MS sets another length.
int StallMs() {
  const char* ms = std::getenv("GLACITYPE_STALL_MS");
  return ms ? std::atoi(ms) : 300;
}

TEST(LiveTransmit, TheAirCarriesExactlyWhatSendWritesThroughAWindowStall) {
  if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set: no sound server to play through";
  constexpr char kText[] = "8";  // its first tone comes early, in the sixth block
  constexpr std::size_t kBlocks = 16;     // refills before "Tx OFF", about 6 s
  constexpr std::size_t kStallAfter = 8;  // refills
  const ScratchDir scratch;

  Station station;
  MemoryForm form;
  form.SetItemIndex(Ctl::RadioGroup1, 0);
  form.positions[Ctl::TrackBar1] = 50;
  std::ofstream(scratch.Path("ORVGLAC.INI")) << "Q0ABC NONE";
  wave::VirtualWaveIn waveIn;
  wave::SoundcardWaveOut waveOut;
  serial::FakeSerialLines serialLines;
  FakeClock clock;
  Program program(form, station, Devices{waveIn, waveOut, serialLines, clock, scratch.Dir().string()});
  program.FormActivate();
  ASSERT_TRUE(waveOut.Error().empty()) << waveOut.Error();
  std::size_t refills = 0;
  program.output.SetRefill([&](std::uint32_t index) {
    program.sequencer.RefillPlaybackBuffer(index);
    if (++refills == kStallAfter)
      QTimer::singleShot(0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(StallMs())); });
  });

  QProcess recorder;
  recorder.setStandardOutputFile(QString::fromStdString(scratch.Path("air.raw")));
  recorder.start("parec", {"-d", "glacitype_loop.monitor", "--rate=11025", "--channels=1", "--format=s16le",
                           "--latency-msec=50"});
  ASSERT_TRUE(recorder.waitForStarted());
  // The recorder's stream runs (an idle server starts it late) before the
  // transmission begins.
  RunUntil([&] { return std::filesystem::file_size(scratch.Path("air.raw")) > 0; }, 5000);
  RunUntil([] { return false; }, 100);

  form.SetText(Ctl::Memo1, kText);
  program.sequencer.StartTransmit();
  RunUntil([&] { return refills >= kBlocks; }, 20000);
  program.sequencer.StopTransmit();
  ASSERT_EQ(refills, kBlocks);
  RunUntil([] { return false; }, 1000);  // the last samples reach the recorder
  recorder.terminate();
  ASSERT_TRUE(recorder.waitForFinished());
  program.Release();

  // Up to the block that was playing at "Tx OFF", the air is the sent
  // signal: the two silent blocks whole, then every pixel on time.
  const std::vector<std::int16_t> sent = SynthesiseHellText(kText, 0);
  const std::vector<std::int16_t> air = ReadRaw(scratch.Path("air.raw"));
  const std::size_t heard = (kBlocks + 1) * kBlockSamples;  // at least, by "Tx OFF"
  ASSERT_GE(sent.size(), heard);
  const std::size_t sentStart = FirstSound(sent), airStart = FirstSound(air);
  ASSERT_LT(airStart, air.size()) << "nothing was heard; the first tone is sent at sample " << sentStart;
  ASSERT_GE(airStart, sentStart) << "the lead-in was cut short";
  const std::size_t from = airStart - sentStart;
  ASSERT_GE(air.size(), from + heard);
  std::size_t same = 0;
  while (same < heard && air[from + same] == sent[same]) ++same;
  EXPECT_EQ(same, heard) << "the air leaves the sent signal " << same << " samples in, "
                         << 1000.0 * static_cast<double>(same - sentStart) / kSampleRate
                         << " ms after the first tone";
}

}  // namespace
}  // namespace glacitype

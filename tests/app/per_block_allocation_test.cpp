// Nothing is allocated per block: the program receives (and records) and
// transmits a hundred blocks each way on virtual devices while a counting
// allocator watches every operator new made on the test's thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "app/program.h"
#include "common/memory_form.h"
#include "platform/clock/fake_clock.h"
#include "platform/serial/fake_serial_lines.h"
#include "platform/wave/virtual_wave.h"
#include "support/scratch_dir.h"

namespace {

// Allocations counted on threads that asked for it; every other thread
// (the Qt platform's, if any) allocates unseen.
thread_local bool counting = false;
thread_local long allocations = 0;

void* Allocate(std::size_t n, std::size_t align) {
  if (counting) ++allocations;
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

// Every replaceable form, so all of them pair with one another.
void* operator new(std::size_t n) { return Allocate(n, 0); }
void* operator new[](std::size_t n) { return Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try { return Allocate(n, 0); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try { return Allocate(n, 0); } catch (...) { return nullptr; }
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try { return Allocate(n, static_cast<std::size_t>(a)); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try { return Allocate(n, static_cast<std::size_t>(a)); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace glacitype {
namespace {

// Allocations made by f on this thread.
template <class F>
long AllocationsIn(F f) {
  counting = true;
  const long before = allocations;
  f();
  counting = false;
  return allocations - before;
}

// A form whose repaints are only counted, so the form itself keeps no list
// that grows per block.
class CountingForm : public MemoryForm {
 public:
  void Repaint(Ctl) override { ++repaintCount; }
  long repaintCount = 0;
};

struct Rig {
  Rig() {
    std::ofstream(scratch.Dir() / "ORVGLAC.INI") << "Q0ABC NONE";
    form.SetItemIndex(Ctl::RadioGroup1, 0);
    form.positions[Ctl::TrackBar1] = 50;
    program = std::make_unique<Program>(form, station, Devices{waveIn, waveOut, serialLines, clock, scratch.Dir().string()});
    program->FormActivate();
  }

  ScratchDir scratch;
  Station station;
  CountingForm form;
  wave::VirtualWaveIn waveIn;
  wave::VirtualWaveOut waveOut;
  serial::FakeSerialLines serialLines;
  FakeClock clock;
  std::unique_ptr<Program> program;
};

constexpr int kBlocks = 100;

TEST(PerBlockAllocation, TheCounterSeesAnAllocation) {
  EXPECT_EQ(AllocationsIn([] { std::make_unique<std::vector<int>>(1000); }), 2);
}

TEST(PerBlockAllocation, NoneWhileReceivingAndRecording) {
  Rig rig;
  rig.program->StartRecording();
  std::vector<std::int16_t> block(kBlockSamples);
  int received = 0;
  auto receive = [&] {
    for (int i = 0; i < kBlocks; ++i) {
      for (std::size_t n = 0; n < block.size(); ++n) block[n] = static_cast<std::int16_t>((n * 7919 + i * 31) % 4001) - 2000;
      ASSERT_TRUE(rig.waveIn.CompleteNext(block.data(), block.size()));
      rig.program->Timer2Timer();
      ++received;
    }
  };
  // The first blocks may set things up once (the file's buffer, the
  // devices' logs); the device log keeps the room it grew to.
  receive();
  rig.waveIn.ClearCalls();
  const long repaints = rig.form.repaintCount;
  EXPECT_EQ(AllocationsIn(receive), 0);
  EXPECT_EQ(received, 2 * kBlocks);
  EXPECT_GT(rig.form.repaintCount, repaints + kBlocks - 1);  // every block was drawn
  rig.program->StopRecording();
  EXPECT_EQ(std::filesystem::file_size(rig.scratch.Dir() / "store.dat"), 2u * kBlocks * 1024u);
}

TEST(PerBlockAllocation, NoneWhileTransmitting) {
  Rig rig;
  rig.form.SetText(Ctl::Memo1, "CQ CQ CQ DE Q0ABC Q0ABC K");
  rig.waveOut.ReservePlayed(3 * kBlocks * kBlockSamples);
  rig.program->sequencer.StartTransmit();
  int played = 0;
  auto play = [&] {
    for (int i = 0; i < kBlocks; ++i) {
      ASSERT_TRUE(rig.waveOut.CompleteNext());
      ++played;
    }
  };
  play();
  rig.waveOut.ClearCalls();
  EXPECT_EQ(AllocationsIn(play), 0);
  EXPECT_EQ(played, 2 * kBlocks);
  EXPECT_EQ(rig.station.TransmitActive, 1);
  EXPECT_FALSE(rig.form.Text(Ctl::Memo1).empty());  // still sending text, not idling
}

}  // namespace
}  // namespace glacitype

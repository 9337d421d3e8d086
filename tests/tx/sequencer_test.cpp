#include "tx/sequencer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "tx/virtual_transmitter.h"

namespace glacitype {
namespace {

namespace fs = std::filesystem;
using serial::FakeSerialLines;

// One station's transmit side over a memory form, virtual sound devices
// and a fake serial port, started up as the window does it.
struct Rig : VirtualTransmitter {
  explicit Rig(const std::string& port = "NONE", const std::string& callsign = "Q0ABC")
      : VirtualTransmitter(0, callsign, port) {
    output.SetRefill([this](std::uint32_t index) {
      sequencer.RefillPlaybackBuffer(index);
      shown.push_back(std::stoi(form.Text(Ctl::Edit1)));
    });
  }

  // Plays n buffers; the played samples collect in waveOut.played().
  void Play(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(waveOut.CompleteNext()) << "buffer " << i;
  }
  // The i-th block played since the start.
  std::vector<std::int16_t> Played(std::size_t i) const {
    const auto& p = waveOut.played();
    return std::vector<std::int16_t>(p.begin() + i * kBlockSamples, p.begin() + (i + 1) * kBlockSamples);
  }
  std::size_t PlayedBlocks() const { return waveOut.played().size() / kBlockSamples; }
  std::vector<bool> DtrHistory() const {
    std::vector<bool> dtr;
    for (const auto& e : serialLines.LineHistory())
      if (e.op == FakeSerialLines::Op::Dtr) dtr.push_back(e.on);
    return dtr;
  }

  std::vector<int> shown;  // Edit1 after each refill
};

std::vector<std::int16_t> Block(const AudioBlock& b) { return std::vector<std::int16_t>(b.begin(), b.end()); }

std::vector<std::uint16_t> PixelsOf(const std::string& text, std::uint32_t repeat) {
  TxPixelQueue q;
  std::vector<std::uint16_t> pixels;
  for (char c : text) {
    q.count = 0;
    EncodeHellCharacter(q, static_cast<std::uint8_t>(c), repeat);
    pixels.insert(pixels.end(), q.slot.begin() + 1, q.slot.begin() + q.count);
  }
  return pixels;
}

TEST(TransmitSequencer, SendsACharacterPixelByPixel) {
  auto rig = std::make_unique<Rig>();
  rig->form.SetText(Ctl::Memo1, "A");
  rig->sequencer.StartTransmit();
  rig->Play(104);

  // Edit1 shows the count before each block: 0, then 99 down to 1, then 0.
  std::vector<int> expectedShown = {0};
  for (int c = 99; c >= 1; --c) expectedShown.push_back(c);
  expectedShown.push_back(0);
  expectedShown.push_back(0);
  ASSERT_GE(rig->shown.size(), expectedShown.size());
  EXPECT_EQ(std::vector<int>(rig->shown.begin(), rig->shown.begin() + expectedShown.size()), expectedShown);

  const auto silent = Block(rig->blocks.SilentBlock);
  const auto tone = Block(rig->blocks.PixelToneBlock);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rig->Played(i), silent) << "lead-in block " << i;
  const auto pixels = PixelsOf("A", 1);
  ASSERT_EQ(pixels.size(), 98u);
  for (std::size_t p = 0; p < pixels.size(); ++p) ASSERT_EQ(rig->Played(3 + p), pixels[p] ? tone : silent) << p;
  // Then silence: the block from slot 1 at count 1, and the empty queue.
  for (std::size_t i = 101; i < rig->PlayedBlocks(); ++i) EXPECT_EQ(rig->Played(i), silent) << i;
  EXPECT_EQ(rig->queue.count, 0u);
  EXPECT_EQ(rig->form.clipboard, "A");
  EXPECT_EQ(rig->waveOut.Queued(), 2u);  // both buffers keep circulating
}

TEST(TransmitSequencer, AStalePixelInSlotOneGoesOutWhite) {
  auto rig = std::make_unique<Rig>("COM2");
  rig->queue.slot.fill(1);  // left by an interrupted transmission
  rig->queue.count = 300;
  rig->form.SetText(Ctl::Memo1, "I");  // ends on a blank column
  rig->sequencer.StartTransmit();
  rig->Play(1 + 70 + 1);  // the refill that takes I, 70 pixels, the block at count 1
  ASSERT_EQ(rig->shown.front(), 0);    // Tx ON zeroed the count
  ASSERT_EQ(rig->shown.back(), 1);
  EXPECT_EQ(rig->Played(rig->PlayedBlocks() - 1), Block(rig->blocks.SilentBlock));
  EXPECT_EQ(rig->queue.count, 0u);
  EXPECT_FALSE(rig->serialLines.dtr);
  EXPECT_EQ(rig->station.KeyLineOn, 0);
}

TEST(TransmitSequencer, KeyingLineFollowsThePixelsAndDropsAtTxOff) {
  auto rig = std::make_unique<Rig>("COM2");
  rig->form.SetText(Ctl::Memo1, "A");
  rig->sequencer.StartTransmit();
  EXPECT_TRUE(rig->serialLines.rts);

  // Expected DTR changes: one per change of pixel value, starting from off.
  const auto pixels = PixelsOf("A", 1);
  std::vector<bool> expected;
  bool line = false;
  for (std::size_t p = 0; p < 20; ++p) {
    if ((pixels[p] == 1) != line) {
      line = !line;
      expected.push_back(line);
    }
  }
  ASSERT_TRUE(line);  // pixel 19 is black
  rig->serialLines.history.clear();
  rig->Play(1 + 20);  // the line is switched when a block is queued: 20 pixels so far
  EXPECT_EQ(rig->DtrHistory(), expected);
  EXPECT_TRUE(rig->serialLines.dtr);
  EXPECT_EQ(rig->station.KeyLineOn, 1);

  rig->sequencer.StopTransmit();
  EXPECT_FALSE(rig->serialLines.dtr);
  EXPECT_FALSE(rig->serialLines.rts);
  EXPECT_EQ(rig->station.KeyLineOn, 0);
}

TEST(TransmitSequencer, TxOffEndsAMorseKeying) {
  auto rig = std::make_unique<Rig>("COM2");
  rig->sequencer.StartTransmit();
  rig->Play(3);
  rig->cw.SendCwIdent();  // keying path: playback paused, Timer3 steps the line
  ASSERT_TRUE(rig->form.TimerEnabled(Tmr::Timer3));
  rig->cw.Timer3Timer();  // first step of D's dash: line up
  ASSERT_TRUE(rig->serialLines.dtr);

  rig->sequencer.StopTransmit();
  EXPECT_FALSE(rig->serialLines.rts);
  EXPECT_FALSE(rig->serialLines.dtr);
  EXPECT_EQ(rig->station.KeyLineOn, 0);
  EXPECT_FALSE(rig->form.TimerEnabled(Tmr::Timer3));
  EXPECT_FALSE(rig->form.Visible(Ctl::Panel2));
}

// A keying still running when the transmitter goes on (the beacon stop
// fired while receiving, or the beacon start while "CW I/D" keys) ends
// before the first pixel: from then on only the pixels drive DTR.
TEST(TransmitSequencer, TxOnEndsAMorseKeyingBeforeTheFirstPixel) {
  for (const bool transmitting : {false, true}) {
    SCOPED_TRACE(transmitting ? "while transmitting" : "while receiving");
    auto rig = std::make_unique<Rig>("COM2");
    if (transmitting) rig->sequencer.StartTransmit();
    rig->cw.SendCwIdent();
    rig->cw.Timer3Timer();
    ASSERT_TRUE(rig->serialLines.dtr);

    rig->form.SetText(Ctl::Memo1, "E");
    rig->sequencer.StartTransmit();
    EXPECT_FALSE(rig->form.TimerEnabled(Tmr::Timer3));
    EXPECT_FALSE(rig->form.Visible(Ctl::Panel2));
    EXPECT_FALSE(rig->serialLines.dtr);
    EXPECT_EQ(rig->station.KeyLineOn, 0);

    rig->serialLines.history.clear();
    rig->Play(1 + 30);  // past E's first drawn column: up, then down
    const auto pixels = PixelsOf("E", 1);
    std::vector<bool> expected;
    bool line = false;
    for (std::size_t p = 0; p < 30; ++p)
      if ((pixels[p] == 1) != line) expected.push_back(line = !line);
    ASSERT_EQ(expected, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig->DtrHistory(), expected);
  }
}

TEST(TransmitSequencer, PortNoneLeavesTheKeyingLineAlone) {
  auto rig = std::make_unique<Rig>();
  rig->form.SetText(Ctl::Memo1, "A");
  rig->sequencer.StartTransmit();
  rig->Play(40);
  rig->sequencer.StopTransmit();
  EXPECT_EQ(rig->station.KeyLineOn, 0);
  EXPECT_TRUE(rig->DtrHistory().empty());
}

TEST(TransmitSequencer, TakesTextOnlyAtTheLowWaterMark) {
  auto rig = std::make_unique<Rig>();
  rig->form.SetText(Ctl::Memo1, "AB");
  rig->sequencer.StartTransmit();
  rig->Play(1);  // refill 1 takes A: count 99
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "B");
  EXPECT_EQ(rig->queue.count, 99u);
  rig->Play(70);  // counts 99 .. 30 shown; the count is 29 now
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "B");
  EXPECT_EQ(rig->queue.count, 29u);
  rig->Play(1);  // down to 28: B is taken behind A's last pixels
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "");
  EXPECT_EQ(rig->form.clipboard, "B");
  EXPECT_EQ(rig->queue.count, 28u + 98u);
}

TEST(TransmitSequencer, EveryLineBreakCostsOneBlock) {
  auto rig = std::make_unique<Rig>();
  rig->form.SetText(Ctl::Memo1, "\r\n\r\nE");
  rig->sequencer.StartTransmit();
  for (const char* left : {"\n\r\nE", "\r\nE", "\nE", "E", ""}) {
    rig->Play(1);
    EXPECT_EQ(rig->form.Text(Ctl::Memo1), left);
  }
  EXPECT_EQ(rig->queue.count, 99u);
  EXPECT_EQ(rig->shown, (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(TransmitSequencer, ClearTxBufStopsAfterTheQueuedCharacter) {
  auto rig = std::make_unique<Rig>();
  rig->form.SetText(Ctl::Memo1, "AB");
  rig->sequencer.StartTransmit();
  rig->Play(2);
  rig->sequencer.Button7Click();
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "");
  EXPECT_EQ(rig->form.focus, Ctl::Memo1);
  rig->Play(150);
  EXPECT_EQ(rig->queue.count, 0u);
  const auto pixels = PixelsOf("A", 1);
  const auto tone = Block(rig->blocks.PixelToneBlock);
  std::size_t toneBlocks = 0;
  for (std::size_t i = 0; i < rig->PlayedBlocks(); ++i) toneBlocks += rig->Played(i) == tone;
  EXPECT_EQ(toneBlocks, static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), 1)));
}

TEST(TransmitSequencer, TuningHoldsTheQueueButKeepsTakingText) {
  auto rig = std::make_unique<Rig>();
  rig->form.SetText(Ctl::Memo1, "\n\nE");
  rig->sequencer.StartTransmit();
  rig->sequencer.Button1Click();
  rig->Play(2 + 3);
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "");
  EXPECT_EQ(rig->queue.count, 99u);  // E queued, no pixel taken
  EXPECT_EQ(rig->shown, (std::vector<int>{0, 0, 0, 99, 99}));
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(rig->Played(i), Block(rig->blocks.TuneBlock)) << i;

  rig->sequencer.Button2Click();
  rig->Play(3);  // two tune blocks still queued, then E's first pixel
  EXPECT_EQ(rig->Played(7), Block(rig->blocks.SilentBlock));
  EXPECT_EQ(rig->queue.count, 96u);
}

// The tuning carrier ends with the transmission, however that ends: the
// next Tx ON sends pixels, with the Tune buttons as after any Tx ON.
TEST(TransmitSequencer, TxOffEndsTuning) {
  auto rig = std::make_unique<Rig>();
  rig->sequencer.StartTransmit();
  rig->sequencer.Button1Click();
  rig->Play(3);
  ASSERT_EQ(rig->Played(2), Block(rig->blocks.TuneBlock));
  rig->sequencer.StopTransmit();
  EXPECT_EQ(rig->station.TuneActive, 0);
  EXPECT_FALSE(rig->form.Enabled(Ctl::Button1));
  EXPECT_FALSE(rig->form.Enabled(Ctl::Button2));

  rig->form.SetText(Ctl::Memo1, "E");
  rig->sequencer.StartTransmit();
  EXPECT_TRUE(rig->form.Enabled(Ctl::Button1));
  EXPECT_FALSE(rig->form.Enabled(Ctl::Button2));
  const std::size_t from = rig->PlayedBlocks();
  rig->Play(20);
  for (std::size_t i = from; i < rig->PlayedBlocks(); ++i)
    EXPECT_NE(rig->Played(i), Block(rig->blocks.TuneBlock)) << i;
  EXPECT_LT(rig->queue.count, 99u);  // E's pixels are going out
}

TEST(TransmitSequencer, MorseToneGoesAheadOfThePixelsAndResumesAfterTxOff) {
  auto rig = std::make_unique<Rig>();  // Q0ABC: blocks 0 .. 18
  rig->form.SetText(Ctl::Memo1, "E");
  rig->sequencer.StartTransmit();
  rig->cw.SendCwIdent();
  EXPECT_FALSE(rig->form.Enabled(Ctl::Button5));
  rig->Play(2 + 5);  // lead-in, Morse blocks 0 .. 4; refills 6 and 7 queue blocks 5 and 6
  auto morse = [&](std::size_t b) {
    const auto* w = rig->ident.CwIdentWaveform.data() + b * kBlockSamples;
    return std::vector<std::int16_t>(w, w + kBlockSamples);
  };
  for (std::size_t b = 0; b < 5; ++b) EXPECT_EQ(rig->Played(2 + b), morse(b)) << b;
  EXPECT_EQ(rig->queue.count, 99u);  // E taken, no pixel sent

  rig->sequencer.StopTransmit();
  EXPECT_EQ(rig->station.CwToneActive, 1);
  EXPECT_FALSE(rig->waveOut.CompleteNext());
  rig->waveOut.ClearPlayed();

  rig->form.SetText(Ctl::Memo1, "E");
  rig->sequencer.StartTransmit();
  // The next Tx ON silences the two queued buffers and goes on from block 7.
  rig->Play(2 + 12);
  for (std::size_t b = 7; b <= 18; ++b) EXPECT_EQ(rig->Played(2 + b - 7), morse(b)) << b;
  EXPECT_EQ(rig->station.CwToneActive, 0);
  EXPECT_TRUE(rig->form.Enabled(Ctl::Button1));
  EXPECT_TRUE(rig->form.Enabled(Ctl::Button3));
  EXPECT_TRUE(rig->form.Enabled(Ctl::Button5));
  rig->Play(1);
  EXPECT_EQ(rig->Played(2 + 12), Block(rig->blocks.SilentBlock));  // E's first pixel
  EXPECT_EQ(rig->queue.count, 96u);  // E's first three pixels written
}

// The end of a beacon text is seen at the low-water mark; the 28 pixels
// still queued go out first, and text that arrives meanwhile stays in the
// box. The identification starts when the queue is empty, and the
// transmitter goes off as the buffer with its last block completes.
TEST(TransmitSequencer, EndOfABeaconTextDrainsThenIdentifiesThenSwitchesOff) {
  auto rig = std::make_unique<Rig>();  // Q0ABC by tone: blocks 0 .. 18
  rig->station.BeaconActive = 1;
  rig->station.BeaconStopArmed = 1;
  rig->form.SetText(Ctl::Memo1, "E");
  rig->sequencer.StartTransmit();
  rig->Play(1);  // takes E
  EXPECT_EQ(rig->station.BeaconActive, 1);
  rig->Play(70);  // count falls to 29
  EXPECT_EQ(rig->station.BeaconActive, 1);
  rig->Play(1);   // 28 with the box empty: the end of the beacon
  EXPECT_EQ(rig->station.BeaconActive, 0);
  EXPECT_EQ(rig->station.BeaconStopArmed, 0);
  EXPECT_EQ(rig->station.CwToneActive, 0);
  EXPECT_FALSE(rig->form.TimerEnabled(Tmr::Timer5));

  rig->form.SetText(Ctl::Memo1, "K");
  rig->Play(28);  // the 27 pixels left and the block at count 1
  EXPECT_EQ(rig->queue.count, 0u);
  EXPECT_EQ(rig->station.CwToneActive, 0);
  rig->Play(1);   // the identification's block 0 follows them
  EXPECT_EQ(rig->station.CwToneActive, 1);
  rig->Play(19 + 1);  // blocks 1 .. 18, the block after them, then the off
  EXPECT_EQ(rig->station.TransmitActive, 0);
  EXPECT_TRUE(rig->waveOut.Paused());
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "K");
  EXPECT_EQ(rig->PlayedBlocks(), 2u + 1u + 98u + 1u + 19u);
  const auto& cw = rig->ident.CwIdentWaveform;
  const auto& played = rig->waveOut.played();
  EXPECT_TRUE(std::equal(cw.begin(), cw.begin() + 19 * kBlockSamples, played.end() - 19 * kBlockSamples));
}

TEST(TransmitSequencer, EnabledStatesFollowTheModes) {
  auto rig = std::make_unique<Rig>();
  const Ctl buttons[] = {Ctl::Button4, Ctl::Button5, Ctl::Button1, Ctl::Button2, Ctl::Button3, Ctl::Button8};
  auto states = [&] {
    std::string s;
    for (Ctl c : buttons) s += rig->form.Enabled(c) ? '1' : '0';
    return s;
  };
  auto menus = [&] {
    return std::string{rig->form.Enabled(Ctl::Recording1) ? '1' : '0',
                       rig->form.Enabled(Ctl::Beaconing1) ? '1' : '0', rig->form.Enabled(Ctl::SetUp1) ? '1' : '0'};
  };
  //                 Tx ON, Tx OFF, Tune On, Tune Off, CW I/D, Record
  rig->sequencer.StartTransmit();
  EXPECT_EQ(states(), "011010");
  EXPECT_EQ(menus(), "000");
  EXPECT_FALSE(rig->form.TimerEnabled(Tmr::Timer2));
  rig->sequencer.Button1Click();
  EXPECT_EQ(states(), "000100");
  EXPECT_EQ(rig->station.TuneActive, 1);
  rig->sequencer.Button2Click();
  EXPECT_EQ(states(), "011010");
  EXPECT_EQ(rig->station.TuneActive, 0);
  rig->cw.SendCwIdent();
  EXPECT_EQ(states(), "000000");
  rig->Play(2 + 19);  // the whole identification
  EXPECT_EQ(states(), "011010");
  rig->sequencer.StopTransmit();
  EXPECT_EQ(states(), "100001");
  EXPECT_EQ(menus(), "111");
  EXPECT_TRUE(rig->form.TimerEnabled(Tmr::Timer2));
  EXPECT_TRUE(rig->waveIn.Started());

  // A recording still open keeps "Record" off after Tx OFF.
  rig->station.RecordingActive = 1;
  rig->sequencer.StartTransmit();
  rig->sequencer.StopTransmit();
  EXPECT_EQ(states(), "100000");
}

TEST(TransmitSequencer, CqCall) {
  struct Case {
    const char* callsign;
    const char* before;
    const char* after;
    const char* warning;
  };
  const Case cases[] = {
      {"Q0ABC", "HI ", "HI CQ CQ CQ DE Q0ABC K", nullptr},
      {"", "", "CQ CQ CQ DE  K", nullptr},
      {"NOCALL", "HI ", "HI ", "No Callsign !\nRun Set Up if you want to Transmit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callsign);
    auto rig = std::make_unique<Rig>("NONE", c.callsign);
    rig->form.SetText(Ctl::Memo1, c.before);
    rig->sequencer.Button6Click();
    EXPECT_EQ(rig->form.Text(Ctl::Memo1), c.after);
    if (c.warning) {
      EXPECT_EQ(rig->form.warnings, std::vector<std::string>{c.warning});
    } else {
      EXPECT_TRUE(rig->form.warnings.empty());
    }
  }
}

TEST(TransmitSequencer, TypedLettersBecomeCapitals) {
  auto rig = std::make_unique<Rig>();
  const std::pair<char, char> keys[] = {{'a', 'A'}, {'n', 'N'}, {'z', 'Z'}, {'A', 'A'}, {'`', '`'},
                                        {'{', '{'}, {'1', '1'}, {'\r', '\r'}, {'\xe9', '\xe9'}};
  for (const auto& [key, shown] : keys) EXPECT_EQ(rig->sequencer.Memo1KeyPress(key), shown) << int(key);
}

class SendFile : public ::testing::Test {
 protected:
  void SetUp() override { rig->form.SetText(Ctl::Memo1, "waiting"); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  ScratchDir scratch;
  const fs::path& dir = scratch.Dir();
  std::unique_ptr<Rig> rig = std::make_unique<Rig>();
};

TEST_F(SendFile, LoadsTheBytesAsTheyStand) {
  const std::string bytes = std::string("CQ de q0abc\r\n\xe9\tK\n", 17);
  rig->form.dialogAnswers.push_back(Write("a.txt", bytes));
  rig->sequencer.SendFile2Click();
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), bytes);
  EXPECT_TRUE(rig->form.warnings.empty());
}

// A UTF-8 file is taken character by character: Latin-1 letters keep
// their codes, characters above U+00FF stand as SUB, which has no glyph.
TEST_F(SendFile, TakesAUtf8FileCharacterByCharacter) {
  const std::string bytes = "\u201cCQ\u201d \u2013 5 \u20ac \u00e9\r\n";
  rig->form.dialogAnswers.push_back(Write("u.txt", bytes));
  rig->sequencer.SendFile2Click();
  EXPECT_EQ(rig->form.Text(Ctl::Memo1), "\x1a" "CQ\x1a \x1a 5 \x1a \xe9\r\n");
  EXPECT_TRUE(rig->form.warnings.empty());
}

TEST_F(SendFile, RefusesWhatItCannotLoad) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
    const char* warningPart;  // nullptr: no warning
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, nullptr},
      {"missing", (dir / "none.txt").string(), "Cannot read the file"},
      {"a folder", dir.string(), "Cannot read the file"},
      {"over 1 MiB", Write("big.txt", std::string(1024 * 1024 + 1, 'E')), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig->form.warnings.clear();
    rig->form.dialogAnswers.push_back(c.path);
    rig->sequencer.SendFile2Click();
    EXPECT_EQ(rig->form.Text(Ctl::Memo1), "waiting");
    if (c.warningPart) {
      ASSERT_EQ(rig->form.warnings.size(), 1u);
      EXPECT_NE(rig->form.warnings[0].find(c.warningPart), std::string::npos) << rig->form.warnings[0];
    } else {
      EXPECT_TRUE(rig->form.warnings.empty());
    }
  }
  // Exactly 1 MiB is still a text to send.
  rig->form.dialogAnswers.push_back(Write("edge.txt", std::string(1024 * 1024, 'E')));
  rig->sequencer.SendFile2Click();
  EXPECT_EQ(rig->form.Text(Ctl::Memo1).size(), 1024u * 1024u);
}

}  // namespace
}  // namespace glacitype

// The road of typed text to the air through the window itself: the Speed
// item clicked, the text typed into the transmit box, "Tx ON" clicked, and
// the virtual sound output playing exactly what `glacitype send` writes.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/form_widgets.h"
#include "app/tform1.h"
#include "cli/send.h"
#include "common/audio_block.h"
#include "platform/wave/virtual_wave.h"
#include "platform/wave/wav_file.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using glacitype::Ctl;
using glacitype::ScratchDir;

// The command's file is made first and serves as the reference; the window then has to produce the
// same samples from simulated clicks and keys.
TEST(WindowTransmit, PlaysExactlyWhatSendWrites) {
  const ScratchDir scratch;
  const fs::path& folder = scratch.Dir();
  std::ofstream(folder / "ORVGLAC.INI") << "Q0ABC NONE";
  const fs::path wav = folder / "cq.wav";
  // Speed 1 here has to match item 1 clicked below, which gives a repeat count of 2; otherwise the
  // two signals would differ in length.
  ASSERT_EQ(glacitype::RunSend({"--text", "CQ", "--speed", "1", "-o", wav.string()}), 0);
  std::string error;
  const auto expected = glacitype::wave::ReadWav(wav.string(), error);
  ASSERT_TRUE(expected) << error;

  {
    TForm1 form({}, glacitype::MakeVirtualDevices(folder.string()));
    form.resize(700, 480);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto& out = dynamic_cast<glacitype::wave::VirtualWaveOut&>(*form.devices().output);

    auto* speed = static_cast<glacitype::RadioGroupBox*>(form.Widget(Ctl::RadioGroup1));
    QTest::mouseClick(speed->items()[1], Qt::LeftButton);
    EXPECT_EQ(form.station().ColumnRepeatCount, 2u);
    // Typed in lower case and expected in capitals, the form given to the send command.
    QTest::keyClicks(form.Widget(Ctl::Memo1), "cq");
    EXPECT_EQ(form.Text(Ctl::Memo1), "CQ");
    QTest::mouseClick(form.Widget(Ctl::Button4), Qt::LeftButton);
    ASSERT_EQ(form.station().TransmitActive, 1);

    // The output is driven by hand, one block per step, rounded up: two and a half blocks of
    // samples would take three completions. Each one needs a buffer already queued.
    for (std::size_t played = 0; played < expected->size(); played += glacitype::kBlockSamples)
      ASSERT_TRUE(out.CompleteNext());
    // Equality covers the length too, so extra or missing samples fail.
    EXPECT_TRUE(out.played() == *expected);
    EXPECT_EQ(form.Text(Ctl::Memo1), "");

    // Switching off must also pause the output, not just clear the flag.
    QTest::mouseClick(form.Widget(Ctl::Button5), Qt::LeftButton);
    EXPECT_EQ(form.station().TransmitActive, 0);
    EXPECT_TRUE(out.Paused());
    form.close();
  }
}

}  // namespace

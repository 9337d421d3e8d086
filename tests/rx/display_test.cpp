// The mapping of magnitudes to grey levels and the two track bars that set it.

#include <gtest/gtest.h>

#include "receiver_rig.h"

namespace glacitype {
namespace {

using test::Grey;
using test::ReceiverRig;

// Checks how a magnitude becomes a grey level and how the form's controls set that mapping.
// DisplayMapping is tested alone first, with gain and threshold given directly. The later tests go
// through a Receiver on a MemoryForm: they place a track bar, call its change handler or
// StartupDisplays, and read back gain, threshold and focus. The last one checks the state in which
// start-up leaves the Hell picture.
struct ColourCase {
  float gain, threshold, m;
  int grey;
};
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.gain << " x " << c.m << " - " << c.threshold;
}

class Colour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colour, TruncatesThenClamps) {
  DisplayMapping d;
  d.FillPalette();
  d.DisplayGain = GetParam().gain;
  d.DisplayThreshold = GetParam().threshold;
  EXPECT_EQ(d.DisplayColour(GetParam().m), Grey(GetParam().grey));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Colour,
                         ::testing::Values(ColourCase{1, 0, 0.7f, 255}, ColourCase{1, 0, 254.99f, 1},
                                           ColourCase{1, 0, 255.0f, 0}, ColourCase{1, 0, 100000.0f, 0},
                                           ColourCase{1, 0, -3.0f, 255}, ColourCase{1, 0, -0.7f, 255},
                                           ColourCase{1, 0, 1.0f, 254}, ColourCase{1, 0, 128.5f, 127},
                                           // Threshold 100 whitens anything below 101 / gain.
                                           ColourCase{0.025f, 100, 0.0f, 255}, ColourCase{0.025f, 100, 4039.0f, 255},
                                           ColourCase{0.025f, 100, 4040.0f, 254},
                                           ColourCase{0.025f, 100, 1e30f, 0}));

TEST(Display, PaletteRunsFromBlackToWhite) {
  DisplayMapping d;
  d.FillPalette();
  EXPECT_EQ(d.IntensityPalette[0], 0u);
  EXPECT_EQ(d.IntensityPalette[1], 0x010101u);
  EXPECT_EQ(d.IntensityPalette[255], 0xFFFFFFu);
}

struct GainCase {
  int position;
  float gain;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << "position " << c.position; }

class Sensitivity : public ::testing::TestWithParam<GainCase> {};

// Start-up and the slider give the same gain for the same position.
TEST_P(Sensitivity, StartUpAndSliderUseTheSquareRule) {
  // The gain is position squared times 0.00001: 50 gives 2500 * 0.00001 = 0.025. It is compared
  // exactly, so both paths must round alike. Threshold 40 and, later, gain 1 are planted so that a
  // call that sets nothing is caught.
  MemoryForm form;
  Station station;
  Receiver rx(form, station);
  form.positions[Ctl::TrackBar1] = GetParam().position;
  rx.Display().DisplayThreshold = 40.0f;
  rx.StartupDisplays();
  EXPECT_EQ(rx.Display().DisplayGain, GetParam().gain);
  EXPECT_EQ(rx.Display().DisplayThreshold, 0.0f);
  rx.Display().DisplayGain = 1.0f;
  rx.TrackBar1Change();
  EXPECT_EQ(rx.Display().DisplayGain, GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(Positions, Sensitivity,
                         ::testing::Values(GainCase{1, 0.00001f}, GainCase{50, 0.025f}, GainCase{51, 0.02601f},
                                           GainCase{100, 0.1f}));

// The position is the threshold itself, with no scaling, at both 100 and 0.
TEST(Display, ThresholdFollowsTrackBar3) {
  ReceiverRig rig;
  rig.form.positions[Ctl::TrackBar3] = 100;
  rig.rx.TrackBar3Change();
  EXPECT_EQ(rig.rx.Display().DisplayThreshold, 100.0f);
  rig.form.positions[Ctl::TrackBar3] = 0;
  rig.rx.TrackBar3Change();
  EXPECT_EQ(rig.rx.Display().DisplayThreshold, 0.0f);
}

class TrackBarFocus : public ::testing::TestWithParam<int> {};

// The new value takes effect in either view; only the focus depends on LiveView. The call counter
// is cleared after the rig's start-up, so the 2 at the end is one call for each handler.
TEST_P(TrackBarFocus, FocusReturnsToMemo1OnlyInTheLiveView) {
  const bool live = GetParam() == 1;
  ReceiverRig rig;
  rig.station.LiveView = static_cast<std::uint8_t>(GetParam());
  rig.form.focus = Ctl::TrackBar1;
  rig.form.focusCalls = 0;
  rig.form.positions[Ctl::TrackBar1] = 10;
  rig.rx.TrackBar1Change();
  EXPECT_EQ(rig.rx.Display().DisplayGain, 0.001f);
  EXPECT_EQ(rig.form.focus, live ? Ctl::Memo1 : Ctl::TrackBar1);
  rig.form.focus = Ctl::TrackBar3;
  rig.form.positions[Ctl::TrackBar3] = 30;
  rig.rx.TrackBar3Change();
  EXPECT_EQ(rig.rx.Display().DisplayThreshold, 30.0f);
  EXPECT_EQ(rig.form.focus, live ? Ctl::Memo1 : Ctl::TrackBar3);
  EXPECT_EQ(rig.form.focusCalls, live ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(LiveView, TrackBarFocus, ::testing::Values(0, 1));

TEST(Display, StartUpShowsAWhiteHellPictureAndRestartsTheRow) {
  MemoryForm form;
  Station station;
  Receiver rx(form, station);
  // Everything start-up has to put right is spoilt first: the picture is hidden, two opposite
  // corners are black, and the row stands mid-column. Row 13 is the lowest of the 14 rows, where
  // the next column begins.
  form.SetVisible(Ctl::Image2, false);
  rx.Image2().SetPixel(0, 0, 0);
  rx.Image2().SetPixel(520, 279, 0);
  rx.HellRowIndex() = 4;
  rx.StartupDisplays();
  EXPECT_TRUE(form.Visible(Ctl::Image2));
  EXPECT_EQ(rx.HellRowIndex(), 13);
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 521; ++x) ASSERT_EQ(rx.Image2().Pixel(x, y), 0xFFFFFFu) << x << "," << y;
}

}  // namespace
}  // namespace glacitype

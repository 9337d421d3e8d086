#include "recording/viewer.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "common/memory_form.h"
#include "recording/store_files.h"
#include "recording/viewer_pictures.h"

namespace glacitype {
namespace {

using testing::Filled;
using testing::ScratchDir;
using testing::WriteStore;

// A colour no view draws: a pixel that still has it was not touched.
constexpr std::uint32_t kUntouched = 0x00ABCDEF;

std::uint32_t GreyColour(int g) { return static_cast<std::uint32_t>(g) * 0x010101u; }
// At gain 1 and threshold 0 the magnitude that draws grey g, half a level
// clear of the neighbouring greys.
float Grey(int g) { return 255.5f - static_cast<float>(g); }

// Records 14x + i of a column-shaped recording, one grey each.
std::vector<SpectrumColumn> GreyRecords(const std::vector<int>& greys) {
  std::vector<SpectrumColumn> r;
  for (int g : greys) r.push_back(Filled(Grey(g)));
  return r;
}

// Remembers, at each repaint, whether Panel3 was showing and how far
// Image1 had been drawn.
class WatchingForm : public MemoryForm {
 public:
  void Repaint(Ctl c) override {
    MemoryForm::Repaint(c);
    panel3Shown.push_back(Visible(Ctl::Panel3));
    image1Generation.push_back(image1 ? image1->Generation() : 0);
  }
  const PixelSurface* image1 = nullptr;
  std::vector<bool> panel3Shown;
  std::vector<std::uint64_t> image1Generation;
};

struct ViewerRig {
  ViewerRig() {
    mapping.FillPalette();
    mapping.DisplayGain = 1.0f;
    mapping.DisplayThreshold = 0.0f;
    viewer.Image1().Fill(kUntouched);
    form.image1 = &image1;
    form.positions[Ctl::TrackBar2] = LiveChannel;
  }
  // Play Recording's viewer steps.
  void Enter() {
    ASSERT_TRUE(viewer.RecordingAvailable());
    viewer.OpenRecording();
    ASSERT_TRUE(viewer.FileOpen());
  }

  ScratchDir dir;
  std::string store = dir.Path("store.dat");
  WatchingForm form;
  DisplayMapping mapping;
  SpectrumColumn column{};  // the receiver's column
  std::int32_t hellRowIndex = 5;
  Viewer viewer{form, mapping, column, hellRowIndex, store};
  PixelSurface& image1 = viewer.Image1();
};

// Every row of an overview column: the separator colours, and element e of
// the drawn record at its row.
void ExpectOverviewColumn(const PixelSurface& p, int x, const std::vector<std::uint32_t>& element) {
  for (int m = 0; m <= 25; ++m) {
    const std::uint32_t want = (m == 12 || m == 13) ? clRed : clGreen;
    EXPECT_EQ(p.Pixel(x, SeparatorRow(m)), want) << "separator " << m << " column " << x;
  }
  for (int e = 0; e < kColumnElements && OverviewRow(e) < kViewerHeight; ++e)
    EXPECT_EQ(p.Pixel(x, OverviewRow(e)), element[e]) << "element " << e << " column " << x;
}

void ExpectColumnUntouched(const PixelSurface& p, int x) {
  for (int y = 0; y < kViewerHeight; ++y) EXPECT_EQ(p.Pixel(x, y), kUntouched) << x << "," << y;
}

std::vector<std::uint32_t> AllElements(std::uint32_t colour) {
  return std::vector<std::uint32_t>(kColumnElements, colour);
}

TEST(ViewerEntry, NoRecordingIsReportedAndNothingOpens) {
  ViewerRig rig;
  EXPECT_FALSE(rig.viewer.RecordingAvailable());
  EXPECT_EQ(rig.form.warnings, std::vector<std::string>{"No Recording Available"});
}

TEST(ViewerEntry, ShowsTheChannel) {
  ViewerRig rig;
  WriteStore(rig.store, {});
  rig.form.positions[Ctl::TrackBar2] = 9;
  rig.Enter();
  EXPECT_EQ(rig.form.Text(Ctl::Edit3), "9");
  EXPECT_EQ(rig.viewer.ViewerChannel(), 9);
  // Nothing is drawn into Image1 until a view is asked for.
  ExpectColumnUntouched(rig.image1, 0);

  rig.viewer.CloseRecording();
  EXPECT_FALSE(rig.viewer.FileOpen());
}

TEST(ViewerEntry, AFileThatCannotBeOpenedIsReportedAndTheViewsDrawNothing) {
  ViewerRig rig;
  WriteStore(rig.store, GreyRecords({0, 0, 0}));
  ASSERT_TRUE(rig.viewer.RecordingAvailable());
  std::remove(rig.store.c_str());  // gone between the check and the open
  rig.viewer.OpenRecording();
  EXPECT_EQ(rig.form.warnings, std::vector<std::string>{"Cannot open store.dat\nNo such file or directory"});

  const auto before = rig.image1.Generation();
  rig.viewer.Button11Click();
  rig.viewer.Button12Click();
  EXPECT_EQ(rig.image1.Generation(), before);
  EXPECT_EQ(rig.hellRowIndex, 5);
  rig.viewer.CloseRecording();
}

TEST(ViewerViews, PanelsAroundTheWork) {
  ViewerRig rig;
  WriteStore(rig.store, GreyRecords({10, 20}));
  rig.Enter();
  const auto entered = rig.image1.Generation();

  rig.viewer.Button11Click();
  EXPECT_EQ(rig.form.repaints, (std::vector<Ctl>{Ctl::Panel3, Ctl::Image1}));
  EXPECT_EQ(rig.form.panel3Shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.form.image1Generation[0], entered);  // the notice is up before any pixel
  EXPECT_GT(rig.form.image1Generation[1], entered);
  EXPECT_TRUE(rig.form.Visible(Ctl::Panel4));

  rig.form.repaints.clear();
  rig.form.panel3Shown.clear();
  rig.viewer.Button12Click();
  EXPECT_EQ(rig.form.repaints, (std::vector<Ctl>{Ctl::Panel3, Ctl::Image1}));
  EXPECT_EQ(rig.form.panel3Shown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(rig.form.Visible(Ctl::Panel4));
}

TEST(ViewerViews, TrackBarChangesEdit3ButNotThePicture) {
  ViewerRig rig;
  std::vector<SpectrumColumn> records(14, Filled(Grey(255)));
  records[0][ChannelFirstElement(7)] = Grey(70);
  records[0][ChannelFirstElement(LiveChannel)] = Grey(130);
  WriteStore(rig.store, records);
  rig.Enter();
  rig.viewer.Button12Click();
  EXPECT_EQ(rig.image1.Pixel(0, 13), GreyColour(130));

  const auto drawn = rig.image1.Generation();
  rig.form.positions[Ctl::TrackBar2] = 7;
  rig.viewer.TrackBar2Change();
  EXPECT_EQ(rig.form.Text(Ctl::Edit3), "7");
  EXPECT_EQ(rig.image1.Generation(), drawn);
  EXPECT_EQ(rig.image1.Pixel(0, 13), GreyColour(130));

  rig.viewer.Button12Click();  // the new channel is used at the next view
  EXPECT_EQ(rig.image1.Pixel(0, 13), GreyColour(70));
}

TEST(ViewerOverview, RowsSeparatorsAndTheChannelRuler) {
  // Element e of every record draws grey e; then the same with black data.
  for (const bool black : {false, true}) {
    ViewerRig rig;
    SpectrumColumn r;
    std::vector<std::uint32_t> want(kColumnElements);
    for (int e = 0; e < kColumnElements; ++e) {
      r[e] = black ? 1e6f : Grey(e);
      want[e] = black ? 0u : GreyColour(e);
    }
    WriteStore(rig.store, std::vector<SpectrumColumn>(14, r));
    rig.Enter();
    rig.viewer.Button11Click();
    ExpectOverviewColumn(rig.image1, 0, want);
    // Every row of the picture is a separator or an element.
    for (int y = 0; y < kViewerHeight; ++y) EXPECT_NE(rig.image1.Pixel(0, y), kUntouched) << y;
    EXPECT_EQ(rig.image1.Pixel(0, 133), clRed);
    EXPECT_EQ(rig.image1.Pixel(0, 144), clRed);
  }
}

TEST(ViewerEmptyRecording, EachViewDrawsOnceFromItsOldBuffer) {
  ViewerRig rig;
  WriteStore(rig.store, {});
  rig.Enter();

  // The overview's buffer is zero from the start: white at threshold 0.
  rig.viewer.Button11Click();
  ExpectOverviewColumn(rig.image1, 0, AllElements(0x00FFFFFF));
  ExpectColumnUntouched(rig.image1, 1);

  // The channel view reads into the receiver's column, which holds the
  // last live frame.
  rig.column = Filled(Grey(40));
  std::vector<std::uint32_t> overviewRow12;
  for (int j = 0; j < 10; ++j) overviewRow12.push_back(rig.image1.Pixel(0, 28 * j + 12));
  rig.viewer.Button12Click();
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(rig.image1.Pixel(0, 28 * j + 13), GreyColour(40));
    EXPECT_EQ(rig.image1.Pixel(0, 28 * j + 27), GreyColour(40));
    EXPECT_EQ(rig.image1.Pixel(0, 28 * j + 12), overviewRow12[j]);  // one row only
  }
  EXPECT_EQ(rig.hellRowIndex, 12);
  ExpectColumnUntouched(rig.image1, 1);
}

TEST(ViewerEmptyRecording, TheOverviewKeepsItsLastRecordAcrossVisits) {
  ViewerRig rig;
  WriteStore(rig.store, GreyRecords({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90}));
  rig.Enter();
  rig.viewer.Button11Click();
  rig.viewer.CloseRecording();

  WriteStore(rig.store, {});
  rig.Enter();
  rig.viewer.Button11Click();
  ExpectOverviewColumn(rig.image1, 0, AllElements(GreyColour(90)));
}

TEST(ViewerFourteenRecords, OverviewDrawsTheMeanThenTheLastRecordAgain) {
  ViewerRig rig;
  std::vector<int> greys;
  for (int i = 0; i < 14; ++i) greys.push_back(20 + 10 * i);  // mean 85, last 150
  WriteStore(rig.store, GreyRecords(greys));
  rig.Enter();
  rig.viewer.Button11Click();
  ExpectOverviewColumn(rig.image1, 0, AllElements(GreyColour(85)));
  ExpectOverviewColumn(rig.image1, 1, AllElements(GreyColour(150)));
  ExpectColumnUntouched(rig.image1, 2);

  // The channel view covers its own rows; the overview stays around them.
  rig.viewer.Button12Click();
  for (int j = 0; j < 10; ++j) {
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(rig.image1.Pixel(0, 28 * j + 13 - i), GreyColour(greys[i])) << j << "," << i;
      EXPECT_EQ(rig.image1.Pixel(0, 28 * j + 27 - i), GreyColour(greys[i])) << j << "," << i;
    }
    EXPECT_EQ(rig.image1.Pixel(1, 28 * j + 13), GreyColour(150));
    EXPECT_EQ(rig.image1.Pixel(1, 28 * j + 27), GreyColour(150));
  }
  EXPECT_EQ(rig.image1.Pixel(1, SeparatorRow(1)), clGreen);
  EXPECT_EQ(rig.image1.Pixel(1, 11), GreyColour(150));
  EXPECT_EQ(rig.hellRowIndex, 12);
  ExpectColumnUntouched(rig.image1, 2);
}

TEST(ViewerShortLastRecord, FillsOnlyTheFrontOfTheBuffer) {
  ViewerRig rig;
  // 14 whole records of grey 100, then 512 bytes: 128 singles of grey 30.
  std::vector<unsigned char> tail;
  const auto bits = std::bit_cast<std::uint32_t>(Grey(30));
  for (int k = 0; k < 128; ++k)
    for (int b = 0; b < 4; ++b) tail.push_back(static_cast<unsigned char>(bits >> (8 * b)));
  WriteStore(rig.store, GreyRecords(std::vector<int>(14, 100)), tail);
  rig.Enter();

  rig.viewer.Button11Click();
  std::vector<std::uint32_t> mixed(kColumnElements, GreyColour(100));
  for (int e = 0; e < 128; ++e) mixed[e] = GreyColour(30);
  ExpectOverviewColumn(rig.image1, 0, AllElements(GreyColour(100)));
  ExpectOverviewColumn(rig.image1, 1, mixed);
  ExpectColumnUntouched(rig.image1, 2);

  // Channel 13 is elements 121 .. 130: bands 0 .. 6 from the short record,
  // bands 7 .. 9 from the record before it. The short read draws row 13,
  // the read at the end row 12 from the same buffer.
  rig.image1.Fill(kUntouched);
  rig.viewer.Button12Click();
  for (int j = 0; j < 10; ++j) {
    const std::uint32_t want = GreyColour(j < 7 ? 30 : 100);
    for (int r : {13, 12}) {
      EXPECT_EQ(rig.image1.Pixel(1, 28 * j + r), want) << j << "," << r;
      EXPECT_EQ(rig.image1.Pixel(1, 28 * j + r + 14), want) << j << "," << r;
    }
    EXPECT_EQ(rig.image1.Pixel(1, 28 * j + 11), kUntouched);
  }
  EXPECT_EQ(rig.hellRowIndex, 11);
}

TEST(ViewerFullRecording, BothViewsFillTheWidthAndStopThere) {
  ViewerRig rig;
  // Record 14x + i: channel 5 in band j draws grey (7x + 13i + j) % 256;
  // every other element draws grey x % 256, so a column's mean is exact.
  auto channelGrey = [](int x, int i, int j) { return (7 * x + 13 * i + j) % 256; };
  std::vector<SpectrumColumn> records;
  for (int x = 0; x < kViewerWidth; ++x)
    for (int i = 0; i < 14; ++i) {
      SpectrumColumn r = Filled(Grey(x % 256));
      for (int j = 0; j < 10; ++j) r[ChannelFirstElement(5) + j] = Grey(channelGrey(x, i, j));
      records.push_back(r);
    }
  // Records past a full file are not drawn.
  records.push_back(Filled(Grey(0)));
  WriteStore(rig.store, records);

  RecordReader reader;
  ASSERT_TRUE(reader.Open(rig.store));
  SpectrumColumn buffer{};
  EXPECT_EQ(DrawOverview(reader, buffer, rig.mapping, rig.image1), kViewerWidth);
  for (int x = 0; x < kViewerWidth; ++x) {
    EXPECT_EQ(rig.image1.Pixel(x, OverviewRow(0)), GreyColour(x % 256)) << x;
    EXPECT_EQ(rig.image1.Pixel(x, OverviewRow(200)), GreyColour(x % 256)) << x;
  }

  std::int32_t hellRow = 3;
  EXPECT_EQ(DrawChannelView(reader, rig.column, 5, hellRow, rig.mapping, rig.image1), kMaxRecords);
  EXPECT_EQ(hellRow, 13);
  for (int x = 0; x < kViewerWidth; ++x)
    for (int i = 0; i < 14; ++i)
      for (int j = 0; j < 10; ++j) {
        const std::uint32_t want = GreyColour(channelGrey(x, i, j));
        ASSERT_EQ(rig.image1.Pixel(x, 28 * j + 13 - i), want) << x << "," << i << "," << j;
        ASSERT_EQ(rig.image1.Pixel(x, 28 * j + 27 - i), want) << x << "," << i << "," << j;
      }
  // The channel view read the full file's last record, not the extra one.
  EXPECT_EQ(rig.column[0], Grey(520 % 256));
}

}  // namespace
}  // namespace glacitype

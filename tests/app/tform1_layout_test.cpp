// The form as it stands before anything of the program has run: every
// control where it belongs, with its caption, names and initial state.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

#include "app/form_widgets.h"
#include "app/tform1.h"

using glacitype::Ctl;
using glacitype::Tmr;

namespace {

// One expected row of the layout table. Positions are relative to the parent, so Edit2 at 24, 9
// inside Panel2 at 32, 224 lies at 56, 233 in the client area. Moving a panel therefore changes
// one row, not those of its children.
struct ControlRow {
  Ctl control;
  Ctl parent;   // Form1: the client area
  int x, y, w, h;   // w and h 0: sized by the caption
  const char* caption;
  // The control's own flags, not the effect of its parents or of what lies over it: Edit2 is shown
  // inside the hidden Panel2, BitBtn1 is enabled inside the disabled Panel1, and Label35 is shown
  // although Memo1 covers its position.
  bool visible;
  bool enabled;
  // What assistive tools read out. It can differ from the caption: "Record On " loses its trailing
  // space, and the edit boxes, which start empty, get a name from here.
  const char* accessibleName;
};

// The two flags of a row are adjacent and both bool, so the compiler would accept them swapped;
// the names make a swap visible in the table.
constexpr bool kShown = true, kHidden = false, kOn = true, kOff = false;

// The numbered labels of Panel4, Label10 onwards, have no rows here; their places follow a formula
// and are checked in the channel ruler test.
const ControlRow kControls[] = {
    {Ctl::Image1, Ctl::Form1, 16, 56, 521, 280, "", kHidden, kOn, "Recording picture"},
    {Ctl::Image2, Ctl::Form1, 8, 56, 521, 280, "", kShown, kOn, "Live Hell picture"},
    {Ctl::Image3, Ctl::Form1, 622, 72, 10, 256, "", kShown, kOn, "Live waterfall"},
    {Ctl::Label5, Ctl::Form1, 591, 64, 32, 13, "659", kShown, kOn, "659"},
    {Ctl::Label6, Ctl::Form1, 591, 312, 32, 13, "1348", kShown, kOn, "1348"},
    {Ctl::Label7, Ctl::Form1, 552, 96, 49, 57, "I/P Level", kShown, kOn, "I/P Level"},
    {Ctl::Label1, Ctl::Form1, 548, 160, 0, 0, "Sensitivity", kShown, kOn, "Sensitivity"},
    {Ctl::TrackBar1, Ctl::Form1, 544, 176, 33, 49, "", kShown, kOn, "Sensitivity"},
    {Ctl::Label2, Ctl::Form1, 576, 176, 0, 0, "Min.", kShown, kOn, "Min."},
    {Ctl::Label3, Ctl::Form1, 576, 208, 0, 0, "Max.", kShown, kOn, "Max."},
    {Ctl::Label46, Ctl::Form1, 544, 240, 0, 0, "Threshold", kShown, kOn, "Threshold"},
    {Ctl::TrackBar3, Ctl::Form1, 544, 256, 29, 49, "", kShown, kOn, "Threshold"},
    {Ctl::Label47, Ctl::Form1, 576, 256, 0, 0, "Min.", kShown, kOn, "Min."},
    {Ctl::Label48, Ctl::Form1, 576, 288, 0, 0, "Max.", kShown, kOn, "Max."},
    {Ctl::Memo1, Ctl::Form1, 8, 336, 625, 41, "", kShown, kOn, "Transmit text"},
    {Ctl::Button4, Ctl::Form1, 8, 384, 73, 25, "Tx ON", kShown, kOn, "Tx ON"},
    {Ctl::Button5, Ctl::Form1, 80, 384, 73, 25, "Tx OFF", kShown, kOff, "Tx OFF"},
    {Ctl::Button3, Ctl::Form1, 152, 384, 65, 25, "CW I/D", kShown, kOff, "CW I/D"},
    {Ctl::Button1, Ctl::Form1, 216, 384, 73, 25, "Tune Up On", kShown, kOff, "Tune Up On"},
    {Ctl::Button2, Ctl::Form1, 288, 384, 73, 25, "Tune Up Off", kShown, kOff, "Tune Up Off"},
    {Ctl::Button6, Ctl::Form1, 360, 384, 65, 25, "CQ", kShown, kOn, "CQ"},
    {Ctl::Button7, Ctl::Form1, 424, 384, 73, 25, "Clear Tx Buf", kShown, kOn, "Clear Tx Buf"},
    {Ctl::RadioGroup1, Ctl::Form1, 528, 0, 97, 57, "Speed", kShown, kOn, "Speed"},
    {Ctl::Label8, Ctl::Form1, 440, 16, 0, 0, "Send Buffer Index", kShown, kOn,
     "Send Buffer Index"},
    {Ctl::Edit1, Ctl::Form1, 456, 32, 57, 21, "", kShown, kOn, "Send Buffer Index"},
    {Ctl::Panel2, Ctl::Form1, 32, 224, 225, 41, "", kHidden, kOn,
     "Sending CW Ident. Please Wait"},
    {Ctl::Edit2, Ctl::Panel2, 24, 9, 169, 21, " Sending CW Ident. Please Wait", kShown, kOn,
     "Sending CW Ident. Please Wait"},
    {Ctl::Button8, Ctl::Form1, 496, 384, 65, 25, "Record", kShown, kOn, "Record"},
    {Ctl::Button9, Ctl::Form1, 560, 384, 73, 25, "Close Record", kShown, kOff, "Close Record"},
    {Ctl::Button10, Ctl::Form1, 152, 344, 75, 25, "Back to Main", kHidden, kOff, "Back to Main"},
    {Ctl::Button11, Ctl::Form1, 232, 344, 65, 25, "Waterfall", kHidden, kOn, "Waterfall"},
    {Ctl::Button12, Ctl::Form1, 304, 344, 67, 25, "Glacitype", kHidden, kOff, "Glacitype"},
    {Ctl::Label35, Ctl::Form1, 477, 340, 0, 0, "Channel No.", kShown, kOn, "Channel No."},
    {Ctl::TrackBar2, Ctl::Form1, 472, 360, 150, 29, "", kHidden, kOff, "Channel No."},
    {Ctl::Edit3, Ctl::Form1, 552, 336, 57, 21, "", kHidden, kOff, "Channel No."},
    {Ctl::Panel3, Ctl::Form1, 16, 80, 185, 105, "Calculating...Please Wait", kHidden, kOn,
     "Calculating...Please Wait"},
    {Ctl::Panel4, Ctl::Form1, 0, 56, 17, 281, "", kHidden, kOn, "Channel ruler"},
    {Ctl::Panel1, Ctl::Form1, 200, 64, 161, 265, "", kHidden, kOff, "SETUP OPTIONS"},
    {Ctl::Label9, Ctl::Panel1, 8, 8, 0, 0, "SETUP OPTIONS", kShown, kOn, "SETUP OPTIONS"},
    {Ctl::Label4, Ctl::Panel1, 25, 24, 0, 0, "Enter Callsign", kShown, kOn, "Enter Callsign"},
    {Ctl::Memo2, Ctl::Panel1, 8, 40, 107, 17, "", kShown, kOn, "Enter Callsign"},
    {Ctl::RadioGroup2, Ctl::Panel1, 8, 104, 121, 105, "PTT Function", kShown, kOn,
     "PTT Function"},
    {Ctl::BitBtn1, Ctl::Panel1, 9, 232, 65, 25, "OK", kShown, kOn, "OK"},
    {Ctl::BitBtn2, Ctl::Panel1, 81, 232, 65, 25, "Cancel", kShown, kOn, "Cancel"},
    {Ctl::Panel5, Ctl::Form1, 352, 112, 169, 201, "", kHidden, kOff, "Date and time"},
    {Ctl::Label36, Ctl::Panel5, 9, 9, 0, 0, "", kShown, kOn, ""},
    {Ctl::Label37, Ctl::Panel5, 9, 25, 0, 0, "Date", kShown, kOn, "Date"},
    {Ctl::Label38, Ctl::Panel5, 9, 49, 0, 0, "DD  /   MM  /  YYYY", kShown, kOn,
     "DD  /   MM  /  YYYY"},
    {Ctl::Edit4, Ctl::Panel5, 9, 65, 25, 21, "", kShown, kOn, "Day"},
    {Ctl::Edit5, Ctl::Panel5, 41, 65, 25, 21, "", kShown, kOn, "Month"},
    {Ctl::Edit6, Ctl::Panel5, 73, 65, 33, 21, "", kShown, kOn, "Year"},
    {Ctl::Label39, Ctl::Panel5, 9, 97, 0, 0, "Time", kShown, kOn, "Time"},
    {Ctl::Label40, Ctl::Panel5, 9, 121, 0, 0, "HH  /  MM", kShown, kOn, "HH  /  MM"},
    {Ctl::Edit7, Ctl::Panel5, 9, 137, 25, 21, "", kShown, kOn, "Hour"},
    {Ctl::Edit8, Ctl::Panel5, 41, 137, 25, 21, "", kShown, kOn, "Minute"},
    {Ctl::BitBtn4, Ctl::Panel5, 9, 169, 75, 25, "OK", kShown, kOn, "OK"},
    {Ctl::BitBtn3, Ctl::Panel5, 89, 169, 75, 25, "Cancel", kShown, kOn, "Cancel"},
    {Ctl::Panel6, Ctl::Form1, 0, 0, 401, 49, "", kHidden, kOff, "Schedule"},
    {Ctl::Label41, Ctl::Panel6, 8, 8, 0, 0, "Record On ", kShown, kOn, "Record On "},
    {Ctl::Edit9, Ctl::Panel6, 64, 3, 121, 21, "", kShown, kOn, "Record On"},
    {Ctl::Label42, Ctl::Panel6, 8, 32, 0, 0, "Record Off ", kShown, kOn, "Record Off "},
    {Ctl::Edit10, Ctl::Panel6, 64, 25, 121, 21, "", kShown, kOn, "Record Off"},
    {Ctl::Label43, Ctl::Panel6, 197, 8, 0, 0, "Beacon On ", kShown, kOn, "Beacon On "},
    {Ctl::Edit11, Ctl::Panel6, 269, 3, 121, 21, "", kShown, kOn, "Beacon On"},
    {Ctl::Label44, Ctl::Panel6, 197, 32, 0, 0, "Beacon Off", kShown, kOn, "Beacon Off"},
    {Ctl::Edit12, Ctl::Panel6, 269, 25, 121, 21, "", kShown, kOn, "Beacon Off"},
    {Ctl::Panel7, Ctl::Form1, 344, 184, 185, 73, "", kHidden, kOff, "Beacon text"},
    {Ctl::Label45, Ctl::Panel7, 6, 0, 0, 0, "Enter Beacon Text", kShown, kOn,
     "Enter Beacon Text"},
    {Ctl::Edit13, Ctl::Panel7, 8, 16, 175, 21, "", kShown, kOn, "Enter Beacon Text"},
    {Ctl::BitBtn5, Ctl::Panel7, 54, 40, 75, 25, "OK", kShown, kOn, "OK"},
};

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

// GoogleTest builds a new fixture object, and so a new form, for each TEST_F. Tests may therefore
// change colours, texts or choices without putting them back. The form is not shown in these
// tests, so checks must not rely on isVisible() of its widgets.
class LayoutTest : public ::testing::Test {
 protected:
  TForm1 form;
};

TEST_F(LayoutTest, EveryControlHasItsPlaceCaptionAndInitialState) {
  for (const ControlRow& row : kControls) {
    // Adds the control's name to any failure in this pass of the loop; without it a failed check
    // would not tell which row it belongs to.
    SCOPED_TRACE(TForm1::ControlName(row.control));
    QWidget* w = form.Widget(row.control);
    // Fatal, because the pointer is dereferenced below. A missing control ends the whole test
    // here, so the rows after it are not checked in that run.
    ASSERT_NE(w, nullptr);
    // Top-level controls sit in the central widget, not directly in the window, so their y values
    // do not include the height of the menu bar.
    QWidget* parent = row.parent == Ctl::Form1 ? form.centralWidget() : form.Widget(row.parent);
    EXPECT_EQ(w->parentWidget(), parent);
    EXPECT_EQ(w->pos(), QPoint(row.x, row.y));
    // A zero width marks a label whose size comes from its caption and font. That size varies with
    // the font found on the machine, so just the position is compared.
    if (row.w > 0) {
      EXPECT_EQ(w->size(), QSize(row.w, row.h));
    }
    EXPECT_EQ(form.Text(row.control), row.caption);
    EXPECT_EQ(form.Visible(row.control), row.visible);
    EXPECT_EQ(form.Enabled(row.control), row.enabled);
    EXPECT_EQ(w->accessibleName().toStdString(), row.accessibleName);
    // The accessible description carries the control's program name, which identifies it where the
    // accessible name repeats, as "Min." does for Label2 and Label47.
    EXPECT_EQ(w->accessibleDescription().toStdString(), TForm1::ControlName(row.control));
  }
}

TEST_F(LayoutTest, ChannelRulerHoldsTwentyFiveNumbersElevenPixelsApart) {
  for (int n = 1; n <= 25; ++n) {
    // Relies on Label10 to Label34 being consecutive in Ctl: n = 1 gives Label10 and n = 25 gives
    // Label34. An enumerator inserted among them would make this look up the wrong control.
    const Ctl label = static_cast<Ctl>(static_cast<int>(Ctl::Label10) + n - 1);
    SCOPED_TRACE(n);
    EXPECT_EQ(form.Widget(label)->parentWidget(), form.Widget(Ctl::Panel4));
    // Number 1 is at y 5 and number 25 at 5 + 11 * 24 = 269, which still starts within the 281
    // pixels of Panel4's height.
    EXPECT_EQ(form.Widget(label)->pos(), QPoint(1, 5 + 11 * (n - 1)));
    EXPECT_EQ(form.Text(label), std::to_string(n));
  }
}

TEST_F(LayoutTest, WindowCaptionSizeAndFont) {
  EXPECT_EQ(form.Text(Ctl::Form1), "Orvane Glacitype Program");
  EXPECT_EQ(form.pos(), QPoint(130, 95));
  // The least size that holds every control: Memo1 and "Close Record" end
  // at x 633, the bottom row at y 409, below the menu bar.
  EXPECT_EQ(form.centralWidget()->minimumSize(), QSize(633, 409));
  EXPECT_EQ(form.size(), form.minimumSizeHint());
  EXPECT_EQ(form.size().width(), 633);
  // The menu bar's height depends on style and font, so it is asked for instead of being written
  // as a number; the 409 covers the client area alone.
  EXPECT_EQ(form.size().height(), 409 + form.menuBar()->sizeHint().height());
  // QFont::family() returns the family asked for, not the one the system substitutes, so this
  // holds even where the font is not installed.
  EXPECT_EQ(form.font().family(), "Liberation Sans");
  EXPECT_EQ(form.font().pixelSize(), 10);
  // Checks that the form's font reaches a child control and does not stop at the window itself.
  EXPECT_EQ(form.Widget(Ctl::Button4)->font().pixelSize(), 10);
}

TEST_F(LayoutTest, ColoursOfPanelsAndLabels) {
  struct Row {
    Ctl control;
    QColor background;
    // Left empty where the text colour is not part of the expectation, as for Label7; the loop
    // then checks the background alone.
    std::optional<QColor> text;
  };
  const QColor white = Rgb(255, 255, 255), blue = Rgb(0, 0, 255), navy = Rgb(0, 0, 128);
  const Row rows[] = {
      {Ctl::Label7, Rgb(0, 128, 0), std::nullopt},
      {Ctl::Panel3, blue, white},
      {Ctl::Panel4, Rgb(255, 255, 0), Rgb(0, 0, 0)},
      {Ctl::Label10, Rgb(255, 255, 0), Rgb(0, 0, 0)},
      {Ctl::Label9, navy, white},
      {Ctl::Label36, navy, white},
      {Ctl::Label37, blue, white},
      {Ctl::Label41, blue, white},
      {Ctl::Label45, blue, white},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(TForm1::ControlName(row.control));
    // Compares palette roles, not painted pixels: Window is the background and WindowText the
    // caption.
    const QPalette p = form.Widget(row.control)->palette();
    EXPECT_EQ(p.color(QPalette::Window), row.background);
    if (row.text) {
      EXPECT_EQ(p.color(QPalette::WindowText), *row.text);
    }
  }
  // The overload indicator turns red and back through the form.
  form.SetColour(Ctl::Label7, glacitype::clRed);
  EXPECT_EQ(form.Widget(Ctl::Label7)->palette().color(QPalette::Window), Rgb(255, 0, 0));
  // Green is also the colour Label7 starts with, so this step shows that the indicator returns
  // exactly to its initial state.
  form.SetColour(Ctl::Label7, glacitype::clGreen);
  EXPECT_EQ(form.Widget(Ctl::Label7)->palette().color(QPalette::Window), Rgb(0, 128, 0));
}

TEST_F(LayoutTest, TrackBarsRangesPositionsAndTicks) {
  struct Row {
    Ctl control;
    // Also decides the expected inversion below. Qt puts a vertical slider's minimum at the bottom
    // by default, while here the "Min." label stands above "Max." (y 176 against 208 beside
    // TrackBar1), so the vertical bars must be inverted.
    Qt::Orientation orientation;
    int min, max, position, tickInterval;
  };
  const Row rows[] = {
      {Ctl::TrackBar1, Qt::Vertical, 1, 100, 50, 1},
      {Ctl::TrackBar3, Qt::Vertical, 0, 100, 0, 100},   // ticks at the two ends only
      {Ctl::TrackBar2, Qt::Horizontal, 1, 25, 13, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(TForm1::ControlName(row.control));
    auto* slider = qobject_cast<QSlider*>(form.Widget(row.control));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->orientation(), row.orientation);
    EXPECT_EQ(slider->minimum(), row.min);
    EXPECT_EQ(slider->maximum(), row.max);
    // Read through the form, while the range is read from the slider, so the form's own accessor
    // is tested too. TrackBar2 starts at 13, the middle of 1 to 25.
    EXPECT_EQ(form.Position(row.control), row.position);
    EXPECT_EQ(slider->tickInterval(), row.tickInterval);
    // A tick interval alone draws nothing: QSlider's default tick position is NoTicks.
    EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
    // Vertical bars have their minimum at the top.
    EXPECT_EQ(slider->invertedAppearance(), row.orientation == Qt::Vertical);
  }
}

TEST_F(LayoutTest, RadioGroupsItemsAndChoice) {
  // Lists the captions in child order. The expected vectors rely on that order matching the item
  // indexes, with the first button as item 0.
  auto items = [this](Ctl c) {
    std::vector<std::string> texts;
    for (QRadioButton* b : form.Widget(c)->findChildren<QRadioButton*>())
      texts.push_back(b->text().toStdString());
    return texts;
  };
  EXPECT_EQ(items(Ctl::RadioGroup1),
            (std::vector<std::string>{"2 Chars/min", "1Char/min", "0.5 Char/min"}));
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup1), 0);
  EXPECT_EQ(items(Ctl::RadioGroup2),
            (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "NONE"}));
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), -1);
  form.SetItemIndex(Ctl::RadioGroup2, 4);
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), 4);
  // Index -1 means no choice. Qt refuses to uncheck the chosen button of an exclusive group, so
  // going back to -1 is tested as a step of its own.
  form.SetItemIndex(Ctl::RadioGroup2, -1);
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), -1);

  // A hand-edited port comes and goes as a sixth item.
  form.SetExtraItem(Ctl::RadioGroup2, "/dev/ttyUSB0");
  EXPECT_EQ(items(Ctl::RadioGroup2),
            (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "NONE", "/dev/ttyUSB0"}));
  form.SetItemIndex(Ctl::RadioGroup2, 5);
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), 5);
  // isVisible() would be false here whatever the button's state, because the form has not been
  // shown; isHidden() asks about the button itself.
  EXPECT_FALSE(form.Widget(Ctl::RadioGroup2)->findChildren<QRadioButton*>().back()->isHidden());
  form.SetExtraItem(Ctl::RadioGroup2, "COM5");
  EXPECT_EQ(items(Ctl::RadioGroup2).back(), "COM5");
  // Replacing the extra item drops the choice, although index 5 exists again: the operator's
  // selection of the old port must not pass to the new one.
  EXPECT_EQ(form.ItemIndex(Ctl::RadioGroup2), -1);
  // An empty text removes the extra item. No events are processed before the next check, so a
  // button still a child and merely waiting for deleteLater() would be found and fail it.
  form.SetExtraItem(Ctl::RadioGroup2, "");
  EXPECT_EQ(items(Ctl::RadioGroup2), (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "NONE"}));
}

TEST_F(LayoutTest, EditBoxesKeepTheirMaximumLengths) {
  const std::pair<Ctl, int> rows[] = {{Ctl::Edit4, 2}, {Ctl::Edit5, 2}, {Ctl::Edit6, 4},
                                      {Ctl::Edit7, 2}, {Ctl::Edit8, 2}, {Ctl::Edit13, 100}};
  for (const auto& [control, length] : rows) {
    SCOPED_TRACE(TForm1::ControlName(control));
    // Five characters too many: Edit4 is given seven and must keep "77". Digits are used since
    // they have no case, so capitalising cannot affect the result.
    form.SetText(control, std::string(length + 5, '7'));
    EXPECT_EQ(form.Text(control), std::string(length, '7'));
  }
}

// Only "Save Picture..." has a shortcut, the usual Ctrl+S.
TEST_F(LayoutTest, MainMenuItemsInOrderWithoutShortcuts) {
  std::vector<std::string> top;
  for (QAction* a : form.menuBar()->actions()) top.push_back(a->text().toStdString());
  EXPECT_EQ(top, (std::vector<std::string>{"File", "Set Up", "Recording", "Beaconing"}));
  // "Set Up" has no submenu; it is an entry of the menu bar that acts by itself. The items lambda
  // below must not be called for it, as it dereferences menu().
  EXPECT_EQ(form.Action(Ctl::SetUp1)->menu(), nullptr);

  auto items = [this](Ctl menu) {
    std::vector<std::string> texts;
    for (QAction* a : form.Action(menu)->menu()->actions()) {
      texts.push_back(a->text().toStdString());
      // An empty QKeySequence means no shortcut. This has to be an EXPECT: GoogleTest's ASSERT
      // macros return without a value, which does not compile in a lambda returning a vector.
      EXPECT_EQ(a->shortcut(), a->text() == "Save Picture..." ? QKeySequence("Ctrl+S") : QKeySequence())
          << texts.back();
    }
    return texts;
  };
  EXPECT_EQ(items(Ctl::File1), (std::vector<std::string>{"&Send File", "Save Picture...", "Grabs...",
                                                          "Radio and Sound...", "E&xit"}));
  EXPECT_EQ(items(Ctl::Recording1),
            (std::vector<std::string>{"Set Up Recording Start Time", "Set Up Recording Stop Time",
                                      "Play Recording"}));
  EXPECT_EQ(items(Ctl::Beaconing1),
            (std::vector<std::string>{"Set Up Beacon Start Time", "Set Up Beacon Stop Time"}));
  EXPECT_EQ(form.Action(Ctl::PlayRecording1)->text(), "Play Recording");
  EXPECT_EQ(form.Action(Ctl::SetUPBeaconStartTime1)->text(), "Set Up Beacon Start Time");
}

TEST_F(LayoutTest, TimersHaveTheirIntervalsAndAllStartDisabled) {
  // Intervals are in milliseconds. Timer2's 0 makes Qt fire it on each pass of the event loop, so
  // leaving it running while idle would keep the processor busy.
  const std::pair<Tmr, int> rows[] = {{Tmr::Timer1, 1},
                                      {Tmr::Timer2, 0},
                                      {Tmr::Timer3, 67},
                                      {Tmr::Timer4, 10000},
                                      {Tmr::Timer5, 7000}};
  for (const auto& [timer, interval] : rows) {
    SCOPED_TRACE(static_cast<int>(timer) + 1);
    EXPECT_EQ(form.Timer(timer)->interval(), interval);
    EXPECT_FALSE(form.Timer(timer)->isActive());
    // Checked apart from isActive() because the two can differ: Timer2 may be enabled yet not
    // running while no received block waits.
    EXPECT_FALSE(form.TimerEnabled(timer));
  }
}

TEST_F(LayoutTest, TabOrderFollowsTheForm) {
  std::vector<QWidget*> expected;
  auto add = [&](std::initializer_list<Ctl> controls) {
    for (Ctl c : controls) expected.push_back(form.Widget(c));
  };
  auto addItems = [&](Ctl group) {
    // Each radio button is expected as a tab stop of its own, in child order, instead of the group
    // box standing for them.
    for (QRadioButton* b : form.Widget(group)->findChildren<QRadioButton*>()) expected.push_back(b);
  };
  // Memo1 must come first, because the walk through the focus chain below starts there.
  add({Ctl::Memo1, Ctl::Button1, Ctl::Button2, Ctl::Button3, Ctl::Button4, Ctl::Button5,
       Ctl::TrackBar1, Ctl::Button6, Ctl::Button7, Ctl::BitBtn1, Ctl::BitBtn2, Ctl::Memo2});
  addItems(Ctl::RadioGroup2);
  addItems(Ctl::RadioGroup1);
  add({Ctl::Edit1, Ctl::Edit2, Ctl::Button8, Ctl::Button9, Ctl::Button10, Ctl::Button11,
       Ctl::Button12, Ctl::TrackBar2, Ctl::Edit3, Ctl::BitBtn3, Ctl::BitBtn4, Ctl::Edit4,
       Ctl::Edit5, Ctl::Edit6, Ctl::Edit7, Ctl::Edit8, Ctl::Edit9, Ctl::Edit10, Ctl::Edit11,
       Ctl::Edit12, Ctl::Edit13, Ctl::BitBtn5, Ctl::TrackBar3});

  std::vector<QWidget*> chain;
  QWidget* w = form.Widget(Ctl::Memo1);
  // The focus chain is a ring, so the walk ends on returning to Memo1. The test comes after the
  // body because the start is also the stop. The size limit ends it early if there are too many
  // stops: with 43 expected it gives up at 44, and the size check then fails.
  do {
    // The chain also holds labels, panels and the menu bar. This keeps widgets that accept Tab and
    // lie inside the client area. Hidden and disabled ones stay in, so the whole order is checked,
    // not just the stops reachable at start.
    if ((w->focusPolicy() & Qt::TabFocus) && form.centralWidget()->isAncestorOf(w))
      chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != form.Widget(Ctl::Memo1) && chain.size() <= expected.size());
  // Fatal, since the loop below indexes both vectors with the same i.
  ASSERT_EQ(chain.size(), expected.size());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chain[i], expected[i]) << chain[i]->objectName().toStdString() << " "
                                     << chain[i]->accessibleName().toStdString();
  }
}

}  // namespace

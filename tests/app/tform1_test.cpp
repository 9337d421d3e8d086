// What the window does: start-up on the first activation only, the
// View Recording control switch, warnings, the receive poll's idle rule,
// typed capitals, Enter and Esc, taking characters out of Memo1, repaints
// and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/form_widgets.h"
#include "app/signal_close.h"
#include "app/tform1.h"
#include "common/form.h"
#include "support/scratch_dir.h"
#include "platform/pixels/pixel_surface.h"

using glacitype::Ctl;
using glacitype::Tmr;

namespace {

// The window's own folder, removed at exit: a station configuration (so
// start-up shows no warning box that would take the focus) and an empty
// recording (so View Recording can be entered).
std::string TestFolder() {
  struct Folder {
    Folder() {
      std::ofstream(scratch.Dir() / "store.dat");
      std::ofstream(scratch.Dir() / "ORVGLAC.INI") << "Q0ABC NONE";
    }
    glacitype::ScratchDir scratch;
  };
  static const Folder folder;
  return folder.scratch.Dir().string();
}

// The window on virtual devices, counting its releases at close.
class CountingForm : public TForm1 {
 public:
  CountingForm() : TForm1({}, glacitype::MakeVirtualDevices(TestFolder())) {}
  int releases = 0;

 protected:
  void Release() override {
    ++releases;
    TForm1::Release();
  }
};

void CloseWarningBoxes() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w)) w->close();
  QCoreApplication::processEvents();
}

class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseWarningBoxes(); }

  void ShowAndActivate() {
    // Big enough for every control, as the maximised window is.
    form.resize(700, 480);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  QPlainTextEdit* memo(Ctl c) { return qobject_cast<QPlainTextEdit*>(form.Widget(c)); }
  QLineEdit* edit(Ctl c) { return qobject_cast<QLineEdit*>(form.Widget(c)); }
  QPushButton* button(Ctl c) { return qobject_cast<QPushButton*>(form.Widget(c)); }

  QWidget* TopmostAtLabel35() {
    return form.centralWidget()->childAt(form.Widget(Ctl::Label35)->geometry().center());
  }

  // Types each character as a key press carrying its text, as a keyboard
  // with any layout does.
  static void Type(QWidget* w, const QString& text) {
    for (QChar ch : text) {
      const int key = ch.unicode() < 128 ? int{ch.toUpper().unicode()} : int{Qt::Key_unknown};
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &release);
    }
  }

  CountingForm form;
};

const Ctl kBottomRow[] = {Ctl::Button4, Ctl::Button5, Ctl::Button3, Ctl::Button1, Ctl::Button2,
                          Ctl::Button6, Ctl::Button7, Ctl::Button8, Ctl::Button9};

TEST_F(WindowTest, FirstActivationLeavesReceiveModeWithTheFocusInMemo1) {
  ShowAndActivate();
  EXPECT_EQ(QApplication::focusWidget(), form.Widget(Ctl::Memo1));
  const std::map<Ctl, bool> enabled = {
      {Ctl::Button4, true},  {Ctl::Button5, false}, {Ctl::Button3, false},
      {Ctl::Button1, false}, {Ctl::Button2, false}, {Ctl::Button6, true},
      {Ctl::Button7, true},  {Ctl::Button8, true},  {Ctl::Button9, false}};
  for (Ctl c : kBottomRow) {
    SCOPED_TRACE(TForm1::ControlName(c));
    EXPECT_EQ(form.Enabled(c), enabled.at(c));
    EXPECT_EQ(form.Widget(c)->isEnabled(), enabled.at(c));
  }
  EXPECT_EQ(form.station().LiveView, 1);
  EXPECT_TRUE(form.TimerEnabled(Tmr::Timer2));
}

TEST_F(WindowTest, StartUpRunsOnceAlthoughTheWindowIsActivatedAgain) {
  ShowAndActivate();
  // Marks that a second start-up would undo.
  form.SetEnabled(Ctl::Button4, false);
  form.SetEnabled(Ctl::Button9, true);
  form.SetTimer(Tmr::Timer2, false);

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form.Warning("a box");
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  EXPECT_FALSE(form.Enabled(Ctl::Button4));
  EXPECT_TRUE(form.Enabled(Ctl::Button9));
  EXPECT_FALSE(form.TimerEnabled(Tmr::Timer2));
}

// The transmit and recording buttons in each mode a recording can be
// viewed from, and how View Recording leaves them.
TEST_F(WindowTest, ViewRecordingHidesAndRestoresTheButtonsExactly) {
  struct Mode {
    const char* name;
    std::map<Ctl, bool> enabled;
  };
  const Mode modes[] = {
      {"receive", {{Ctl::Button4, true}, {Ctl::Button5, false}, {Ctl::Button3, false},
                   {Ctl::Button1, false}, {Ctl::Button2, false}, {Ctl::Button8, true},
                   {Ctl::Button9, false}}},
      {"receive, recording", {{Ctl::Button4, true}, {Ctl::Button5, false}, {Ctl::Button3, false},
                              {Ctl::Button1, false}, {Ctl::Button2, false}, {Ctl::Button8, false},
                              {Ctl::Button9, true}}},
      {"after Tx OFF while recording", {{Ctl::Button4, true}, {Ctl::Button5, false},
                                        {Ctl::Button3, false}, {Ctl::Button1, false},
                                        {Ctl::Button2, false}, {Ctl::Button8, true},
                                        {Ctl::Button9, true}}},
      {"tune", {{Ctl::Button4, false}, {Ctl::Button5, false}, {Ctl::Button3, false},
                {Ctl::Button1, false}, {Ctl::Button2, true}, {Ctl::Button8, false},
                {Ctl::Button9, false}}},
  };
  ShowAndActivate();
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    for (const auto& [c, on] : mode.enabled) form.SetEnabled(c, on);
    form.SetEnabled(Ctl::Beaconing1, false);
    qobject_cast<QSlider*>(form.Widget(Ctl::TrackBar2))->setValue(7);

    form.PlayRecording1Click();
    EXPECT_EQ(form.station().LiveView, 0);
    for (Ctl c : kBottomRow) EXPECT_FALSE(form.Visible(c)) << TForm1::ControlName(c);
    for (Ctl c : {Ctl::Memo1, Ctl::RadioGroup1, Ctl::Label8, Ctl::Edit1, Ctl::Label7,
                  Ctl::Image2, Ctl::Image3, Ctl::Label5, Ctl::Label6})
      EXPECT_FALSE(form.Visible(c)) << TForm1::ControlName(c);
    for (Ctl c : {Ctl::Button10, Ctl::Button11, Ctl::Button12, Ctl::TrackBar2, Ctl::Edit3}) {
      EXPECT_TRUE(form.Visible(c)) << TForm1::ControlName(c);
      EXPECT_TRUE(form.Enabled(c)) << TForm1::ControlName(c);
    }
    EXPECT_TRUE(form.Visible(Ctl::Image1));
    EXPECT_EQ(form.Text(Ctl::Edit3), "7");
    EXPECT_EQ(form.windowTitle(), "View Recording");
    EXPECT_FALSE(form.Visible(Ctl::Recording1));
    EXPECT_FALSE(form.Visible(Ctl::SetUp1));
    EXPECT_FALSE(form.Enabled(Ctl::SendFile2));
    // The Beaconing menu and the display track bars stay as they were.
    EXPECT_TRUE(form.Visible(Ctl::Beaconing1));
    EXPECT_FALSE(form.Enabled(Ctl::Beaconing1));
    EXPECT_TRUE(form.Visible(Ctl::TrackBar1));
    EXPECT_TRUE(form.Visible(Ctl::TrackBar3));
    // "Channel No." is seen now that Memo1 no longer covers it.
    EXPECT_EQ(TopmostAtLabel35(), form.Widget(Ctl::Label35));

    form.SetVisible(Ctl::Panel4, true);   // as "Waterfall" leaves it
    form.Button10Click();
    EXPECT_EQ(form.station().LiveView, 1);
    for (const auto& [c, on] : mode.enabled) {
      EXPECT_TRUE(form.Visible(c)) << TForm1::ControlName(c);
      EXPECT_EQ(form.Enabled(c), on) << TForm1::ControlName(c);
    }
    for (Ctl c : {Ctl::Button6, Ctl::Button7, Ctl::Memo1, Ctl::RadioGroup1, Ctl::Label8,
                  Ctl::Edit1, Ctl::Label7, Ctl::Image2, Ctl::Image3, Ctl::Label5, Ctl::Label6})
      EXPECT_TRUE(form.Visible(c)) << TForm1::ControlName(c);
    for (Ctl c : {Ctl::Button10, Ctl::Button11, Ctl::Button12, Ctl::TrackBar2, Ctl::Edit3}) {
      EXPECT_FALSE(form.Visible(c)) << TForm1::ControlName(c);
      EXPECT_FALSE(form.Enabled(c)) << TForm1::ControlName(c);
    }
    EXPECT_FALSE(form.Visible(Ctl::Image1));
    EXPECT_FALSE(form.Visible(Ctl::Panel4));
    EXPECT_EQ(form.windowTitle(), "Orvane Glacitype Program");
    EXPECT_TRUE(form.Visible(Ctl::Recording1));
    EXPECT_TRUE(form.Visible(Ctl::SetUp1));
    EXPECT_TRUE(form.Enabled(Ctl::SendFile2));
    EXPECT_FALSE(form.Enabled(Ctl::Beaconing1));
    EXPECT_TRUE(form.Widget(Ctl::Memo1)->isAncestorOf(TopmostAtLabel35()));
  }
}

TEST_F(WindowTest, FocusRuleSkipsMemo1InViewRecording) {
  ShowAndActivate();
  form.FocusControl(Ctl::Edit1);
  form.PlayRecording1Click();
  form.FocusControl(Ctl::TrackBar1);
  glacitype::FocusMemo1(form, form.station());
  EXPECT_EQ(QApplication::focusWidget(), form.Widget(Ctl::TrackBar1));
  form.Button10Click();
  glacitype::FocusMemo1(form, form.station());
  EXPECT_EQ(QApplication::focusWidget(), form.Widget(Ctl::Memo1));
}

TEST_F(WindowTest, FocusControlActivatesTheWindow) {
  ShowAndActivate();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  form.FocusControl(Ctl::Memo1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.Widget(Ctl::Memo1));
}

TEST_F(WindowTest, WarningIsNonModalAndRecorded) {
  ShowAndActivate();
  std::vector<std::string> observed;
  form.AddWarningObserver([&](const std::string& text) { observed.push_back(text); });
  form.SetTimer(Tmr::Timer4, true);
  const std::string text = "No Callsign !\nRun Set Up if you want to Transmit";
  form.Warning(text);

  EXPECT_EQ(form.shownWarnings(), std::vector<std::string>{text});
  EXPECT_EQ(observed, std::vector<std::string>{text});
  QMessageBox* box = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Orvane Glacitype Program");
  EXPECT_EQ(box->text().toStdString(), text);
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->parentWidget(), nullptr);
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The window and its timers go on.
  EXPECT_TRUE(form.isEnabled());
  EXPECT_TRUE(form.Timer(Tmr::Timer4)->isActive());
  QTest::mouseClick(form.Widget(Ctl::Button7), Qt::LeftButton);
  EXPECT_TRUE(box->isVisible());
}

TEST_F(WindowTest, ReceivePollRunsOnlyWhileABlockWaits) {
  QTimer* timer = form.Timer(Tmr::Timer2);
  form.SetTimer(Tmr::Timer2, true);
  EXPECT_TRUE(form.TimerEnabled(Tmr::Timer2));
  EXPECT_FALSE(timer->isActive());   // idle: a 0 ms poll would spin

  form.station().BlockReady = 1;
  form.ArmReceivePoll();
  EXPECT_TRUE(timer->isActive());
  form.Timer2Timer();
  EXPECT_EQ(form.station().BlockReady, 0);
  EXPECT_TRUE(form.TimerEnabled(Tmr::Timer2));
  EXPECT_FALSE(timer->isActive());

  // While transmitting the poll is off: a captured block does not arm it.
  form.SetTimer(Tmr::Timer2, false);
  form.station().BlockReady = 1;
  form.ArmReceivePoll();
  EXPECT_FALSE(timer->isActive());
  // Enabling it again with the block still waiting starts the tick.
  form.SetTimer(Tmr::Timer2, true);
  EXPECT_TRUE(timer->isActive());
}

TEST_F(WindowTest, OtherTimersRunExactlyWhileEnabled) {
  for (Tmr t : {Tmr::Timer1, Tmr::Timer3, Tmr::Timer4, Tmr::Timer5}) {
    SCOPED_TRACE(static_cast<int>(t) + 1);
    form.SetTimer(t, true);
    EXPECT_TRUE(form.TimerEnabled(t));
    EXPECT_TRUE(form.Timer(t)->isActive());
    form.SetTimer(t, false);
    EXPECT_FALSE(form.TimerEnabled(t));
    EXPECT_FALSE(form.Timer(t)->isActive());
  }
}

TEST_F(WindowTest, TypedLettersBecomeCapitals) {
  struct Row {
    Ctl box;
    QString typed;
    std::string expected;
  };
  const Row rows[] = {
      {Ctl::Memo1, "cq de q0abc k", "CQ DE Q0ABC K"},
      {Ctl::Memo1, QString::fromLatin1("n\xe9z"), "N\xe9Z"},   // only a to z change
      {Ctl::Memo1, QString("a") + QChar(0x20AC) + "b", "AB"},  // no 8-bit code: refused
      {Ctl::Memo2, "q0abc", "Q0ABC"},
      {Ctl::Edit13, "beacon 1", "BEACON 1"},
  };
  ShowAndActivate();
  form.SetVisible(Ctl::Panel1, true);
  form.SetEnabled(Ctl::Panel1, true);
  form.SetVisible(Ctl::Panel7, true);
  form.SetEnabled(Ctl::Panel7, true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed.toStdString());
    form.SetText(row.box, "");
    form.FocusControl(row.box);
    Type(form.Widget(row.box), row.typed);
    EXPECT_EQ(form.Text(row.box), row.expected);
  }
}

TEST_F(WindowTest, EnterNeverStartsANewLineInMemo1) {
  ShowAndActivate();
  QTest::keyClicks(memo(Ctl::Memo1), "ab");
  QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Return);
  QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Enter);
  QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(memo(Ctl::Memo1), "c");
  EXPECT_EQ(form.Text(Ctl::Memo1), "ABC");
}

TEST_F(WindowTest, EnterAndEscAnswerTheShownPanelsButtons) {
  struct Row {
    Ctl panel;
    Ctl focus;
    Qt::Key key;
    Ctl button;
  };
  const Row rows[] = {
      {Ctl::Panel1, Ctl::Memo2, Qt::Key_Return, Ctl::BitBtn1},
      {Ctl::Panel1, Ctl::Memo2, Qt::Key_Escape, Ctl::BitBtn2},
      {Ctl::Panel5, Ctl::Edit6, Qt::Key_Enter, Ctl::BitBtn4},
      {Ctl::Panel5, Ctl::Edit6, Qt::Key_Escape, Ctl::BitBtn3},
      {Ctl::Panel7, Ctl::Edit13, Qt::Key_Return, Ctl::BitBtn5},
  };
  const Ctl buttons[] = {Ctl::BitBtn1, Ctl::BitBtn2, Ctl::BitBtn3, Ctl::BitBtn4, Ctl::BitBtn5};
  ShowAndActivate();
  for (const Row& row : rows) {
    SCOPED_TRACE(TForm1::ControlName(row.button));
    std::map<Ctl, std::unique_ptr<QSignalSpy>> spies;
    for (Ctl b : buttons)
      spies[b] = std::make_unique<QSignalSpy>(button(b), &QAbstractButton::clicked);
    form.SetVisible(row.panel, true);
    form.SetEnabled(row.panel, true);
    form.FocusControl(row.focus);
    QTest::keyClick(form.Widget(row.focus), row.key);
    for (Ctl b : buttons) EXPECT_EQ(spies[b]->count(), b == row.button ? 1 : 0);
    // The key went to the button, not into the box as a line break.
    EXPECT_EQ(form.Text(row.focus).find_first_of("\r\n"), std::string::npos);
    form.SetVisible(row.panel, false);
    form.SetEnabled(row.panel, false);
  }
  // With no panel shown, Enter and Esc click nothing.
  QSignalSpy ok(button(Ctl::BitBtn1), &QAbstractButton::clicked);
  QSignalSpy cancel(button(Ctl::BitBtn2), &QAbstractButton::clicked);
  form.FocusControl(Ctl::Memo1);
  QTest::keyClick(form.Widget(Ctl::Memo1), Qt::Key_Return);
  QTest::keyClick(form.Widget(Ctl::Memo1), Qt::Key_Escape);
  EXPECT_EQ(ok.count(), 0);
  EXPECT_EQ(cancel.count(), 0);
}

TEST_F(WindowTest, TakeFirstCharacterCutsTheHeadOfMemo1) {
  struct Row {
    std::string text;
    std::vector<int> codes;   // what successive takes return, -1 when empty
  };
  const Row rows[] = {
      {"AB", {'A', 'B', -1}},
      {"", {-1}},
      {"\xe9!", {0xE9, '!', -1}},
      // A line break costs two takes, as its CR and its LF.
      {"A\r\nB", {'A', '\r', '\n', 'B', -1}},
      {"A\nB", {'A', '\r', '\n', 'B', -1}},
      {"\r\n\r\n", {'\r', '\n', '\r', '\n', -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    form.SetText(Ctl::Memo1, row.text);
    for (int expected : row.codes) {
      const int code = form.TakeFirstCharacter(Ctl::Memo1);
      ASSERT_EQ(code, expected);
      if (code < 0) continue;
      EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(QChar(code)));
      // The caret goes to the end of what is left.
      EXPECT_EQ(memo(Ctl::Memo1)->textCursor().position(),
                memo(Ctl::Memo1)->document()->characterCount() - 1);
    }
  }
  // Characters above U+00FF, pasted from elsewhere, have no glyph: each
  // is taken as SUB, one take, never as "?"; the clipboard gets it whole.
  memo(Ctl::Memo1)->setPlainText(QString::fromUtf8("\u201cE\u201d\u20ac\U0001F600!"));
  for (const auto& [code, cut] : {std::pair{0x1A, "\u201c"}, {'E', "E"}, {0x1A, "\u201d"},
                                  {0x1A, "\u20ac"}, {0x1A, "\U0001F600"}, {'!', "!"}}) {
    EXPECT_EQ(form.TakeFirstCharacter(Ctl::Memo1), code);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(cut));
  }
  EXPECT_EQ(form.TakeFirstCharacter(Ctl::Memo1), -1);

  form.SetText(Ctl::Memo1, "XY\r\nZ");
  EXPECT_EQ(form.TakeFirstCharacter(Ctl::Memo1), 'X');
  EXPECT_EQ(form.Text(Ctl::Memo1), "Y\r\nZ");
  form.TakeFirstCharacter(Ctl::Memo1);
  form.TakeFirstCharacter(Ctl::Memo1);
  EXPECT_EQ(form.Text(Ctl::Memo1), "\nZ");
}

// Where two texts first differ, for a short failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i) + ": \"" + a.substr(i, 12) + "\" against \"" + b.substr(i, 12) + "\"";
}

// A text with long lines, as a loaded file or a paste brings it: every
// character comes out in order, as one take each (a line break as two),
// each on the clipboard; the box reads back the text as it was given,
// also after the operator's edits.
TEST_F(WindowTest, ALongTextIsTakenInOrder) {
  std::string line;
  for (int i = 0; line.size() < 3000; ++i) line += i % 7 == 6 ? ' ' : static_cast<char>('A' + i % 26);
  const std::string text = line + "\xe9" + std::string(1500, 'W') + "\r\n" + line + "\r\nK";
  form.SetText(Ctl::Memo1, text);
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), text), "");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int code = form.TakeFirstCharacter(Ctl::Memo1);
    ASSERT_EQ(code, static_cast<unsigned char>(text[i])) << i;
    ASSERT_EQ(QGuiApplication::clipboard()->text(), QString(QChar(code))) << i;
    if (i % 1000 == 0) {
      ASSERT_EQ(FirstDifference(form.Text(Ctl::Memo1), text.substr(i + 1)), "") << i;
    }
  }
  EXPECT_EQ(form.TakeFirstCharacter(Ctl::Memo1), -1);
  EXPECT_EQ(form.Text(Ctl::Memo1), "");

  // A long paste, and a long insertion, at the caret.
  form.SetText(Ctl::Memo1, "CQ ");
  memo(Ctl::Memo1)->moveCursor(QTextCursor::End);
  QGuiApplication::clipboard()->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
  memo(Ctl::Memo1)->paste();
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), "CQ " + line), "");
  form.InsertText(Ctl::Memo1, line);
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), "CQ " + line + line), "");
  for (char c : "CQ " + line) ASSERT_EQ(form.TakeFirstCharacter(Ctl::Memo1), static_cast<unsigned char>(c));
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), line), "");

  // Copied, the text comes out as it stands.
  form.SetText(Ctl::Memo1, line + "\r\n" + line);
  memo(Ctl::Memo1)->selectAll();
  memo(Ctl::Memo1)->copy();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied == QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())) + "\n" +
                           QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())))
      << copied.size();

  // The operator's edits in long lines: joining two lines, deleting the
  // character before and after any point, breaking a line.
  const std::string head = line.substr(0, 2000);
  const std::string tail = line.substr(2000);
  form.SetText(Ctl::Memo1, head + "%" + tail + "\r\n#" + line);
  auto caretAt = [&](const char* marker) {
    const QTextCursor found = memo(Ctl::Memo1)->document()->find(marker);
    ASSERT_FALSE(found.isNull()) << marker;
    QTextCursor caret = memo(Ctl::Memo1)->textCursor();
    caret.setPosition(found.selectionStart());
    memo(Ctl::Memo1)->setTextCursor(caret);
  };
  caretAt("#");
  QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Backspace);
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), head + "%" + tail + "#" + line), "");
  caretAt("%");
  QGuiApplication::clipboard()->setText("\n");
  memo(Ctl::Memo1)->paste();
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), head + "\r\n%" + tail + "#" + line), "");
  for (int i = 0; i < 600; ++i) QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Backspace);
  for (int i = 0; i < 600; ++i) QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Delete);
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), head.substr(0, 2000 - 599) + tail.substr(599) + "#" + line), "");

  // The arrow keys, with Shift too, step over characters of the text, the
  // joins between pieces taking no press.
  form.SetText(Ctl::Memo1, line);
  for (int i = 0; i < 1500; ++i) QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Right);
  for (int i = 0; i < 300; ++i) QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Left);
  form.InsertText(Ctl::Memo1, "%");
  EXPECT_EQ(FirstDifference(form.Text(Ctl::Memo1), line.substr(0, 1200) + "%" + line.substr(1200)), "");
  for (int i = 0; i < 1100; ++i) QTest::keyClick(memo(Ctl::Memo1), Qt::Key_Right, Qt::ShiftModifier);
  memo(Ctl::Memo1)->copy();
  EXPECT_EQ(FirstDifference(QGuiApplication::clipboard()->text().toStdString(), line.substr(1200, 1100)), "");
}

TEST_F(WindowTest, TextsCrossTheFormAsLatin1) {
  std::string all;
  for (int code = 32; code < 256; ++code) all += static_cast<char>(code);
  for (Ctl c : {Ctl::Edit1, Ctl::Memo1, Ctl::Label36, Ctl::Form1}) {
    SCOPED_TRACE(TForm1::ControlName(c));
    form.SetText(c, all);
    EXPECT_EQ(form.Text(c), all);
  }
  form.SetText(Ctl::Memo1, "CQ ");
  memo(Ctl::Memo1)->moveCursor(QTextCursor::End);
  form.InsertText(Ctl::Memo1, "DE \xc4");
  EXPECT_EQ(form.Text(Ctl::Memo1), "CQ DE \xc4");
  // Inserted at the caret, replacing the selection; the caret follows it.
  form.SetText(Ctl::Memo1, "CQ  K");
  QTextCursor caret = memo(Ctl::Memo1)->textCursor();
  caret.setPosition(3);
  memo(Ctl::Memo1)->setTextCursor(caret);
  form.InsertText(Ctl::Memo1, "DE");
  EXPECT_EQ(form.Text(Ctl::Memo1), "CQ DE K");
  EXPECT_EQ(memo(Ctl::Memo1)->textCursor().position(), 5);
  caret.setPosition(0);
  caret.setPosition(2, QTextCursor::KeepAnchor);
  memo(Ctl::Memo1)->setTextCursor(caret);
  form.InsertText(Ctl::Memo1, "QRZ?");
  EXPECT_EQ(form.Text(Ctl::Memo1), "QRZ? DE K");
  form.SetText(Ctl::Edit1, "");
  form.InsertText(Ctl::Edit1, "448");
  EXPECT_EQ(form.Text(Ctl::Edit1), "448");
  // A character that 8 bits cannot hold reads as SUB, which has no glyph,
  // not as "?": the beacon text typed into Edit13 keeps no false glyph.
  edit(Ctl::Edit13)->setText(QString::fromUtf8("\u201cHI\u201d \u20ac\U0001F600?"));
  EXPECT_EQ(form.Text(Ctl::Edit13), "\x1aHI\x1a \x1a\x1a?");
}

TEST_F(WindowTest, PicturesRepaintOnlyWhenTheirSurfaceChanged) {
  glacitype::PixelSurface image2(521, 280);
  glacitype::PixelSurface image3(10, 256);
  form.AttachPicture(Ctl::Image2, &image2);
  form.AttachPicture(Ctl::Image3, &image3);
  ShowAndActivate();
  QCoreApplication::processEvents();
  auto* picture2 = static_cast<glacitype::PictureBox*>(form.Widget(Ctl::Image2));
  auto* picture3 = static_cast<glacitype::PictureBox*>(form.Widget(Ctl::Image3));
  const int painted2 = picture2->paintCount();
  const int painted3 = picture3->paintCount();

  form.Repaint(Ctl::Image2);
  form.Repaint(Ctl::Image3);
  QCoreApplication::processEvents();
  EXPECT_EQ(picture2->paintCount(), painted2);
  EXPECT_EQ(picture3->paintCount(), painted3);

  image2.SetPixel(100, 50, 0x00332211);
  form.Repaint(Ctl::Image2);
  QCoreApplication::processEvents();
  EXPECT_EQ(picture2->paintCount(), painted2 + 1);
  EXPECT_EQ(picture3->paintCount(), painted3);

  // The surface's 0x00BBGGRR value is painted as that colour, 1:1.
  const QImage shown = picture2->grab().toImage();
  EXPECT_EQ(shown.pixelColor(100, 50), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(shown.pixelColor(101, 50), QColor(255, 255, 255));

  // A scroll of the Hell picture moves what is shown and paints only the new
  // columns, though the speed box lies over its top right pixel; the
  // waterfall, under the frequency labels at its first column, is painted
  // whole.
  for (int y = 0; y < 280; ++y) image2.SetPixel(520, y, 0x00445566);
  image2.CopyRect({0, 0, 520, 280}, {1, 0, 521, 280}, glacitype::CopyMode::SrcCopy);
  image3.CopyRect({0, 0, 9, 256}, {1, 0, 10, 256}, glacitype::CopyMode::SrcCopy);
  for (int y = 0; y < 256; ++y) image3.SetPixel(9, y, 0x00445566);
  form.Repaint(Ctl::Image2);
  form.Repaint(Ctl::Image3);
  QCoreApplication::processEvents();
  EXPECT_EQ(picture2->lastPainted(), QRegion(519, 0, 2, 280));
  EXPECT_EQ(picture3->lastPainted(), QRegion(0, 0, 10, 256));
}

// A label lying over a picture (the waterfall's frequency labels do): when
// the picture beneath changes the label paints only where its text is, and
// the screen shows what painting the whole window afresh shows, whatever
// text it holds.
TEST(FormLabelTest, OverAChangingPictureItShowsWhatAFreshPaintShows) {
  QWidget window;
  window.resize(120, 30);
  auto* picture = new QWidget(&window);
  picture->setGeometry(40, 0, 60, 30);
  picture->setAutoFillBackground(true);
  auto* label = new glacitype::FormLabel("1348", &window);  // above the picture
  label->setGeometry(0, 5, 100, 15);
  window.show();
  auto screen = [&] {
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage().copy(0, 0, 120, 30);
  };
  // Short of the picture, across it, none.
  const char* const texts[] = {"1348", "____________________", ""};
  int shade = 0;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    label->setText(text);
    screen();
    QPalette p = picture->palette();
    p.setColor(QPalette::Window, QColor(40, 80, shade += 50));
    picture->setPalette(p);
    picture->update();
    const QImage changed = screen();
    EXPECT_EQ(changed, window.grab().toImage().convertToFormat(changed.format()));
  }
}

TEST_F(WindowTest, ExitClosesTheWindowAndReleasesOnce) {
  ShowAndActivate();
  QSignalSpy closed(&form, &TForm1::closed);
  form.Exit1Click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.releases, 1);
  form.show();
  form.close();
  EXPECT_EQ(form.releases, 1);
  EXPECT_EQ(closed.count(), 2);
}

TEST_F(WindowTest, StopSignalClosesTheWindowLikeExit) {
  ShowAndActivate();
  glacitype::SignalClose stop([this] { form.Exit1Click(); });
  std::raise(SIGTERM);
  for (int i = 0; i < 100 && form.isVisible(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.releases, 1);
}

TEST(ApplicationTest, AnExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
  auto* app = static_cast<glacitype::Application*>(QCoreApplication::instance());
  std::vector<std::string> reported;
  app->SetErrorObserver([&](const std::string& m) { reported.push_back(m); });
  QTimer throwing;
  QObject::connect(&throwing, &QTimer::timeout, [] { throw std::runtime_error("disk full"); });
  throwing.setSingleShot(true);
  throwing.start(0);
  int later = 0;
  QTimer::singleShot(0, [&] { ++later; });
  for (int i = 0; i < 20 && (reported.empty() || later == 0); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(reported, std::vector<std::string>{"disk full"});
  EXPECT_EQ(later, 1);
  app->SetErrorObserver(nullptr);
  CloseWarningBoxes();
}

TEST(ApplicationTest, TheCursorRestsWhenNobodyTypesAndBlinksAgainAtAKey) {
  auto* app = static_cast<glacitype::Application*>(QCoreApplication::instance());
  const int blink = QGuiApplication::styleHints()->cursorFlashTime();
  ASSERT_GT(blink, 0);
  QPlainTextEdit box;
  box.show();
  box.activateWindow();
  box.setFocus();
  // Timer events reaching the box and its text control: the blink's.
  struct TimerCount : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      n += e->type() == QEvent::Timer;
      return false;
    }
  } ticks;
  box.installEventFilter(&ticks);
  for (QObject* child : box.findChildren<QObject*>()) child->installEventFilter(&ticks);
  auto ticksIn = [&](int ms) {
    ticks.n = 0;
    QTest::qWait(ms);
    return ticks.n;
  };

  app->SetCursorRestMs(50);
  QTest::qWait(100);
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  EXPECT_EQ(ticksIn(700), 0);

  app->SetCursorRestMs(5000);
  QTest::keyClick(&box, Qt::Key_A);
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), blink);
  EXPECT_GT(ticksIn(700), 0);
  app->SetCursorRestMs(10000);
}

}  // namespace

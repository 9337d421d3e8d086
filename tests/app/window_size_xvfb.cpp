// The window on a real X display with no window manager (Xvfb): asking to
// maximise does nothing there, so the window opens at its least size, and
// every control of the bottom row, the transmit box and the waterfall lie
// inside it; no smaller size can be set.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>

#include "app/device_set.h"
#include "app/tform1.h"
#include "support/scratch_dir.h"

using glacitype::Ctl;

namespace {

void ExpectEveryControlInside(TForm1& form) {
  const QRect window = form.rect();
  for (Ctl c : {Ctl::Button4, Ctl::Button5, Ctl::Button3, Ctl::Button1, Ctl::Button2, Ctl::Button6,
                Ctl::Button7, Ctl::Button8, Ctl::Button9, Ctl::Memo1, Ctl::Image3, Ctl::Label5,
                Ctl::Label6, Ctl::Image2, Ctl::RadioGroup1}) {
    const QWidget* w = form.Widget(c);
    const QRect inWindow(w->mapTo(&form, QPoint(0, 0)), w->size());
    EXPECT_TRUE(window.contains(inWindow)) << TForm1::ControlName(c) << " at " << inWindow.x() << ","
                                           << inWindow.y() << " " << inWindow.width() << "x"
                                           << inWindow.height() << " in " << window.width() << "x"
                                           << window.height();
  }
}

TEST(WindowOnBareX, OpensAtItsLeastSizeWithEveryControlInside) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  const glacitype::ScratchDir scratch;
  TForm1 form({}, glacitype::MakeVirtualDevices(scratch.Dir().string()));
  form.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::qWait(100);  // let a window manager, were there one, answer
  EXPECT_FALSE(form.isMaximized() && form.size() != form.minimumSize());
  EXPECT_EQ(form.size(), form.minimumSizeHint());
  EXPECT_EQ(form.minimumSize(), form.minimumSizeHint());
  ExpectEveryControlInside(form);

  // What the user (or a program) asks for below the least size is not given.
  form.showNormal();
  form.resize(450, 368);
  QTest::qWait(100);
  EXPECT_GE(form.width(), form.minimumSizeHint().width());
  EXPECT_GE(form.height(), form.minimumSizeHint().height());
  ExpectEveryControlInside(form);
}

}  // namespace

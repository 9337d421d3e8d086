// Every text of the window fits its control at the designed geometry, in
// the window's font: each is measured with that font's metrics against the
// room the style gives it (a button's or radio item's contents, a box's text
// area) or, for a label, against the next control on its row.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <string>

#include "app/tform1.h"
#include "platform/clock/date_time.h"

using glacitype::Ctl;

namespace {

class TextFit : public ::testing::Test {
 protected:
  // The width the text's glyphs take, trailing blanks aside.
  static int Ink(const QWidget* w, const QString& text) {
    QString shown = text;
    while (shown.endsWith(' ')) shown.chop(1);
    return w->fontMetrics().horizontalAdvance(shown);
  }
  static std::string Name(const QWidget* w) {
    return w->objectName().toStdString() + " \"" + w->accessibleName().toStdString() + "\"";
  }

  TForm1 form;
};

TEST_F(TextFit, TheWindowFontIsInstalledAndUsed) {
  EXPECT_EQ(QFontInfo(form.font()).family(), form.font().family());
  EXPECT_EQ(QFontInfo(form.Widget(Ctl::Button4)->font()).family(), form.font().family());
}

TEST_F(TextFit, ButtonCaptionsFitTheirButtons) {
  const auto buttons = form.centralWidget()->findChildren<QPushButton*>();
  ASSERT_GE(buttons.size(), 17);
  for (const QPushButton* b : buttons) {
    SCOPED_TRACE(Name(b));
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;  // the style's gap
    EXPECT_LE(Ink(b, b->text()) + icon, room.width());
  }
}

TEST_F(TextFit, RadioItemsFitTheirGroups) {
  for (Ctl group : {Ctl::RadioGroup1, Ctl::RadioGroup2}) {
    QWidget* box = form.Widget(group);
    // The items take their places when the group is first sized, as when
    // the window is shown.
    QResizeEvent sized(box->size(), box->size());
    QCoreApplication::sendEvent(box, &sized);
    for (const QRadioButton* r : box->findChildren<QRadioButton*>()) {
      SCOPED_TRACE(r->text().toStdString());
      QStyleOptionButton opt;
      opt.initFrom(r);
      opt.text = r->text();
      const QRect room = r->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, r);
      EXPECT_LE(Ink(r, r->text()), room.width());
      EXPECT_LE(r->geometry().right(), box->contentsRect().right());
    }
    const auto* g = static_cast<const QGroupBox*>(box);
    EXPECT_LE(Ink(g, g->title()) + 16, g->width()) << g->title().toStdString();
  }
}

// A label's text ends before the next control to its right whose rows it
// shares, and inside its own box and its parent.
TEST_F(TextFit, LabelsEndBeforeTheNextControlOnTheirRow) {
  const auto labels = form.centralWidget()->findChildren<QLabel*>();
  ASSERT_GE(labels.size(), 20);
  for (const QLabel* label : labels) {
    if (label->text().isEmpty()) continue;
    SCOPED_TRACE(Name(label));
    const QRect g = label->geometry();
    const int ink = label->wordWrap() ? 0 : Ink(label, label->text());
    // The client area is measured by the window's minimum size; a panel
    // bounds its own labels.
    int limit = g.x() + g.width();
    if (label->parentWidget() != form.centralWidget()) limit = std::min(limit, label->parentWidget()->width());
    for (const QObject* o : label->parentWidget()->children()) {
      const auto* other = qobject_cast<const QWidget*>(o);
      if (!other || other == label) continue;
      const QRect r = other->geometry();
      if (r.x() > g.x() && r.top() <= g.bottom() && g.top() <= r.bottom()) limit = std::min(limit, r.x());
    }
    EXPECT_LE(g.x() + ink, limit);
  }
  // The overload indicator wraps its caption: each word fits its width.
  const QLabel* level = static_cast<QLabel*>(form.Widget(Ctl::Label7));
  for (const QString& word : level->text().split(' '))
    EXPECT_LE(Ink(level, word), level->contentsRect().width()) << word.toStdString();
}

// The text area of a one-line box: its contents less the frame and the
// margin a line edit keeps on each side.
int TextRoom(const QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
  const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
  constexpr int kLineEditMargin = 2;  // pixels, on each side
  return r.width() - 2 * kLineEditMargin;
}

TEST_F(TextFit, TheLongestScheduleTextFitsItsBox) {
  // Time and date as the schedule panel writes them, "HH:mm ddd MMM dd
  // yyyy": the widest of every time and of every day of a year's dates.
  const QLineEdit* box = static_cast<QLineEdit*>(form.Widget(Ctl::Edit9));
  int time = 0, date = 0;
  std::string widestDate;
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m) {
      glacitype::TimeText t{};
      ASSERT_TRUE(glacitype::FormatTimeText(h, m, t));
      time = std::max(time, box->fontMetrics().horizontalAdvance(QString::fromLatin1(t.data())));
    }
  for (int month = 1; month <= 12; ++month)
    for (int day = 1; day <= glacitype::DaysInMonth(2027, month); ++day) {
      glacitype::DateText d{};
      ASSERT_TRUE(glacitype::FormatDateText(2027, month, day, glacitype::EnglishCalendarNames(), d));
      const int w = box->fontMetrics().horizontalAdvance(QString::fromLatin1(d.data()));
      if (w > date) {
        date = w;
        widestDate = d.data();
      }
    }
  const int longest = time + box->fontMetrics().horizontalAdvance(' ') + date;
  for (Ctl c : {Ctl::Edit9, Ctl::Edit10, Ctl::Edit11, Ctl::Edit12}) {
    const auto* e = static_cast<const QLineEdit*>(form.Widget(c));
    EXPECT_LE(longest, TextRoom(e)) << TForm1::ControlName(c) << ": " << widestDate;
  }
  // And the Morse wait text in its box.
  const auto* wait = static_cast<const QLineEdit*>(form.Widget(Ctl::Edit2));
  EXPECT_LE(Ink(wait, wait->text()), TextRoom(wait));
}

}  // namespace

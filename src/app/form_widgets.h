// The window's own kinds of control that Qt has no exact match for: a
// picture that paints a PixelSurface 1:1, a label that lets a picture beneath
// it change without laying its text out again, a panel with a centred
// caption, and a titled group of radio items with an item index.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace glacitype {

class PixelSurface;

// Paints the attached surface at 1:1 with no conversion: the surface's
// 0x00BBGGRR pixels are Qt's RGBX8888 bytes. White while none is attached.
class PictureBox : public QWidget {
 public:
  explicit PictureBox(QWidget* parent);
  void Attach(PixelSurface* surface);
  // Schedules a paint of what changed in the surface since the last call,
  // if anything did.
  void RepaintIfChanged();
  int paintCount() const { return paintCount_; }
  QRegion lastPainted() const { return lastPainted_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QRect MovingArea(const QRect& picture, int dx) const;

  PixelSurface* surface_ = nullptr;
  // The surface's pixels as the screen takes them (0xffRRGGBB), made once
  // for the surface's size: a paint turns only its own rectangle into it, so
  // painting neither allocates nor hands a whole-picture conversion to Qt's
  // threads.
  QImage shown_;
  int paintCount_ = 0;
  QRegion lastPainted_;
};

// A label of the form. One lying partly over a picture (the waterfall's
// frequency labels do, by a pixel) is asked to paint again with every change
// of the picture; where that change misses its text it has nothing to paint,
// and laying the text out for it would cost more than the picture itself.
class FormLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Where the text is drawn, kept for the text, size and font it was found
  // for.
  QRect TextArea();
  QString areaText_;
  QSize areaSize_;
  QFont areaFont_;
  QRect area_;
};

// A raised panel whose caption, if any, is drawn in its middle.
class PanelFrame : public QFrame {
 public:
  explicit PanelFrame(QWidget* parent);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString caption_;
};

// A group box of exclusive radio items; index -1 means none is chosen.
class RadioGroupBox : public QGroupBox {
 public:
  RadioGroupBox(QWidget* parent, const QString& title, const QStringList& items);
  int itemIndex() const;
  void setItemIndex(int index);
  // One item after the group's own; an empty caption removes it. The new
  // item, or null.
  QRadioButton* setExtraItem(const QString& caption);
  QButtonGroup* group() const { return group_; }
  const std::vector<QRadioButton*>& items() const { return items_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QRadioButton* AddItem(const QString& text);
  void LayOutItems();

  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
  std::size_t ownItems_ = 0;
};

}  // namespace glacitype

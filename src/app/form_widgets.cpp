#include "app/form_widgets.h"

#include <QButtonGroup>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>

#include "platform/pixels/pixel_surface.h"

namespace glacitype {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // The picture covers itself completely: nothing behind it is painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::Attach(PixelSurface* surface) {
  surface_ = surface;
  if (surface_) surface_->TakeChanges();
  update();
}

// A scrolling picture moves what is shown (Qt moves a paint still due with
// it) and paints only its new columns.
void PictureBox::RepaintIfChanged() {
  if (!surface_) return;
  const PictureChanges c = surface_->TakeChanges();
  if (c.dx != 0) {
    const QRect picture(0, 0, surface_->Width(), surface_->Height());
    const QRect moving = MovingArea(picture, c.dx);
    if (!moving.isEmpty()) scroll(c.dx, 0, moving);
    update(QRegion(picture) - moving);
  }
  if (!c.drawn.Empty()) update(c.drawn.left, c.drawn.top, c.drawn.Width(), c.drawn.Height());
}

// Qt moves a widget's pixels only where no control above it lies, and the
// form lays a few controls a pixel over its pictures' edges. Columns that a
// control covers at the edge where the new columns come in are painted with
// them (the speed box over the Hell picture's last column). A control
// elsewhere (the frequency labels over the waterfall's first column) leaves
// nothing to move: painting two strips apart would take Qt's slow way, on
// its thread pool, and cost more than painting the whole picture.
QRect PictureBox::MovingArea(const QRect& picture, int dx) const {
  QRect area = picture;
  if (!parentWidget()) return area;
  const QObjectList& siblings = parentWidget()->children();
  for (qsizetype i = siblings.indexOf(const_cast<PictureBox*>(this)) + 1; i < siblings.size(); ++i) {
    const auto* above = qobject_cast<const QWidget*>(siblings[i]);
    if (!above || above->isHidden()) continue;
    const QRect over = above->geometry().translated(-pos()) & area;
    if (over.isEmpty()) continue;
    if (dx < 0 && over.right() == area.right())
      area.setRight(over.left() - 1);
    else if (dx > 0 && over.left() == area.left())
      area.setLeft(over.right() + 1);
    else
      return {};
  }
  return area;
}

void PictureBox::paintEvent(QPaintEvent* e) {
  ++paintCount_;
  lastPainted_ = e->region();
  QPainter painter(this);
  if (!surface_) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  if (shown_.width() != surface_->Width() || shown_.height() != surface_->Height())
    shown_ = QImage(surface_->Width(), surface_->Height(), QImage::Format_RGB32);
  const QRect area = e->rect() & QRect(0, 0, surface_->Width(), surface_->Height());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const std::uint32_t* from = surface_->Data() + static_cast<std::size_t>(y) * surface_->Width();
    auto* to = reinterpret_cast<std::uint32_t*>(shown_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const std::uint32_t c = from[x];  // 0x00BBGGRR
      to[x] = 0xff000000u | (c & 0x0000ff00u) | ((c & 0xffu) << 16) | ((c >> 16) & 0xffu);
    }
  }
  painter.drawImage(area.topLeft(), shown_, area);
  if (surface_->Width() < width() || surface_->Height() < height()) {
    painter.fillRect(surface_->Width(), 0, width() - surface_->Width(), height(), Qt::white);
    painter.fillRect(0, surface_->Height(), surface_->Width(), height() - surface_->Height(),
                     Qt::white);
  }
}

void FormLabel::paintEvent(QPaintEvent* e) {
  // A frame or a picture in the label would be drawn beyond the text.
  if (frameShape() != QFrame::NoFrame || !pixmap().isNull() || e->rect().intersects(TextArea()))
    QLabel::paintEvent(e);
}

QRect FormLabel::TextArea() {
  if (text() != areaText_ || size() != areaSize_ || font() != areaFont_) {
    areaText_ = text();
    areaSize_ = size();
    areaFont_ = font();
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    // Two pixels more on every side for the glyphs' antialiased edges.
    area_ = fontMetrics().boundingRect(contentsRect(), flags, areaText_).adjusted(-2, -2, 2, 2);
  }
  return area_;
}

PanelFrame::PanelFrame(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
}

void PanelFrame::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void PanelFrame::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

RadioGroupBox::RadioGroupBox(QWidget* parent, const QString& title, const QStringList& items)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  for (const QString& text : items) AddItem(text);
  ownItems_ = items_.size();
}

QRadioButton* RadioGroupBox::AddItem(const QString& text) {
  auto* item = new QRadioButton(text, this);
  group_->addButton(item, static_cast<int>(items_.size()));
  items_.push_back(item);
  item->setAccessibleName(text);
  return item;
}

QRadioButton* RadioGroupBox::setExtraItem(const QString& caption) {
  if (items_.size() > ownItems_) {
    QRadioButton* extra = items_.back();
    items_.pop_back();
    group_->removeButton(extra);
    delete extra;
  }
  QRadioButton* item = caption.isEmpty() ? nullptr : AddItem(caption);
  if (item) item->show();
  LayOutItems();
  return item;
}

void RadioGroupBox::resizeEvent(QResizeEvent* e) {
  QGroupBox::resizeEvent(e);
  LayOutItems();
}

void RadioGroupBox::LayOutItems() {
  // Items share the height below the title evenly, as a radio group lays
  // them out.
  if (items_.empty()) return;
  const int top = fontMetrics().height() + 1;
  const int rows = static_cast<int>(items_.size());
  const int rowHeight = (height() - top - 2) / rows;
  for (int i = 0; i < rows; ++i)
    items_[static_cast<std::size_t>(i)]->setGeometry(8, top + i * rowHeight, width() - 12,
                                                      rowHeight);
}

int RadioGroupBox::itemIndex() const { return group_->checkedId(); }

void RadioGroupBox::setItemIndex(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) {
    items_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // An exclusive group will not uncheck its last item by itself.
  group_->setExclusive(false);
  for (QRadioButton* item : items_) item->setChecked(false);
  group_->setExclusive(true);
}

}  // namespace glacitype

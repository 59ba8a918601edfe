#include "SkinnedWindow.h"

#include <QPainter>

#include "PictureImage.h"

namespace skin {

SkinnedWindow::SkinnedWindow(QWidget* parent, Qt::WindowFlags flags)
    : platform::WindowBase(parent, flags) {
  // The whole client area is painted here, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinnedWindow::SetBackgroundPicture(PictureHandle picture) {
  m_background = std::move(picture);
  m_backgroundImage = m_background ? ToQImage(*m_background) : QImage();
  ReleaseRegions();
  update();
}

QSize SkinnedWindow::BackgroundSize() const {
  return m_background ? QSize(m_background->width, m_background->height) : QSize();
}

void SkinnedWindow::ReleaseRegions() {
  m_fullRegion.reset();
  m_shortRegion.reset();
}

// Qt paints into the window's back buffer and shows it in one step, so drawing the fill and
// the picture one after the other never flickers. The picture covers the full form's size
// even while the window shows its short form, which keeps the upper rows unsquashed.
void SkinnedWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), m_backgroundColor);
  if (m_backgroundImage.isNull()) return;
  const QSize target = m_shapeSize.isValid() ? m_shapeSize : size();
  painter.drawImage(QRect(QPoint(0, 0), target), m_backgroundImage);
}

void SkinnedWindow::resizeEvent(QResizeEvent* event) {
  platform::WindowBase::resizeEvent(event);
  if (m_background) update();
}

}  // namespace skin

/*
 * A Qt widget that draws a slider from pictures: a track, an optional filled track clipped up to
 * the thumb, and a thumb. Each picture is loaded from the built-in resources unless one is given,
 * and can be keyed transparent. Positions lie in [m_lower, m_upper] and map linearly to the thumb
 * centre's pixel between the margins; PixelOfPosition and PositionOfPixel are that map and its
 * inverse. Drags and keys change m_position through Clamp, repaint, and post moving and moved
 * messages to a WindowBase parent. SetVertical switches every measure from x and width to y and
 * height.
 */
#include "PictureSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "PictureImage.h"
#include "WindowBase.h"

namespace skin {
namespace {

QImage Prepared(const Picture& picture, bool transparent, SkinColor key, int sampleX, int sampleY) {
  if (!transparent) return ToQImage(picture);
  // A sample-key request takes the key from a pixel of the picture itself; a sample point outside
  // the picture leaves it unkeyed.
  if (key == PictureSlider::kSampleKey) {
    if (sampleX < 0 || sampleY < 0 || sampleX >= picture.width || sampleY >= picture.height)
      return ToQImage(picture);
    const uint32_t p = picture.At(sampleX, sampleY);
    // Bytes 2, 1 and 0 of 0xAARRGGBB are red, green and blue, repacked as a 0x00BBGGRR skin colour
    // with alpha dropped.
    key = Rgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
  }
  return KeyedImage(picture, key);
}

}  // namespace

PictureSlider::PictureSlider(QWidget* parent, uint32_t controlId)
    : QWidget(parent), m_controlId(controlId) {
  // StrongFocus lets both tab and click give keyboard focus, which keyPressEvent needs.
  setFocusPolicy(Qt::StrongFocus);
}

bool PictureSlider::LoadPair(uint16_t number, uint16_t activeNumber, bool transparent,
                             SkinColor keyColor, int sampleX, int sampleY, PictureHandle picture,
                             PictureHandle active, QImage& image, QImage& activeImage) {
  if (!picture && number) picture = LoadBuiltinPicture(number, ResourceKind::Bitmap).picture;
  if (!active && activeNumber)
    active = LoadBuiltinPicture(activeNumber, ResourceKind::Bitmap).picture;
  // Fails when the main picture is missing, or when an active picture was asked for by number but
  // could not be loaded; the output images are then left untouched.
  if (!picture || (activeNumber && !active)) return false;
  image = Prepared(*picture, transparent, keyColor, sampleX, sampleY);
  activeImage = active ? Prepared(*active, transparent, keyColor, sampleX, sampleY) : QImage();
  return true;
}

bool PictureSlider::SetTrackPictures(uint16_t channelNumber, uint16_t activeChannelNumber,
                                     bool transparent, SkinColor keyColor, int sampleX, int sampleY,
                                     PictureHandle channel, PictureHandle activeChannel,
                                     QRect targetRect) {
  // Number 0 with no picture clears the track and reports success, leaving the control's size as
  // it was.
  if (channelNumber == 0 && !channel) {
    m_channel = m_activeChannel = QImage();
    m_channelNominal = QSize();
    update();
    return true;
  }
  QImage image, active;
  if (!LoadPair(channelNumber, activeChannelNumber, transparent, keyColor, sampleX, sampleY,
                std::move(channel), std::move(activeChannel), image, active))
    return false;
  m_channel = image;
  m_activeChannel = active;
  // A wider target than the picture stretches the track to it; the control takes its size.
  m_channelNominal = targetRect.width() > image.width() ? targetRect.size() : QSize();
  resize(m_channelNominal.isValid() ? m_channelNominal : image.size());
  update();
  return true;
}

bool PictureSlider::SetThumbPictures(uint16_t thumbNumber, uint16_t activeThumbNumber,
                                     bool transparent, SkinColor keyColor, int sampleX, int sampleY,
                                     PictureHandle thumb, PictureHandle activeThumb,
                                     QRect targetRect) {
  QImage image, active;
  if (!LoadPair(thumbNumber, activeThumbNumber, transparent, keyColor, sampleX, sampleY,
                std::move(thumb), std::move(activeThumb), image, active))
    return false;
  m_thumb = image;
  m_activeThumb = active;
  // Unlike the track, the thumb never resizes the control; its nominal size only changes what
  // ThumbLength and paintEvent use.
  m_thumbNominal = targetRect.width() > image.width() ? targetRect.size() : QSize();
  update();
  return true;
}

void PictureSlider::SetLimits(int lower, int upper) {
  m_lower = lower;
  // An upper limit below the lower collapses the range, e.g. SetLimits(50, 10) gives 50..50; the
  // position is clamped again so it stays inside.
  m_upper = std::max(lower, upper);
  m_position = Clamp(m_position);
  update();
}

int PictureSlider::Clamp(int position) const {
  return std::clamp(position, m_lower, m_upper);
}

void PictureSlider::SetSliderPosition(int position) {
  m_position = Clamp(position);
  update();
}

void PictureSlider::SetMargins(int left, int top, int right, int bottom) {
  m_marginLeft = left;
  m_marginTop = top;
  m_marginRight = right;
  m_marginBottom = bottom;
  update();
}

void PictureSlider::SetEnabled(bool enabled) {
  setEnabled(enabled);
  update();
}

int PictureSlider::ThumbLength() const {
  QSize size = m_thumbNominal.isValid() ? m_thumbNominal : m_thumb.size();
  return m_vertical ? size.height() : size.width();
}

int PictureSlider::PixelOfPosition(int position) const {
  const int thumb = ThumbLength();
  // Travel of the thumb centre is the track minus both margins and one thumb length. Example:
  // width 200, margins 10 and 10 and thumb 20 give span 160; with range 0..100, position 50 maps
  // to 10 + 80 + 10 = 100.
  const int64_t span = Length() - MarginEnd() - thumb - MarginStart();
  const int64_t range = int64_t(m_upper) - m_lower;
  // 64-bit products keep wide ranges from overflowing; an empty range puts the thumb at the start.
  const int64_t along = range > 0 ? (int64_t(position) - m_lower) * span / range : 0;
  return MarginStart() + int(along) + thumb / 2;
}

int PictureSlider::PositionOfPixel(int pixel) const {
  const int thumb = ThumbLength();
  const int64_t span = Length() - MarginEnd() - MarginStart() - thumb;
  // No room to move, e.g. a thumb as long as the track, maps every pixel to the lower limit.
  if (span <= 0) return m_lower;
  const int64_t range = int64_t(m_upper) - m_lower;
  // The inverse of PixelOfPosition, truncating toward zero and not clamped here: pixel 100 in the
  // example above gives (100 - 10 - 10) * 100 / 160 = 50.
  return int((int64_t(pixel) - thumb / 2 - MarginStart()) * range / span + m_lower);
}

void PictureSlider::Notify(uint32_t message) {
  // Posted rather than called, so the owner's handler runs after this event returns; a parent that
  // is not a WindowBase hears nothing.
  if (auto* owner = qobject_cast<platform::WindowBase*>(parentWidget()))
    owner->PostMessage(message, m_controlId, m_position);
}

void PictureSlider::DragTo(int pointer) {
  const int thumb = ThumbLength();
  const int low = MarginStart() + thumb / 2;
  // high never drops below low, so clamp gets a valid range even when the thumb and margins fill
  // the track.
  const int high = std::max(low, Length() - thumb / 2 - MarginEnd());
  const int x = std::clamp(pointer - m_grabOffset, low, high);
  // A pointer that stays on the thumb's current pixel posts nothing, so a still mouse sends no
  // repeated moving messages.
  if (x == PixelOfPosition(m_position)) return;
  m_position = Clamp(PositionOfPixel(x));
  update();
  Notify(kMsgSliderMoving);
}

void PictureSlider::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  // grabMouse keeps move and release events coming to the slider even after the pointer leaves it.
  grabMouse();
  setFocus(Qt::MouseFocusReason);
  m_dragging = true;
  const QPoint at = event->position().toPoint();
  const int pointer = m_vertical ? at.y() : at.x();
  const int centre = PixelOfPosition(m_position);
  // A press on the thumb keeps the gap between pointer and centre, so the thumb does not jump; a
  // press elsewhere uses offset 0 and centres the thumb under the pointer.
  m_grabOffset = std::abs(pointer - centre) > ThumbLength() / 2 ? 0 : pointer - centre;
  DragTo(pointer);
}

void PictureSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  const QPoint at = event->position().toPoint();
  DragTo(m_vertical ? at.y() : at.x());
}

void PictureSlider::mouseReleaseEvent(QMouseEvent* event) {
  // Only the left button ends a drag, matching the press that began it.
  if (!m_dragging || event->button() != Qt::LeftButton) return;
  releaseMouse();
  m_dragging = false;
  update();
  Notify(kMsgSliderMoved);
}

void PictureSlider::keyPressEvent(QKeyEvent* event) {
  if (!isEnabled()) return;
  int position = m_position;
  switch (event->key()) {
    case Qt::Key_PageUp:
      position -= m_pageStep;
      break;
    case Qt::Key_PageDown:
      position += m_pageStep;
      break;
    case Qt::Key_End:
      position = m_upper;
      break;
    case Qt::Key_Home:
      position = m_lower;
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      position += 1;
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      position -= 1;
      break;
    default:
      // Keys not handled here go to QWidget, so the parent can still act on them.
      QWidget::keyPressEvent(event);
      return;
  }
  const int before = m_position;
  m_position = Clamp(position);
  update();
  // A key move is a whole drag in one step: the owner hears the move, then its end.
  if (m_position != before) Notify(kMsgSliderMoving);
  // Moved is posted even when the position did not change, e.g. Home at the lower limit.
  Notify(kMsgSliderMoved);
}

void PictureSlider::focusInEvent(QFocusEvent*) {
  update();
}
void PictureSlider::focusOutEvent(QFocusEvent*) {
  update();
}

// Qt paints into the window's back buffer and shows it in one step: no flicker.
void PictureSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect whole = rect();
  // The track is stretched over the whole widget, which SetTrackPictures sized to the picture or
  // to its target.
  if (!m_channel.isNull()) painter.drawImage(whole, m_channel);
  if (m_thumb.isNull()) return;
  const int centre = PixelOfPosition(m_position);
  if (!m_activeChannel.isNull() && isEnabled()) {
    // The filled part runs from the track's start to the thumb centre (vertical: from the
    // thumb centre to the bottom).
    QRect filled =
        m_vertical ? QRect(0, centre, width(), height() - centre) : QRect(0, 0, centre, height());
    painter.save();
    painter.setClipRect(filled);
    painter.drawImage(whole, m_activeChannel);
    painter.restore();
  }
  // The active thumb is drawn only while dragging, and only if one was loaded.
  const QImage& thumb = m_dragging && !m_activeThumb.isNull() ? m_activeThumb : m_thumb;
  const QSize size = m_thumbNominal.isValid() ? m_thumbNominal : thumb.size();
  // The thumb is centred across the track and centred along it on the position's pixel.
  const QRect at = m_vertical ? QRect((width() - size.width()) / 2, centre - size.height() / 2,
                                      size.width(), size.height())
                              : QRect(centre - size.width() / 2, (height() - size.height()) / 2,
                                      size.width(), size.height());
  painter.drawImage(at, thumb);
}

}  // namespace skin

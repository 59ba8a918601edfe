/*
 * Draws a skinned push button from keyed images and turns its clicks into commands for the parent
 * window. SetPictures builds keyed QImages from the pictures, and ShownPicture picks hover or
 * normal from the press, check and hover state. paintEvent draws that image at PictureOffset,
 * greyed when the button is disabled. Hover state follows enter, move, leave, focus-out and
 * deactivation of the top-level window, each going through SetHovering, which repaints only on a
 * change.
 */
#include "SkinButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "PictureImage.h"
#include "WindowBase.h"

namespace skin {

SkinButton::SkinButton(QWidget* parent, uint32_t controlId, Kind kind)
    : QPushButton(parent), m_controlId(controlId), m_kind(kind) {
  setFlat(true);
  setFocusPolicy(Qt::TabFocus);
  setMouseTracking(true);
  setCheckable(kind == Kind::CheckBox);
  if (kind == Kind::DefaultPush) setDefault(true);
  connect(this, &QPushButton::clicked, this, &SkinButton::ReportClick);
  // The parent window's deactivation ends the hover look, as the pointer is gone from us.
  if (parent) parent->window()->installEventFilter(this);
}

// Only a parent that is a platform::WindowBase receives the command; with any other parent, or
// none, the click goes nowhere.
void SkinButton::ReportClick() {
  if (auto* owner = qobject_cast<platform::WindowBase*>(parentWidget()))
    owner->PostCommand(m_controlId);
}

int SkinButton::SetPictures(PictureHandle hoverPicture, SkinColor hoverKey,
                            PictureHandle normalPicture, SkinColor normalKey) {
  // The old pictures are dropped first, so each early return leaves the button with no picture,
  // and a paint then shows only the background.
  m_hoverPicture.reset();
  m_normalPicture.reset();
  m_hoverImage = QImage();
  m_normalImage = QImage();
  if (!hoverPicture || hoverPicture->Empty()) {
    update();
    return kNoPictureSize;
  }
  // A missing normal picture is allowed, and the hover picture then serves both states. A normal
  // picture that is given but empty fails like a missing hover picture.
  if (normalPicture && normalPicture->Empty()) {
    update();
    return kNoPictureSize;
  }
  QImage hover = KeyedImage(*hoverPicture, hoverKey);
  QImage normal = normalPicture ? KeyedImage(*normalPicture, normalKey) : QImage();
  // A null keyed image counts as a mask failure, so this returns kNoMask rather than
  // kNoPictureSize.
  if (hover.isNull() || (normalPicture && normal.isNull())) {
    update();
    return kNoMask;
  }
  m_hoverPicture = std::move(hoverPicture);
  m_normalPicture = std::move(normalPicture);
  m_hoverImage = std::move(hover);
  m_normalImage = std::move(normal);
  update();
  return kPicturesOk;
}

void SkinButton::UseParentBackground(bool repaintNow) {
  m_parentBackground = true;
  if (repaintNow) repaint();
}

void SkinButton::SetTip(const QString& text, bool activate) {
  m_tip = text;
  setToolTip(activate ? text : QString());
}

SkinButton::Shown SkinButton::ShownPicture() const {
  // A check box ignores hovering and lights only while pressed or ticked. A push button lights
  // while pressed or hovered.
  const bool lit = m_kind == Kind::CheckBox ? (isDown() || isChecked()) : (isDown() || m_hovering);
  if (m_hoverImage.isNull()) return Shown::None;
  if (lit || m_normalImage.isNull()) return Shown::Hover;
  return Shown::Normal;
}

QPoint SkinButton::PictureOffset() const {
  const QImage& image = ShownPicture() == Shown::Normal ? m_normalImage : m_hoverImage;
  QPoint at((width() - image.width()) / 2, (height() - image.height()) / 2);
  // Only push and default buttons shift while held. For example, a 20x20 image in a 30x30 button
  // moves from (5,5) to (6,6).
  if (isDown() && m_kind != Kind::CheckBox) at += kPressedOffset;
  return at;
}

// Qt paints into the window's back buffer and shows it in one step: no flicker.
void SkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With the parent background nothing is filled, so the parent pixels Qt composes underneath show
  // where the image is transparent.
  if (!m_parentBackground) painter.fillRect(rect(), palette().button());
  const Shown shown = ShownPicture();
  if (shown == Shown::None) return;
  const QImage& image = shown == Shown::Hover ? m_hoverImage : m_normalImage;
  if (isEnabled()) {
    painter.drawImage(PictureOffset(), image);
  } else {
    QStyleOption option;
    option.initFrom(this);
    // A disabled button shows the style's disabled rendering of the same picture, at the same
    // offset as the enabled one.
    const QPixmap grey =
        style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(image), &option);
    painter.drawPixmap(PictureOffset(), grey);
  }
}

void SkinButton::SetHovering(bool hovering) {
  if (m_hovering == hovering) return;
  m_hovering = hovering;
  update();
}

void SkinButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  SetHovering(true);
}

void SkinButton::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  // Moves arrive while the pointer is over us, and anywhere while a press holds the mouse:
  // only a pointer inside shows the hover picture, so a press dragged off looks let go.
  SetHovering(rect().contains(event->position().toPoint()));
}

void SkinButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  SetHovering(false);
}

void SkinButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  SetHovering(false);
}

void SkinButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

bool SkinButton::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) SetHovering(false);
  return QPushButton::eventFilter(watched, event);
}

}  // namespace skin

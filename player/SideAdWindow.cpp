/*
 * A frameless tool window owned by the player, holding one web page below a painted title strip
 * that ends in a close control. The player calls FollowPlayer with its frame and ShowWithPlayer
 * with its own visibility. A left button pressed and released on the control closes the window,
 * and closeEvent then only hides it and sets the flag that keeps ShowWithPlayer from showing it
 * again.
 */
#include "SideAdWindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "WebPageWindow.h"

namespace {

// The built-in skin's accent and line colours.
const QColor kStripTop(0x9d, 0x7b, 0xe0);
const QColor kStripBottom(0x7e, 0x57, 0xc9);
const QColor kFrame(0xb9, 0xa6, 0xe0);

}  // namespace

SideAdWindow::SideAdWindow(QWidget* player, const std::string& page,
                           std::function<void(const std::string&)> log)
    : QWidget(player, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Kivo Star"));
  setFixedSize(kWidth, kHeight);
  m_page = new web::WebPageWindow(this, std::move(log));
  // The page fills everything below the strip except a one-pixel border on the left, right and
  // bottom: 130 by 281 pixels at (1, 18).
  m_page->setGeometry(1, kStripHeight, kWidth - 2, kHeight - kStripHeight - 1);
  m_page->SetPageUrl(page);
  m_page->Open();
}

QRect SideAdWindow::CloseControl() const {
  // The control is the strip's square at its right end: 18 by 18 pixels starting at x 114 (132 -
  // 18).
  return QRect(kWidth - kStripHeight, 0, kStripHeight, kStripHeight);
}

void SideAdWindow::FollowPlayer(const QRect& playerFrame) {
  // The window's right edge ends kGap pixels left of the player: a player at x 500 puts it at x
  // 361 (500 - 132 - 7), tops level.
  const QPoint at(playerFrame.left() - width() - kGap, playerFrame.top());
  // Calling move only on a change skips redundant moves while the player stands still.
  if (pos() != at) move(at);
}

void SideAdWindow::ShowWithPlayer(bool playerVisible) {
  if (playerVisible && !m_closedByListener)
    show();
  else
    hide();
}

void SideAdWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient strip(0, 0, 0, kStripHeight);
  strip.setColorAt(0, kStripTop);
  strip.setColorAt(1, kStripBottom);
  // The frame colour fills the whole window first, and the page later covers all of it except the
  // one-pixel border.
  painter.fillRect(rect(), kFrame);
  painter.fillRect(QRect(0, 0, width(), kStripHeight), strip);
  QPen pen(Qt::white, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Insetting 5.5 pixels on each side of the 18-pixel square leaves a cross 7 pixels wide.
  const QRectF glyph = QRectF(CloseControl()).adjusted(5.5, 5.5, -5.5, -5.5);
  painter.drawLine(glyph.topLeft(), glyph.bottomRight());
  painter.drawLine(glyph.topRight(), glyph.bottomLeft());
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  // The label's width stops where the close control begins, so the text never runs under the
  // cross.
  painter.drawText(QRect(6, 0, width() - kStripHeight - 6, kStripHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("KIVO STAR"));
}

void SideAdWindow::mousePressEvent(QMouseEvent* event) {
  m_pressedOnClose =
      event->button() == Qt::LeftButton && CloseControl().contains(event->position().toPoint());
}

void SideAdWindow::mouseReleaseEvent(QMouseEvent* event) {
  // A press that leaves the close control before it is released closes nothing.
  if (m_pressedOnClose && event->button() == Qt::LeftButton &&
      CloseControl().contains(event->position().toPoint()))
    close();
  m_pressedOnClose = false;
}

// Ignoring the event keeps the window and its page alive but hidden, and the flag keeps
// ShowWithPlayer hiding it for the rest of the run.
void SideAdWindow::closeEvent(QCloseEvent* event) {
  m_closedByListener = true;
  hide();
  event->ignore();
}

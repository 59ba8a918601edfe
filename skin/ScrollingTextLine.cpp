#include "ScrollingTextLine.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

namespace skin {
namespace {

constexpr char kTrailingBlanks[] = "     ";

// The last SetText of any line, process-wide: a line that is handed the text and flag of
// the previous call (which may have been made on another line) ignores it, as the player
// re-sends its now-playing text on every refresh.
struct LastCall {
  QString text;
  bool scroll = false;
  bool valid = false;
};
LastCall& LastSetText() {
  static LastCall last;
  return last;
}

// "굴림" is asked for by name; where it is missing, a Korean font that Debian ships stands in.
QFont LineFont(int weight) {
  static const bool substituted = [] {
    QFont::insertSubstitutions(QStringLiteral("굴림"),
                               {QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic"),
                                QStringLiteral("Noto Sans CJK KR")});
    return true;
  }();
  (void)substituted;
  QFont font(QStringLiteral("굴림"));
  font.setPixelSize(11);
  font.setWeight(QFont::Weight(weight));
  font.setFixedPitch(false);
  font.setStyleStrategy(QFont::PreferQuality);
  return font;
}

}  // namespace

ScrollingTextLine::ScrollingTextLine(QWidget* parent)
    : platform::WindowBase(parent), m_font(LineFont(400)), m_boldFont(LineFont(700)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ScrollingTextLine::~ScrollingTextLine() {
  KillTimer(kTimerScroll);
}

void ScrollingTextLine::ForgetLastCall() {
  LastSetText() = {};
}

void ScrollingTextLine::SetText(const QString& text, bool scroll) {
  const QString full = text + QLatin1String(kTrailingBlanks);
  LastCall& last = LastSetText();
  if (last.valid && last.text == full && last.scroll == scroll) return;
  last = {full, scroll, true};
  m_text = full;
  m_nextChar = 0;
  m_prepared = false;
  if (scroll)
    Start();
  else
    Stop();
}

void ScrollingTextLine::SetTextColor(const QColor& color) {
  m_textColor = color;
  Invalidate();
}

void ScrollingTextLine::SetBackColor(const QColor& color) {
  m_backColor = color;
  Invalidate();
}

void ScrollingTextLine::SetBackBrush(const QBrush& brush) {
  m_backBrush = brush;
  Invalidate();
}

// Ticks only move a prepared strip and a repaint prepares only a still line, so a moving
// line is prepared again at once; left unprepared it would stand still for good.
void ScrollingTextLine::Invalidate() {
  m_prepared = false;
  if (m_scrolling) Prepare();
  update();
}

void ScrollingTextLine::Start() {
  KillTimer(kTimerScroll);
  m_scrolling = true;
  Prepare();
  update();
  SetTimer(kTimerScroll, kScrollPeriodMs);
}

void ScrollingTextLine::Stop() {
  KillTimer(kTimerScroll);
  m_scrolling = false;
  if (!m_prepared) Prepare();
  update();
}

void ScrollingTextLine::FillBackground(QPainter& painter, const QRect& area) {
  painter.fillRect(area, m_backBrush.style() != Qt::NoBrush ? m_backBrush : QBrush(m_backColor));
}

int ScrollingTextLine::TextTop(const QFontMetrics& metrics) const {
  return (height() - metrics.height()) / 2;
}

void ScrollingTextLine::Prepare() {
  const QFontMetrics metrics(m_font);
  const int widest = std::max(metrics.maxWidth(), QFontMetrics(m_boldFont).maxWidth());
  m_strip = QImage(std::max(1, width() + widest), std::max(1, height()),
                   QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&m_strip);
  FillBackground(painter, m_strip.rect());
  if (!m_scrolling) {
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    painter.drawText(0, TextTop(metrics) + metrics.ascent(), m_text);
  }
  painter.end();
  m_nextChar = 0;
  m_pendingPixels = 0;
  m_prepared = true;
}

void ScrollingTextLine::OnTimer(uint32_t timerId) {
  if (timerId == kTimerScroll) Tick();
}

void ScrollingTextLine::Tick() {
  if (!isVisible() || !m_prepared || !m_scrolling || m_text.isEmpty()) return;
  const int visible = width();
  if (m_pendingPixels == 0) {
    if (m_nextChar >= m_text.size()) m_nextChar = 0;
    // One whole character: a surrogate pair stays together.
    int length = m_text.at(m_nextChar).isHighSurrogate() && m_nextChar + 1 < m_text.size() ? 2 : 1;
    const QString character = m_text.mid(m_nextChar, length);
    m_nextChar += length;
    QPainter painter(&m_strip);
    FillBackground(painter, QRect(visible, 0, m_strip.width() - visible, m_strip.height()));
    const QFontMetrics metrics(m_boldFont);
    painter.setFont(m_boldFont);
    painter.setPen(m_textColor);
    painter.drawText(visible, TextTop(metrics) + metrics.ascent(), character);
    m_pendingPixels = std::max(1, metrics.horizontalAdvance(character));
  }
  // Shift the whole strip one pixel to the left.
  const int bytesPerRow = (m_strip.width() - 1) * 4;
  for (int y = 0; y < m_strip.height(); ++y) {
    uchar* row = m_strip.scanLine(y);
    std::memmove(row, row + 4, size_t(bytesPerRow));
  }
  --m_pendingPixels;
  update();
}

// The strip is the off-screen picture: one copy to the window per paint, no flicker.
void ScrollingTextLine::paintEvent(QPaintEvent*) {
  if (!m_scrolling) Prepare();
  QPainter painter(this);
  FillBackground(painter, rect());
  if (!m_strip.isNull()) painter.drawImage(QPoint(0, 0), m_strip, QRect(0, 0, width(), height()));
}

void ScrollingTextLine::resizeEvent(QResizeEvent* event) {
  platform::WindowBase::resizeEvent(event);
  m_prepared = false;
  if (m_scrolling) Prepare();
}

void ScrollingTextLine::changeEvent(QEvent* event) {
  platform::WindowBase::changeEvent(event);
  if (event->type() == QEvent::FontChange) Invalidate();
}

void ScrollingTextLine::closeEvent(QCloseEvent* event) {
  KillTimer(kTimerScroll);
  platform::WindowBase::closeEvent(event);
}

// The press is taken here, so it does not start a drag of the window behind the line.
void ScrollingTextLine::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return platform::WindowBase::mousePressEvent(event);
  m_pressed = true;
}

void ScrollingTextLine::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return platform::WindowBase::mouseReleaseEvent(event);
  const bool click = m_pressed && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (click) emit clicked();
}

}  // namespace skin

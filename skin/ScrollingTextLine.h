#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "WindowBase.h"

namespace skin {

// One line of text that either stands still (normal weight, left, vertically centred) or
// runs right to left one pixel every 30 ms, endlessly, in bold, with five blanks between
// repetitions. It feeds one whole character at a time into an off-screen strip and shifts
// the strip, so a tick never redraws the whole text. A left click on the line is reported by
// `clicked`, as the player opens the programme's page from its name.
class ScrollingTextLine : public platform::WindowBase {
  Q_OBJECT

 public:
  static constexpr uint32_t kTimerScroll = 1;
  static constexpr int kScrollPeriodMs = 30;

  explicit ScrollingTextLine(QWidget* parent = nullptr);
  ~ScrollingTextLine() override;

  // Shows `text` (five blanks appended), scrolling or still. A call with the same text and
  // flag as the previous call on any line does nothing.
  void SetText(const QString& text, bool scroll);

  void SetTextColor(const QColor& color);
  void SetBackColor(const QColor& color);
  void SetBackBrush(const QBrush& brush);

  const QString& Text() const { return m_text; }
  bool Scrolling() const { return m_scrolling; }
  int NextChar() const { return m_nextChar; }
  int PendingPixels() const { return m_pendingPixels; }
  const QImage& Strip() const { return m_strip; }
  const QFont& NormalFont() const { return m_font; }
  const QFont& BoldFont() const { return m_boldFont; }

  // Forgets the process-wide "previous call" (for tests that start afresh).
  static void ForgetLastCall();

 signals:
  // A left button pressed and released over the line.
  void clicked();

 protected:
  void OnTimer(uint32_t timerId) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Start();
  void Stop();
  void Prepare();
  void Invalidate();
  void Tick();
  void FillBackground(QPainter& painter, const QRect& area);
  int TextTop(const QFontMetrics& metrics) const;

  QString m_text;
  bool m_scrolling = false;
  QFont m_font;
  QFont m_boldFont;
  QColor m_textColor{Qt::black};
  QColor m_backColor{Qt::white};
  QBrush m_backBrush;  // Qt::NoBrush = fill with m_backColor
  QImage m_strip;      // (client width + widest character) x client height
  int m_nextChar = 0;  // UTF-16 index of the next character to feed
  int m_pendingPixels = 0;
  bool m_prepared = false;
  bool m_pressed = false;  // a left press began on the line
};

}  // namespace skin

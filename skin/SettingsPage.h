#pragma once

#include <QRect>
#include <QString>

#include "SkinnedWindow.h"

class QLabel;

namespace skin {

// The look every page of the settings dialog shares: a plain lavender page on which captions
// (controls without an id of their own) are bold Arial in a deep purple and every other
// control writes in the accent purple; a left press anywhere moves the whole dialog.
class SettingsPage : public SkinnedWindow {
  Q_OBJECT

 public:
  static constexpr QRect kPageRect{15, 73, 318, 298};

  explicit SettingsPage(QWidget* parent);

  // A caption: bold Arial of 14 pixels in RGB(91, 58, 127).
  QLabel* AddCaption(const QString& text, const QRect& rect);
  // Gives a control the page's text colour, RGB(145, 86, 206), on the page's background.
  static void StyleControl(QWidget* control);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The caption font, made once per process.
const QFont& CaptionFont();

}  // namespace skin

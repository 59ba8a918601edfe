/*
 * Gives every settings page the same look and drag behaviour. The constructor places the page at
 * kPageRect on the lavender background. AddCaption makes bold purple labels that let mouse presses
 * fall through to the page. StyleControl recolours a control's palette, and a left press on the
 * page starts a drag of the top-level window.
 */
#include "SettingsPage.h"

#include <QLabel>
#include <QMouseEvent>

#include "WindowDrag.h"

namespace skin {
namespace {

const QColor kCaptionColour(91, 58, 127);
const QColor kControlColour(145, 86, 206);
const QColor kPageColour(250, 247, 255);

}  // namespace

const QFont& CaptionFont() {
  static const QFont font = [] {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    return f;
  }();
  return font;
}

SettingsPage::SettingsPage(QWidget* parent) : SkinnedWindow(parent) {
  setGeometry(kPageRect);
  SetBackgroundColor(kPageColour);
}

QLabel* SettingsPage::AddCaption(const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, this);
  label->setGeometry(rect);
  label->setFont(CaptionFont());
  // The palette is copied, changed and set back, so only WindowText changes and the label's other
  // roles keep their values.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kCaptionColour);
  label->setPalette(palette);
  // Presses on a caption move the dialog like presses on the page.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

void SettingsPage::StyleControl(QWidget* control) {
  QPalette palette = control->palette();
  // The three text roles cover labels, edit fields and buttons alike. Setting both Window and Base
  // gives plain and editable controls the page's background.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, kControlColour);
  palette.setColor(QPalette::Window, kPageColour);
  palette.setColor(QPalette::Base, kPageColour);
  control->setPalette(palette);
}

void SettingsPage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    platform::StartWindowDrag(window(), *event);
    // Returning here keeps a left press from the base handler, since the drag consumes it; other
    // buttons still reach SkinnedWindow.
    return;
  }
  SkinnedWindow::mousePressEvent(event);
}

}  // namespace skin

#include "WindowDrag.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

// Follows the pointer from the application's event stream, so it sees the moves whichever
// widget holds the mouse grab (often a web page's render widget). Deletes itself when the
// button comes up, when a move arrives without it, or when the window goes.
class PointerFollower : public QObject {
 public:
  PointerFollower(QWidget* window, QPoint pressedAt, bool catchUp)
      : m_window(window), m_offset(pressedAt - window->pos()) {
    qApp->installEventFilter(this);
    if (!catchUp) return;
    // The pointer may have moved on since the press.
    const QPoint at = QCursor::pos() - m_offset;
    if (at != window->pos()) window->move(at);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_window || !(mouse->buttons() & Qt::LeftButton)) {
          deleteLater();
          break;
        }
        const QPoint at = mouse->globalPosition().toPoint() - m_offset;
        if (at != m_window->pos()) m_window->move(at);
        return false;
      }
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) deleteLater();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> m_window;
  QPoint m_offset;
};

// One drag at a time: a second start while one runs replaces it.
QPointer<PointerFollower> g_follower;

void Start(QWidget* widget, QPoint pressedAt, bool catchUp) {
  QWidget* window = widget->window();
  if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove()) return;
  delete g_follower;
  g_follower = new PointerFollower(window, pressedAt, catchUp);
}

}  // namespace

void StartWindowDrag(QWidget* widget, const QMouseEvent& press) {
  if (widget && press.button() == Qt::LeftButton)
    Start(widget, press.globalPosition().toPoint(), false);
}

void StartWindowDrag(QWidget* widget, std::optional<QPoint> pressedAt) {
  if (!widget || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  Start(widget, pressedAt.value_or(QCursor::pos()), pressedAt.has_value());
}

}  // namespace platform

/*
 * Maps the message protocol onto Qt: posted messages travel as a private QEvent type and come back
 * through event(), timers keep two maps between caller ids and Qt timer ids, and every path ends
 * in OnMessage, which dispatches to the virtual handlers.
 */
#include "WindowBase.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

namespace platform {
namespace {

// Registered once at static initialization, so all PostedMessage events share one type distinct
// from Qt's own.
const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
 public:
  PostedMessage(uint32_t message, WParam wParam, LParam lParam)
      : QEvent(kPostedMessageEvent), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
  uint32_t m_message;
  WParam m_wParam;
  LParam m_lParam;
};

}  // namespace

WindowBase::WindowBase(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

WindowBase::~WindowBase() = default;

void WindowBase::PostMessage(uint32_t message, WParam wParam, LParam lParam) {
  // Qt keeps posted events in order per receiver and drops them if the window goes away.
  QCoreApplication::postEvent(this, new PostedMessage(message, wParam, lParam));
}

LResult WindowBase::SendMessage(uint32_t message, WParam wParam, LParam lParam) {
  // No queue: the handler runs before SendMessage returns and its result is passed back.
  return OnMessage(message, wParam, lParam);
}

void WindowBase::SetTimer(uint32_t timerId, int periodMs) {
  // Dropping the old timer first is what makes arming an id again a replacement.
  KillTimer(timerId);
  // A negative period becomes 0, which Qt fires whenever the event loop has nothing else to do.
  int qtId = startTimer(periodMs < 0 ? 0 : periodMs, Qt::PreciseTimer);
  // startTimer returns 0 on failure; the id then stays unarmed, its previous timer already gone.
  if (qtId == 0) return;
  m_timers[timerId] = qtId;
  m_qtTimers[qtId] = timerId;
}

void WindowBase::KillTimer(uint32_t timerId) {
  auto it = m_timers.find(timerId);
  if (it == m_timers.end()) return;
  killTimer(it->second);
  m_qtTimers.erase(it->second);
  m_timers.erase(it);
}

LResult WindowBase::OnMessage(uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case kWmCommand:
      // Only the low 16 bits carry the id, so wParam 0x10005 gives command 5; handled commands
      // return 0, others 1.
      return OnCommand(static_cast<uint32_t>(wParam & 0xFFFF)) ? 0 : 1;
    case kWmClose:
      OnClose();
      return 0;
    case kWmTimer:
      OnTimer(static_cast<uint32_t>(wParam));
      return 0;
    default:
      return 0;
  }
}

bool WindowBase::OnCommand(uint32_t) {
  return false;
}

void WindowBase::OnTimer(uint32_t) {}

bool WindowBase::event(QEvent* event) {
  if (event->type() == kPostedMessageEvent) {
    auto* posted = static_cast<PostedMessage*>(event);
    // A posted message's result has no caller to go to and is dropped.
    OnMessage(posted->m_message, posted->m_wParam, posted->m_lParam);
    return true;
  }
  return QWidget::event(event);
}

void WindowBase::timerEvent(QTimerEvent* event) {
  auto it = m_qtTimers.find(event->timerId());
  // Qt timers not started through SetTimer go to QWidget's own handling.
  if (it == m_qtTimers.end()) {
    QWidget::timerEvent(event);
    return;
  }
  OnMessage(kWmTimer, it->second, 0);
}

}  // namespace platform

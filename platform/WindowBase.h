#pragma once

#include <QWidget>
#include <cstdint>
#include <map>

namespace platform {

// Message numbers of the original platform that our windows still speak.
inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmActivateApp = 0x001C;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmUser = 0x0400;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// The window base every window of ours derives from: a QWidget that also speaks the message,
// command and timer protocol the system was designed around, so the windows' tables read
// like the original ones.
//
// - PostMessage queues a message for the UI thread; posted messages arrive in the order they
//   were posted, each through OnMessage. It may be called from any thread.
// - SendMessage delivers at once, on the caller's (UI) thread.
// - A command (kWmCommand, id in the low 16 bits of wParam) goes to OnCommand; a close
//   message to OnClose; a timer to OnTimer.
// - SetTimer(id, ms) arms a repeating timer; arming an id again replaces the old timer.
//   KillTimer of an id that is not armed does nothing.
class WindowBase : public QWidget {
  Q_OBJECT

 public:
  explicit WindowBase(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~WindowBase() override;

  void PostMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0);
  LResult SendMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0);
  void PostCommand(uint32_t commandId) { PostMessage(kWmCommand, commandId, 0); }

  void SetTimer(uint32_t timerId, int periodMs);
  void KillTimer(uint32_t timerId);
  bool TimerArmed(uint32_t timerId) const { return m_timers.count(timerId) != 0; }

 protected:
  // Dispatch: the default OnMessage routes commands, close and timers to the handlers below
  // and returns 0 for anything else. Windows override it for their private messages and
  // call the base for the rest.
  virtual LResult OnMessage(uint32_t message, WParam wParam, LParam lParam);
  virtual bool OnCommand(uint32_t commandId);
  virtual void OnTimer(uint32_t timerId);
  virtual void OnClose() {}

  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // Timer id of ours -> Qt's timer id, and back.
  std::map<uint32_t, int> m_timers;
  std::map<int, uint32_t> m_qtTimers;
};

}  // namespace platform

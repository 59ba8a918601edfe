/*
 * Tests a window base class that delivers posted, sent and timer messages to overridable handlers
 * through the Qt event loop. RecordingWindow logs each user message, command, timer tick and
 * close, and PumpUntil spins the loop until a condition holds. Each test posts or arms something,
 * pumps, then checks what was dispatched and in what order. Every test calls App first, so the
 * single QApplication exists before any window is built.
 */
#include "WindowBase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <thread>
#include <vector>

#include "PlatformTestApp.h"

namespace {

QApplication& App() {
  return PlatformTestApp();
}

// Records everything the base dispatches to it.
class RecordingWindow : public platform::WindowBase {
 public:
  struct Message {
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
  };
  std::vector<Message> messages;
  std::vector<uint32_t> commands;
  std::vector<uint32_t> timers;
  int closes = 0;

 protected:
  // Messages from kWmUser up are recorded and answered with wParam + 1, so a sent message's result
  // can be checked. All others go to the base, which delivers commands, timers and closes to the
  // handlers below.
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override {
    if (message >= platform::kWmUser) {
      messages.push_back({message, wParam, lParam});
      return static_cast<platform::LResult>(wParam) + 1;
    }
    return WindowBase::OnMessage(message, wParam, lParam);
  }
  bool OnCommand(uint32_t id) override {
    commands.push_back(id);
    return true;
  }
  void OnTimer(uint32_t id) override { timers.push_back(id); }
  void OnClose() override { ++closes; }
};

// Runs the event loop until `done` holds or two seconds pass.
template <typename Predicate>
bool PumpUntil(Predicate done) {
  QElapsedTimer clock;
  clock.start();
  // Pumps in 10 ms slices, and done() is checked once more on return, so a condition met right at
  // the deadline still counts.
  while (!done() && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(WindowBase, PostedMessagesArriveInOrderOnlyThroughTheEventLoop) {
  App();
  RecordingWindow window;
  // An lParam of -1 checks that a negative value survives the trip unchanged.
  for (uint32_t i = 0; i < 5; ++i) window.PostMessage(platform::kWmUser + 100 + i, i, -1);
  window.PostCommand(32771);
  window.PostMessage(platform::kWmClose);
  // Posting only queues the message; nothing is dispatched until the loop runs.
  EXPECT_TRUE(window.messages.empty());
  // The close was posted last, so once it has been handled, every earlier post has been
  // dispatched.
  ASSERT_TRUE(PumpUntil([&] { return window.closes == 1; }));
  ASSERT_EQ(window.messages.size(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(window.messages[i].message, platform::kWmUser + 100 + i);
    EXPECT_EQ(window.messages[i].wParam, i);
    EXPECT_EQ(window.messages[i].lParam, -1);
  }
  EXPECT_EQ(window.commands, std::vector<uint32_t>{32771});
}

TEST(WindowBase, MessagesPostedFromAnotherThreadArriveOnTheUiThread) {
  App();
  RecordingWindow window;
  std::thread worker([&] {
    for (uint32_t i = 0; i < 100; ++i) window.PostMessage(platform::kWmUser + 1, i, 0);
  });
  // The worker finishes all 100 posts before the loop runs, so order and count depend only on the
  // queue, not on timing.
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return window.messages.size() == 100; }));
  for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(window.messages[i].wParam, i);
}

TEST(WindowBase, SendMessageDeliversAtOnceWithItsResult) {
  App();
  RecordingWindow window;
  // 41 reaches OnMessage at once, without any pumping, and its answer 42 is returned directly.
  EXPECT_EQ(window.SendMessage(platform::kWmUser + 5, 41, 0), 42);
  ASSERT_EQ(window.messages.size(), 1u);
  // The high word of 0x00011068, here 1, is dropped, and sending the command returns 0.
  EXPECT_EQ(window.SendMessage(platform::kWmCommand, 0x00011068, 0), 0);
  // Only the low 16 bits of a command's first parameter name the command.
  EXPECT_EQ(window.commands, std::vector<uint32_t>{0x1068});
}

TEST(WindowBase, ReArmingATimerReplacesIt) {
  App();
  RecordingWindow window;
  window.SetTimer(1101, 5);
  window.SetTimer(1101, 1000000);  // the 5 ms timer must be gone
  window.SetTimer(1102, 5);
  // At least ten ticks of the 5 ms timer 1102 give the old 1101 timer ample time to fire, had it
  // survived.
  ASSERT_TRUE(PumpUntil(
      [&] { return std::count(window.timers.begin(), window.timers.end(), 1102u) >= 10; }));
  EXPECT_EQ(std::count(window.timers.begin(), window.timers.end(), 1101u), 0);
}

TEST(WindowBase, KilledTimersStopAndUnknownIdsAreHarmless) {
  App();
  RecordingWindow window;
  window.SetTimer(1101, 5);
  window.SetTimer(1102, 5);
  ASSERT_TRUE(PumpUntil(
      [&] { return std::count(window.timers.begin(), window.timers.end(), 1101u) >= 2; }));
  window.KillTimer(1101);
  // Killing the same id twice, or an id that was never armed, must do nothing.
  window.KillTimer(1101);
  window.KillTimer(4242);
  EXPECT_FALSE(window.TimerArmed(1101));
  EXPECT_TRUE(window.TimerArmed(1102));
  // Clearing after the kill means any 1101 seen from here on would have fired after KillTimer.
  window.timers.clear();
  ASSERT_TRUE(PumpUntil(
      [&] { return std::count(window.timers.begin(), window.timers.end(), 1102u) >= 10; }));
  EXPECT_EQ(std::count(window.timers.begin(), window.timers.end(), 1101u), 0);
}

}  // namespace

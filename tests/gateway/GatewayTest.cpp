/*
 * Tests the gateway component registered from libgateway.so. Every creation in the process reaches
 * one hub, and each call on IGateway reaches every connected IGatewayEvents sink as a numbered
 * event with its int32 arguments. The tests also cover sinks that connect, disconnect or throw
 * during delivery, and callers on several threads. The fixture registers the library once per
 * suite, creates an instance in each SetUp and unadvises every recorded cookie in TearDown.
 * RecordingSink stores each event with its calling thread under a mutex, so a test compares the
 * list after its calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ClassRegistry.h"
#include "ComponentTestSupport.h"
#include "ConnectionPoint.h"
#include "IGateway.h"

using namespace component;
using namespace component_test;
using gateway::IGateway;
using gateway::IGatewayEvents;

namespace {

struct Event {
  int32_t number;
  std::vector<int32_t> args;
  std::thread::id thread;
  // The thread is left out of equality so expected lists can write {} for it; the call-order test
  // checks threads separately.
  friend bool operator==(const Event& a, const Event& b) {
    return a.number == b.number && a.args == b.args;
  }
};

// Records every event it gets; optionally runs a hook first.
class RecordingSink final : public ComObject<IGatewayEvents> {
 public:
  // The hook runs before anything is recorded and outside the lock, so a hook may unadvise sinks;
  // a hook that throws leaves this sink without the event.
  HRESULT Invoke(int32_t event, const int32_t* args, uint32_t argCount) override {
    if (onEvent) onEvent();
    std::lock_guard lock(mutex);
    events.push_back(
        {event, std::vector<int32_t>(args, args + argCount), std::this_thread::get_id()});
    return S_OK;
  }
  // Returns a copy taken under the lock, so a test can read it while other threads may still
  // deliver.
  std::vector<Event> Events() {
    std::lock_guard lock(mutex);
    return events;
  }

  std::function<void()> onEvent;
  std::mutex mutex;  // calls arrive from several test threads
  std::vector<Event> events;
};

class Gateway : public ::testing::Test {
 protected:
  // Registration must succeed before any SetUp calls CreateInstance; earlier registrations are
  // forgotten first so the suite starts from this library alone.
  static void SetUpTestSuite() {
    ForgetRegistrations();
    ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libgateway.so")}), 0);
  }

  void SetUp() override { ASSERT_EQ(CreateInstance(gateway::kClsidGateway, m_hub), S_OK); }
  // Only cookies still in m_cookies are unadvised; a test that disconnects sinks itself clears the
  // list first, so no cookie is unadvised twice.
  void TearDown() override {
    for (uint32_t cookie : m_cookies) UnadviseSink(m_hub.Get(), IGatewayEvents::kIid, cookie);
  }

  // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void.
  // The cookie is kept for TearDown.
  ComPtr<RecordingSink> Connect() {
    auto sink = MakeObject<RecordingSink>();
    uint32_t cookie = 0;
    EXPECT_EQ(AdviseSink(m_hub.Get(), IGatewayEvents::kIid, sink.Get(), &cookie), S_OK);
    m_cookies.push_back(cookie);
    return sink;
  }

  ComPtr<IGateway> m_hub;
  std::vector<uint32_t> m_cookies;
};

// Identity is compared through IUnknown pointers, as COM identity rules require.
TEST_F(Gateway, EveryCreationInTheProcessReachesTheSameHub) {
  ComPtr<IGateway> second;
  ASSERT_EQ(CreateInstance(gateway::kClsidGateway, second), S_OK);
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(m_hub.As(a), S_OK);
  ASSERT_EQ(second.As(b), S_OK);
  EXPECT_EQ(a.Get(), b.Get());

  // A sink connected through one creation hears calls made through the other.
  auto sink = Connect();
  second->SetPosition(42);
  EXPECT_EQ(sink->Events(), (std::vector<Event>{{gateway::kEventSetPosition, {42}, {}}}));
}

// Both sinks must get all six events in call order, each on the calling thread, so delivery
// finishes inside the call.
TEST_F(Gateway, EveryCallReachesEverySinkAsTheEventOfTheSameNameInCallOrder) {
  auto player = Connect();
  auto plugin = Connect();
  m_hub->Init(1);
  m_hub->SetMode(1);
  m_hub->SetPosition(120);
  m_hub->ReportTime(0, 120, 300);
  m_hub->SetMode(0);
  m_hub->Init(0);
  const std::vector<Event> expected = {
      {gateway::kEventInit, {1}, {}},          {gateway::kEventSetMode, {1}, {}},
      {gateway::kEventSetPosition, {120}, {}}, {gateway::kEventReportTime, {0, 120, 300}, {}},
      {gateway::kEventSetMode, {0}, {}},       {gateway::kEventInit, {0}, {}},
  };
  for (auto* sink : {player.Get(), plugin.Get()}) {
    auto events = sink->Events();
    EXPECT_EQ(events, expected);
    for (const auto& event : events) EXPECT_EQ(event.thread, std::this_thread::get_id());
  }
}

// 0x10000 is false because its low 16 bits are zero; -1 and 0x0100 both have non-zero low bits.
TEST_F(Gateway, EventNumbersAndTruthValuesFollowTheContract) {
  EXPECT_EQ(gateway::kEventReportTime, 1);
  EXPECT_EQ(gateway::kEventSetMode, 2);
  EXPECT_EQ(gateway::kEventSetPosition, 4);
  EXPECT_EQ(gateway::kEventInit, 5);
  // Any non-zero low 16 bits is true.
  EXPECT_TRUE(gateway::TruthValue(-1));
  EXPECT_TRUE(gateway::TruthValue(0x0100));
  EXPECT_FALSE(gateway::TruthValue(0x10000));
  EXPECT_FALSE(gateway::TruthValue(0));
}

// The second lookup reuses point.Put(). A cookie never handed out must be refused on Unadvise.
TEST_F(Gateway, OnlyTheEventInterfaceHasAConnectionPoint) {
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(m_hub.As(container), S_OK);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(IGateway::kIid, point.Put()), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(IGatewayEvents::kIid, point.Put()), S_OK);
  EXPECT_EQ(point->Unadvise(0xFFFFFFF0u), CONNECT_E_NOCONNECTION);
}

// The cookies are copied and m_cookies is cleared, because the hook unadvises both sinks and
// TearDown must not do it again.
TEST_F(Gateway, ASinkMayDisconnectItselfAndOthersDuringDelivery) {
  auto first = Connect();
  auto second = Connect();
  const uint32_t firstCookie = m_cookies[0];
  const uint32_t secondCookie = m_cookies[1];
  m_cookies.clear();
  bool disconnected = false;
  first->onEvent = [&] {
    // std::exchange lets the hook act only on its first event.
    if (std::exchange(disconnected, true)) return;
    EXPECT_EQ(UnadviseSink(m_hub.Get(), IGatewayEvents::kIid, firstCookie), S_OK);
    EXPECT_EQ(UnadviseSink(m_hub.Get(), IGatewayEvents::kIid, secondCookie), S_OK);
    // Both sinks may be gone from the hub now, the caller still holds them.
  };
  m_hub->SetMode(1);
  m_hub->SetMode(0);
  // Both were connected when the first call began; neither hears the second.
  EXPECT_EQ(first->Events(), (std::vector<Event>{{gateway::kEventSetMode, {1}, {}}}));
  EXPECT_EQ(second->Events(), (std::vector<Event>{{gateway::kEventSetMode, {1}, {}}}));
}

// The throwing hook records nothing for the failing sink; the call still returns S_OK and the
// other sink gets the event.
TEST_F(Gateway, AFailingSinkDoesNotKeepTheEventFromTheOthers) {
  auto failing = Connect();
  auto listening = Connect();
  failing->onEvent = [] { throw std::runtime_error("sink broke"); };
  EXPECT_EQ(m_hub->ReportTime(0, 1, 2), S_OK);
  EXPECT_EQ(listening->Events(), (std::vector<Event>{{gateway::kEventReportTime, {0, 1, 2}, {}}}));
}

// Four threads make 500 calls each, with args (thread, index, 0), while a fifth thread adds and
// removes 200 short-lived sinks. Events are grouped by args[0]. Each group must hold exactly 500
// positions in rising order, which shows each caller's order is kept. No order across callers is
// required.
TEST_F(Gateway, CallsFromSeveralThreadsAtOnceReachEverySinkInEachCallersOrder) {
  auto sink = Connect();
  constexpr int kThreads = 4;
  constexpr int kCalls = 500;
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([this, t] {
      for (int i = 0; i < kCalls; ++i) m_hub->ReportTime(t, i, 0);
    });
  }
  // Meanwhile other sinks come and go.
  std::thread churn([this] {
    for (int i = 0; i < 200; ++i) {
      auto passing = MakeObject<RecordingSink>();
      uint32_t cookie = 0;
      // Return values are ignored here; the churn only needs to race with delivery.
      AdviseSink(m_hub.Get(), IGatewayEvents::kIid, passing.Get(), &cookie);
      UnadviseSink(m_hub.Get(), IGatewayEvents::kIid, cookie);
    }
  });
  for (auto& caller : callers) caller.join();
  churn.join();

  std::map<int32_t, std::vector<int32_t>> byCaller;
  for (const auto& event : sink->Events()) byCaller[event.args[0]].push_back(event.args[1]);
  ASSERT_EQ(byCaller.size(), static_cast<size_t>(kThreads));
  for (const auto& [caller, positions] : byCaller) {
    SCOPED_TRACE(caller);
    ASSERT_EQ(positions.size(), static_cast<size_t>(kCalls));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  }
}

// Calls go through the hub and are decoded by the sink base. SetMode(-1) must arrive as true,
// because its low 16 bits are non-zero. The direct Invoke calls add nothing to seen: event 3
// returns S_OK and is ignored, and ReportTime with no arguments returns E_INVALIDARG.
TEST_F(Gateway, TheSinkBaseDecodesEachEventOnce) {
  class Decoding final : public gateway::GatewayEventsSink {
   public:
    std::vector<std::string> seen;

   protected:
    void OnReportTime(int32_t s, int32_t p, int32_t t) override {
      seen.push_back("ReportTime " + std::to_string(s) + " " + std::to_string(p) + " " +
                     std::to_string(t));
    }
    void OnSetMode(bool play) override { seen.push_back(play ? "SetMode 1" : "SetMode 0"); }
    void OnSetPosition(int32_t s) override { seen.push_back("SetPosition " + std::to_string(s)); }
    void OnInit(bool use) override { seen.push_back(use ? "Init 1" : "Init 0"); }
  };
  auto sink = MakeObject<Decoding>();
  uint32_t cookie = 0;
  ASSERT_EQ(AdviseSink(m_hub.Get(), IGatewayEvents::kIid, sink.Get(), &cookie), S_OK);
  m_cookies.push_back(cookie);
  m_hub->ReportTime(0, 5, 300);
  m_hub->SetMode(static_cast<int16_t>(-1));
  m_hub->SetPosition(-3);
  m_hub->Init(0);
  // Event 3 and short argument lists are not the contract's: ignored or refused.
  EXPECT_EQ(sink->Invoke(3, nullptr, 0), S_OK);
  EXPECT_EQ(sink->Invoke(gateway::kEventReportTime, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(sink->seen, (std::vector<std::string>{"ReportTime 0 5 300", "SetMode 1",
                                                  "SetPosition -3", "Init 0"}));
}

}  // namespace

/*
 * Checks the ComObject base and the ConnectionPoint built on it. A ComObject answers
 * QueryInterface only for the interfaces it lists, returns one identity through all of them, and
 * counts its references. Each live object holds one module lock until its last release.
 * ClassFactory makes these objects and refuses aggregation. ConnectionPoint hands out cookies for
 * sinks of one event interface and gives out snapshots of its sinks that keep them alive,
 * including under concurrent use.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ComObject.h"
#include "ConnectionPoint.h"
#include "HResult.h"

using namespace component;

namespace {

// Each interface carries a static kIid, which the QueryInterface and ComPtr helpers use to find
// the id they ask for.
struct IAlpha : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{11111111-0000-0000-0000-000000000001}");
  virtual int Alpha() = 0;
};
struct IBeta : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{11111111-0000-0000-0000-000000000002}");
  virtual int Beta() = 0;
};
constexpr Guid kUnknownIid = GuidLiteral("{11111111-0000-0000-0000-0000000000FF}");

// The destructor sets the caller's flag, so tests can see exactly when the last reference goes.
class Thing final : public ComObject<IAlpha, IBeta> {
 public:
  explicit Thing(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~Thing() override {
    if (m_destroyed) *m_destroyed = true;
  }
  int Alpha() override { return 1; }
  int Beta() override { return 2; }

 private:
  bool* m_destroyed;
};

TEST(ComObject, AnswersListedInterfacesAndRefusesOthers) {
  auto thing = MakeObject<Thing>();
  struct Case {
    const char* name;
    Guid iid;
    HRESULT result;
  };
  const Case cases[] = {
      {"IUnknown", IUnknown::kIid, S_OK},
      {"IAlpha", IAlpha::kIid, S_OK},
      {"IBeta", IBeta::kIid, S_OK},
      {"unknown", kUnknownIid, E_NOINTERFACE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The out pointer starts as a non-null value, which proves that a refused query sets it to
    // null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(thing->QueryInterface(c.iid, &object), c.result);
    EXPECT_EQ(object != nullptr, c.result == S_OK);
    // Each successful query adds a reference, which is released here so the object can still be
    // destroyed.
    if (object) static_cast<IUnknown*>(object)->Release();
  }
  // A null out pointer is refused with E_POINTER before any interface lookup.
  EXPECT_EQ(thing->QueryInterface(IAlpha::kIid, nullptr), E_POINTER);
}

TEST(ComObject, EveryInterfaceLeadsToTheSameObject) {
  auto thing = MakeObject<Thing>();
  ComPtr<IBeta> beta;
  ASSERT_EQ(QueryInterface(thing->GetUnknown(), beta), S_OK);
  EXPECT_EQ(beta->Beta(), 2);
  ComPtr<IAlpha> alpha;
  ASSERT_EQ(beta.As(alpha), S_OK);
  EXPECT_EQ(alpha->Alpha(), 1);
  ComPtr<IUnknown> fromAlpha, fromBeta;
  alpha.As(fromAlpha);
  beta.As(fromBeta);
  // Asking any interface for IUnknown gives the same pointer, which is how two interface pointers
  // are shown to belong to one object.
  EXPECT_EQ(fromAlpha.Get(), fromBeta.Get());
}

TEST(ComObject, LastReleaseEndsTheObjectAndTheLibraryCount) {
  const long before = ModuleLockCount().load();
  bool destroyed = false;
  {
    auto thing = MakeObject<Thing>(&destroyed);
    // Creating the object raises the module lock count by one, and destroying it lowers the count
    // again.
    EXPECT_EQ(ModuleLockCount().load(), before + 1);
    ComPtr<IAlpha> alpha;
    ASSERT_EQ(QueryInterface(thing->GetUnknown(), alpha), S_OK);
    // Dropping the creator's reference does not destroy the object, because alpha still holds one.
    thing.Reset();
    EXPECT_FALSE(destroyed);  // alpha still holds it
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ModuleLockCount().load(), before);
}

TEST(ComObject, ClassFactoryRefusesAggregationAndMakesObjects) {
  ComPtr<IClassFactory> factory;
  // The factory is itself a ComObject, created and then queried for IClassFactory in one call.
  ASSERT_EQ(CreateObject<ClassFactory<Thing>>(IClassFactory::kIid, factory.PutVoid()), S_OK);
  ComPtr<IBeta> beta;
  auto outer = MakeObject<Thing>();
  // A non-null outer unknown asks for aggregation, which the factory refuses before making
  // anything, so beta stays empty.
  EXPECT_EQ(factory->CreateInstance(outer->GetUnknown(), IBeta::kIid, beta.PutVoid()),
            CLASS_E_NOAGGREGATION);
  EXPECT_FALSE(beta);
  EXPECT_EQ(factory->CreateInstance(nullptr, kUnknownIid, beta.PutVoid()), E_NOINTERFACE);
  ASSERT_EQ(factory->CreateInstance(nullptr, IBeta::kIid, beta.PutVoid()), S_OK);
  EXPECT_EQ(beta->Beta(), 2);
}

// Events for the connection point tests.
struct IPing : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{11111111-0000-0000-0000-000000000010}");
  virtual void Ping(int value) = 0;
};

class PingSink final : public ComObject<IPing> {
 public:
  explicit PingSink(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~PingSink() override {
    if (m_destroyed) *m_destroyed = true;
  }
  // Records every value it receives so the tests can check which sinks an event reached.
  void Ping(int value) override { received.push_back(value); }
  std::vector<int> received;

 private:
  bool* m_destroyed;
};

void PingAll(ConnectionPoint& point, int value) {
  // Delivers through a snapshot of the sinks taken as IPing, so the loop never walks the live
  // list.
  for (const auto& sink : point.SinksAs<IPing>()) sink->Ping(value);
}

TEST(ConnectionPoint, AdviseGivesDistinctCookiesAndUnadviseDisconnects) {
  auto point = MakeObject<ConnectionPoint>(IPing::kIid);
  auto first = MakeObject<PingSink>();
  auto second = MakeObject<PingSink>();
  uint32_t firstCookie = 0, secondCookie = 0;
  ASSERT_EQ(point->Advise(first.Get(), &firstCookie), S_OK);
  ASSERT_EQ(point->Advise(second.Get(), &secondCookie), S_OK);
  // Cookie 0 is never handed out; it is the value a refused Advise writes.
  EXPECT_NE(firstCookie, 0u);
  EXPECT_NE(firstCookie, secondCookie);

  PingAll(*point, 1);
  EXPECT_EQ(point->Unadvise(firstCookie), S_OK);
  PingAll(*point, 2);
  EXPECT_EQ(first->received, std::vector<int>{1});
  EXPECT_EQ(second->received, (std::vector<int>{1, 2}));

  // A cookie that was already unadvised, or was never given, reports no connection.
  EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
  Guid iid;
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, IPing::kIid);
}

TEST(ConnectionPoint, RefusesSinksWithoutTheEventInterface) {
  auto point = MakeObject<ConnectionPoint>(IPing::kIid);
  auto notASink = MakeObject<Thing>();
  uint32_t cookie = 99;
  // A sink that lacks the event interface is refused, and the cookie is overwritten with 0 (it
  // started at 99).
  EXPECT_EQ(point->Advise(notASink->GetUnknown(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  // Neither refused Advise added anything to the list.
  EXPECT_TRUE(point->Sinks().empty());
}

TEST(ConnectionPoint, ASnapshotOutlivesDisconnectionOfItsSinks) {
  auto point = MakeObject<ConnectionPoint>(IPing::kIid);
  bool destroyed = false;
  uint32_t cookie = 0;
  {
    // The sink's own reference ends with this block, so from then on only the connection point
    // keeps it alive.
    auto sink = MakeObject<PingSink>(&destroyed);
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
  }
  auto snapshot = point->SinksAs<IPing>();
  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  // The sink is disconnected but the snapshot still holds it, so delivery stays safe.
  EXPECT_FALSE(destroyed);
  snapshot[0]->Ping(7);
  snapshot.clear();
  // Clearing the snapshot releases the last reference and destroys the sink.
  EXPECT_TRUE(destroyed);
}

// Four threads each run 200 rounds of Advise, Sinks and Unadvise on one point; the list must be
// empty when all have joined. A failing ASSERT here ends only that thread's lambda.
TEST(ConnectionPoint, AdviseAndUnadviseFromManyThreadsKeepTheListWhole) {
  auto point = MakeObject<ConnectionPoint>(IPing::kIid);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&point] {
      for (int i = 0; i < 200; ++i) {
        auto sink = MakeObject<PingSink>();
        uint32_t cookie = 0;
        ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
        point->Sinks();
        ASSERT_EQ(point->Unadvise(cookie), S_OK);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(point->Sinks().empty());
}

}  // namespace

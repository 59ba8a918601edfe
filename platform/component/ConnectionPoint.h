#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "ComObject.h"

// Outgoing interfaces: an object offers a connection point per event interface, and a
// listener connects its sink with Advise, getting a cookie to disconnect it with Unadvise.
namespace component {

struct IConnectionPoint : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{B196B286-BAB4-101A-B69C-00AA00341D07}");

  virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
  // The sink must offer the point's event interface (CONNECT_E_CANNOTCONNECT otherwise).
  // Cookies are never 0 and never reused by one point.
  virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
  // CONNECT_E_NOCONNECTION for a cookie that is not connected.
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{B196B284-BAB4-101A-B69C-00AA00341D07}");

  // CONNECT_E_NOCONNECTION when the object has no point for that interface.
  virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) = 0;
};

// The connection point an object keeps for one event interface. Advise, Unadvise and
// Sinks may be called from any thread at once; a sink list taken with Sinks stays valid
// (each sink referenced) while a sink is disconnected during delivery.
class ConnectionPoint final : public ComObject<IConnectionPoint> {
 public:
  explicit ConnectionPoint(const Guid& iid) : m_iid(iid) {}

  HRESULT GetConnectionInterface(Guid* iid) override;
  HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;

  // The connected sinks, in the order they were connected. Each pointer is the sink's
  // event interface (as its QueryInterface gave it), so it may be cast to that interface.
  std::vector<ComPtr<IUnknown>> Sinks() const;

  template <typename Sink>
  std::vector<ComPtr<Sink>> SinksAs() const {
    std::vector<ComPtr<Sink>> sinks;
    for (const auto& sink : Sinks()) sinks.emplace_back(static_cast<Sink*>(sink.Get()));
    return sinks;
  }

 private:
  struct Connection {
    uint32_t cookie;
    ComPtr<IUnknown> sink;
  };

  const Guid m_iid;
  // Guards the list against Advise/Unadvise from other threads during a snapshot.
  mutable std::mutex m_mutex;
  std::vector<Connection> m_connections;
  uint32_t m_nextCookie = 1;
};

// Connects `sink` to the point for `iid` of `source`; the cookie is 0 when it failed.
HRESULT AdviseSink(IUnknown* source, const Guid& iid, IUnknown* sink, uint32_t* cookie);
HRESULT UnadviseSink(IUnknown* source, const Guid& iid, uint32_t cookie);

}  // namespace component

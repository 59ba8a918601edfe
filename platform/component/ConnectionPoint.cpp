/*
 * Implements one connection point as a mutex-guarded list of cookie and sink pairs, plus helpers
 * that find a source's point through its IConnectionPointContainer. Advise stores the sink's event
 * interface under a new cookie, and Unadvise removes it by cookie. Sinks hands out a snapshot so
 * delivery runs without holding the lock.
 */
#include "ConnectionPoint.h"

#include <algorithm>

namespace component {

HRESULT ConnectionPoint::GetConnectionInterface(Guid* iid) {
  if (!iid) return E_POINTER;
  *iid = m_iid;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* events = nullptr;
  // The stored pointer is the event interface the sink returned, not the sink as passed, which is
  // why Sinks entries can be cast to that interface.
  if (Failed(sink->QueryInterface(m_iid, &events)) || !events) return CONNECT_E_CANNOTCONNECT;
  auto held = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(events));
  std::lock_guard lock(m_mutex);
  *cookie = m_nextCookie++;
  m_connections.push_back({*cookie, std::move(held)});
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
  ComPtr<IUnknown> gone;
  {
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [cookie](const Connection& c) { return c.cookie == cookie; });
    if (it == m_connections.end()) return CONNECT_E_NOCONNECTION;
    gone = std::move(it->sink);
    m_connections.erase(it);
  }
  // The sink is released outside the lock: its destruction may call back into this point.
  return S_OK;
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::Sinks() const {
  std::lock_guard lock(m_mutex);
  std::vector<ComPtr<IUnknown>> sinks;
  sinks.reserve(m_connections.size());
  for (const auto& connection : m_connections) sinks.push_back(connection.sink);
  return sinks;
}

namespace {

HRESULT FindPoint(IUnknown* source, const Guid& iid, ComPtr<IConnectionPoint>& point) {
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = QueryInterface(source, container);
  if (Failed(hr)) return hr;
  return container->FindConnectionPoint(iid, point.Put());
}

}  // namespace

HRESULT AdviseSink(IUnknown* source, const Guid& iid, IUnknown* sink, uint32_t* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  ComPtr<IConnectionPoint> point;
  HRESULT hr = FindPoint(source, iid, point);
  return Failed(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT UnadviseSink(IUnknown* source, const Guid& iid, uint32_t cookie) {
  ComPtr<IConnectionPoint> point;
  HRESULT hr = FindPoint(source, iid, point);
  return Failed(hr) ? hr : point->Unadvise(cookie);
}

}  // namespace component

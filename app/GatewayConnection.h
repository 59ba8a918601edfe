#pragma once

#include <functional>

#include "IGateway.h"

// The player's connection to the time-shift hub: the hub object created by class id, and an
// event sink that hands the recorded-time reports to the current event target (the player
// window). Reports arrive on the plug-in's streaming thread; the target is swapped on the UI
// thread, so the two meet under one lock and a report never reaches a target that was
// already cleared.
class GatewayConnection {
 public:
  using ReportTarget = std::function<void(int32_t state, int32_t position, int32_t total)>;

  GatewayConnection();
  ~GatewayConnection();
  GatewayConnection(const GatewayConnection&) = delete;
  GatewayConnection& operator=(const GatewayConnection&) = delete;

  // Creates the hub by class id and connects the sink; a failing connection is ignored.
  // True when a hub is held afterwards.
  bool Create();
  bool Held() const { return static_cast<bool>(m_gateway); }
  gateway::IGateway* Get() const { return m_gateway.Get(); }

  // Where ReportTime events go; an empty target drops them.
  void SetTarget(ReportTarget target);

  // Disconnects the sink (the cookie is then invalid) and releases the hub.
  void Release();

 private:
  class Sink;
  component::ComPtr<gateway::IGateway> m_gateway;
  component::ComPtr<Sink> m_sink;
  uint32_t m_cookie = 0;
};

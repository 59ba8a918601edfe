#include "GatewayConnection.h"

#include "ClassRegistry.h"
#include "ConnectionPoint.h"

#include <mutex>

// The sink keeps the target itself: the hub may hold the sink a moment longer than the
// connection lives, and a report must then find no target rather than a dead owner.
class GatewayConnection::Sink final : public gateway::GatewayEventsSink {
 public:
  void SetTarget(ReportTarget target) {
    std::lock_guard guard(m_mutex);
    m_target = std::move(target);
  }

 protected:
  void OnReportTime(int32_t state, int32_t position, int32_t total) override {
    std::lock_guard guard(m_mutex);
    if (m_target) m_target(state, position, total);
  }
  // SetMode, SetPosition and Init are the player's own calls coming back: ignored.

 private:
  // Taken by the streaming thread (reports) and the UI thread (target changes).
  std::mutex m_mutex;
  ReportTarget m_target;
};

GatewayConnection::GatewayConnection() = default;

GatewayConnection::~GatewayConnection() {
  Release();
}

bool GatewayConnection::Create() {
  if (m_gateway) return true;
  component::ComPtr<gateway::IGateway> hub;
  if (component::CreateInstance(gateway::kClsidGateway, hub) != component::S_OK || !hub)
    return false;
  m_gateway = hub;
  m_sink = component::MakeObject<Sink>();
  if (component::AdviseSink(m_gateway.Get(), gateway::IGatewayEvents::kIid, m_sink.Get(),
                            &m_cookie) != component::S_OK)
    m_cookie = 0;
  return true;
}

void GatewayConnection::SetTarget(ReportTarget target) {
  if (m_sink) m_sink->SetTarget(std::move(target));
}

void GatewayConnection::Release() {
  SetTarget({});
  if (m_gateway && m_cookie != 0)
    component::UnadviseSink(m_gateway.Get(), gateway::IGatewayEvents::kIid, m_cookie);
  m_cookie = 0;
  m_sink.Reset();
  m_gateway.Reset();
}

#pragma once

#include "ConnectionPoint.h"
#include "IGateway.h"

namespace gateway {

// The hub object of libgateway.so. One instance serves the whole process (see Hub()).
class CGateway final : public component::ComObject<IGateway, component::IConnectionPointContainer> {
 public:
  CGateway();

  // The process's hub.
  static CGateway& Hub();

  HRESULT ReportTime(int32_t state, int32_t position, int32_t total) override;
  HRESULT SetMode(int16_t mode) override;
  HRESULT SetPosition(int32_t seconds) override;
  HRESULT Init(int16_t useRec) override;

  HRESULT FindConnectionPoint(const Guid& iid, component::IConnectionPoint** point) override;

 private:
  // Delivers one event to every sink connected at the moment of the call. A failing or
  // throwing sink does not stop the delivery to the others.
  void Fire(GatewayEvent event, std::initializer_list<int32_t> args);

  component::ComPtr<component::ConnectionPoint> m_events;
};

}  // namespace gateway

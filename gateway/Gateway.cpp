#include "Gateway.h"

#include <vector>

#include "ComModule.h"

namespace gateway {

CGateway::CGateway()
    : m_events(component::MakeObject<component::ConnectionPoint>(IGatewayEvents::kIid)) {}

CGateway& CGateway::Hub() {
  // Process-wide on purpose: the player and the plug-in each create "a" hub by class id and
  // must meet in the same one. It is never destroyed, so sinks of libraries that are still
  // connected at process exit are never called back into during exit.
  static CGateway* const hub = component::MakeObject<CGateway>().Detach();
  return *hub;
}

HRESULT CGateway::ReportTime(int32_t state, int32_t position, int32_t total) {
  Fire(kEventReportTime, {state, position, total});
  return component::S_OK;
}

HRESULT CGateway::SetMode(int16_t mode) {
  Fire(kEventSetMode, {mode});
  return component::S_OK;
}

HRESULT CGateway::SetPosition(int32_t seconds) {
  Fire(kEventSetPosition, {seconds});
  return component::S_OK;
}

HRESULT CGateway::Init(int16_t useRec) {
  Fire(kEventInit, {useRec});
  return component::S_OK;
}

HRESULT CGateway::FindConnectionPoint(const Guid& iid, component::IConnectionPoint** point) {
  if (!point) return component::E_POINTER;
  *point = nullptr;
  if (iid != IGatewayEvents::kIid) return component::CONNECT_E_NOCONNECTION;
  m_events->AddRef();
  *point = m_events.Get();
  return component::S_OK;
}

void CGateway::Fire(GatewayEvent event, std::initializer_list<int32_t> args) {
  // No lock is held while sinks run: a sink may call the hub again, and a lock held across
  // delivery would be taken before every sink's own locks (the plug-in's ring lock among
  // them) on one thread and after them on another.
  const std::vector<int32_t> values(args);
  for (const auto& sink : m_events->SinksAs<IGatewayEvents>()) {
    try {
      sink->Invoke(event, values.data(), static_cast<uint32_t>(values.size()));
    } catch (...) {
      // A sink's failure is its own; the other sinks still get the event.
    }
  }
}

namespace {

// Hands out the process's one hub instead of making new objects.
class HubFactory final : public component::ComObject<component::IClassFactory> {
 public:
  HRESULT CreateInstance(component::IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return component::E_POINTER;
    *object = nullptr;
    if (outer) return component::CLASS_E_NOAGGREGATION;
    return CGateway::Hub().QueryInterface(iid, object);
  }
  HRESULT LockServer(bool) override { return component::S_OK; }
};

HRESULT CreateHubFactory(const Guid& iid, void** object) {
  return component::CreateObject<HubFactory>(iid, object);
}

constexpr component::ClassEntry kClasses[] = {
    {kClsidGateway, "Gateway Class", &CreateHubFactory},
};

}  // namespace

}  // namespace gateway

COMPONENT_EXPORT component::HRESULT DllGetClassObject(const component::Guid& clsid,
                                                      const component::Guid& iid, void** object) {
  return component::ModuleGetClassObject(gateway::kClasses, clsid, iid, object);
}

COMPONENT_EXPORT component::HRESULT DllCanUnloadNow() {
  return component::ModuleCanUnloadNow();
}

COMPONENT_EXPORT component::HRESULT DllRegisterServer() {
  return component::ModuleRegisterClasses(
      gateway::kClasses, component::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}

COMPONENT_EXPORT component::HRESULT DllUnregisterServer() {
  return component::ModuleUnregisterClasses(gateway::kClasses);
}

// The library's exports: class objects, registration as a component and enrolment as the
// media player's DSP plug-in.
#include "ComModule.h"
#include "ISpoolax.h"
#include "PluginEnrolment.h"
#include "Spoolax.h"
#include "SpoolaxPropPage.h"
#include "SpoolaxStrings.h"

using namespace component;

namespace {

// Each class's identifier, registered name and factory; class lookup, registration and
// unregistration all use this one table.
constexpr ClassEntry kClasses[] = {
    {spoolax::kClsidSpoolax, "Spoolax Class", &CreateClassFactory<spoolax::CSpoolax>},
    {spoolax::kClsidSpoolaxPropertyPage, "Spoolax PropertyPage Class",
     &CreateClassFactory<spoolax::CSpoolaxPropPage>},
};

// Enrols the plug-in for PCM audio only, the same type that CSpoolax offers when no other type is
// set.
EnrolledDspPlugin SpoolaxEnrolment() {
  EnrolledDspPlugin plugin;
  plugin.clsid = spoolax::kClsidSpoolax;
  plugin.name = SpoolaxString(kIdsName);
  plugin.description = SpoolaxString(kIdsDescription);
  plugin.priority = 1;
  plugin.mediaTypes = {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}};
  return plugin;
}

}  // namespace

COMPONENT_EXPORT HRESULT DllGetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  return ModuleGetClassObject(kClasses, clsid, iid, object);
}

COMPONENT_EXPORT HRESULT DllCanUnloadNow() {
  return ModuleCanUnloadNow();
}

COMPONENT_EXPORT HRESULT DllRegisterServer() {
  // Enrolment comes first: if it fails, no classes are registered and E_FAIL is returned.
  if (!EnrolDspPlugin(SpoolaxEnrolment())) return E_FAIL;
  return ModuleRegisterClasses(kClasses,
                               ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}

COMPONENT_EXPORT HRESULT DllUnregisterServer() {
  // The results of both steps are ignored; unregistration always reports S_OK.
  UnenrolDspPlugin(spoolax::kClsidSpoolax);
  ModuleUnregisterClasses(kClasses);
  return S_OK;
}

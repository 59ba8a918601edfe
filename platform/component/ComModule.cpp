/*
 * Implements a component library's exports from its ClassEntry table: the lookup of a class
 * factory, the unload check against the library's lock count, and registration of every entry
 * under one library path, which ModulePath can find from an address inside the library.
 */
#include "ComModule.h"

#include <dlfcn.h>

#include "ClassRegistry.h"

namespace component {

HRESULT ModuleGetClassObject(std::span<const ClassEntry> classes, const Guid& clsid,
                             const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Linear search: the first entry with the identifier answers, and an entry with no factory
  // counts as absent.
  for (const auto& entry : classes) {
    if (entry.clsid == clsid) {
      return entry.createFactory ? entry.createFactory(iid, object) : CLASS_E_CLASSNOTAVAILABLE;
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ModuleCanUnloadNow() {
  return ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

HRESULT ModuleRegisterClasses(std::span<const ClassEntry> classes,
                              const std::filesystem::path& library) {
  for (const auto& entry : classes) {
    if (!RegisterClassEntry(entry.clsid, entry.description, library)) return E_FAIL;
  }
  return S_OK;
}

HRESULT ModuleUnregisterClasses(std::span<const ClassEntry> classes) {
  HRESULT hr = S_OK;
  for (const auto& entry : classes) {
    // Keeps going after a failure so every entry is tried.
    if (!UnregisterClassEntry(entry.clsid)) hr = E_FAIL;
  }
  return hr;
}

std::filesystem::path ModulePath(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code error;
  auto path = std::filesystem::canonical(info.dli_fname, error);
  // When canonical fails, the name the loader reported is returned unresolved.
  return error ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace component

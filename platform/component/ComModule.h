#pragma once

#include <filesystem>
#include <span>

#include "ComObject.h"

// What a component library needs to export its classes. A library lists its classes
//
//   constexpr component::ClassEntry kClasses[] = {
//       {kClsidThing, "Thing Class", &component::CreateClassFactory<CThing>},
//   };
//
// and implements the four exports below with the Module* helpers. Build the library with
// hidden symbols: only the four exports are visible (COMPONENT_EXPORT), so two libraries
// never share the layer's state.
namespace component {

struct ClassEntry {
  Guid clsid;
  const char* description;
  // Null for a class that is registered but has no objects in this library yet.
  HRESULT (*createFactory)(const Guid& iid, void** object);
};

template <typename T>
HRESULT CreateClassFactory(const Guid& iid, void** object) {
  return CreateObject<ClassFactory<T>>(iid, object);
}

// CLASS_E_CLASSNOTAVAILABLE for a class the table does not hold (or has no factory for).
HRESULT ModuleGetClassObject(std::span<const ClassEntry> classes, const Guid& clsid,
                             const Guid& iid, void** object);
// S_OK when no object and no lock of this library is alive, else S_FALSE.
HRESULT ModuleCanUnloadNow();
// Writes every class entry naming `library`; E_FAIL when the store refused.
HRESULT ModuleRegisterClasses(std::span<const ClassEntry> classes,
                              const std::filesystem::path& library);
HRESULT ModuleUnregisterClasses(std::span<const ClassEntry> classes);

// The path of the loaded library (or program) that holds `address`.
std::filesystem::path ModulePath(const void* address);

}  // namespace component

#define COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

// The four exports of a component library, as regsvr and CreateInstance look them up.
extern "C" {
using DllGetClassObjectFn = component::HRESULT (*)(const component::Guid& clsid,
                                                   const component::Guid& iid, void** object);
using DllCanUnloadNowFn = component::HRESULT (*)();
using DllRegisterServerFn = component::HRESULT (*)();
using DllUnregisterServerFn = component::HRESULT (*)();
}

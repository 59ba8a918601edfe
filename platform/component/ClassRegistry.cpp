/*
 * Keeps class entries in the registry store and turns a class identifier into a live object.
 * Registration writes to the current user's root. Lookup reads the user's InprocServer32 default
 * value first and the machine's second, and resolves a relative path against the program folder.
 * GetClassObject loads that library with dlopen and calls its DllGetClassObject export.
 * CreateInstance builds on it by asking for IClassFactory and then asking the factory for the
 * object.
 */
#include "ClassRegistry.h"

#include <dlfcn.h>

#include "ComModule.h"
#include "ProgramPaths.h"
#include "RegistryStore.h"

namespace component {
namespace {

std::string ServerKeyPath(const Guid& clsid) {
  return ClassKeyPath(clsid) + "\\InprocServer32";
}

}  // namespace

std::string ClassKeyPath(const Guid& clsid) {
  return "CLSID\\" + GuidToString(clsid);
}

bool RegisterClassEntry(const Guid& clsid, std::string_view description,
                        const std::filesystem::path& library, std::string_view threadingModel) {
  auto& store = platform::RegistryStore::CurrentUser();
  const std::string server = ServerKeyPath(clsid);
  // The writes stop at the first refusal; any earlier write stays in the store.
  return store.WriteString(ClassKeyPath(clsid), "", description) &&
         store.WriteString(server, "", library.string()) &&
         store.WriteString(server, "ThreadingModel", threadingModel);
}

bool UnregisterClassEntry(const Guid& clsid) {
  return platform::RegistryStore::CurrentUser().DeleteKey(ClassKeyPath(clsid));
}

std::optional<std::filesystem::path> FindClassLibrary(const Guid& clsid) {
  const std::string server = ServerKeyPath(clsid);
  auto path = platform::RegistryStore::CurrentUser().ReadString(server, "");
  // An empty user value counts as no entry, so the machine root is tried.
  if (!path || path->empty()) path = platform::RegistryStore::LocalMachine().ReadString(server, "");
  if (!path || path->empty()) return std::nullopt;
  std::filesystem::path library(*path);
  // For example "lib/thing.so" becomes ProgramFolder() / "lib/thing.so"; an absolute path is kept
  // as it is.
  if (library.is_relative()) library = platform::ProgramFolder() / library;
  return library;
}

HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto library = FindClassLibrary(clsid);
  if (!library) return REGDB_E_CLASSNOTREG;
  // The library stays loaded: objects and their code may be referenced anywhere in the
  // process, and loading an already loaded library only returns the same handle.
  void* handle = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return E_MOD_NOT_FOUND;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) return E_PROC_NOT_FOUND;
  return getClassObject(clsid, iid, object);
}

HRESULT CreateInstance(const Guid& clsid, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassObject(clsid, IClassFactory::kIid, factory.PutVoid());
  if (Failed(hr)) return hr;
  // A success that still leaves the factory null is reported as E_NOINTERFACE.
  if (!factory) return E_NOINTERFACE;
  return factory->CreateInstance(nullptr, iid, object);
}

}  // namespace component

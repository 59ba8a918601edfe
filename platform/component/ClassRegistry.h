#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Unknown.h"

// Class registration in the registry store and creation of objects by class identifier.
//
// A class entry lives under the current user's root (the registry store in the config
// folder), as on the original platform's classes root:
//
//   [CLSID\{class id}]                 @ = description
//   [CLSID\{class id}\InprocServer32]  @ = library path, "ThreadingModel" = "Apartment"
//
// The machine root is consulted when the user has no entry for a class.
namespace component {

// "CLSID\{class id}".
std::string ClassKeyPath(const Guid& clsid);

// Writes the class entry; false when the store refused the write.
bool RegisterClassEntry(const Guid& clsid, std::string_view description,
                        const std::filesystem::path& library,
                        std::string_view threadingModel = "Apartment");
// Removes the class entry (the "CLSID" key itself stays). True when it is gone.
bool UnregisterClassEntry(const Guid& clsid);

// The library a class entry names, or nothing when the class is not registered. A relative
// path is taken from the program folder.
std::optional<std::filesystem::path> FindClassLibrary(const Guid& clsid);

// The library's class factory for `clsid`: the entry names the library, it is loaded (and
// stays loaded for the life of the process) and asked through DllGetClassObject.
// REGDB_E_CLASSNOTREG without an entry, E_MOD_NOT_FOUND when the library cannot be loaded,
// E_PROC_NOT_FOUND without the export, else what the library answers.
HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** object);

// Creates an object by class identifier through its class factory and asks it for `iid`.
// Safe to call from any thread.
HRESULT CreateInstance(const Guid& clsid, const Guid& iid, void** object);

template <typename T>
HRESULT CreateInstance(const Guid& clsid, ComPtr<T>& object) {
  return CreateInstance(clsid, T::kIid, object.PutVoid());
}

}  // namespace component

#pragma once

#include <cstdint>

// Result codes of the component layer, with the numeric values of the original platform so
// that they read the same in logs and tables. Negative values are failures.
namespace component {

using HRESULT = int32_t;

constexpr HRESULT MakeResult(uint32_t value) {
  return static_cast<HRESULT>(value);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
constexpr HRESULT E_POINTER = MakeResult(0x80004003);
constexpr HRESULT E_FAIL = MakeResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);

// Component creation and registration.
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeResult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154);
constexpr HRESULT CO_E_ERRORINDLL = MakeResult(0x800401F9);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeResult(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeResult(0x80040202);
// The library named by a class entry could not be loaded.
constexpr HRESULT E_MOD_NOT_FOUND = MakeResult(0x8007007E);
// An export the library must have is missing.
constexpr HRESULT E_PROC_NOT_FOUND = MakeResult(0x8007007F);

// Media objects.
constexpr HRESULT DMO_E_INVALIDSTREAMINDEX = MakeResult(0x80040201);
constexpr HRESULT DMO_E_INVALIDTYPE = MakeResult(0x80040202);
constexpr HRESULT DMO_E_TYPE_NOT_SET = MakeResult(0x80040203);
constexpr HRESULT DMO_E_NOTACCEPTING = MakeResult(0x80040204);
constexpr HRESULT DMO_E_TYPE_NOT_ACCEPTED = MakeResult(0x80040205);
constexpr HRESULT DMO_E_NO_MORE_ITEMS = MakeResult(0x80040206);

constexpr bool Succeeded(HRESULT hr) {
  return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
  return hr < 0;
}

}  // namespace component

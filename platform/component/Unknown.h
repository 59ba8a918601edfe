#pragma once

#include <cstdint>
#include <utility>

#include "Guid.h"
#include "HResult.h"

// The root interface of every component object, the smart reference that holds one, and the
// class factory a library hands out for each of its classes.
namespace component {

// Every interface names its identifier as `kIid`, so QueryInterface<T> can ask for it.
struct IUnknown {
  static constexpr Guid kIid = GuidLiteral("{00000000-0000-0000-C000-000000000046}");

  // On success *object holds a new reference; on failure it is set to null.
  virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  // Objects end through Release, never through delete on an interface.
  virtual ~IUnknown() = default;
};

// Holds one reference to an interface and releases it when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference of its own.
  explicit ComPtr(T* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
  ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Adopts a reference the caller already owns (as QueryInterface and CreateInstance give).
  static ComPtr Attach(T* object) {
    ComPtr ptr;
    ptr.m_object = object;
    return ptr;
  }
  // Gives the reference away to the caller.
  T* Detach() { return std::exchange(m_object, nullptr); }

  void Reset() {
    if (T* object = std::exchange(m_object, nullptr)) object->Release();
  }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

  // For out parameters: releases what is held and returns the slot to fill.
  T** Put() {
    Reset();
    return &m_object;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // Asks the held object for another interface.
  template <typename U>
  HRESULT As(ComPtr<U>& other) const {
    if (!m_object) return E_POINTER;
    return m_object->QueryInterface(U::kIid, other.PutVoid());
  }

 private:
  T* m_object = nullptr;
};

template <typename T>
HRESULT QueryInterface(IUnknown* object, ComPtr<T>& result) {
  if (!object) return E_POINTER;
  return object->QueryInterface(T::kIid, result.PutVoid());
}

// Makes objects of one class.
struct IClassFactory : IUnknown {
  static constexpr Guid kIid = GuidLiteral("{00000001-0000-0000-C000-000000000046}");

  // `outer` must be null: aggregation is not supported (CLASS_E_NOAGGREGATION).
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
  // Keeps the library loaded while locked, as DllCanUnloadNow reports.
  virtual HRESULT LockServer(bool lock) = 0;
};

}  // namespace component

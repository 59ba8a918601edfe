#pragma once

#include <atomic>
#include <new>
#include <type_traits>

#include "Unknown.h"

// The reference-counted object base with interface queries by identifier, and the class
// factory that makes such objects. A class lists the interfaces it implements:
//
//   class CThing : public component::ComObject<IThing, IOther> { ... };
//
// and gets QueryInterface, AddRef and Release for all of them.
namespace component {

// Live objects and server locks of this library, for DllCanUnloadNow. Each library links
// the component layer statically with hidden symbols, so each has its own count.
inline std::atomic<long>& ModuleLockCount() {
  static std::atomic<long> count{0};
  return count;
}

template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject() { ++ModuleLockCount(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IUnknown::kIid || iid == First::kIid) {
      *object = static_cast<First*>(this);
    } else {
      // The first listed interface that matches answers.
      static_cast<void>((MatchInterface<Rest>(iid, object) || ... || false));
      if (!*object) *object = QueryOtherInterface(iid);
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      // Guards against a reference taken and dropped again during the final release.
      m_refs.store(1, std::memory_order_relaxed);
      FinalRelease();
      delete this;
    }
    return left;
  }

  // The object's identity (its first interface), where several interfaces would make a
  // plain conversion to IUnknown* ambiguous.
  IUnknown* GetUnknown() { return static_cast<First*>(this); }

  // Runs once after construction, before the creator gets its interface; a failure ends
  // the object and becomes the creation's result.
  virtual HRESULT FinalConstruct() { return S_OK; }

 protected:
  ~ComObject() override { --ModuleLockCount(); }

  // Runs once when the last reference goes, while the object is still whole.
  virtual void FinalRelease() {}
  // Identifiers not listed in the template arguments (for example the base of a listed
  // interface); returns the interface pointer without a new reference, or null.
  virtual void* QueryOtherInterface(const Guid& /*iid*/) { return nullptr; }

  uint32_t RefCount() const { return m_refs.load(std::memory_order_relaxed); }

 private:
  template <typename I>
  bool MatchInterface(const Guid& iid, void** object) {
    if (iid != I::kIid) return false;
    *object = static_cast<I*>(this);
    return true;
  }

  std::atomic<uint32_t> m_refs{0};
};

// Makes an object, runs its FinalConstruct and hands out the asked interface.
template <typename T, typename... Args>
HRESULT CreateObject(const Guid& iid, void** object, Args&&... args) {
  if (!object) return E_POINTER;
  *object = nullptr;
  T* raw = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!raw) return E_OUTOFMEMORY;
  // Our own reference keeps the object alive through FinalConstruct.
  raw->AddRef();
  HRESULT hr = raw->FinalConstruct();
  if (Succeeded(hr)) hr = raw->QueryInterface(iid, object);
  raw->Release();
  return hr;
}

// Makes an object for our own use (no FinalConstruct failure is expected of it).
template <typename T, typename... Args>
ComPtr<T> MakeObject(Args&&... args) {
  T* raw = new T(std::forward<Args>(args)...);
  auto ptr = ComPtr<T>(raw);
  if (Failed(raw->FinalConstruct())) return nullptr;
  return ptr;
}

template <typename T>
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateObject<T>(iid, object);
  }
  HRESULT LockServer(bool lock) override {
    if (lock) {
      ++ModuleLockCount();
    } else {
      --ModuleLockCount();
    }
    return S_OK;
  }
};

}  // namespace component

// Reference counting shared by the five driver classes, as COM objects count:
// a factory hands out its object with one reference that belongs to the
// caller, _AddRef and _Release count, and the last _Release destroys it.
#ifndef BWK_DRIVER_REF_COUNTED_H
#define BWK_DRIVER_REF_COUNTED_H

#include <atomic>
#include <cstdint>
#include <utility>

#include "dbxpress.h"

namespace bwk {

template <class Interface>
class RefCounted : public Interface {
 public:
  // The objects offer no interface beyond their own; say so instead of
  // claiming success with nothing to show for it.
  std::int32_t DBX_CALL QueryInterface(const void*, void** Obj) override {
    if (Obj) *Obj = nullptr;
    return DBX_E_NOINTERFACE;
  }
  std::int32_t DBX_CALL _AddRef() override { return ++refs_; }
  std::int32_t DBX_CALL _Release() override {
    // A host that releases more often than it holds gets no second delete.
    std::int32_t n = refs_.load();
    while (n > 0 && !refs_.compare_exchange_weak(n, n - 1)) {
    }
    if (n == 1) delete this;
    return n > 0 ? n - 1 : 0;
  }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  std::atomic<std::int32_t> refs_{1};
};

// An owning reference to a counted object: AddRef on copy, Release on drop.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already holds.
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static Ref Share(T* p) {
    if (p) p->_AddRef();
    return Adopt(p);
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->_AddRef();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_) p_->_Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives the reference away to the caller.
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

}  // namespace bwk

#endif  // BWK_DRIVER_REF_COUNTED_H

// An owner of one reference to an interface object of include/dbxpress.h.
#ifndef BWK_HOSTKIT_HELD_H
#define BWK_HOSTKIT_HELD_H

#include <utility>

namespace bwk::hostkit {

// Owns one reference to an interface object and releases it when dropped.
template <class T>
class Held {
 public:
  Held() = default;
  explicit Held(T* p) : p_(p) {}
  Held(Held&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Held& operator=(Held&& o) noexcept {
    reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The out-parameter of a factory call: drops what is held first.
  T** Out() {
    reset();
    return &p_;
  }
  void reset(T* p = nullptr) {
    if (p_) p_->_Release();
    p_ = p;
  }
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_HELD_H

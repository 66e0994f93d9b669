// Host-side helpers over the interfaces of dbxpress.h: an owner of one
// interface reference, and the error text an interface object keeps.
#ifndef DBX_HELD_H
#define DBX_HELD_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbxpress.h"

namespace dbx {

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

// The text an interface object keeps about its last failure; empty when it
// cannot be read.
template <class T>
std::string ErrorText(T* object) {
  std::uint16_t length = 0;
  if (object->getErrorMessageLen(&length) != SQL_SUCCESS) return "";
  std::vector<char> text(length + 1u, '\0');
  if (object->getErrorMessage(text.data()) != SQL_SUCCESS) return "";
  return text.data();
}

}  // namespace dbx

#endif  // DBX_HELD_H

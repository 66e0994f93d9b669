// The driver as a host application meets it: a library loaded by file name
// at run time, one exported function, and reference-counted interface
// objects whose failures leave a text behind.
#ifndef BWK_TOOLS_DBXSQL_DRIVER_HOST_H
#define BWK_TOOLS_DBXSQL_DRIVER_HOST_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbxpress.h"

namespace bwk::dbxsql {

// Option numbers of the connection, as the interface publishes them.
inline constexpr std::int32_t kConnIsolationLevel = 6;
inline constexpr std::int32_t kConnServerVersion = 8;
inline constexpr std::int32_t kConnDatabaseName = 11;

// Values of the isolation level option.
inline constexpr std::intptr_t kReadCommitted = 0;
inline constexpr std::intptr_t kRepeatableRead = 1;
inline constexpr std::intptr_t kDirtyRead = 2;

// Owns one reference to an interface object and releases it when dropped.
template <class T>
class Held {
 public:
  Held() = default;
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
  // The out-parameter of a factory call.
  T** Out() {
    reset();
    return &p_;
  }
  void reset(T* p = nullptr) {
    if (p_) p_->_Release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

// The text an interface object keeps about its last failure.
template <class T>
std::string ErrorText(T* object) {
  std::uint16_t length = 0;
  if (object->getErrorMessageLen(&length) != SQL_SUCCESS) return "";
  std::vector<char> text(length + 1u, '\0');
  if (object->getErrorMessage(text.data()) != SQL_SUCCESS) return "";
  return text.data();
}

// The driver library beside this program: <directory of the executable>/libdbexpbwk.so.
std::string DefaultDriverPath();

// Loads the library at `path` (kept loaded for the life of the process) and
// asks its export for a driver. On failure returns nothing and says why in
// `error`.
Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_DRIVER_HOST_H

// Where a failure meets the host. Inside the driver a failure travels as a
// Status (common/status.h); Report is the one place it becomes the host's
// result code and the object's error text. No C++ exception may cross the
// interface either: every operation runs its body through Guarded, which
// reports a Status the body returns and turns anything still thrown (the
// standard library's bad_alloc and the like) into 0xFFFF with its message in
// the error text.
#ifndef BWK_DRIVER_INTERFACE_GUARD_H
#define BWK_DRIVER_INTERFACE_GUARD_H

#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "common/status.h"
#include "dbxpress.h"

namespace bwk {

// The result code a host receives for a failure of `kind`.
constexpr SQLResult ResultCodeOf(FailureKind kind) noexcept {
  return kind == FailureKind::kInvalidFormat ? DBXERR_INVALIDFORMAT : SQL_ERROR;
}

// SQL_SUCCESS for success, which leaves the error text as it was; for a
// failure its kind's result code, with its message in `errorText`.
inline SQLResult Report(const Status& status, std::string& errorText) noexcept {
  if (status.Ok()) return SQL_SUCCESS;
  try {
    errorText = status.Message();
  } catch (...) {
    // Fits the text's own storage: assigning it allocates nothing.
    errorText.assign("Out of memory.");
  }
  return ResultCodeOf(status.Kind());
}

// Runs `body`, which returns either a Status (reported as above) or the
// result code itself.
template <class Body>
SQLResult Guarded(std::string& errorText, Body&& body) noexcept {
  try {
    if constexpr (std::is_same_v<std::invoke_result_t<Body&>, Status>) {
      return Report(body(), errorText);
    } else {
      return body();
    }
  } catch (const std::bad_alloc&) {
    return Report(Status::OutOfMemory(), errorText);
  } catch (const std::exception& e) {
    try {
      errorText = e.what();
    } catch (...) {
    }
  } catch (...) {
    try {
      errorText = "Unknown error.";
    } catch (...) {
    }
  }
  return SQL_ERROR;
}

}  // namespace bwk

#endif  // BWK_DRIVER_INTERFACE_GUARD_H

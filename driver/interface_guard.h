// No C++ exception may cross the host interface: every operation runs its
// body through Guarded, which turns an escaping error into 0xFFFF and keeps
// its message in the object's error text.
#ifndef BWK_DRIVER_INTERFACE_GUARD_H
#define BWK_DRIVER_INTERFACE_GUARD_H

#include <exception>
#include <new>
#include <string>

#include "dbxpress.h"

namespace bwk {

template <class Body>
SQLResult Guarded(std::string& errorText, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    try {
      errorText = "Out of memory.";
    } catch (...) {
    }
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

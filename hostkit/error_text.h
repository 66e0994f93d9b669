// What an interface object says about its last failure, and a check for
// hosts that stop at the first failure (tests, benchmarks).
#ifndef BWK_HOSTKIT_ERROR_TEXT_H
#define BWK_HOSTKIT_ERROR_TEXT_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbxpress.h"

namespace bwk::hostkit {

// The text an interface object keeps about its last failure; empty when it
// cannot be read.
template <class T>
std::string ErrorText(T* object) {
  std::uint16_t length = 0;
  if (!object || object->getErrorMessageLen(&length) != SQL_SUCCESS) return "";
  std::vector<char> text(length + 1u, '\0');
  if (object->getErrorMessage(text.data()) != SQL_SUCCESS) return "";
  return std::string(text.data());
}

// "WHAT returned RC", with ": REASON" when there is a reason.
std::string FailureText(std::string_view what, SQLResult rc, const std::string& reason);

// Throws std::runtime_error with FailureText when `rc` is not SQL_SUCCESS,
// the reason being `object`'s error text.
template <class T>
void Check(SQLResult rc, T* object, std::string_view what) {
  if (rc != SQL_SUCCESS) throw std::runtime_error(FailureText(what, rc, ErrorText(object)));
}

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_ERROR_TEXT_H

// The error classes raised inside the driver. None of them ever leaves an
// interface operation: the operation catches it, keeps its message in the
// object's error text and returns 0xFFFF (see driver/interface_guard.h).
#ifndef BWK_COMMON_ERRORS_H
#define BWK_COMMON_ERRORS_H

#include <stdexcept>
#include <string>

namespace bwk {

// The driver's own failure, raised by the client-library version check.
class BWKException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A database failure carrying one of the message-table texts.
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that does not convert to the number, date or boolean asked for.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace bwk

#endif  // BWK_COMMON_ERRORS_H

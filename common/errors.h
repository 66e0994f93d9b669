// The one error class still raised inside the driver: the conversions'
// refusal of a text. Every other failure travels as a Status
// (common/status.h). It never leaves an interface operation: Guarded
// (driver/interface_guard.h) turns it into 0xFFFF with its message in the
// object's error text.
#ifndef BWK_COMMON_ERRORS_H
#define BWK_COMMON_ERRORS_H

#include <stdexcept>
#include <string>

namespace bwk {

// A text that does not convert to the number, date or boolean asked for.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace bwk

#endif  // BWK_COMMON_ERRORS_H

// The error texts of the date and time getters when a value text is not
// read: each names the value and says why.
#ifndef BWK_CONVERT_DATETIME_ERROR_H
#define BWK_CONVERT_DATETIME_ERROR_H

#include <string>
#include <string_view>

#include "convert/datetime_text.h"

namespace bwk {

// What a getter asked the text to be read as.
enum class DateTimeTarget { kTimeStamp, kTime, kDate };

// At most this many characters of a value are quoted in an error text.
inline constexpr std::size_t kMaxQuotedValue = 64;

// "Cannot read the value [TEXT] as a timestamp: REASON." for a fault other
// than kNone. A longer text is quoted by its first kMaxQuotedValue
// characters and "...".
std::string DateTimeFaultText(std::string_view text, DateTimeTarget target, DateTimeFault fault);

}  // namespace bwk

#endif  // BWK_CONVERT_DATETIME_ERROR_H

// The failures of a value text that does not convert to the number asked
// for. Their texts are the platform's own conversion messages, which hosts
// have always matched on.
#ifndef BWK_CONVERT_CONVERT_ERROR_H
#define BWK_CONVERT_CONVERT_ERROR_H

#include <string_view>

#include "common/status.h"

namespace bwk {

inline constexpr std::string_view kInvalidIntegerText = "'%s' is not a valid integer value";
inline constexpr std::string_view kInvalidFloatText = "'%s' is not a valid floating point value";
inline constexpr std::string_view kInvalidBcdText = "%s is not a valid BCD value";

// The failure with `format`'s %s replaced by `text`.
Status ConvertFailure(std::string_view format, std::string_view text);

}  // namespace bwk

#endif  // BWK_CONVERT_CONVERT_ERROR_H

// The server's boolean texts.
#ifndef BWK_CONVERT_BOOLEAN_TEXT_H
#define BWK_CONVERT_BOOLEAN_TEXT_H

#include <string_view>

#include "common/status.h"

namespace bwk {

// True for exactly "t", false for exactly "f". Any other text, the empty one
// included, fails with "Invalid boolean value [text].".
Result<bool> TextToBoolean(std::string_view text);

}  // namespace bwk

#endif  // BWK_CONVERT_BOOLEAN_TEXT_H

/*
 * Maps the server's one-letter boolean text to a bool, case-sensitively, or to a failed Result.
 */
#include "convert/boolean_text.h"

#include "common/messages.h"

namespace bwk {

Result<bool> TextToBoolean(std::string_view text) {
  if (text == "t") return true;
  if (text == "f") return false;
  return Status::Error(FormatMessage(kMsgInvalidBoolean, text));
}

}  // namespace bwk

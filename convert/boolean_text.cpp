#include "convert/boolean_text.h"

#include "common/errors.h"
#include "common/messages.h"

namespace bwk {

bool TextToBoolean(std::string_view text) {
  if (text == "t") return true;
  if (text == "f") return false;
  throw EConvertError(FormatMessage(kMsgInvalidBoolean, text));
}

}  // namespace bwk

#include "convert/convert_error.h"

#include <string>

#include "common/errors.h"

namespace bwk {

void RaiseConvertError(std::string_view format, std::string_view text) {
  std::string message(format);
  if (auto pos = message.find("%s"); pos != std::string::npos) message.replace(pos, 2, text);
  throw EConvertError(message);
}

}  // namespace bwk

#include "convert/convert_error.h"

#include <string>

#include "common/errors.h"
#include "common/placeholders.h"

namespace bwk {

void RaiseConvertError(std::string_view format, std::string_view text) {
  throw EConvertError(FillPlaceholders(format, {text}));
}

}  // namespace bwk

/*
 * Fills the rejected text into a message format and wraps the result as an error Status.
 */
#include "convert/convert_error.h"

#include <string>

#include "common/placeholders.h"

namespace bwk {

Status ConvertFailure(std::string_view format, std::string_view text) {
  return Status::Error(FillPlaceholders(format, {text}));
}

}  // namespace bwk

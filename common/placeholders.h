// Fills the "%s" placeholders of a message or statement text. Messages,
// conversion errors and the catalogue statements all carry their variable
// parts this way, so one function gives them one reading of the format.
#ifndef BWK_COMMON_PLACEHOLDERS_H
#define BWK_COMMON_PLACEHOLDERS_H

#include <initializer_list>
#include <string>
#include <string_view>

namespace bwk {

// `format` with each "%s" replaced by the next of `texts` and each "%%" by
// one "%"; any other "%" stays as it is. The texts are put in as they are,
// never read as formats themselves. The number of placeholders and texts
// must agree: a mismatch is the caller's mistake and raises std::logic_error.
std::string FillPlaceholders(std::string_view format,
                             std::initializer_list<std::string_view> texts);

}  // namespace bwk

#endif  // BWK_COMMON_PLACEHOLDERS_H

// Splitting a text into the pieces between its delimiters.
#ifndef BWK_UTILS_SPLIT_TEXT_H
#define BWK_UTILS_SPLIT_TEXT_H

#include <string>
#include <string_view>
#include <vector>

namespace bwk {

// The pieces of `text` between occurrences of `delimiter`, compared byte for
// byte, in order. Empty pieces are kept, so the result always has one piece
// more than the text has delimiters; an empty text gives one empty piece.
// Scanning stops at a NUL byte, as it would at the end of a C string.
std::vector<std::string> SplitText(std::string_view text, char delimiter);

}  // namespace bwk

#endif  // BWK_UTILS_SPLIT_TEXT_H

// How many columns of a terminal a text takes, for aligning tables.
#ifndef BWK_TOOLS_DBXSQL_DISPLAY_WIDTH_H
#define BWK_TOOLS_DBXSQL_DISPLAY_WIDTH_H

#include <cstddef>
#include <string_view>

namespace bwk::dbxsql {

// The text's width on the screen under the process's LC_CTYPE: each
// character as wcwidth counts it (two for CJK and most emoji, none for a
// combining mark), one for a character wcwidth does not know. Bytes that
// are no character of the locale count as UTF-8 would: one column for each
// lead byte, none for a continuation byte, which is also how a C locale
// process counts the UTF-8 a terminal usually shows.
std::size_t DisplayWidth(std::string_view text);

// How many bytes of `text` make its longest prefix of whole characters that
// takes at most `width` columns, counted as DisplayWidth counts them.
std::size_t FittingBytes(std::string_view text, std::size_t width);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_DISPLAY_WIDTH_H

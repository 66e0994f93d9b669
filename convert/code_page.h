// The server's name for the client encoding that matches a Windows ANSI code
// page: a Windows host reads and writes 8-bit text in its code page, so the
// server must convert to and from it.
#ifndef BWK_CONVERT_CODE_PAGE_H
#define BWK_CONVERT_CODE_PAGE_H

#include <optional>
#include <string_view>

namespace bwk {

// "WIN1252" for 1252, "UTF8" for 65001, ...; nothing for a code page the
// server has no encoding for.
std::optional<std::string_view> EncodingForCodePage(unsigned codePage);

// True when a PGOPTIONS text sets the client encoding itself
// ("-c client_encoding=..." or "--client_encoding=..."; the server takes
// setting names in any case and with "-" for "_").
bool OptionsSetClientEncoding(std::string_view options);

}  // namespace bwk

#endif  // BWK_CONVERT_CODE_PAGE_H

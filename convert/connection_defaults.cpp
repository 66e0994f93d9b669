/*
 * Builds a connection text from the table of defaults, in table order, filtered by what the loaded
 * library reports.
 */
#include "convert/connection_defaults.h"

#include <algorithm>

#include "convert/server_name.h"

namespace bwk {

std::string DefaultConnectionSettings(std::span<const LibraryKeyword> library) {
  std::string text;
  for (const ConnectionDefault& d : kConnectionDefaults) {
    const auto found = std::find_if(library.begin(), library.end(), [&d](const LibraryKeyword& k) {
      return k.Keyword == d.Keyword;
    });
    // libpq rejects a connection text that names an unknown keyword, so unlisted ones are left
    // out.
    if (found == library.end() || found->UserSet) continue;
    if (!text.empty()) text += ' ';
    text += d.Keyword;
    text += '=';
    text += QuoteConnectionValue(d.Value);
  }
  return text;
}

}  // namespace bwk

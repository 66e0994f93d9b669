// The client library's own judgement of the server name's keyword part: a
// keyword is accepted only when the loaded library lists it.
#ifndef BWK_SESSION_CONNECTION_KEYWORDS_H
#define BWK_SESSION_CONNECTION_KEYWORDS_H

#include <string_view>
#include <vector>

#include "common/status.h"
#include "convert/server_name_keywords.h"
#include "libpq/libpq_entries.h"

namespace bwk {

// The entry for `keyword` in a list of connection options the client
// library gave (PQconndefaults, PQconninfo), or null when it lists none.
const PQconninfoOption* FindConnectionOption(const PQconninfoOption* options,
                                             std::string_view keyword);

// Success when the loaded client library lists every one of `keywords` among
// its connection keywords (PQconndefaults); otherwise message 65352 naming
// the first it does not. A library that cannot list them knows none.
// Needs the library loaded.
Status CheckKeywordsKnown(const std::vector<ConnectionKeyword>& keywords);

}  // namespace bwk

#endif  // BWK_SESSION_CONNECTION_KEYWORDS_H

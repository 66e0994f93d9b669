// The client library's own judgement of the server name's keyword part: a
// keyword is accepted only when the loaded library lists it.
#ifndef BWK_SESSION_CONNECTION_KEYWORDS_H
#define BWK_SESSION_CONNECTION_KEYWORDS_H

#include <vector>

#include "common/status.h"
#include "convert/server_name_keywords.h"

namespace bwk {

// Success when the loaded client library lists every one of `keywords` among
// its connection keywords (PQconndefaults); otherwise message 65352 naming
// the first it does not. A library that cannot list them knows none.
// Needs the library loaded.
Status CheckKeywordsKnown(const std::vector<ConnectionKeyword>& keywords);

}  // namespace bwk

#endif  // BWK_SESSION_CONNECTION_KEYWORDS_H

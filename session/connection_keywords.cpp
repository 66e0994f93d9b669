/*
 * Checks the keywords of a server name against the option list the loaded client library reports.
 * CheckKeywordsKnown fetches that list once, looks up one keyword after another with
 * FindConnectionOption and stops at the first miss.
 */
#include "session/connection_keywords.h"

#include <memory>
#include <string_view>

#include "common/messages.h"
#include "libpq/libpq_entries.h"

namespace bwk {
namespace {

struct FreeOptions {
  void operator()(PQconninfoOption* options) const { Libpq.PQconninfoFree(options); }
};

}  // namespace

const PQconninfoOption* FindConnectionOption(const PQconninfoOption* options,
                                             std::string_view keyword) {
  for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (keyword == o->keyword) return o;
  }
  return nullptr;
}

Status CheckKeywordsKnown(const std::vector<ConnectionKeyword>& keywords) {
  if (keywords.empty()) return {};
  // If either entry is absent the list stays null, the lookup finds nothing, and the first keyword
  // is refused.
  std::unique_ptr<PQconninfoOption, FreeOptions> known(
      Libpq.PQconndefaults && Libpq.PQconninfoFree ? Libpq.PQconndefaults() : nullptr);
  for (const ConnectionKeyword& keyword : keywords) {
    if (!FindConnectionOption(known.get(), keyword.Name)) {
      return Status::Error(FormatMessage(kMsgKeywordUnknown, keyword.Name));
    }
  }
  return {};
}

}  // namespace bwk

// \bind: text values for the parameter markers of the next statement.
#include <string>
#include <vector>

#include "tools/dbxsql/meta_commands.h"

namespace bwk::dbxsql {
namespace {

// The words of `text`, split at blanks and tabs; a word in single quotes may
// hold blanks, and two quotes inside stand for one. False when a quote is
// not closed.
bool SplitValues(const std::string& text, std::vector<std::string>& values) {
  std::size_t i = 0;
  while (true) {
    i = text.find_first_not_of(" \t", i);
    if (i == std::string::npos) return true;
    std::string value;
    if (text[i] != '\'') {
      const std::size_t end = text.find_first_of(" \t", i);
      values.push_back(text.substr(i, end - i));
      i = end;
      continue;
    }
    for (++i;; ++i) {
      if (i >= text.size()) return false;
      if (text[i] == '\'' && (i + 1 >= text.size() || text[i + 1] != '\'')) break;
      if (text[i] == '\'') ++i;
      value += text[i];
    }
    values.push_back(value);
    ++i;
  }
}

}  // namespace

MetaOutcome BindValues(Session& session, const MetaArgs& args) {
  std::vector<std::string> values;
  if (!SplitValues(args.rest, values)) {
    session.Fail("\\bind: a quoted value is not closed");
    return MetaOutcome::kFailed;
  }
  session.boundValues = std::move(values);
  return MetaOutcome::kDone;
}

}  // namespace bwk::dbxsql

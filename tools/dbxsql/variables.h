// The shell's variables (\set, -v) put into statements and meta commands as
// psql does it: :NAME as the value, :'NAME' as an SQL literal, :"NAME" as an
// SQL identifier, never inside quotes or comments, and an unknown name left
// as it is. Pure functions.
#ifndef BWK_TOOLS_DBXSQL_VARIABLES_H
#define BWK_TOOLS_DBXSQL_VARIABLES_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bwk::dbxsql {

// The value of a variable, or null when it is not set.
using VariableLookup = std::function<const std::string*(const std::string&)>;

// 'TEXT' with each quote doubled; E'TEXT' with each backslash doubled too
// when there is one, so that no setting of standard_conforming_strings
// reads it otherwise.
std::string QuoteLiteral(std::string_view text);

// "TEXT" with each double quote doubled.
std::string QuoteIdentifier(std::string_view text);

// `sql` with the variables outside quotes, dollar quotes and comments
// replaced; "::" (a cast) is left alone.
std::string SubstituteSqlVariables(std::string_view sql, const VariableLookup& lookup);

// The arguments of a meta command with the variables outside single quotes
// replaced: :NAME by its value, :'NAME' by the value in single quotes (each
// quote doubled), :"NAME" in double quotes; for the commands that read
// their arguments as one text (\desc, \bind).
std::string SubstituteMetaVariables(std::string_view arguments, const VariableLookup& lookup);

// A meta command's arguments cut into words as psql reads them: blanks
// outside quotes part them; a part in single quotes loses them ('' in it is
// a quote; \n, \t, \r, \\ and \' are escapes); a part in double quotes
// keeps them; outside quotes :NAME adds the value as it is (blanks and
// quotes in it part nothing), :'NAME' as QuoteLiteral, :"NAME" as
// QuoteIdentifier.
std::vector<std::string> MetaWords(std::string_view arguments, const VariableLookup& lookup);

// Whether `name` may name a variable: letters, digits and "_".
bool IsVariableName(std::string_view name);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_VARIABLES_H

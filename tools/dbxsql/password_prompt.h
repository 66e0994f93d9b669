// Reads a password from the terminal without echoing it.
#ifndef BWK_TOOLS_DBXSQL_PASSWORD_PROMPT_H
#define BWK_TOOLS_DBXSQL_PASSWORD_PROMPT_H

#include <string>

namespace bwk::dbxsql {

// Writes `prompt` to the controlling terminal and reads one line from it
// with echo off. Returns false when there is no terminal or input ended.
bool ReadPassword(const std::string& prompt, std::string& password);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_PASSWORD_PROMPT_H

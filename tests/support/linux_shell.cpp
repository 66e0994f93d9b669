/*
 * Quotes text for the shell by wrapping it in single quotes.
 */
#include "tests/support/linux_shell.h"

namespace bwk::test {

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace bwk::test

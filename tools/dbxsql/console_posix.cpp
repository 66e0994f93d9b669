#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tools/dbxsql/console.h"

namespace bwk::dbxsql {

void PrepareStandardStreams() {}

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

std::string LoginName() {
  if (const passwd* entry = getpwuid(geteuid())) return entry->pw_name;
  return "";
}

// Set only once a connection is made, as the throwaway server, started
// before, would take it as its own setting and refuse "auto".
void UseTerminalEncoding() {
  setenv("PGCLIENTENCODING", "auto", 0);
}

void WriteToStandardError(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

}  // namespace bwk::dbxsql

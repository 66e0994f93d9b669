#include <csignal>
#include <cstdlib>

#include "tools/dbxsql/pager.h"

namespace bwk::dbxsql {
namespace {

struct sigaction gOldPipe;

}  // namespace

std::FILE* StartPager() {
  const char* command = std::getenv("PAGER");
  if (!command || !*command) command = "less -SFX";
  std::fflush(stdout);
  // A pager the user quits early: writes fail with EPIPE, not SIGPIPE.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &gOldPipe);
  std::FILE* pager = popen(command, "w");
  if (!pager) sigaction(SIGPIPE, &gOldPipe, nullptr);
  return pager;
}

void EndPager(std::FILE* pager) {
  pclose(pager);
  sigaction(SIGPIPE, &gOldPipe, nullptr);
}

}  // namespace bwk::dbxsql

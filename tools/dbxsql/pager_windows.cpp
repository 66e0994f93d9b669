#include "tools/dbxsql/pager.h"

namespace bwk::dbxsql {

// The Windows console has no pager here: results go to the screen whole.
std::FILE* StartPager() {
  return nullptr;
}

void EndPager(std::FILE*) {}

}  // namespace bwk::dbxsql

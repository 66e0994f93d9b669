/*
 * Takes the width from wcwidth, whose answers depend on the locale.
 */
#include <cwchar>

#include "tools/dbxsql/character_columns.h"

namespace bwk::dbxsql {

int CharacterColumns(wchar_t c) {
  return wcwidth(c);
}

}  // namespace bwk::dbxsql

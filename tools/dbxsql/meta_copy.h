// \copy TABLE [(COLUMNS)] FROM|TO FILE|STDIN|STDOUT [options], through the
// driver's interfaces only (see meta_copy.cpp).
#ifndef BWK_TOOLS_DBXSQL_META_COPY_H
#define BWK_TOOLS_DBXSQL_META_COPY_H

#include <istream>
#include <string>

#include "tools/dbxsql/meta_commands.h"

namespace bwk::dbxsql {

// Runs \copy with `arguments` (after the name). A load FROM STDIN reads
// `data`; the caller chooses it (the script's lines up to "\.", or
// standard input).
MetaOutcome CopyCommand(Session& session, const std::string& arguments, std::istream* data);

// Whether \copy with `arguments` loads from STDIN (not PSTDIN), whose rows
// follow in the script.
bool CopyReadsScriptLines(const std::string& arguments);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_META_COPY_H

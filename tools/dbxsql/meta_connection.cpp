// Transactions, connection options and \export.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "dbxpress.h"
#include "hostkit/text_option.h"
#include "tools/dbxsql/meta_commands.h"
#include "tools/dbxsql/server_name_form.h"

namespace bwk::dbxsql {
namespace {

// The interface methods have the interface's calling convention.
using TransactionStep = decltype(&ISQLConnection::commit);

// Runs one step of the connection's transaction interface. `open` is the state after success; when
// the driver refuses, inTransaction keeps its old value, so a failed commit still counts as an
// open transaction.
MetaOutcome Transaction(Session& session, TransactionStep step, bool open) {
  ISQLConnection* connection = session.connection();
  if ((connection->*step)(1) != SQL_SUCCESS) {
    session.Fail(ErrorText(connection));
    return MetaOutcome::kFailed;
  }
  session.inTransaction = open;
  session.Note("OK");
  return MetaOutcome::kDone;
}

// The row (from 1) and column (number from 1 or name) of the last result.
bool FindCell(Session& session, const std::string& rowText, const std::string& columnText,
              const Cell*& cell, const Column*& column) {
  // `rowText` must not be empty, as stoul would throw; ExportValue ensures this by requiring the
  // path, which it reads last.
  const ResultSet& last = session.lastResult();
  std::size_t row = 0;
  // Nine digits at most fit the conversion. Other text, such as "12x" or a ten-digit number,
  // leaves `row` at 0, which the range check below refuses.
  if (rowText.find_first_not_of("0123456789") == std::string::npos && rowText.size() < 10) {
    row = std::stoul(rowText);
  }
  // Rows past the kept ones get their own message. With 1000 rows kept and 500 dropped, row 1200
  // was printed but not kept, while row 1501 never existed.
  if (row > last.rows.size() && row <= last.rows.size() + last.droppedRows) {
    session.Fail("row " + rowText +
                 " of the last result was printed but not kept: only its first " +
                 std::to_string(last.rows.size()) + " rows are");
    return false;
  }
  if (row < 1 || row > last.rows.size()) {
    session.Fail("the last result has no row " + rowText);
    return false;
  }
  std::size_t index = last.columns.size();
  for (std::size_t c = 0; c < last.columns.size(); ++c) {
    // The loop does not stop at a match, so the last one wins when several columns share a name.
    // Names are compared with case.
    if (last.columns[c].name == columnText || std::to_string(c + 1) == columnText) index = c;
  }
  if (index == last.columns.size()) {
    session.Fail("the last result has no column " + columnText);
    return false;
  }
  // Both pointers reach into the last result and hold only while it stays in place. `row` counts
  // from 1, the vector from 0.
  cell = &last.rows[row - 1][index];
  column = &last.columns[index];
  return true;
}

// Writes `bytes` to the file at `path`, replacing it. False, with the
// system's reason in `why`, when it could not.
bool WriteFile(const std::string& path, const std::string& bytes, std::string& why) {
  // Binary mode keeps the bytes as they are on systems that translate line ends. Opening already
  // empties an existing file, so a write that fails later does not bring the old content back.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Taken before fclose, which may set errno itself.
  int error = ok ? 0 : errno;
  // Closing flushes what is still buffered, so a full disk may show only here. The file is closed
  // after a failed write too, but then the first error is the one reported.
  if (file && std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) why = std::strerror(error);
  return ok;
}

}  // namespace

MetaOutcome BeginTransaction(Session& session, const MetaArgs&) {
  return Transaction(session, &ISQLConnection::beginTransaction, true);
}

MetaOutcome CommitTransaction(Session& session, const MetaArgs&) {
  return Transaction(session, &ISQLConnection::commit, false);
}

MetaOutcome RollbackTransaction(Session& session, const MetaArgs&) {
  return Transaction(session, &ISQLConnection::rollback, false);
}

MetaOutcome IsolationLevel(Session& session, const MetaArgs& args) {
  ISQLConnection* connection = session.connection();
  if (args.words.empty()) {
    std::int32_t level = 0;
    std::int16_t length = 0;
    connection->GetOption(connIsolationLevel, &level, sizeof level, &length);
    session.Say(level == isoRepeatableRead ? "repeatable-read" : "read-committed");
    return MetaOutcome::kDone;
  }
  const std::string& name = args.words[0];
  // SetOption takes the value itself in an integer as wide as a pointer, whereas GetOption above
  // fills a 32-bit variable through its address.
  std::intptr_t level;
  if (name == "read-committed") {
    level = isoReadCommitted;
  } else if (name == "repeatable-read") {
    level = isoRepeatableRead;
  } else {
    // The levels the driver accepts; it refuses dirty reads.
    session.Fail("\\isolation takes read-committed or repeatable-read");
    return MetaOutcome::kFailed;
  }
  if (connection->SetOption(connIsolationLevel, level) != SQL_SUCCESS) {
    session.Fail(ErrorText(connection));
    return MetaOutcome::kFailed;
  }
  session.Note("OK");
  return MetaOutcome::kDone;
}

MetaOutcome ServerVersion(Session& session, const MetaArgs&) {
  std::string version;
  if (!hostkit::TextOption(session.connection(), connServerVersion, version)) {
    session.Fail(ErrorText(session.connection()));
    return MetaOutcome::kFailed;
  }
  session.Say(version);
  return MetaOutcome::kDone;
}

MetaOutcome ConnectionInfo(Session& session, const MetaArgs&) {
  std::string database;
  hostkit::TextOption(session.connection(), connDatabaseName, database);
  // Only the database name is asked of the driver; server and user come from the session's
  // settings.
  session.Say("Database \"" + database + "\" on " +
              ServerAddressText(session.settings().serverName) + " as user \"" +
              session.settings().user + "\".");
  return MetaOutcome::kDone;
}

// Every check comes before the file is opened, so a refused export leaves an existing file
// untouched.
MetaOutcome ExportValue(Session& session, const MetaArgs& args) {
  std::istringstream words(args.rest);
  std::string rowText, columnText, path;
  words >> rowText >> columnText;
  // The path is the whole rest of the line, so it may hold blanks: "1 photo my pic.png" gives row
  // 1, column photo and file "my pic.png". A column whose name holds a blank has to be given by
  // number. If any of the three is absent the path stays empty, so the one test below covers them
  // all.
  std::getline(words >> std::ws, path);
  if (path.empty()) {
    session.Fail("\\export takes ROW COLUMN FILE");
    return MetaOutcome::kFailed;
  }
  const Cell* cell = nullptr;
  const Column* column = nullptr;
  if (!FindCell(session, rowText, columnText, cell, column)) return MetaOutcome::kFailed;
  if (column->type != fldBLOB && column->type != fldVARBYTES && column->type != fldBYTES) {
    session.Fail("column " + column->name + " holds neither a BLOB nor bytes");
    return MetaOutcome::kFailed;
  }
  // Tested before `content` is used, so that a null or unread value does not turn into a file. A
  // value of zero bytes passes and writes an empty file.
  if (cell->isNull || cell->failed) {
    session.Fail(cell->isNull ? "the value is null" : "the value could not be read");
    return MetaOutcome::kFailed;
  }
  std::string why;
  if (!WriteFile(path, cell->content, why)) {
    session.Fail("cannot write " + path + ": " + why);
    return MetaOutcome::kFailed;
  }
  session.Note("Wrote " + std::to_string(cell->content.size()) + " bytes to " + path + ".");
  return MetaOutcome::kDone;
}

}  // namespace bwk::dbxsql

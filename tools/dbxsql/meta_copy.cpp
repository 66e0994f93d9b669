// \copy through the driver's interfaces only: a load is one parameterised
// insert, prepared once and executed for each batch of up to 10,000 rows
// (an array a column, of the column's declared type, unnested),
// inside one transaction, so that it is all or nothing; an unload is a
// streamed select of every column as text, which is what the server's COPY
// writes, in the chosen format.
#include "tools/dbxsql/meta_copy.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "hostkit/cursor_reader.h"
#include "hostkit/statement.h"
#include "hostkit/value_text.h"
#include "tools/dbxsql/copy_format.h"
#include "tools/dbxsql/cursor_reader.h"
#include "tools/dbxsql/statement_cancel.h"
#include "tools/dbxsql/variables.h"

namespace bwk::dbxsql {
namespace {

// Rows a statement takes at most, and the bytes of values after which it
// goes sooner.
constexpr std::size_t kBatchRows = 10000;
constexpr std::size_t kBatchBytes = 4 << 20;
constexpr std::int32_t kChunkRows = 1000;

// The column list for SQL: as typed, else every column of the table, quoted.
bool ColumnList(Session& session, const CopyRequest& request, std::vector<std::string>& names,
                std::string& error) {
  if (!request.columns.empty()) {
    names = request.columns;
    return true;
  }
  hostkit::Executed executed;
  std::vector<hostkit::Column> described;
  if (!hostkit::ExecuteImmediate(session.connection(),
                                 "SELECT * FROM " + request.table + " WHERE false", executed,
                                 error) ||
      !executed.cursor || !hostkit::DescribeColumns(executed.cursor.get(), described, error)) {
    if (error.empty()) error = "\\copy: " + request.table + " has no columns to read";
    return false;
  }
  for (const auto& column : described) names.push_back(QuoteIdentifier(column.name));
  return true;
}

// The declared type of each column in `names` (quoted as SQL reads them):
// every column of the table with its type, and the names of the listed
// columns as the server reads them.
bool ColumnTypes(Session& session, const CopyRequest& request,
                 const std::vector<std::string>& names, std::vector<std::string>& types,
                 std::string& error) {
  std::string sql = "SELECT ";
  for (std::size_t c = 0; c < names.size(); ++c) sql += (c ? ", " : "") + names[c];
  hostkit::Executed listed;
  std::vector<hostkit::Column> described;
  if (!hostkit::ExecuteImmediate(session.connection(),
                                 sql + " FROM " + request.table + " WHERE false", listed, error) ||
      !listed.cursor || !hostkit::DescribeColumns(listed.cursor.get(), described, error)) {
    return false;
  }
  hostkit::Executed executed;
  ResultSet all;
  if (!hostkit::ExecuteImmediate(
          session.connection(),
          "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) "
          "FROM pg_catalog.pg_attribute a WHERE a.attrelid = " +
              QuoteLiteral(request.table) +
              "::pg_catalog.regclass AND a.attnum > 0 AND NOT a.attisdropped",
          executed, error) ||
      !ReadResult(executed.cursor.get(), all, error)) {
    return false;
  }
  for (const auto& column : described) {
    std::string type;
    for (const auto& row : all.rows) {
      if (row[0].text == column.name) type = row[1].text;
    }
    if (type.empty()) {
      error = "\\copy: " + request.table + " has no column " + column.name;
      return false;
    }
    types.push_back(type);
  }
  return true;
}

// INSERT INTO TABLE (COLUMNS) SELECT * FROM unnest(?::TYPE1[], ...): one
// array a column, of the column's declared type, so the server reads each
// value with that type's input, as its COPY does (and sooner than text
// arrays cast afterwards).
std::string InsertText(const CopyRequest& request, const std::vector<std::string>& names,
                       const std::vector<std::string>& types) {
  std::string columns, arrays;
  for (std::size_t c = 0; c < names.size(); ++c) {
    columns += (c ? ", " : "") + names[c];
    arrays += (c ? ", ?::" : "?::") + types[c] + "[]";
  }
  return "INSERT INTO " + request.table + " (" + columns + ") SELECT * FROM unnest(" + arrays + ")";
}

// Appends `value` as an element of an array literal: NULL, or in double
// quotes with a backslash before each quote and backslash.
void AppendElement(const std::optional<std::string>& value, std::string& array) {
  array += array.size() > 1 ? "," : "";
  if (!value) {
    array += "NULL";
    return;
  }
  array += '"';
  for (char c : *value) {
    if (c == '"' || c == '\\') array += '\\';
    array += c;
  }
  array += '"';
}

// Sends the arrays as the statement's parameters and runs it.
bool SendBatch(ISQLCommand* command, std::vector<std::string>& arrays, std::string& error) {
  for (std::size_t c = 0; c < arrays.size(); ++c) {
    arrays[c] += '}';
    if (command->setParameter(static_cast<std::uint16_t>(c + 1), 0, paramIN, fldZSTRING, 0, 0, 0,
                              static_cast<std::uint32_t>(arrays[c].size() + 1),
                              const_cast<char*>(arrays[c].c_str()), 0) != SQL_SUCCESS) {
      error = ErrorText(command);
      return false;
    }
    arrays[c] = "{";
  }
  Held<ISQLCursor> cursor;
  if (command->execute(cursor.Out()) != SQL_SUCCESS) {
    error = ErrorText(command);
    return false;
  }
  return true;
}

// Inserts the rows of `reader`; the number in `count`.
bool InsertRows(Session& session, const CopyRequest& request, CopyReader& reader,
                std::size_t& count, std::string& error) {
  std::vector<std::string> names, types;
  if (!ColumnList(session, request, names, error) ||
      !ColumnTypes(session, request, names, types, error)) {
    return false;
  }
  const std::size_t width = names.size();
  hostkit::Executed executed;
  if (!hostkit::NewCommand(session.connection(), 0, executed, error)) return false;
  ISQLCommand* command = executed.command.get();
  if (command->prepare(InsertText(request, names, types).c_str(),
                       static_cast<std::uint16_t>(width)) != SQL_SUCCESS) {
    error = ErrorText(command);
    return false;
  }
  std::vector<std::string> arrays(width, "{");
  std::size_t inBatch = 0, bytes = 0;
  CopyRow row;
  if (request.header && !reader.Next(row, error) && !error.empty()) return false;
  while (reader.Next(row, error)) {
    if (StatementInterrupted()) {
      error = "canceled: nothing was loaded";
      return false;
    }
    if (row.size() != width) {
      error = "line " + std::to_string(reader.line()) + ": " + std::to_string(row.size()) +
              (row.size() == 1 ? " field" : " fields") + " where the table takes " +
              std::to_string(width);
      return false;
    }
    for (std::size_t c = 0; c < width; ++c) {
      AppendElement(row[c], arrays[c]);
      bytes += row[c] ? row[c]->size() : 0;
    }
    if (++inBatch == kBatchRows || bytes >= kBatchBytes) {
      if (!SendBatch(command, arrays, error)) return false;
      count += inBatch;
      inBatch = bytes = 0;
    }
  }
  if (!error.empty()) {
    error = "line " + std::to_string(reader.line()) + ": " + error;
    return false;
  }
  if (inBatch > 0 && !SendBatch(command, arrays, error)) return false;
  count += inBatch;
  return true;
}

// Whether a transaction block is open on the server (SQL BEGIN, which the
// session does not see): then each statement's timestamp comes after the
// transaction's start, where on its own a statement is its transaction.
bool InTransactionBlock(Session& session) {
  hostkit::Executed executed;
  ResultSet rows;
  std::string error;
  return hostkit::ExecuteImmediate(session.connection(),
                                   "SELECT pg_catalog.now() <> pg_catalog.statement_timestamp()",
                                   executed, error) &&
         executed.cursor && ReadResult(executed.cursor.get(), rows, error) && !rows.rows.empty() &&
         rows.rows[0][0].text == "true";
}

// A load in a transaction of its own, unless one is open already (\begin
// or SQL BEGIN): then in that one, which it leaves to be committed.
bool Load(Session& session, const CopyRequest& request, std::istream& in, std::size_t& count,
          std::string& error) {
  ISQLConnection* connection = session.connection();
  const bool own = !session.inTransaction && !InTransactionBlock(session);
  if (own && connection->beginTransaction(0) != SQL_SUCCESS) {
    error = ErrorText(connection);
    return false;
  }
  CopyReader reader(in, request);
  if (!InsertRows(session, request, reader, count, error)) {
    if (own) connection->rollback(0);
    count = 0;
    return false;
  }
  if (own && connection->commit(0) != SQL_SUCCESS) {
    error = ErrorText(connection);
    count = 0;
    return false;
  }
  return true;
}

bool Unload(Session& session, const CopyRequest& request, std::ostream& out, std::size_t& count,
            std::string& error) {
  std::vector<std::string> names;
  if (!ColumnList(session, request, names, error)) return false;
  std::string sql = "SELECT ";
  for (std::size_t c = 0; c < names.size(); ++c) {
    sql += (c ? ", " : "") + names[c] + "::text";
  }
  sql += " FROM " + request.table;
  hostkit::Executed executed;
  hostkit::CursorReader reader;
  if (!hostkit::ExecuteImmediate(session.connection(), sql, executed, error, kChunkRows) ||
      !reader.Open(executed.cursor.get(), error)) {
    return false;
  }
  std::string text;
  std::vector<const std::string*> fields(names.size());
  std::vector<std::string> values(names.size());
  if (request.header) {
    for (std::size_t c = 0; c < names.size(); ++c) {
      values[c] = reader.columns()[c].name;
      fields[c] = &values[c];
    }
    AppendCopyRow(fields, request, text);
  }
  for (;;) {
    if (StatementInterrupted()) {
      error = "canceled after " + std::to_string(count) + " rows";
      out << text;
      return false;
    }
    const auto step = reader.Next(error);
    if (step == hostkit::CursorReader::Step::kFailed) return false;
    if (step == hostkit::CursorReader::Step::kEnd) break;
    for (std::size_t c = 0; c < names.size(); ++c) {
      const hostkit::Value& value = reader.Read(c);
      if (value.Failed()) {
        error = value.error;
        return false;
      }
      values[c] = value.isNull ? "" : hostkit::ValueText(value);
      fields[c] = value.isNull ? nullptr : &values[c];
    }
    AppendCopyRow(fields, request, text);
    ++count;
    if (text.size() > 1 << 16) {
      out << text;
      text.clear();
    }
  }
  out << text;
  out.flush();
  return true;
}

}  // namespace

MetaOutcome CopyCommand(Session& session, const std::string& arguments, std::istream* data) {
  std::string error;
  const std::optional<CopyRequest> request = ParseCopyCommand(arguments, error);
  if (!request) {
    session.Fail(error);
    return MetaOutcome::kFailed;
  }
  std::size_t count = 0;
  bool ok;
  if (request->from) {
    std::ifstream file;
    std::istream* in = data;
    if (request->place == CopyRequest::Place::kFile) {
      errno = 0;
      file.open(request->path, std::ios::binary);
      if (!file) {
        session.Fail("cannot read " + request->path + ": " + std::strerror(errno ? errno : EIO));
        return MetaOutcome::kFailed;
      }
      in = &file;
    }
    ok = Load(session, *request, *in, count, error);
  } else if (request->place == CopyRequest::Place::kStdout) {
    ok = Unload(session, *request, session.out(), count, error);
  } else {
    errno = 0;
    std::ofstream file(request->path, std::ios::binary | std::ios::trunc);
    if (!file) {
      session.Fail("cannot write " + request->path + ": " + std::strerror(errno ? errno : EIO));
      return MetaOutcome::kFailed;
    }
    ok = Unload(session, *request, file, count, error);
    file.close();
    if (ok && !file) {
      error = "cannot write " + request->path + ": " + std::strerror(errno ? errno : EIO);
      ok = false;
    }
  }
  if (!ok) {
    session.Fail(error);
    return MetaOutcome::kFailed;
  }
  session.Note("COPY " + std::to_string(count));
  return MetaOutcome::kDone;
}

bool CopyReadsScriptLines(const std::string& arguments) {
  std::string error;
  const std::optional<CopyRequest> request = ParseCopyCommand(arguments, error);
  return request && request->from && request->place == CopyRequest::Place::kStdin &&
         !request->processStdin;
}

}  // namespace bwk::dbxsql

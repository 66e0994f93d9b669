/*
 * Answers the host's questions about tables, procedures, columns, indices and object lists by
 * building one SQL statement and returning its rows as a cursor. A listing passes a builder to
 * OpenBuiltCursor, which lends it an Escaper for the host's texts and goes on only when both
 * escaper and builder succeeded. The statement then runs as plain text through OpenMetaDataCursor
 * or with parameter values through RunCatalogueQuery, and both ways end in OpenCursorOver. A
 * failed build or query leaves its reason in ErrorText, which the next statement clears, so the
 * host must fetch the message before asking again.
 */
#include "driver/metadata.h"

#include <vector>

#include "common/messages.h"
#include "driver/cursor.h"
#include "driver/error_message_copy.h"
#include "driver/interface_guard.h"
#include "driver/server_call.h"
#include "session/catalogue_query.h"
#include "session/metadata_statements.h"
#include "session/name_match.h"
#include "session/run_query.h"

namespace bwk {

TBWKISQLMetaData::TBWKISQLMetaData(Ref<TBWKISQLConnection> connection)
    : Connection(std::move(connection)) {}

SQLResult TBWKISQLMetaData::OpenMetaDataCursor(const std::string& sql, ISQLCursor** Cursor) {
  return OpenCursorOver(
      [&] { return RunQuery(Connection->Session().Handle(), sql, kAcceptTuplesOk); }, Cursor);
}

SQLResult TBWKISQLMetaData::OpenCursorOver(const std::function<Result<ResultPtr>()>& run,
                                           ISQLCursor** Cursor) {
  if (!Cursor) return SQL_ERROR;
  *Cursor = nullptr;
  return GuardedServerCall(Connection->Session(), ErrorText, [&]() -> Status {
    ErrorText.clear();
    Result<ResultPtr> result = run();
    if (!result.Ok()) return std::move(result).Failure();
    // The rows are moved into the cursor. *Cursor is set only once that has succeeded, so after a
    // failure the host still sees the null written above.
    Result<ISQLCursor*> cursor = TBWKISQLCursor::ForMetaData(Connection, std::move(*result));
    if (!cursor.Ok()) return std::move(cursor).Failure();
    *Cursor = *cursor;
    return {};
  });
}

SQLResult TBWKISQLMetaData::OpenBuiltCursor(const StatementBuilder& build, ISQLCursor** Cursor,
                                            bool parameters) {
  // Checked here as well as in OpenCursorOver, so that nothing is built without a place for the
  // cursor and *Cursor is null even when the build fails.
  if (!Cursor) return SQL_ERROR;
  *Cursor = nullptr;
  // Both must outlive the build step: the escaper ends with the lambda, so its values are copied
  // out, and the callback that runs the statement refers to these variables until OpenCursorOver
  // returns.
  std::string sql;
  std::vector<ParameterValue> values;
  SQLResult built = Guarded(ErrorText, [&]() -> Status {
    ErrorText.clear();
    Escaper escape(Connection->Session().Handle());
    if (parameters) escape.TakeParameters();
    Result<std::string> statement = build(escape);
    // A text that could not be escaped fails the request; what was built
    // with it is never sent.
    if (!escape.Failure().Ok()) return escape.Failure();
    if (!statement.Ok()) return std::move(statement).Failure();
    sql = std::move(statement).Value();
    values = escape.Values();
    return {};
  });
  if (built != SQL_SUCCESS) return built;
  if (!parameters) return OpenMetaDataCursor(sql, Cursor);
  return OpenCursorOver([&] { return RunCatalogueQuery(Connection->Session(), sql, values); },
                        Cursor);
}

TBWKISQLMetaData::Escaper::Escaper(PGconn* conn) : conn_(conn) {
  // The statement could not be sent anyway: fail as the statement runner
  // does, without handing libpq a null connection.
  if (!conn_) failure_ = Status::Error(std::string(MessageText(kMsgNoConnHandle)));
}

std::string TBWKISQLMetaData::Escaper::operator()(const std::string& text) {
  if (!failure_.Ok()) return {};
  // PQescapeStringConn needs room for every character doubled plus a NUL. O'Neil has 6 characters,
  // so 13 bytes are reserved; it becomes O''Neil and n is 7, the NUL not counted.
  std::vector<char> escaped(text.size() * 2 + 1);
  int error = 0;
  std::size_t n = Libpq.PQescapeStringConn(conn_, escaped.data(), text.data(), text.size(), &error);
  // The builder is not interrupted: it goes on with empty texts, and OpenBuiltCursor finds the
  // failure afterwards and drops the statement.
  if (error) {
    failure_ = ClientLibraryFailure(Libpq.PQerrorMessage(conn_));
    return {};
  }
  return std::string(escaped.data(), n);
}

std::string TBWKISQLMetaData::Escaper::Literal(const std::string& text) {
  // Escaped even as a parameter: a text the server's encoding rejects fails
  // the request here, with the client library's reason, as a literal does.
  std::string escaped = (*this)(text);
  if (!markers_) return "'" + escaped + "'";
  // The value keeps the unescaped text, because a parameter is not parsed as SQL and doubled
  // quotes would become part of the name. The marker's number is the count after the push, so the
  // first text gets $1, and markers follow the order of the calls.
  ParameterValue value;
  value.data = text;
  values_.push_back(std::move(value));
  std::string marker = "$";
  marker += std::to_string(values_.size());
  return marker;
}

SQLResult TBWKISQLMetaData::getObjectList(std::int32_t ObjType, ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&](Escaper& escape) -> Result<std::string> {
        // Escaped before the kind is checked. The escaper's failure is looked at first, so without
        // a server connection the host hears of that even when the kind is unknown too.
        std::string database = escape(Connection->Session().DatabaseName());
        // Nothing is sent for a kind no statement lists.
        if (ObjType < kObjectDatabases || ObjType > kObjectUserTypes) {
          return Status::Error("Unknown object list kind " + std::to_string(ObjType) +
                               "; the kinds are 0 (databases) to 8 (user-defined types).");
        }
        return ObjectListStatement(ObjType, database);
      },
      Cursor);
}

std::string TBWKISQLMetaData::Condition(Escaper& escape, const char* name,
                                        const CatalogueNames& names, std::string_view alias) {
  // Going through Literal lets the same condition serve both forms: quoted texts in a plain
  // statement, markers in one that takes parameters.
  return NameCondition(
      name, names, alias, "n.nspname",
      [&escape](const std::string& text) { return escape.Literal(text); },
      [](std::string_view text) { return LowerCase(text); });
}

SQLResult TBWKISQLMetaData::getTables(const char* TableName, std::uint32_t TableType,
                                      ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&](Escaper& escape) -> Result<std::string> {
        return TablesStatement(escape(Connection->Session().DatabaseName()),
                               Condition(escape, TableName, kRelationNames, "c"),
                               MaskFilter("TABLE_TYPE", TableType));
      },
      Cursor);
}

SQLResult TBWKISQLMetaData::getProcedures(const char* ProcedureName, std::uint32_t ProcType,
                                          ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&](Escaper& escape) -> Result<std::string> {
        return ProceduresStatement(escape(Connection->Session().DatabaseName()),
                                   Condition(escape, ProcedureName, kFunctionNames, "p"),
                                   MaskFilter("PROC_TYPE", ProcType));
      },
      Cursor);
}

// The column pattern is a LIKE pattern in the host's case; a null one means
// every column.
SQLResult TBWKISQLMetaData::getColumns(const char* TableName, const char* ColumnName,
                                       std::uint32_t ColType, ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&](Escaper& escape) -> Result<std::string> {
        // The condition's markers come first, then the pattern's.
        const std::string condition = Condition(escape, TableName, kRelationNames, "c");
        // Kept in a statement of its own because function arguments have no fixed order of
        // evaluation. If the condition took $1 and $2, the pattern is $3, and the values line up
        // the same way on each call.
        const std::string pattern = escape.Literal(NamePattern(ColumnName, /*lowerCase=*/false));
        return ColumnsStatement(escape(Connection->Session().DatabaseName()), condition, pattern,
                                MaskFilter("COLUMN_TYPE", ColType));
      },
      Cursor, /*parameters=*/true);
}

// Procedure parameters are not listed: success without a cursor, nothing sent.
SQLResult TBWKISQLMetaData::getProcedureParams(const char*, const char*, ISQLCursor** Cursor) {
  if (Cursor) *Cursor = nullptr;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLMetaData::getIndices(const char* TableName, std::uint32_t IndexType,
                                       ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&](Escaper& escape) -> Result<std::string> {
        // The order in which these arguments are evaluated does not matter: only the condition
        // takes markers, while the database name is escaped as text for the statement itself.
        return IndicesStatement(escape(Connection->Session().DatabaseName()),
                                Condition(escape, TableName, kRelationNames, "C2"),
                                MaskFilter("INDEX_TYPE", IndexType));
      },
      Cursor, /*parameters=*/true);
}

SQLResult TBWKISQLMetaData::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLMetaData::getErrorMessageLen(std::uint16_t* ErrorLen) {
  // The length leaves out the NUL that getErrorMessage also writes, so the host's buffer needs one
  // character more.
  return ReportErrorLength(ErrorText, ErrorLen);
}

}  // namespace bwk

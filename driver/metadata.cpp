#include "driver/metadata.h"

#include <vector>

#include "common/errors.h"
#include "common/messages.h"
#include "driver/cursor.h"
#include "driver/error_message_copy.h"
#include "driver/interface_guard.h"
#include "session/metadata_statements.h"
#include "session/name_match.h"
#include "session/run_query.h"

namespace bwk {

TBWKISQLMetaData::TBWKISQLMetaData(Ref<TBWKISQLConnection> connection)
    : Connection(std::move(connection)) {}

SQLResult TBWKISQLMetaData::OpenMetaDataCursor(const std::string& sql, ISQLCursor** Cursor) {
  if (!Cursor) return SQL_ERROR;
  *Cursor = nullptr;
  return Guarded(ErrorText, [&] {
    ErrorText.clear();
    ResultPtr result;
    if (!RunQuery(Connection->Session().Handle(), sql, kAcceptTuplesOk, result, ErrorText)) {
      return SQL_ERROR;
    }
    *Cursor = TBWKISQLCursor::ForMetaData(Connection, std::move(result));
    return SQL_SUCCESS;
  });
}

SQLResult TBWKISQLMetaData::OpenBuiltCursor(const std::function<std::string()>& build,
                                            ISQLCursor** Cursor) {
  if (!Cursor) return SQL_ERROR;
  *Cursor = nullptr;
  std::string sql;
  SQLResult built = Guarded(ErrorText, [&] {
    ErrorText.clear();
    sql = build();
    return SQL_SUCCESS;
  });
  if (built != SQL_SUCCESS) return built;
  return OpenMetaDataCursor(sql, Cursor);
}

std::string TBWKISQLMetaData::Escaped(const std::string& text) const {
  PGconn* conn = Connection->Session().Handle();
  // The statement could not be sent anyway: fail as the statement runner
  // does, without handing libpq a null connection.
  if (!conn) throw EDatabaseError(std::string(MessageText(kMsgNoConnHandle)));
  std::vector<char> escaped(text.size() * 2 + 1);
  int error = 0;
  std::size_t n = Libpq.PQescapeStringConn(conn, escaped.data(), text.data(), text.size(), &error);
  if (error) throw EDatabaseError(TrimRight(Libpq.PQerrorMessage(conn)));
  return std::string(escaped.data(), n);
}

SQLResult TBWKISQLMetaData::getObjectList(std::int32_t ObjType, ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&] {
        std::string database = Escaped(Connection->Session().DatabaseName());
        // Nothing is sent for a kind no statement lists.
        if (ObjType < kObjectDatabases || ObjType > kObjectUserTypes) {
          throw EDatabaseError("Unknown object list kind " + std::to_string(ObjType) +
                               "; the kinds are 0 (databases) to 8 (user-defined types).");
        }
        return ObjectListStatement(ObjType, database);
      },
      Cursor);
}

std::string TBWKISQLMetaData::Condition(const char* name, const CatalogueNames& names,
                                        std::string_view alias) const {
  return NameCondition(
      name, names, alias, "n.nspname", [this](const std::string& text) { return Escaped(text); },
      [](std::string_view text) { return LowerCase(text); });
}

SQLResult TBWKISQLMetaData::getTables(const char* TableName, std::uint32_t TableType,
                                      ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&] {
        return TablesStatement(Escaped(Connection->Session().DatabaseName()),
                               Condition(TableName, kRelationNames, "c"),
                               MaskFilter("TABLE_TYPE", TableType));
      },
      Cursor);
}

SQLResult TBWKISQLMetaData::getProcedures(const char* ProcedureName, std::uint32_t ProcType,
                                          ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&] {
        return ProceduresStatement(Escaped(Connection->Session().DatabaseName()),
                                   Condition(ProcedureName, kFunctionNames, "p"),
                                   MaskFilter("PROC_TYPE", ProcType));
      },
      Cursor);
}

// The column pattern is a LIKE pattern in the host's case; a null one means
// every column.
SQLResult TBWKISQLMetaData::getColumns(const char* TableName, const char* ColumnName,
                                       std::uint32_t ColType, ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&] {
        return ColumnsStatement(Escaped(Connection->Session().DatabaseName()),
                                Condition(TableName, kRelationNames, "c"),
                                Escaped(NamePattern(ColumnName, /*lowerCase=*/false)),
                                MaskFilter("COLUMN_TYPE", ColType));
      },
      Cursor);
}

// Procedure parameters are not listed: success without a cursor, nothing sent.
SQLResult TBWKISQLMetaData::getProcedureParams(const char*, const char*, ISQLCursor** Cursor) {
  if (Cursor) *Cursor = nullptr;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLMetaData::getIndices(const char* TableName, std::uint32_t IndexType,
                                       ISQLCursor** Cursor) {
  return OpenBuiltCursor(
      [&] {
        return IndicesStatement(Escaped(Connection->Session().DatabaseName()),
                                Condition(TableName, kRelationNames, "C2"),
                                MaskFilter("INDEX_TYPE", IndexType));
      },
      Cursor);
}

SQLResult TBWKISQLMetaData::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLMetaData::getErrorMessageLen(std::uint16_t* ErrorLen) {
  return ReportErrorLength(ErrorText, ErrorLen);
}

}  // namespace bwk

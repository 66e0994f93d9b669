// The metadata object: the host's catalogue questions, each answered with one
// catalogue statement whose rows come back as a cursor.
#ifndef BWK_DRIVER_METADATA_H
#define BWK_DRIVER_METADATA_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/status.h"
#include "convert/parameter_value.h"
#include "dbxpress.h"
#include "driver/connection.h"
#include "driver/ref_counted.h"
#include "session/name_match.h"
#include "session/run_query.h"

namespace bwk {

class TBWKISQLMetaData final : public RefCounted<ISQLMetaData> {
 public:
  explicit TBWKISQLMetaData(Ref<TBWKISQLConnection> connection);

  SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) override;
  SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                               std::int16_t* Length) override;
  SQLResult DBX_CALL getObjectList(std::int32_t ObjType, ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getTables(const char* TableName, std::uint32_t TableType,
                               ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getProcedures(const char* ProcedureName, std::uint32_t ProcType,
                                   ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getColumns(const char* TableName, const char* ColumnName,
                                std::uint32_t ColType, ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getProcedureParams(const char* ProcName, const char* ParamName,
                                        ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getIndices(const char* TableName, std::uint32_t IndexType,
                                ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getErrorMessage(char* Error) override;
  SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) override;

  // Runs a catalogue statement and hands its rows to the host as a cursor.
  SQLResult OpenMetaDataCursor(const std::string& sql, ISQLCursor** Cursor);

  Ref<TBWKISQLConnection> Connection;
  std::string SchemaName;
  std::string CatalogName;
  std::string ErrorText;

 private:
  ~TBWKISQLMetaData() override = default;

  // Writes texts into a statement while it is built: escaped by the server
  // connection's own rules into a string literal, or as parameter values
  // behind markers $1 ... $n (checked as a literal would be, sent as they
  // are). The first failure (no server connection: "No PPGconn Connection
  // handle."; a text the server's encoding rejects) is kept, and every text
  // from then on escapes to nothing: the statement is not sent.
  class Escaper {
   public:
    explicit Escaper(PGconn* conn);
    // The text escaped, for the inside of a string literal.
    std::string operator()(const std::string& text);
    // The text as a string literal, or as the next marker when the
    // statement takes its texts as parameters (TakeParameters).
    std::string Literal(const std::string& text);
    void TakeParameters() { markers_ = true; }
    bool TakesParameters() const { return markers_; }
    const std::vector<ParameterValue>& Values() const { return values_; }
    const Status& Failure() const { return failure_; }

   private:
    PGconn* conn_;
    Status failure_;
    bool markers_ = false;
    std::vector<ParameterValue> values_;
  };
  using StatementBuilder = std::function<Result<std::string>(Escaper&)>;

  // Empties ErrorText, builds a statement and opens a cursor over its rows.
  // A failure while building (the escaper's, or the builder's own) is the
  // request's failure, with its reason in ErrorText. A statement built with
  // parameters (`parameters`) runs through RunCatalogueQuery, kept prepared.
  SQLResult OpenBuiltCursor(const StatementBuilder& build, ISQLCursor** Cursor,
                            bool parameters = false);
  // Opens the cursor over what `run` returns.
  SQLResult OpenCursorOver(const std::function<Result<ResultPtr>()>& run, ISQLCursor** Cursor);
  // The condition that selects what a host's object name means (name_match.h),
  // over the object `alias` of the statement, whose schema is n.nspname.
  static std::string Condition(Escaper& escape, const char* name, const CatalogueNames& names,
                               std::string_view alias);
  // Writes the server's version text for GetOption.
  SQLResult DatabaseVersionOption(char* value, std::int16_t maxLength, std::int16_t* length);
};

}  // namespace bwk

#endif  // BWK_DRIVER_METADATA_H

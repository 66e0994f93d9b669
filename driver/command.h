// A command: one statement text, executed on its connection, reporting either
// the rows it changed or a cursor over the rows it returned.
#ifndef BWK_DRIVER_COMMAND_H
#define BWK_DRIVER_COMMAND_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "convert/parameter_markers.h"
#include "convert/parameter_value.h"
#include "dbxpress.h"
#include "driver/connection.h"
#include "driver/ref_counted.h"

namespace bwk {

class TBWKISQLCommand final : public RefCounted<ISQLCommand> {
 public:
  explicit TBWKISQLCommand(Ref<TBWKISQLConnection> connection);

  SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) override;
  SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                               std::int16_t* Length) override;
  SQLResult DBX_CALL setParameter(std::uint16_t ParameterNumber, std::uint16_t ChildPos,
                                  std::int32_t ParamType, std::uint16_t LogType,
                                  std::uint16_t SubType, std::int32_t Precision, std::int32_t Scale,
                                  std::uint32_t Length, void* Value, std::int32_t IsNull) override;
  SQLResult DBX_CALL getParameter(std::uint16_t ParameterNumber, std::uint16_t ChildPos,
                                  void* Value, std::int32_t Length, std::int32_t* IsBlank) override;
  SQLResult DBX_CALL prepare(const char* SQL, std::uint16_t ParamCount) override;
  SQLResult DBX_CALL execute(ISQLCursor** Cursor) override;
  SQLResult DBX_CALL executeImmediate(const char* SQL, ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getNextCursor(ISQLCursor** Cursor) override;
  SQLResult DBX_CALL getRowsAffected(std::uint32_t* Rows) override;
  SQLResult DBX_CALL close() override;
  SQLResult DBX_CALL getErrorMessage(char* Error) override;
  SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) override;

  Ref<TBWKISQLConnection> Connection;
  std::string ErrorText;
  // Kept only to be answered by getOption: a host may read back what it set,
  // though the driver reads and writes the same way either way.
  bool BlockRead = true;
  bool BlockWrite = true;
  std::string SQLText;
  std::uint32_t RowsAffected = 0;
  std::int32_t FetchChunkRows = 0;
  // The values setParameter gave for the prepared text, at index number - 1;
  // empty while none is set. Kept across executions; cleared by a prepare of
  // another text and by close.
  std::vector<std::optional<ParameterValue>> Parameters;

 private:
  // What a scan of a statement text for its parameter markers found: the
  // text and how its literals were read, the number of markers and the text
  // with them numbered. Kept for the last text scanned, so that a host
  // executing the same text again (a query component re-running its query
  // with new values) has it scanned once.
  struct MarkerScan {
    std::string text;
    // The server's string syntax and the client encoding it was read in.
    MarkerSyntax syntax;
    bool done = false;
    std::size_t count = 0;
    std::string numbered;
    // Where a $n of the host's own stands, or npos.
    std::size_t numberedParameterAt = std::string::npos;
  };
  // The scan of SQLText as the connection's server reads its literals.
  const MarkerScan& ScannedMarkers();
  MarkerScan LastScan;

  // The number of parameter markers in SQLText, as the connection's server
  // reads its literals.
  std::size_t MarkerCount();
  // With parameters set: checks them against the markers of SQLText and
  // gives the text with numbered markers and the values in order. Fails,
  // saying why, when they do not agree.
  Status BindParameters(std::string& numbered, std::vector<const ParameterValue*>& values);
  // Runs the statement on the server connection `handle` and reports the
  // whole result: SQLText as written without `values`, else `numbered`
  // with them.
  Status ExecuteWhole(PGconn* handle, ISQLCursor** Cursor, const std::string& numbered,
                      const std::vector<const ParameterValue*>& values);
  // Describes the statement's columns and hands a cursor over its rows as
  // they arrive; a statement without rows runs whole. The statement is
  // SQLText as written without `values`, else `numbered` with them.
  Status ExecuteStreaming(PGconn* handle, ISQLCursor** Cursor, const std::string& numbered,
                          const std::vector<const ParameterValue*>& values);

  ~TBWKISQLCommand() override = default;
};

}  // namespace bwk

#endif  // BWK_DRIVER_COMMAND_H

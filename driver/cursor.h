// A cursor over one result that holds rows: its columns described once at
// construction, its rows stepped with next, its values read by the getters.
#ifndef BWK_DRIVER_CURSOR_H
#define BWK_DRIVER_CURSOR_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbxpress.h"
#include "session/chunked_fetch.h"
#include "driver/connection.h"
#include "driver/ref_counted.h"
#include "session/run_query.h"

namespace bwk {

struct TFieldMapping {
  std::string Name;
  std::uint16_t LogicalType = 0;
  std::uint16_t SubType = 0;
  std::int32_t Length = 0;
  std::int16_t Precision = 0;
  std::int16_t Scale = 0;
  bool IsArray = false;
  bool Nullable = false;
  bool AutoIncrement = false;
};
using TFieldMappings = std::vector<TFieldMapping>;

// Cursor option numbers, as include/dbxpress.h publishes them.
enum CursorOption : std::int32_t {
  kCursorDefaultStringLength = curDefaultStringLength,
  kCursorKeepUnlistedTypes = curKeepUnlistedTypes,
  kCursorTextAsMemo = curTextAsMemo,
};

class TBWKISQLCursor final : public RefCounted<ISQLCursor> {
 public:
  // A cursor over a statement's rows: column flags come from the columns'
  // table origins. Raises when the catalogue cannot be read.
  // With `chunks`, `result` is the first chunk of a server-side cursor and
  // next reads the following ones.
  static ISQLCursor* ForCommand(const Ref<TBWKISQLConnection>& connection, ResultPtr result,
                                const std::string& sql,
                                std::unique_ptr<ChunkedFetch> chunks = nullptr);
  // A cursor over a catalogue statement's rows: every column nullable, none
  // auto-increment.
  static ISQLCursor* ForMetaData(const Ref<TBWKISQLConnection>& connection, ResultPtr result,
                                 const std::string& sql);

  SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) override;
  SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                               std::int16_t* Length) override;
  SQLResult DBX_CALL getErrorMessage(char* Error) override;
  SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) override;
  SQLResult DBX_CALL getColumnCount(std::uint16_t* Count) override;
  SQLResult DBX_CALL getColumnNameLength(std::uint16_t ColumnNumber, std::uint16_t* Len) override;
  SQLResult DBX_CALL getColumnName(std::uint16_t ColumnNumber, char* Name) override;
  SQLResult DBX_CALL getColumnType(std::uint16_t ColumnNumber, std::uint16_t* Type,
                                   std::uint16_t* SubType) override;
  SQLResult DBX_CALL getColumnLength(std::uint16_t ColumnNumber, std::uint32_t* Length) override;
  SQLResult DBX_CALL getColumnPrecision(std::uint16_t ColumnNumber,
                                        std::int16_t* Precision) override;
  SQLResult DBX_CALL getColumnScale(std::uint16_t ColumnNumber, std::int16_t* Scale) override;
  SQLResult DBX_CALL isNullable(std::uint16_t ColumnNumber, std::int32_t* Nullable) override;
  SQLResult DBX_CALL isAutoIncrement(std::uint16_t ColumnNumber, std::int32_t* AutoIncr) override;
  SQLResult DBX_CALL isReadOnly(std::uint16_t ColumnNumber, std::int32_t* ReadOnly) override;
  SQLResult DBX_CALL isSearchable(std::uint16_t ColumnNumber, std::int32_t* Searchable) override;
  SQLResult DBX_CALL isBlobSizeExact(std::uint16_t ColumnNumber, std::int32_t* IsExact) override;
  SQLResult DBX_CALL next() override;
  SQLResult DBX_CALL getString(std::uint16_t ColumnNumber, void* Value,
                               std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getShort(std::uint16_t ColumnNumber, void* Value,
                              std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getLong(std::uint16_t ColumnNumber, void* Value,
                             std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getDouble(std::uint16_t ColumnNumber, void* Value,
                               std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getBcd(std::uint16_t ColumnNumber, void* Value,
                            std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getTimeStamp(std::uint16_t ColumnNumber, void* Value,
                                  std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getTime(std::uint16_t ColumnNumber, void* Value,
                             std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getDate(std::uint16_t ColumnNumber, void* Value,
                             std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getBytes(std::uint16_t ColumnNumber, void* Value,
                              std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getBlobSize(std::uint16_t ColumnNumber, std::uint32_t* Length,
                                 std::int32_t* IsBlank) override;
  SQLResult DBX_CALL getBlob(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank,
                             std::uint32_t Length) override;

  Ref<TBWKISQLConnection> Connection;
  std::string ErrorText;
  ResultPtr ResultHandle;
  std::int32_t CurrentRow = -1;
  std::int32_t RowCount = 0;
  TFieldMappings Fields;
  std::string SQLText;
  bool TextAsMemo = false;
  bool KeepUnlistedTypes = true;
  std::int16_t DefaultStringLength = 100;
  std::unique_ptr<ChunkedFetch> Chunks;

 private:
  TBWKISQLCursor(const Ref<TBWKISQLConnection>& connection, ResultPtr result,
                 const std::string& sql);
  ~TBWKISQLCursor() override;

  // Replaces the exhausted chunk by the next one; EOF when there is none.
  SQLResult NextChunk();

  void DescribeColumns(bool useTableOrigins);
  void DescribeSizes(TFieldMapping& field, int column) const;
  std::int32_t LongestValue(int column) const;
  std::int32_t LongestBytes(int column) const;
  std::int16_t LargestScale(int column) const;

  // The result column of a host column number, or -1 after leaving
  // "Invalid column number N" in the error text.
  int Column(std::uint16_t columnNumber);
  // Common start of every value getter: checks the column, the current row
  // and the outputs, and reports a null value. Returns the column, or -1
  // when the getter must return `status` at once.
  // `clearBytes` of the value are zeroed once the call is known to be valid.
  int BeginGet(std::uint16_t columnNumber, void* value, std::int32_t* isBlank, SQLResult& status,
               std::size_t clearBytes = 0);
  const char* Value(int column) const;
  int ValueLength(int column) const;

  // Reads a large object's size, or all of it into `buffer` (at most
  // `capacity` bytes), inside a transaction of its own when the host has none.
  SQLResult ReadLargeObject(int column, std::uint32_t* size, void* buffer, std::uint32_t capacity);
};

}  // namespace bwk

#endif  // BWK_DRIVER_CURSOR_H

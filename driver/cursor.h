// A cursor over one result that holds rows: its columns described once at
// construction, its rows stepped with next, its values read by the getters.
#ifndef BWK_DRIVER_CURSOR_H
#define BWK_DRIVER_CURSOR_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "convert/datetime_text.h"
#include "convert/encoding_width.h"
#include "dbxpress.h"
#include "driver/connection.h"
#include "driver/ref_counted.h"
#include "session/row_stream.h"
#include "session/run_query.h"

namespace bwk {

// Where the BLOB getters find a BLOB column's bytes.
enum class BlobSource : std::uint8_t {
  kLargeObject,   // the value is the oid of a large object stored apart
  kText,          // the value text itself (a memo)
  kEscapedBytes,  // the value text decoded as a byte value (bytea)
};

struct TFieldMapping {
  std::string Name;
  std::uint16_t LogicalType = 0;
  std::uint16_t SubType = 0;
  std::int32_t Length = 0;
  std::int16_t Precision = 0;
  std::int16_t Scale = 0;
  bool Nullable = false;
  bool AutoIncrement = false;
  BlobSource Blob = BlobSource::kLargeObject;
};
using TFieldMappings = std::vector<TFieldMapping>;

class TBWKISQLCursor final : public RefCounted<ISQLCursor> {
 public:
  // A cursor over a statement's rows: column flags come from the columns'
  // table origins. Fails when the catalogue cannot be read.
  static Result<ISQLCursor*> ForCommand(const Ref<TBWKISQLConnection>& connection,
                                        ResultPtr result);
  // A cursor over rows still to come: `description` is the statement's
  // column description (no rows), from which the columns are described
  // without any value; then `sent` (the host's text, or that text with
  // numbered markers) is sent with `values` and next reads its rows as they
  // arrive, `chunkRows` at a time where the client library can. Fails when
  // the catalogue cannot be read or the statement not sent.
  static Result<ISQLCursor*> ForStream(const Ref<TBWKISQLConnection>& connection,
                                       ResultPtr description, const std::string& sent,
                                       const std::vector<const ParameterValue*>& values,
                                       std::int32_t chunkRows);
  // A cursor over a catalogue statement's rows: every column nullable, none
  // auto-increment. Fails when the catalogue cannot be read.
  static Result<ISQLCursor*> ForMetaData(const Ref<TBWKISQLConnection>& connection,
                                         ResultPtr result);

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
  bool TextAsMemo = false;
  bool KeepUnlistedTypes = true;
  std::int16_t DefaultStringLength = 100;
  // The server connection the cursor was made on, as the session counts
  // them; a large object is read only there.
  std::uint64_t Generation = 0;
  // The order of day and month in the server's dates when the rows were
  // asked for (its DateStyle then), which the date and time getters read
  // them in.
  DateOrder Dates = DateOrder::kMonthFirst;
  std::unique_ptr<RowStream> Stream;
  // Fields.size(), kept apart for the getters' column check.
  std::uint32_t ColumnCount = 0;

 private:
  TBWKISQLCursor(const Ref<TBWKISQLConnection>& connection, ResultPtr result);
  ~TBWKISQLCursor() override;

  // next() once the rows in hand of a stream are read: the first row of the
  // next batch, EOF, or the stream's failure. Out of line, so that next()
  // stays a compare and an increment for every other row.
  [[gnu::noinline]] SQLResult NextFromStream();
  // Replaces the exhausted batch of a stream by the next one: true with a
  // row to read, false when every row has arrived; fails when the stream
  // failed.
  Result<bool> NextBatch();

  // Fails when the catalogue cannot be read.
  Status DescribeColumns(bool useTableOrigins, bool streamed);
  void DescribeSizes(TFieldMapping& field, int column, const TBWKTypeMapping& type) const;
  // Sizes from the column's declaration alone, for rows not yet seen: room
  // for the widest value the declaration allows, or a BLOB column when it
  // allows any length.
  void DescribeStreamedSizes(TFieldMapping& field, int column, const TBWKTypeMapping& type,
                             const ReceivedEncoding& received) const;
  std::int32_t LongestValue(int column) const;
  std::int32_t LongestBytes(int column) const;
  std::int16_t LargestScale(int column) const;

  // The result column of a host column number, or -1 after leaving
  // "Invalid column number N" in the error text.
  int Column(std::uint16_t columnNumber);
  // Common start of every value getter, inline as the hot path of a bulk
  // read: checks the column and the current row with one unsigned compare
  // each, and reads the value text up to its NUL (the null flag is asked
  // only for an empty text, the only text a null has). False when the getter
  // must return `status` at once: a null value (SQL_SUCCESS, IsBlank set) or
  // a bad call (SQL_ERROR with the reason). `clearBytes` of the value are
  // zeroed once the call is known to be valid, null or not.
  bool CellValue(std::uint16_t columnNumber, void* value, std::int32_t* isBlank, const char*& text,
                 SQLResult& status, std::size_t clearBytes = 0) {
    const unsigned column = columnNumber - 1u;
    if (column >= ColumnCount ||
        static_cast<std::uint32_t>(CurrentRow) >= static_cast<std::uint32_t>(RowCount) || !value ||
        !isBlank) {
      status = RejectCell(columnNumber, value, isBlank);
      return false;
    }
    if (clearBytes) std::memset(value, 0, clearBytes);
    PGresult* res = ResultHandle.get();
    text = Libpq.PQgetvalue(res, CurrentRow, static_cast<int>(column));
    if (*text == '\0' && Libpq.PQgetisnull(res, CurrentRow, static_cast<int>(column))) {
      *isBlank = 1;
      status = SQL_SUCCESS;
      return false;
    }
    *isBlank = 0;
    return true;
  }
  // The same with the text's length. A value text of a text-format result
  // holds no NUL, so its length is strlen's, which costs less than asking
  // the client library again.
  bool Cell(std::uint16_t columnNumber, void* value, std::int32_t* isBlank, std::string_view& text,
            SQLResult& status, std::size_t clearBytes = 0) {
    const char* t;
    if (!CellValue(columnNumber, value, isBlank, t, status, clearBytes)) return false;
    text = t;
    return true;
  }
  // The reason a getter call is refused, in the error text; SQL_ERROR.
  [[gnu::cold, gnu::noinline]] SQLResult RejectCell(std::uint16_t columnNumber, void* value,
                                                    std::int32_t* isBlank);
  // Common start of the BLOB getters: the result column, or -1 when the
  // getter must return `status` at once.
  int BeginGet(std::uint16_t columnNumber, void* value, std::int32_t* isBlank, SQLResult& status);
  // The current row's value text in `column` (from 0), and its length.
  const char* CellText(int column) const;
  int CellLength(int column) const;

  // Reads a large object's size, or all of it into `buffer` (at most
  // `capacity` bytes), inside a transaction of its own when the host has none.
  Status ReadLargeObject(int column, std::uint32_t* size, void* buffer, std::uint32_t capacity);
  // The same for a BLOB column whose bytes are in the value itself.
  Status ReadInlineBlob(int column, std::uint32_t* size, void* buffer, std::uint32_t capacity);
  // getBlobSize and getBlob: the size into `size` or the bytes into
  // `buffer`, after BeginGet's checks of `checked` and `isBlank`.
  SQLResult GetBlob(std::uint16_t columnNumber, void* checked, std::int32_t* isBlank,
                    std::uint32_t* size, void* buffer, std::uint32_t capacity);
};

}  // namespace bwk

#endif  // BWK_DRIVER_CURSOR_H

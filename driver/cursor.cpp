/*
 * Builds the cursor a host reads rows through, from a libpq result or from a row stream. Each
 * factory describes the columns into Fields before it hands the cursor out, and the column getters
 * only answer from there. Rows already in hand let a column be sized by scanning its values; a
 * streamed column is sized from its declaration, because no value has arrived yet. next() steps an
 * index through the batch in hand and asks the stream, if there is one, for another when that is
 * used up. A new batch replaces the result and the row numbers but leaves Fields as they were.
 */
#include "driver/cursor.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "convert/bytea_length.h"
#include "convert/encoding_width.h"
#include "convert/type_modifier.h"
#include "driver/bounded_text.h"
#include "driver/error_message_copy.h"
#include "driver/interface_guard.h"
#include "driver/server_call.h"

namespace bwk {
namespace {

// The top of the 16-bit precision and scale fields, also reported as the precision of a string
// column with no declared length.
constexpr std::int16_t kMaxPrecision = 32767;
// A column name's length and its NUL must fit the 16-bit length the host reads.
constexpr std::size_t kMaxColumnNameLength = 65534;
// Precision reported for a numeric column declared without one.
constexpr std::int16_t kUnconstrainedNumericPrecision = 32;
// Described for a streamed numeric column declared without precision: the
// digits a TBcd holds, half of them after the point.
constexpr std::int16_t kStreamedNumericPrecision = 64;
constexpr std::int16_t kStreamedNumericScale = 32;
// The longest names the server keeps, in bytes; a "char" value prints as at
// most a backslash and three octal digits; a uuid as 36 characters.
constexpr std::int32_t kNameBytes = 63;
constexpr std::int32_t kCharTypeBytes = 4;
constexpr std::int32_t kUuidBytes = 36;
// The modifier of varbit(n) and bit(n) is n itself, with no header.

std::int16_t ClampToInt16(std::int64_t v) {
  // Saturates instead of wrapping: 70000 becomes 32767, where a plain cast would give 4464, and a
  // negative value such as -7 becomes 0.
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, 0, kMaxPrecision));
}

// The length a string column's modifier declares, or an enum's longest
// label, as getColumns reports them; an array's modifier is its element's,
// no length of the array's own.
std::optional<std::int32_t> DeclaredCharacters(const TBWKTypeMapping& type, std::int32_t modifier) {
  if (type.IsArray) return std::nullopt;
  // An enum carries its bound in its labels, so it is answered before the modifier is looked at.
  if (type.EnumLabelCharacters > 0) return type.EnumLabelCharacters;
  return DecodeDeclaredLength(type.TypeName, modifier);
}

// Writes a host boolean, in which true is -1, all 32 bits set. A null pointer is refused here, so
// the callers check only the column.
SQLResult WriteBool32(std::int32_t* out, bool value) {
  if (!out) return SQL_ERROR;
  *out = value ? -1 : 0;
  return SQL_SUCCESS;
}

}  // namespace

// RowCount, Generation and Dates are read through ResultHandle and Connection, which works because
// the class declares those two earlier. CurrentRow starts at -1, which CellValue's unsigned
// compare sees as a huge row number, so no value can be read before next().
TBWKISQLCursor::TBWKISQLCursor(const Ref<TBWKISQLConnection>& connection, ResultPtr result)
    : Connection(connection),
      ResultHandle(std::move(result)),
      RowCount(Libpq.PQntuples(ResultHandle.get())),
      Generation(Connection->Session().Generation()),
      Dates(Connection->Session().ServerDateOrder()) {}

// Members are destroyed in reverse order of declaration, so Stream goes while Connection still
// holds the session it was made on.
TBWKISQLCursor::~TBWKISQLCursor() = default;

// The Ref owns the cursor while it is being described, so a failure drops it together with its
// result; release() passes the reference on to the caller.
Result<ISQLCursor*> TBWKISQLCursor::ForCommand(const Ref<TBWKISQLConnection>& connection,
                                               ResultPtr result) {
  Ref<TBWKISQLCursor> cursor =
      Ref<TBWKISQLCursor>::Adopt(new TBWKISQLCursor(connection, std::move(result)));
  Status described = cursor->DescribeColumns(/*useTableOrigins=*/true, /*streamed=*/false);
  if (!described.Ok()) return described;
  return cursor.release();
}

Result<ISQLCursor*> TBWKISQLCursor::ForStream(const Ref<TBWKISQLConnection>& connection,
                                              ResultPtr description, const std::string& sent,
                                              const std::vector<const ParameterValue*>& values,
                                              std::int32_t chunkRows) {
  Ref<TBWKISQLCursor> cursor =
      Ref<TBWKISQLCursor>::Adopt(new TBWKISQLCursor(connection, std::move(description)));
  // Described first: the catalogue look-ups need the connection, which the
  // stream then holds.
  Status described = cursor->DescribeColumns(/*useTableOrigins=*/true, /*streamed=*/true);
  if (!described.Ok()) return described;
  // Stream is set only once the columns are described, and a failed Start drops it along with the
  // cursor.
  cursor->Stream = std::make_unique<RowStream>(connection->Session());
  Status started = cursor->Stream->Start(sent, values, chunkRows);
  if (!started.Ok()) return started;
  return cursor.release();
}

// Without table origins no column facts are loaded, but each type is still looked up, which is
// where this can fail.
Result<ISQLCursor*> TBWKISQLCursor::ForMetaData(const Ref<TBWKISQLConnection>& connection,
                                                ResultPtr result) {
  Ref<TBWKISQLCursor> cursor =
      Ref<TBWKISQLCursor>::Adopt(new TBWKISQLCursor(connection, std::move(result)));
  Status described = cursor->DescribeColumns(/*useTableOrigins=*/false, /*streamed=*/false);
  if (!described.Ok()) return described;
  return cursor.release();
}

// Loads the facts of all origin tables together, then takes each column through type, domain,
// sizes and flags in that order. A failed type look-up ends the whole description, unlike a failed
// load of the table facts.
Status TBWKISQLCursor::DescribeColumns(bool useTableOrigins, bool streamed) {
  PGresult* res = ResultHandle.get();
  PGconn* conn = Connection->Session().Handle();
  SchemaCache& schema = Connection->Session().Schema();
  int n = Libpq.PQnfields(res);
  // Resets every field to its defaults, which a column skipped below keeps. ColumnCount must
  // change together with Fields, since CellValue checks column numbers against it.
  Fields.assign(static_cast<std::size_t>(n), TFieldMapping{});
  ColumnCount = static_cast<std::uint32_t>(n);

  if (useTableOrigins) {
    std::vector<Oid> tables;
    for (int i = 0; i < n; ++i) {
      Oid t = Libpq.PQftable(res, i);
      // An expression has no origin table and is left out, and a table behind several columns is
      // listed once: origins 16400, 16400, 0 and 16410 give two tables.
      if (t != InvalidOid && std::find(tables.begin(), tables.end(), t) == tables.end()) {
        tables.push_back(t);
      }
    }
    // The statement has run: when its columns' facts cannot be read, they
    // are described as nullable and not auto-increment, and its result stands.
    if (!tables.empty()) schema.LoadTables(conn, tables).IgnoreError();
  }

  ReceivedEncoding received{};
  if (streamed) {
    // libpq returns null for a parameter the server has not reported, so null is replaced before
    // the names are passed on.
    const char* client = Libpq.PQparameterStatus(conn, "client_encoding");
    const char* server = Libpq.PQparameterStatus(conn, "server_encoding");
    received = ReceivedEncodingOf(client ? client : "", server ? server : "");
  }
  for (int i = 0; i < n; ++i) {
    TFieldMapping& field = Fields[i];
    field.Name = Libpq.PQfname(res, i);
    Result<const TBWKTypeMapping*> found = schema.FindType(conn, Libpq.PQftype(res, i));
    if (!found.Ok()) return std::move(found).Failure();
    const TBWKTypeMapping* mapping = *found;
    // A column skipped here keeps its name and otherwise the defaults, such as logical type 0 and
    // length 0.
    if (!mapping || (!mapping->Listed && !KeepUnlistedTypes)) continue;
    const ColumnFacts* facts =
        useTableOrigins ? schema.FindColumn(Libpq.PQftable(res, i), Libpq.PQftablecol(res, i))
                        : nullptr;
    field.LogicalType = mapping->LogicalType;
    field.SubType = mapping->SubType;
    // A domain arrives as its base type; a domain the mapping table knows by
    // name (lo over oid) is read as what it declares.
    if (facts && !facts->DomainName.empty()) {
      // This has to come before the sizes, because both describers switch on field.LogicalType. A
      // domain name without a mapping leaves the base type in place.
      if (auto declared = MapTypeName(facts->DomainName, TextAsMemo)) {
        field.LogicalType = declared->LogicalType;
        field.SubType = declared->SubType;
      }
    }
    // The streamed variant must not depend on values: the result at hand is only the statement's
    // description, and a scan of it would find every column empty.
    if (streamed) {
      DescribeStreamedSizes(field, i, *mapping, received);
    } else {
      DescribeSizes(field, i, *mapping);
    }
    field.Nullable = facts ? !facts->NotNull : true;
    field.AutoIncrement = facts ? facts->AutoIncrement : false;
  }
  return {};
}

// Combines the type's size and modifier with a scan of the values where those set no limit.
// DescribeStreamedSizes also calls this, but only for cases that read no value.
void TBWKISQLCursor::DescribeSizes(TFieldMapping& field, int column,
                                   const TBWKTypeMapping& type) const {
  PGresult* res = ResultHandle.get();
  // libpq gives a negative size for a variable-length type and a modifier of -1 when none was
  // declared.
  std::int32_t f = Libpq.PQfsize(res, column);
  std::int32_t m = Libpq.PQfmod(res, column);
  switch (field.LogicalType) {
    case fldZSTRING: {
      const std::optional<std::int32_t> characters = DeclaredCharacters(type, m);
      // A varchar(20) whose longest value takes 25 bytes: f is -1, declared is max(1, -5, 20) =
      // 20, and Length and Precision become 25. With no declared length and a longest value of 7
      // bytes, Length is DefaultStringLength, 100 unless set, and Precision 32767.
      bool unsized = f < 0 && !characters;
      std::int32_t declared = unsized ? std::max<std::int32_t>(DefaultStringLength, 0)
                                      : std::max({1, f - 4, characters.value_or(0)});
      // A host sizes its buffer from this: never shorter than a value.
      field.Length = std::max(declared, LongestValue(column));
      field.Precision = unsized ? kMaxPrecision : ClampToInt16(field.Length);
      break;
    }
    case fldINT16:
    case fldUINT16:
      field.Length = 2;
      break;
    case fldINT32:
    case fldUINT32:
      field.Length = 4;
      break;
    case fldTIMESTAMP:
    case fldINT64:
    case fldUINT64:
      field.Length = 8;
      break;
    case fldBCD:
      // A numeric(10,2) is reported as declared, precision 10 and scale 2, without looking at the
      // rows; only an undeclared one needs the scan for its scale.
      if (auto declared = DecodeNumericModifier(m)) {
        field.Precision = ClampToInt16(declared->precision);
        field.Scale = ClampToInt16(declared->scale);
      } else {
        field.Precision = kUnconstrainedNumericPrecision;
        field.Scale = LargestScale(column);
      }
      break;
    case fldVARBYTES:
      field.Length = LongestBytes(column);
      field.Precision = ClampToInt16(m - 6);
      break;
    case fldADT:
    case fldARRAY:
      break;
    default:
      // A variable-length type has no size to report, so its negative marker becomes 0.
      field.Length = f < 0 ? 0 : f;
      break;
  }
}

// Where the declaration sets no upper bound, this changes the logical type itself to fldBLOB, so
// the host fetches the value through the BLOB getters and no buffer is sized from a guess.
void TBWKISQLCursor::DescribeStreamedSizes(TFieldMapping& field, int column,
                                           const TBWKTypeMapping& type,
                                           const ReceivedEncoding& received) const {
  PGresult* res = ResultHandle.get();
  std::int32_t m = Libpq.PQfmod(res, column);
  const std::string& name = type.TypeName;
  // The source has to be set along with the type: left at its default, kLargeObject, the value
  // text would be taken for the oid of a large object.
  auto asBlob = [&field](std::uint16_t subType, BlobSource source) {
    field.LogicalType = fldBLOB;
    field.SubType = subType;
    field.Blob = source;
  };
  // Tested before the switch because the modifier of an array limits one element, not the number
  // of elements, so the whole text has no bound.
  if (type.IsArray) {
    asBlob(fldstMEMO, BlobSource::kText);
    return;
  }
  switch (field.LogicalType) {
    case fldZSTRING: {
      // Stays 0 until a branch finds a bound.
      std::int32_t bytes = 0;
      auto declared = DecodeLengthModifier(m);
      if ((name == "varchar" || name == "bpchar") && declared) {
        // The declaration counts characters and the host's buffer bytes: varchar(20) at up to 4
        // bytes a character needs 80. The product is formed in 64 bits and capped, so it cannot
        // overflow.
        bytes = static_cast<std::int32_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(*declared) * received.characterBytes, INT32_MAX));
      } else if (name == "name") {
        // At most 63 bytes as stored, each of which may grow into a
        // character of the client's widest when converted.
        bytes = received.storedBytes ? kNameBytes : kNameBytes * received.characterBytes;
      } else if (name == "char") {
        bytes = kCharTypeBytes;
      } else if (name == "uuid") {
        bytes = kUuidBytes;
      }
      // No bound was found, as for a varchar declared without a length, so the column is handed
      // over as a memo.
      if (bytes == 0) {
        asBlob(fldstMEMO, BlobSource::kText);
        return;
      }
      field.Length = bytes;
      field.Precision = ClampToInt16(bytes);
      return;
    }
    case fldVARBYTES:
      // A varbit(12) prints as at most 12 digits and keeps its type; without a length it becomes a
      // BLOB read as plain text, while bytea is marked for decoding.
      if (name == "varbit" && m > 0) {
        field.Length = m;  // one digit a bit
        field.Precision = ClampToInt16(m);
      } else {
        asBlob(0, name == "bytea" ? BlobSource::kEscapedBytes : BlobSource::kText);
      }
      return;
    case fldBCD:
      // With a declared precision DescribeSizes scans no rows. Without one it would take the scale
      // from an empty result and report 0, hiding the digits after the point.
      if (DecodeNumericModifier(m)) {
        DescribeSizes(field, column, type);
      } else {
        field.Precision = kStreamedNumericPrecision;
        field.Scale = kStreamedNumericScale;
      }
      return;
    default:
      // Every other type has a fixed binary form or no length of its own.
      DescribeSizes(field, column, type);
      return;
  }
}

// Counts bytes, not characters. A null counts as 0, and so does a result without rows.
std::int32_t TBWKISQLCursor::LongestValue(int column) const {
  // Once for every row of every string column: the entry point and the
  // result are taken once, out of the loop.
  PGresult* const res = ResultHandle.get();
  const auto lengthOf = Libpq.PQgetlength;
  const int rows = RowCount;
  std::int32_t longest = 0;
  for (int r = 0; r < rows; ++r) longest = std::max(longest, lengthOf(res, r, column));
  return longest;
}

std::int32_t TBWKISQLCursor::LongestBytes(int column) const {
  std::size_t longest = 0;
  for (int r = 0; r < RowCount; ++r) {
    const char* text = Libpq.PQgetvalue(ResultHandle.get(), r, column);
    // Measures the decoded bytes, not the text: the hex form \x616263 is 8 characters long but
    // holds 3 bytes.
    longest = std::max(longest, DecodedByteaLength(text));
  }
  return static_cast<std::int32_t>(std::min<std::size_t>(longest, INT32_MAX));
}

// Counts digits as printed, trailing zeros included: 12.5, 3.120 and NaN give 3. Text without a
// point, and the empty text of a null, add nothing.
std::int16_t TBWKISQLCursor::LargestScale(int column) const {
  std::int16_t largest = 0;
  for (int r = 0; r < RowCount; ++r) {
    const char* text = Libpq.PQgetvalue(ResultHandle.get(), r, column);
    if (const char* dot = std::strchr(text, '.')) {
      std::size_t digits = std::strspn(dot + 1, "0123456789");
      largest = std::max(largest, ClampToInt16(static_cast<std::int64_t>(digits)));
    }
  }
  return largest;
}

// Host columns count from 1: with three fields, 1 to 3 become 0 to 2, while 0 and 4 are refused.
// Callers must test for -1 before they index Fields.
int TBWKISQLCursor::Column(std::uint16_t columnNumber) {
  if (columnNumber < 1 || columnNumber > Fields.size()) {
    ErrorText = "Invalid column number " + std::to_string(columnNumber);
    return -1;
  }
  return columnNumber - 1;
}

SQLResult TBWKISQLCursor::SetOption(std::int32_t Option, std::intptr_t Value) {
  switch (Option) {
    case curDefaultStringLength:
      DefaultStringLength = static_cast<std::int16_t>(Value);
      return SQL_SUCCESS;
    case curKeepUnlistedTypes:
      KeepUnlistedTypes = static_cast<std::uint8_t>(Value);
      return SQL_SUCCESS;
    case curTextAsMemo:
      TextAsMemo = static_cast<std::uint8_t>(Value);
      return SQL_SUCCESS;
    default:
      return DBXERR_NOTSUPPORTED;
  }
}

SQLResult TBWKISQLCursor::GetOption(std::int32_t Option, void* PropValue, std::int16_t,
                                    std::int16_t* Length) {
  // A range test, so it relies on curKeepUnlistedTypes being the only other code between these
  // two; a further one would be answered with TextAsMemo.
  if (Option < curDefaultStringLength || Option > curTextAsMemo) {
    return DBXERR_NOTSUPPORTED;
  }
  if (!PropValue || !Length) return SQL_ERROR;
  if (Option == curDefaultStringLength) {
    // Copied as bytes, since the host's untyped buffer need not be aligned for a 16-bit value.
    std::memcpy(PropValue, &DefaultStringLength, sizeof DefaultStringLength);
    *Length = sizeof DefaultStringLength;
  } else {
    *static_cast<std::uint8_t*>(PropValue) =
        Option == curKeepUnlistedTypes ? KeepUnlistedTypes : TextAsMemo;
    *Length = 1;
  }
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getErrorMessage(char* Error) {
  return CopyErrorText(ErrorText, Error);
}

SQLResult TBWKISQLCursor::getErrorMessageLen(std::uint16_t* ErrorLen) {
  return ReportErrorLength(ErrorText, ErrorLen);
}

SQLResult TBWKISQLCursor::getColumnCount(std::uint16_t* Count) {
  if (!Count) return SQL_ERROR;
  *Count = static_cast<std::uint16_t>(Fields.size());
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getColumnNameLength(std::uint16_t ColumnNumber, std::uint16_t* Len) {
  int c = Column(ColumnNumber);
  if (c < 0 || !Len) return SQL_ERROR;
  *Len = static_cast<std::uint16_t>(std::min(Fields[c].Name.size(), kMaxColumnNameLength));
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getColumnName(std::uint16_t ColumnNumber, char* Name) {
  int c = Column(ColumnNumber);
  if (c < 0 || !Name) return SQL_ERROR;
  // Bounded by the length getColumnNameLength reports.
  CopyWithNul(Fields[c].Name, Name, kMaxColumnNameLength);
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getColumnType(std::uint16_t ColumnNumber, std::uint16_t* Type,
                                        std::uint16_t* SubType) {
  int c = Column(ColumnNumber);
  if (c < 0 || !Type || !SubType) return SQL_ERROR;
  *Type = Fields[c].LogicalType;
  *SubType = Fields[c].SubType;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getColumnLength(std::uint16_t ColumnNumber, std::uint32_t* Length) {
  int c = Column(ColumnNumber);
  // Neither describer stores a negative length, so the unsigned cast keeps the value.
  if (c < 0 || !Length) return SQL_ERROR;
  *Length = static_cast<std::uint32_t>(Fields[c].Length);
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getColumnPrecision(std::uint16_t ColumnNumber, std::int16_t* Precision) {
  int c = Column(ColumnNumber);
  if (c < 0 || !Precision) return SQL_ERROR;
  *Precision = Fields[c].Precision;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::getColumnScale(std::uint16_t ColumnNumber, std::int16_t* Scale) {
  int c = Column(ColumnNumber);
  if (c < 0 || !Scale) return SQL_ERROR;
  *Scale = Fields[c].Scale;
  return SQL_SUCCESS;
}

SQLResult TBWKISQLCursor::isNullable(std::uint16_t ColumnNumber, std::int32_t* Nullable) {
  int c = Column(ColumnNumber);
  return c < 0 ? SQL_ERROR : WriteBool32(Nullable, Fields[c].Nullable);
}

SQLResult TBWKISQLCursor::isAutoIncrement(std::uint16_t ColumnNumber, std::int32_t* AutoIncr) {
  int c = Column(ColumnNumber);
  return c < 0 ? SQL_ERROR : WriteBool32(AutoIncr, Fields[c].AutoIncrement);
}

SQLResult TBWKISQLCursor::isReadOnly(std::uint16_t ColumnNumber, std::int32_t* ReadOnly) {
  int c = Column(ColumnNumber);
  return c < 0 ? SQL_ERROR : WriteBool32(ReadOnly, Fields[c].SubType == fldstREADONLY);
}

// A string column that streaming turned into a memo therefore answers false, though the same
// column in a fully fetched result can answer true.
SQLResult TBWKISQLCursor::isSearchable(std::uint16_t ColumnNumber, std::int32_t* Searchable) {
  int c = Column(ColumnNumber);
  return c < 0 ? SQL_ERROR : WriteBool32(Searchable, Fields[c].LogicalType != fldBLOB);
}

// The answer does not depend on the column's type, but a bad column number still fails with its
// message.
SQLResult TBWKISQLCursor::isBlobSizeExact(std::uint16_t ColumnNumber, std::int32_t* IsExact) {
  int c = Column(ColumnNumber);
  return c < 0 ? SQL_ERROR : WriteBool32(IsExact, true);
}

SQLResult TBWKISQLCursor::next() {
  // With three rows CurrentRow goes from -1 to 0, 1 and 2, then stops. A new stream cursor has
  // RowCount 0, so its first call finds -1 < -1 false and goes on to the stream.
  if (CurrentRow < RowCount - 1) {
    ++CurrentRow;
    return SQL_SUCCESS;
  }
  // CurrentRow stays on the last row, so every further call returns EOF again.
  if (!Stream) return DBXERR_EOF;
  return NextFromStream();
}

// The host sees one of three outcomes: a row, EOF, or an error with its reason in ErrorText.
SQLResult TBWKISQLCursor::NextFromStream() {
  return GuardedServerCall(Connection->Session(), ErrorText, [this] {
    Result<bool> row = NextBatch();
    if (!row.Ok()) return Report(row.Failure(), ErrorText);
    return *row ? SQL_SUCCESS : DBXERR_EOF;
  });
}

// The old batch is kept until one with rows has arrived, so at the end or on a failure the result,
// RowCount and CurrentRow are unchanged.
Result<bool> TBWKISQLCursor::NextBatch() {
  for (;;) {
    ResultPtr batch;
    Result<RowStream::Step> step = Stream->Next(batch);
    if (!step.Ok()) return std::move(step).Failure();
    if (*step == RowStream::Step::kEnd) return false;
    int rows = Libpq.PQntuples(batch.get());
    // libpq closes a row-by-row result with one that holds no rows; taking it as a batch would
    // report a row that is not there.
    if (rows == 0) continue;
    // These three change together, because CellValue checks CurrentRow against RowCount and then
    // reads ResultHandle. Value pointers into the old batch end here. CurrentRow becomes 0, not
    // -1, as this same call to next() delivers the first row.
    ResultHandle = std::move(batch);
    RowCount = rows;
    CurrentRow = 0;
    return true;
  }
}

}  // namespace bwk

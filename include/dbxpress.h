// The host-facing interfaces of the driver: five abstract classes whose
// vtables hold exactly the slots listed here, in this order, plus the records
// that cross them. A host compiled against this header can load the library
// with dlopen/LoadLibrary and talk to it without any other declaration.
//
// Every class has only pure virtual functions and no virtual destructor, so
// the vtable layout is the plain COM-style one that every compiler on the
// target platforms agrees on.
#ifndef DBXPRESS_H
#define DBXPRESS_H

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define DBX_CALL __stdcall
#else
#define DBX_CALL
#endif

using SQLResult = std::uint16_t;
using bool32 = std::int32_t;  // -1 true, 0 false

// Result codes.
inline constexpr SQLResult SQL_SUCCESS = 0;
inline constexpr SQLResult DBXERR_NOMEMORY = 1;
inline constexpr SQLResult DBXERR_INVALIDFORMAT = 4;
inline constexpr SQLResult DBXERR_NOTSUPPORTED = 5;
inline constexpr SQLResult DBXERR_EOF = 10;
inline constexpr SQLResult DBXERR_INVALIDISOLATIONLEVEL = 14;
inline constexpr SQLResult SQL_ERROR = 0xFFFF;

// What QueryInterface answers: the objects expose no further interfaces.
inline constexpr std::int32_t DBX_E_NOINTERFACE = static_cast<std::int32_t>(0x80004002u);

// Logical field types.
inline constexpr std::uint16_t fldUNKNOWN = 0;
inline constexpr std::uint16_t fldZSTRING = 1;
inline constexpr std::uint16_t fldDATE = 2;
inline constexpr std::uint16_t fldBLOB = 3;
inline constexpr std::uint16_t fldBOOL = 4;
inline constexpr std::uint16_t fldINT16 = 5;
inline constexpr std::uint16_t fldINT32 = 6;
inline constexpr std::uint16_t fldFLOAT = 7;
inline constexpr std::uint16_t fldBCD = 8;
inline constexpr std::uint16_t fldBYTES = 9;
inline constexpr std::uint16_t fldTIME = 10;
inline constexpr std::uint16_t fldTIMESTAMP = 11;
inline constexpr std::uint16_t fldUINT16 = 12;
inline constexpr std::uint16_t fldUINT32 = 13;
inline constexpr std::uint16_t fldVARBYTES = 15;
inline constexpr std::uint16_t fldINT64 = 18;
inline constexpr std::uint16_t fldUINT64 = 19;
inline constexpr std::uint16_t fldADT = 20;
inline constexpr std::uint16_t fldARRAY = 21;
inline constexpr std::uint16_t fldDATETIME = 24;  // TSQLTimeStamp record

// Subtypes.
inline constexpr std::uint16_t fldstMONEY = 21;
inline constexpr std::uint16_t fldstMEMO = 22;
inline constexpr std::uint16_t fldstREADONLY = 29;
inline constexpr std::uint16_t fldstFIXED = 31;
inline constexpr std::uint16_t fldstLARGEOBJECT = 36;

// Parameter types (directions) of setParameter.
inline constexpr std::int32_t paramUNKNOWN = 0;
inline constexpr std::int32_t paramIN = 1;
inline constexpr std::int32_t paramOUT = 2;
inline constexpr std::int32_t paramINOUT = 3;
inline constexpr std::int32_t paramRET = 4;

// Option numbers of ISQLDriver::SetOption and GetOption.
inline constexpr std::int32_t drvBlobSize = 0;

// Option numbers of ISQLConnection::SetOption and GetOption.
inline constexpr std::int32_t connBlockingMode = 1;
inline constexpr std::int32_t connBlobSize = 2;
inline constexpr std::int32_t connIsolationLevel = 6;
// The client library's PGconn*, as it is: a streamed read in flight is left
// running, so that a host can send the client library's cancel request.
inline constexpr std::int32_t connNativeHandle = 7;
inline constexpr std::int32_t connServerVersion = 8;
inline constexpr std::int32_t connDatabaseName = 11;

// Values of the isolation level (connection option connIsolationLevel,
// metadata option metaIsolationLevel).
inline constexpr std::int32_t isoReadCommitted = 0;
inline constexpr std::int32_t isoRepeatableRead = 1;
inline constexpr std::int32_t isoDirtyRead = 2;

// Option numbers of ISQLCommand::SetOption and GetOption.
inline constexpr std::int32_t commRowsetSize = 0;
inline constexpr std::int32_t commBlobSize = 1;
inline constexpr std::int32_t commBlockRead = 2;
inline constexpr std::int32_t commBlockWrite = 3;
inline constexpr std::int32_t commParamCount = 4;
inline constexpr std::int32_t commNativeHandle = 5;  // as connNativeHandle
inline constexpr std::int32_t commCursorName = 6;
inline constexpr std::int32_t commStoredProc = 7;
// This driver's own: rows per chunk when a statement's rows are streamed as
// they arrive; 0 (the default) reads the whole result at once.
inline constexpr std::int32_t commFetchChunkRows = 64;

// Option numbers of ISQLCursor::SetOption and GetOption.
inline constexpr std::int32_t curDefaultStringLength = 0;
inline constexpr std::int32_t curKeepUnlistedTypes = 1;
inline constexpr std::int32_t curTextAsMemo = 2;

// Option numbers of ISQLMetaData::SetOption and GetOption.
inline constexpr std::int32_t metaCatalogName = 0;
inline constexpr std::int32_t metaSchemaName = 1;
inline constexpr std::int32_t metaDatabaseName = 2;
inline constexpr std::int32_t metaDatabaseVersion = 3;
inline constexpr std::int32_t metaIsolationLevel = 4;
inline constexpr std::int32_t metaSupportsTransaction = 5;
inline constexpr std::int32_t metaMaxObjectNameLength = 6;
inline constexpr std::int32_t metaMaxColumnsInTable = 7;
inline constexpr std::int32_t metaMaxColumnsInSelect = 8;
inline constexpr std::int32_t metaMaxRowSize = 9;
inline constexpr std::int32_t metaMaxSqlLength = 10;
inline constexpr std::int32_t metaObjectQuoteChar = 11;
inline constexpr std::int32_t metaSqlEscapeChar = 12;
inline constexpr std::int32_t metaProcSupportsCursor = 13;
inline constexpr std::int32_t metaProcSupportsCursors = 14;
inline constexpr std::int32_t metaSupportsTransactions = 15;

// Object kinds of ISQLMetaData::getObjectList.
inline constexpr std::int32_t objDatabases = 0;
inline constexpr std::int32_t objDataTypes = 1;
inline constexpr std::int32_t objTables = 2;
inline constexpr std::int32_t objViews = 3;
inline constexpr std::int32_t objSynonyms = 4;
inline constexpr std::int32_t objProcedures = 5;
inline constexpr std::int32_t objUsers = 6;
inline constexpr std::int32_t objRoles = 7;
inline constexpr std::int32_t objUserTypes = 8;

// The masks of the pattern requests, and the type columns of their results.
// A mask of maskAny filters nothing; any other keeps the rows that have at
// least one of its bits.
inline constexpr std::uint32_t maskAny = 0;
// getTables, TABLE_TYPE.
inline constexpr std::uint32_t tblTable = 1;
inline constexpr std::uint32_t tblView = 2;
inline constexpr std::uint32_t tblSystem = 4;
// getProcedures, PROC_TYPE.
inline constexpr std::uint32_t procProcedure = 1;
inline constexpr std::uint32_t procFunction = 2;
inline constexpr std::uint32_t procPackage = 4;
inline constexpr std::uint32_t procSystem = 8;
// getColumns, COLUMN_TYPE.
inline constexpr std::uint32_t colRowId = 1;
inline constexpr std::uint32_t colRowVersion = 2;
inline constexpr std::uint32_t colAutoIncrement = 4;
inline constexpr std::uint32_t colDefault = 8;
// getIndices, INDEX_TYPE.
inline constexpr std::uint32_t idxNonUnique = 1;
inline constexpr std::uint32_t idxUnique = 2;
inline constexpr std::uint32_t idxPrimary = 4;

#pragma pack(push, 1)
struct TSQLTimeStamp {
  std::int16_t Year;
  std::uint16_t Month;
  std::uint16_t Day;
  std::uint16_t Hour;
  std::uint16_t Minute;
  std::uint16_t Second;
  std::uint32_t Fractions;  // milliseconds
};

// Sign in bit 7 of SignSpecialPlaces, decimal places in its low 6 bits;
// digits packed two a byte, most significant first from Fraction[0]'s high
// nibble. The driver's values below 1 have no digit before the point.
struct TBcd {
  std::uint8_t Precision;
  std::uint8_t SignSpecialPlaces;
  std::uint8_t Fraction[32];
};
#pragma pack(pop)
static_assert(sizeof(TSQLTimeStamp) == 16);
static_assert(sizeof(TBcd) == 34);

// Contracts shared by every operation below:
// - Each returns SQL_SUCCESS (0), one of the specific codes above, or
//   SQL_ERROR (0xFFFF). After a failure the object's getErrorMessage tells
//   why; no C++ exception ever leaves an operation.
// - Text the host passes in is NUL-terminated 8-bit text (on Windows in the
//   host's ANSI code page, which the connection asks the server for).
// - The driver writes into a host buffer only as much as the host's size
//   argument allows or as the driver reported beforehand (getColumnLength,
//   getColumnNameLength, getErrorMessageLen, getBlobSize), never more; a
//   getter of a fixed-size value writes the size this header gives for it
//   (see getColumnLength).
// - A null output pointer makes the operation fail without writing.
// - Objects are reference-counted: a factory (getSQLConnection,
//   getSQLCommand, getSQLMetaData, execute, the metadata lists) hands out
//   one reference that belongs to the caller, to be ended with _Release. An
//   object keeps the object it came from alive, so they may be released in
//   any order.
// - The objects of one connection are used from one thread at a time.
class ISQLCursor;
class ISQLCommand;
class ISQLMetaData;
class ISQLConnection;

// Slots 0-2 of every interface.
class IDbxUnknown {
 public:
  // No further interfaces: *Obj is set to null and DBX_E_NOINTERFACE returned.
  virtual std::int32_t DBX_CALL QueryInterface(const void* IID, void** Obj) = 0;
  // Counts one more reference; returns the new count.
  virtual std::int32_t DBX_CALL _AddRef() = 0;
  // Ends one reference; the last one destroys the object. Returns the count
  // left. Releasing more often than holding is ignored.
  virtual std::int32_t DBX_CALL _Release() = 0;
};

class ISQLDriver : public IDbxUnknown {
 public:
  // A new, unconnected connection in *Conn.
  virtual SQLResult DBX_CALL getSQLConnection(ISQLConnection** Conn) = 0;
  // Option 0: the BLOB size new connections start with (stored and answered).
  // Other options are accepted and ignored.
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  // Option 0 writes the stored BLOB size as a 32-bit integer to PropValue;
  // any other writes nothing and sets *Length to -1.
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
};

class ISQLConnection : public IDbxUnknown {
 public:
  // Opens a server connection. ServerName is "host:port/database" (a name
  // without "/" is a database on localhost); the password is never stored or
  // shown. Loads the client library on first use. A second connect closes the
  // first server connection. 0xFFFF with the reason on failure.
  virtual SQLResult DBX_CALL connect(const char* ServerName, const char* UserName,
                                     const char* Password) = 0;
  // Closes the server connection; the object may connect again. Commands
  // and cursors made on it fail from then on instead of reading another
  // server connection.
  virtual SQLResult DBX_CALL disconnect() = 0;
  // A new command on this connection in *Comm.
  virtual SQLResult DBX_CALL getSQLCommand(ISQLCommand** Comm) = 0;
  // A new metadata object on this connection in *MetaData.
  virtual SQLResult DBX_CALL getSQLMetaData(ISQLMetaData** MetaData) = 0;
  // Option 1 blocking mode (stored), 6 isolation level for the next
  // beginTransaction (0 read committed, 1 repeatable read; 2 dirty read is
  // refused with DBXERR_INVALIDISOLATIONLEVEL). Others are ignored.
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  // MaxLength is the room in PropValue for text, without its NUL; *Length
  // receives the bytes written including the NUL (text) or the value's size.
  // Option 1 one byte, 6 a 32-bit level, 7 the client library's PGconn
  // pointer (pointer-sized), 8 the server's version text, 11 the database
  // name. Unknown options succeed and write nothing.
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  // Begins a transaction at the isolation level set with option 6. TranID is
  // not used. A nested call keeps the outer transaction and returns 0 with
  // the server's warning readable through getErrorMessage.
  virtual SQLResult DBX_CALL beginTransaction(std::uintptr_t TranID) = 0;
  // Commits. Fails (0xFFFF) when the server did not commit, e.g. because a
  // statement of the transaction failed; the connection is then out of the
  // transaction and usable.
  virtual SQLResult DBX_CALL commit(std::uintptr_t TranID) = 0;
  // Rolls the transaction back.
  virtual SQLResult DBX_CALL rollback(std::uintptr_t TranID) = 0;
  // Copies the last error text and a NUL; Error must have room for
  // getErrorMessageLen() + 1 bytes.
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  // The length of the last error text without its NUL (at most 65535).
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
};

class ISQLCommand : public IDbxUnknown {
 public:
  // Option 64: rows per chunk for reading a query's rows as they arrive
  // (0, the default, reads the whole result first). Option 7 (stored
  // procedure) is refused with DBXERR_NOTSUPPORTED. Others are stored or
  // ignored.
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  // Option 4 the number of parameter markers of the prepared text, 5 the
  // PGconn pointer (pointer-sized), 2/3/64 their stored 32-bit values.
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  // Sets input parameter ParameterNumber (from 1) for the next execute. Value
  // has the layout the matching getter writes for LogType; Length counts the
  // bytes of byte and BLOB values; IsNull nonzero sends NULL. The value is
  // copied: the buffer may be reused at once. Parameters stay set across
  // repeated executes of the same text.
  virtual SQLResult DBX_CALL setParameter(std::uint16_t ParameterNumber, std::uint16_t ChildPos,
                                          std::int32_t ParamType, std::uint16_t LogType,
                                          std::uint16_t SubType, std::int32_t Precision,
                                          std::int32_t Scale, std::uint32_t Length, void* Value,
                                          std::int32_t IsNull) = 0;
  // Input parameters only: reports a blank value.
  virtual SQLResult DBX_CALL getParameter(std::uint16_t ParameterNumber, std::uint16_t ChildPos,
                                          void* Value, std::int32_t Length,
                                          std::int32_t* IsBlank) = 0;
  // Keeps SQL for execute; nothing is sent yet. With parameters set, each
  // "?" outside literals, quoted names and comments is a marker.
  virtual SQLResult DBX_CALL prepare(const char* SQL, std::uint16_t ParamCount) = 0;
  // Runs the prepared text. A statement that returns rows puts a new cursor
  // in *Cursor; any other leaves it null and records getRowsAffected.
  virtual SQLResult DBX_CALL execute(ISQLCursor** Cursor) = 0;
  // prepare(SQL) then execute.
  virtual SQLResult DBX_CALL executeImmediate(const char* SQL, ISQLCursor** Cursor) = 0;
  // Multiple result sets are not supported: succeeds and does nothing.
  virtual SQLResult DBX_CALL getNextCursor(ISQLCursor** Cursor) = 0;
  // The rows the last data-changing statement reported.
  virtual SQLResult DBX_CALL getRowsAffected(std::uint32_t* Rows) = 0;
  // Forgets the text, its parameters and the row count.
  virtual SQLResult DBX_CALL close() = 0;
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
};

class ISQLCursor : public IDbxUnknown {
 public:
  // Options 0 (default string length), 1 (keep columns of unlisted types)
  // and 2 (text as memo) are stored and answered; the columns are described
  // when the cursor is made, so setting them changes none. Other options
  // give DBXERR_NOTSUPPORTED.
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
  // Columns are numbered from 1 in every operation below; a number out of
  // range fails with "Invalid column number N".
  virtual SQLResult DBX_CALL getColumnCount(std::uint16_t* Count) = 0;
  // The name's length without its NUL; getColumnName writes it and a NUL.
  virtual SQLResult DBX_CALL getColumnNameLength(std::uint16_t ColumnNumber,
                                                 std::uint16_t* Len) = 0;
  virtual SQLResult DBX_CALL getColumnName(std::uint16_t ColumnNumber, char* Name) = 0;
  // The logical type (fld*) and subtype (fldst*) that choose the getter:
  // fldZSTRING getString, fldBOOL getShort (one byte: 1 true, 0 false),
  // fldINT16 getShort, fldINT32 getLong, fldFLOAT getDouble, fldBCD and
  // fldINT64 getBcd (a TBcd), fldDATE getDate (a 32-bit day number,
  // 0001-01-01 is day 1), fldTIME getTime (32-bit milliseconds since
  // midnight), fldDATETIME getTimeStamp (a TSQLTimeStamp), fldVARBYTES and
  // fldBYTES getBytes, fldBLOB getBlobSize and getBlob.
  virtual SQLResult DBX_CALL getColumnType(std::uint16_t ColumnNumber, std::uint16_t* Type,
                                           std::uint16_t* SubType) = 0;
  // The room a value of the column needs: for getString the bytes without
  // the NUL (the buffer needs one more), for getBytes the byte count. For the
  // fixed-size getters it is the server's size of the type (4 for a date or
  // a float4, 8 for a timestamp), not what they write: getShort 2 (1 for a
  // boolean), getLong 4, getDouble 8, getBcd 34, getDate and getTime 8,
  // getTimeStamp 16 bytes.
  virtual SQLResult DBX_CALL getColumnLength(std::uint16_t ColumnNumber, std::uint32_t* Length) = 0;
  virtual SQLResult DBX_CALL getColumnPrecision(std::uint16_t ColumnNumber,
                                                std::int16_t* Precision) = 0;
  virtual SQLResult DBX_CALL getColumnScale(std::uint16_t ColumnNumber, std::int16_t* Scale) = 0;
  // The flags write -1 (true) or 0 (false) as 32-bit values.
  virtual SQLResult DBX_CALL isNullable(std::uint16_t ColumnNumber, std::int32_t* Nullable) = 0;
  virtual SQLResult DBX_CALL isAutoIncrement(std::uint16_t ColumnNumber,
                                             std::int32_t* AutoIncr) = 0;
  virtual SQLResult DBX_CALL isReadOnly(std::uint16_t ColumnNumber, std::int32_t* ReadOnly) = 0;
  virtual SQLResult DBX_CALL isSearchable(std::uint16_t ColumnNumber, std::int32_t* Searchable) = 0;
  virtual SQLResult DBX_CALL isBlobSizeExact(std::uint16_t ColumnNumber, std::int32_t* IsExact) = 0;
  // Moves to the next row: SQL_SUCCESS, DBXERR_EOF after the last row (and
  // only when every row arrived), or 0xFFFF with the reason. The getters
  // read the current row; before the first next they fail.
  virtual SQLResult DBX_CALL next() = 0;
  // The getters write the current row's value of a column to Value and set
  // *IsBlank nonzero for NULL (Value then holds nothing to read). A value that
  // does not convert to the getter's type fails with a text naming the value:
  // DBXERR_INVALIDFORMAT (4) from the date and time getters, 0xFFFF from the
  // others. getString writes at most getColumnLength bytes and a NUL.
  virtual SQLResult DBX_CALL getString(std::uint16_t ColumnNumber, void* Value,
                                       std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getShort(std::uint16_t ColumnNumber, void* Value,
                                      std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getLong(std::uint16_t ColumnNumber, void* Value,
                                     std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getDouble(std::uint16_t ColumnNumber, void* Value,
                                       std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getBcd(std::uint16_t ColumnNumber, void* Value,
                                    std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getTimeStamp(std::uint16_t ColumnNumber, void* Value,
                                          std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getTime(std::uint16_t ColumnNumber, void* Value,
                                     std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getDate(std::uint16_t ColumnNumber, void* Value,
                                     std::int32_t* IsBlank) = 0;
  // Writes at most getColumnLength bytes; reports no count.
  virtual SQLResult DBX_CALL getBytes(std::uint16_t ColumnNumber, void* Value,
                                      std::int32_t* IsBlank) = 0;
  // The BLOB's size in bytes (for a large object, read from the server).
  virtual SQLResult DBX_CALL getBlobSize(std::uint16_t ColumnNumber, std::uint32_t* Length,
                                         std::int32_t* IsBlank) = 0;
  // Writes at most Length bytes of the BLOB to Value.
  virtual SQLResult DBX_CALL getBlob(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank,
                                     std::uint32_t Length) = 0;
};

class ISQLMetaData : public IDbxUnknown {
 public:
  // Options of the object; unknown ones are ignored.
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  // Each list below comes back as a new cursor in *Cursor with the columns
  // the README lists, read like any query's. Names and patterns are the
  // server's LIKE patterns; null means all, and an empty one matches none.
  // getObjectList: databases, data types, tables, views, synonyms,
  // procedures, users, roles or user types by ObjType.
  virtual SQLResult DBX_CALL getObjectList(std::int32_t ObjType, ISQLCursor** Cursor) = 0;
  // Tables, views and system tables matching TableName, by the TableType
  // mask.
  virtual SQLResult DBX_CALL getTables(const char* TableName, std::uint32_t TableType,
                                       ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getProcedures(const char* ProcedureName, std::uint32_t ProcType,
                                           ISQLCursor** Cursor) = 0;
  // Columns of the matching tables, by the ColType mask.
  virtual SQLResult DBX_CALL getColumns(const char* TableName, const char* ColumnName,
                                        std::uint32_t ColType, ISQLCursor** Cursor) = 0;
  // Parameters are not listed: *Cursor is set to null and 0 returned.
  virtual SQLResult DBX_CALL getProcedureParams(const char* ProcName, const char* ParamName,
                                                ISQLCursor** Cursor) = 0;
  // Indices of the matching tables, by the IndexType mask.
  virtual SQLResult DBX_CALL getIndices(const char* TableName, std::uint32_t IndexType,
                                        ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
};

using GetSQLDriverFunc = SQLResult(DBX_CALL*)(const char* VendorLib, const char* ResourceFile,
                                              ISQLDriver** Obj);

extern "C" SQLResult DBX_CALL getSQLDriverPOSTGRESQL(const char* VendorLib,
                                                     const char* ResourceFile, ISQLDriver** Obj);

#endif  // DBXPRESS_H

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

// Option numbers of ISQLDriver::SetOption and GetOption.
inline constexpr std::int32_t drvBlobSize = 0;

// Option numbers of ISQLConnection::SetOption and GetOption.
inline constexpr std::int32_t connBlockingMode = 1;
inline constexpr std::int32_t connBlobSize = 2;
inline constexpr std::int32_t connIsolationLevel = 6;
inline constexpr std::int32_t connNativeHandle = 7;  // the client library's PGconn*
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
inline constexpr std::int32_t commNativeHandle = 5;  // the client library's PGconn*
inline constexpr std::int32_t commCursorName = 6;
inline constexpr std::int32_t commStoredProc = 7;
// This driver's own: rows per chunk when a query's rows are read through a
// server-side cursor; 0 (the default) reads the whole result at once.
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
// nibble.
struct TBcd {
  std::uint8_t Precision;
  std::uint8_t SignSpecialPlaces;
  std::uint8_t Fraction[32];
};
#pragma pack(pop)
static_assert(sizeof(TSQLTimeStamp) == 16);
static_assert(sizeof(TBcd) == 34);

class ISQLCursor;
class ISQLCommand;
class ISQLMetaData;
class ISQLConnection;

// Slots 0-2 of every interface.
class IDbxUnknown {
 public:
  virtual std::int32_t DBX_CALL QueryInterface(const void* IID, void** Obj) = 0;
  virtual std::int32_t DBX_CALL _AddRef() = 0;
  virtual std::int32_t DBX_CALL _Release() = 0;
};

class ISQLDriver : public IDbxUnknown {
 public:
  virtual SQLResult DBX_CALL getSQLConnection(ISQLConnection** Conn) = 0;
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
};

class ISQLConnection : public IDbxUnknown {
 public:
  virtual SQLResult DBX_CALL connect(const char* ServerName, const char* UserName,
                                     const char* Password) = 0;
  virtual SQLResult DBX_CALL disconnect() = 0;
  virtual SQLResult DBX_CALL getSQLCommand(ISQLCommand** Comm) = 0;
  virtual SQLResult DBX_CALL getSQLMetaData(ISQLMetaData** MetaData) = 0;
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  virtual SQLResult DBX_CALL beginTransaction(std::uintptr_t TranID) = 0;
  virtual SQLResult DBX_CALL commit(std::uintptr_t TranID) = 0;
  virtual SQLResult DBX_CALL rollback(std::uintptr_t TranID) = 0;
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
};

class ISQLCommand : public IDbxUnknown {
 public:
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  virtual SQLResult DBX_CALL setParameter(std::uint16_t ParameterNumber, std::uint16_t ChildPos,
                                          std::int32_t ParamType, std::uint16_t LogType,
                                          std::uint16_t SubType, std::int32_t Precision,
                                          std::int32_t Scale, std::uint32_t Length, void* Value,
                                          std::int32_t IsNull) = 0;
  virtual SQLResult DBX_CALL getParameter(std::uint16_t ParameterNumber, std::uint16_t ChildPos,
                                          void* Value, std::int32_t Length,
                                          std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL prepare(const char* SQL, std::uint16_t ParamCount) = 0;
  virtual SQLResult DBX_CALL execute(ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL executeImmediate(const char* SQL, ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getNextCursor(ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getRowsAffected(std::uint32_t* Rows) = 0;
  virtual SQLResult DBX_CALL close() = 0;
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
};

class ISQLCursor : public IDbxUnknown {
 public:
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  virtual SQLResult DBX_CALL getErrorMessage(char* Error) = 0;
  virtual SQLResult DBX_CALL getErrorMessageLen(std::uint16_t* ErrorLen) = 0;
  virtual SQLResult DBX_CALL getColumnCount(std::uint16_t* Count) = 0;
  virtual SQLResult DBX_CALL getColumnNameLength(std::uint16_t ColumnNumber,
                                                 std::uint16_t* Len) = 0;
  virtual SQLResult DBX_CALL getColumnName(std::uint16_t ColumnNumber, char* Name) = 0;
  virtual SQLResult DBX_CALL getColumnType(std::uint16_t ColumnNumber, std::uint16_t* Type,
                                           std::uint16_t* SubType) = 0;
  virtual SQLResult DBX_CALL getColumnLength(std::uint16_t ColumnNumber, std::uint32_t* Length) = 0;
  virtual SQLResult DBX_CALL getColumnPrecision(std::uint16_t ColumnNumber,
                                                std::int16_t* Precision) = 0;
  virtual SQLResult DBX_CALL getColumnScale(std::uint16_t ColumnNumber, std::int16_t* Scale) = 0;
  virtual SQLResult DBX_CALL isNullable(std::uint16_t ColumnNumber, std::int32_t* Nullable) = 0;
  virtual SQLResult DBX_CALL isAutoIncrement(std::uint16_t ColumnNumber,
                                             std::int32_t* AutoIncr) = 0;
  virtual SQLResult DBX_CALL isReadOnly(std::uint16_t ColumnNumber, std::int32_t* ReadOnly) = 0;
  virtual SQLResult DBX_CALL isSearchable(std::uint16_t ColumnNumber, std::int32_t* Searchable) = 0;
  virtual SQLResult DBX_CALL isBlobSizeExact(std::uint16_t ColumnNumber, std::int32_t* IsExact) = 0;
  virtual SQLResult DBX_CALL next() = 0;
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
  virtual SQLResult DBX_CALL getBytes(std::uint16_t ColumnNumber, void* Value,
                                      std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getBlobSize(std::uint16_t ColumnNumber, std::uint32_t* Length,
                                         std::int32_t* IsBlank) = 0;
  virtual SQLResult DBX_CALL getBlob(std::uint16_t ColumnNumber, void* Value, std::int32_t* IsBlank,
                                     std::uint32_t Length) = 0;
};

class ISQLMetaData : public IDbxUnknown {
 public:
  virtual SQLResult DBX_CALL SetOption(std::int32_t Option, std::intptr_t Value) = 0;
  virtual SQLResult DBX_CALL GetOption(std::int32_t Option, void* PropValue, std::int16_t MaxLength,
                                       std::int16_t* Length) = 0;
  virtual SQLResult DBX_CALL getObjectList(std::int32_t ObjType, ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getTables(const char* TableName, std::uint32_t TableType,
                                       ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getProcedures(const char* ProcedureName, std::uint32_t ProcType,
                                           ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getColumns(const char* TableName, const char* ColumnName,
                                        std::uint32_t ColType, ISQLCursor** Cursor) = 0;
  virtual SQLResult DBX_CALL getProcedureParams(const char* ProcName, const char* ParamName,
                                                ISQLCursor** Cursor) = 0;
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

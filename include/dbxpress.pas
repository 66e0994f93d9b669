{ The host-facing interfaces of the driver for Free Pascal (and compilers of
  the same dialect) in Delphi mode: the five interfaces, the records that
  cross them, the result codes and the option numbers of dbxpress.h, with
  the same slots in the same order.

  The interfaces are COM interfaces: the compiler counts references itself.
  A reference a factory hands out (getSQLConnection, getSQLCommand,
  getSQLMetaData, execute, the metadata lists) arrives in an "out"
  parameter and belongs to the variable; it is released when the variable
  is overwritten or goes out of scope, in any order, because every object
  keeps the object it came from alive. A host never calls _Release itself.

  Every method is stdcall, which on 32-bit Windows is the driver's calling
  convention and elsewhere the platform's only one. The records are packed,
  laid out byte for byte as in dbxpress.h; TBcd is FmtBCD's, so BcdToStr,
  StrToBcd and the other functions of that unit take the driver's values as
  they are.

  The contracts of each operation are written at its declaration in
  dbxpress.h. }
unit dbxpress;

{$mode delphi}
{$interfaces com}

interface

uses
  FmtBCD;

type
  SQLResult = Word;
  { -1 true, 0 false; any nonzero value reads as true. }
  Bool32 = LongBool;
  { The logical type of a column or parameter (fld* below). }
  TLogicalType = Word;

  PSQLTimeStamp = ^TSQLTimeStamp;
  TSQLTimeStamp = packed record
    Year: SmallInt;
    Month: Word;
    Day: Word;
    Hour: Word;
    Minute: Word;
    Second: Word;
    Fractions: LongWord; { milliseconds }
  end;

  { Sign in bit 7 of SignSpecialPlaces, decimal places in its low 6 bits;
    digits packed two a byte, most significant first from Fraction[0]'s high
    nibble. }
  TBcd = FmtBCD.TBcd;
  PBcd = ^TBcd;

const
  { Result codes. }
  SQL_SUCCESS = $0000;
  DBXERR_NOMEMORY = $0001;
  DBXERR_INVALIDFORMAT = $0004;
  DBXERR_NOTSUPPORTED = $0005;
  DBXERR_EOF = $000A;
  DBXERR_INVALIDISOLATIONLEVEL = $000E;
  SQL_ERROR = $FFFF;

  { What QueryInterface answers: the objects expose no further interfaces. }
  DBX_E_NOINTERFACE = LongInt($80004002);

  { Logical field types. }
  fldUNKNOWN = 0;
  fldZSTRING = 1;
  fldDATE = 2;
  fldBLOB = 3;
  fldBOOL = 4;
  fldINT16 = 5;
  fldINT32 = 6;
  fldFLOAT = 7;
  fldBCD = 8;
  fldBYTES = 9;
  fldTIME = 10;
  fldTIMESTAMP = 11;
  fldUINT16 = 12;
  fldUINT32 = 13;
  fldVARBYTES = 15;
  fldINT64 = 18;
  fldUINT64 = 19;
  fldADT = 20;
  fldARRAY = 21;
  fldDATETIME = 24; { a TSQLTimeStamp }

  { Subtypes. }
  fldstMONEY = 21;
  fldstMEMO = 22;
  fldstREADONLY = 29;
  fldstFIXED = 31;
  fldstLARGEOBJECT = 36;

  { Parameter types (directions) of setParameter. }
  paramUNKNOWN = 0;
  paramIN = 1;
  paramOUT = 2;
  paramINOUT = 3;
  paramRET = 4;

  { Option numbers of ISQLDriver.SetOption and GetOption. }
  drvBlobSize = 0;

  { Option numbers of ISQLConnection.SetOption and GetOption. }
  connBlockingMode = 1;
  connBlobSize = 2;
  connIsolationLevel = 6;
  connNativeHandle = 7; { the client library's PGconn pointer }
  connServerVersion = 8;
  connDatabaseName = 11;

  { Values of the isolation level (connIsolationLevel, metaIsolationLevel). }
  isoReadCommitted = 0;
  isoRepeatableRead = 1;
  isoDirtyRead = 2;

  { Option numbers of ISQLCommand.SetOption and GetOption. }
  commRowsetSize = 0;
  commBlobSize = 1;
  commBlockRead = 2;
  commBlockWrite = 3;
  commParamCount = 4;
  commNativeHandle = 5; { the client library's PGconn pointer }
  commCursorName = 6;
  commStoredProc = 7;
  { This driver's own: rows per chunk when a statement's rows are streamed as
    they arrive; 0 (the default) reads the whole result at once. }
  commFetchChunkRows = 64;

  { Option numbers of ISQLCursor.SetOption and GetOption. }
  curDefaultStringLength = 0;
  curKeepUnlistedTypes = 1;
  curTextAsMemo = 2;

  { Option numbers of ISQLMetaData.SetOption and GetOption. }
  metaCatalogName = 0;
  metaSchemaName = 1;
  metaDatabaseName = 2;
  metaDatabaseVersion = 3;
  metaIsolationLevel = 4;
  metaSupportsTransaction = 5;
  metaMaxObjectNameLength = 6;
  metaMaxColumnsInTable = 7;
  metaMaxColumnsInSelect = 8;
  metaMaxRowSize = 9;
  metaMaxSqlLength = 10;
  metaObjectQuoteChar = 11;
  metaSqlEscapeChar = 12;
  metaProcSupportsCursor = 13;
  metaProcSupportsCursors = 14;
  metaSupportsTransactions = 15;

  { Object kinds of ISQLMetaData.getObjectList. }
  objDatabases = 0;
  objDataTypes = 1;
  objTables = 2;
  objViews = 3;
  objSynonyms = 4;
  objProcedures = 5;
  objUsers = 6;
  objRoles = 7;
  objUserTypes = 8;

  { The masks of the pattern requests, and the type columns of their
    results. A mask of maskAny filters nothing; any other keeps the rows
    that have at least one of its bits. }
  maskAny = 0;
  { getTables, TABLE_TYPE. }
  tblTable = 1;
  tblView = 2;
  tblSystem = 4;
  { getProcedures, PROC_TYPE. }
  procProcedure = 1;
  procFunction = 2;
  procPackage = 4;
  procSystem = 8;
  { getColumns, COLUMN_TYPE. }
  colRowId = 1;
  colRowVersion = 2;
  colAutoIncrement = 4;
  colDefault = 8;
  { getIndices, INDEX_TYPE. }
  idxNonUnique = 1;
  idxUnique = 2;
  idxPrimary = 4;

  { The name of the library's one export. }
  SQLDriverEntryPoint = 'getSQLDriverPOSTGRESQL';

type
  ISQLCursor = interface;
  ISQLCommand = interface;
  ISQLMetaData = interface;
  ISQLConnection = interface;

  { The identifiers below name the interfaces for the host's own use (the
    driver's QueryInterface answers none of them). Slots 0 to 2 of each are
    IUnknown's. }
  ISQLDriver = interface(IUnknown)
    ['{87EEF829-F76A-4109-9F0A-6931A40C237E}']
    function getSQLConnection(out Conn: ISQLConnection): SQLResult; stdcall;
    function SetOption(Option: LongInt; Value: PtrInt): SQLResult; stdcall;
    function GetOption(Option: LongInt; PropValue: Pointer; MaxLength: SmallInt;
      out Length: SmallInt): SQLResult; stdcall;
  end;

  ISQLConnection = interface(IUnknown)
    ['{5BD24FCF-5465-4BD3-893A-17737BDBC0F3}']
    { ServerName is "host:port/database". }
    function connect(ServerName, UserName, Password: PAnsiChar): SQLResult; stdcall;
    function disconnect: SQLResult; stdcall;
    function getSQLCommand(out Comm: ISQLCommand): SQLResult; stdcall;
    function getSQLMetaData(out MetaData: ISQLMetaData): SQLResult; stdcall;
    function SetOption(Option: LongInt; Value: PtrInt): SQLResult; stdcall;
    { MaxLength is the room in PropValue for text, without its NUL. }
    function GetOption(Option: LongInt; PropValue: Pointer; MaxLength: SmallInt;
      out Length: SmallInt): SQLResult; stdcall;
    function beginTransaction(TranID: PtrUInt): SQLResult; stdcall;
    function commit(TranID: PtrUInt): SQLResult; stdcall;
    function rollback(TranID: PtrUInt): SQLResult; stdcall;
    { Error needs room for getErrorMessageLen + 1 bytes. }
    function getErrorMessage(Error: PAnsiChar): SQLResult; stdcall;
    function getErrorMessageLen(out ErrorLen: Word): SQLResult; stdcall;
  end;

  ISQLCommand = interface(IUnknown)
    ['{8453D2F2-3D7C-42D0-BB97-8DC6ED5D21CD}']
    function SetOption(Option: LongInt; Value: PtrInt): SQLResult; stdcall;
    function GetOption(Option: LongInt; PropValue: Pointer; MaxLength: SmallInt;
      out Length: SmallInt): SQLResult; stdcall;
    { Value has the layout the getter of LogType writes; it is copied. }
    function setParameter(ParameterNumber, ChildPos: Word; ParamType: LongInt;
      LogType, SubType: Word; Precision, Scale: LongInt; Length: LongWord;
      Value: Pointer; IsNull: LongBool): SQLResult; stdcall;
    function getParameter(ParameterNumber, ChildPos: Word; Value: Pointer;
      Length: LongInt; var IsBlank: LongBool): SQLResult; stdcall;
    function prepare(SQL: PAnsiChar; ParamCount: Word): SQLResult; stdcall;
    { A statement that returns rows gives a cursor; any other leaves it nil. }
    function execute(out Cursor: ISQLCursor): SQLResult; stdcall;
    function executeImmediate(SQL: PAnsiChar; out Cursor: ISQLCursor): SQLResult; stdcall;
    function getNextCursor(out Cursor: ISQLCursor): SQLResult; stdcall;
    function getRowsAffected(out Rows: LongWord): SQLResult; stdcall;
    function close: SQLResult; stdcall;
    function getErrorMessage(Error: PAnsiChar): SQLResult; stdcall;
    function getErrorMessageLen(out ErrorLen: Word): SQLResult; stdcall;
  end;

  ISQLCursor = interface(IUnknown)
    ['{F9A79928-7FF5-403F-B04A-79AEDB4CC3E5}']
    function SetOption(Option: LongInt; Value: PtrInt): SQLResult; stdcall;
    function GetOption(Option: LongInt; PropValue: Pointer; MaxLength: SmallInt;
      out Length: SmallInt): SQLResult; stdcall;
    function getErrorMessage(Error: PAnsiChar): SQLResult; stdcall;
    function getErrorMessageLen(out ErrorLen: Word): SQLResult; stdcall;
    { Columns are numbered from 1. }
    function getColumnCount(out Count: Word): SQLResult; stdcall;
    function getColumnNameLength(ColumnNumber: Word; out Len: Word): SQLResult; stdcall;
    function getColumnName(ColumnNumber: Word; Name: PAnsiChar): SQLResult; stdcall;
    function getColumnType(ColumnNumber: Word; out LogType, SubType: Word): SQLResult; stdcall;
    { For getString the bytes without the NUL: the buffer needs one more. }
    function getColumnLength(ColumnNumber: Word; out Length: LongWord): SQLResult; stdcall;
    function getColumnPrecision(ColumnNumber: Word; out Precision: SmallInt): SQLResult; stdcall;
    function getColumnScale(ColumnNumber: Word; out Scale: SmallInt): SQLResult; stdcall;
    function isNullable(ColumnNumber: Word; out Nullable: LongBool): SQLResult; stdcall;
    function isAutoIncrement(ColumnNumber: Word; out AutoIncr: LongBool): SQLResult; stdcall;
    function isReadOnly(ColumnNumber: Word; out ReadOnly: LongBool): SQLResult; stdcall;
    function isSearchable(ColumnNumber: Word; out Searchable: LongBool): SQLResult; stdcall;
    function isBlobSizeExact(ColumnNumber: Word; out IsExact: LongBool): SQLResult; stdcall;
    { SQL_SUCCESS, DBXERR_EOF after the last row, or SQL_ERROR. }
    function next: SQLResult; stdcall;
    { The getters write the current row's value to Value and set IsBlank for
      NULL: getString a NUL-terminated text of at most getColumnLength bytes,
      getShort a SmallInt (a boolean one byte, 1 or 0), getLong a LongInt,
      getDouble a Double, getBcd a TBcd, getTimeStamp a TSQLTimeStamp,
      getTime the milliseconds since midnight and getDate the day number
      (0001-01-01 is day 1) as LongInt, getBytes at most getColumnLength
      bytes. }
    function getString(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getShort(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getLong(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getDouble(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getBcd(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getTimeStamp(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getTime(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getDate(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getBytes(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool): SQLResult; stdcall;
    function getBlobSize(ColumnNumber: Word; out Length: LongWord; out IsBlank: LongBool): SQLResult; stdcall;
    { Writes at most Length bytes. }
    function getBlob(ColumnNumber: Word; Value: Pointer; out IsBlank: LongBool;
      Length: LongWord): SQLResult; stdcall;
  end;

  ISQLMetaData = interface(IUnknown)
    ['{2DCD9BC1-453D-4666-A266-2F120C26E9ED}']
    function SetOption(Option: LongInt; Value: PtrInt): SQLResult; stdcall;
    function GetOption(Option: LongInt; PropValue: Pointer; MaxLength: SmallInt;
      out Length: SmallInt): SQLResult; stdcall;
    { Each list is a new cursor. Names are the server's LIKE patterns; nil
      means all. }
    function getObjectList(ObjType: LongInt; out Cursor: ISQLCursor): SQLResult; stdcall;
    function getTables(TableName: PAnsiChar; TableType: LongWord;
      out Cursor: ISQLCursor): SQLResult; stdcall;
    function getProcedures(ProcedureName: PAnsiChar; ProcType: LongWord;
      out Cursor: ISQLCursor): SQLResult; stdcall;
    function getColumns(TableName, ColumnName: PAnsiChar; ColType: LongWord;
      out Cursor: ISQLCursor): SQLResult; stdcall;
    { Parameters are not listed: the cursor is nil. }
    function getProcedureParams(ProcName, ParamName: PAnsiChar;
      out Cursor: ISQLCursor): SQLResult; stdcall;
    function getIndices(TableName: PAnsiChar; IndexType: LongWord;
      out Cursor: ISQLCursor): SQLResult; stdcall;
    function getErrorMessage(Error: PAnsiChar): SQLResult; stdcall;
    function getErrorMessageLen(out ErrorLen: Word): SQLResult; stdcall;
  end;

  { The library's export, found by the name SQLDriverEntryPoint. }
  TGetSQLDriverFunc = function(VendorLib, ResourceFile: PAnsiChar;
    out Obj: ISQLDriver): SQLResult; stdcall;

implementation

end.

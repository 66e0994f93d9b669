{ What every case of the Pascal host suite shares: the driver library loaded
  by file name as a host loads it, the test server read from the cluster's
  env file (KEY='value' lines; variables of the same names override it),
  connections made as the password user with the password passed to
  connect, and small helpers that fail the case with the driver's own error
  text. Interface references are only ever held in variables: the compiler
  releases them. }
unit host;

{$mode delphi}

interface

uses
  SysUtils, dbxpress;

type
  TBytes = RawByteString;

{ Loads the driver (LibraryPath) and reads the server's settings (EnvPath).
  Halts with a message when either fails. }
procedure Setup(const LibraryPath, EnvPath: string);

function ServerName: AnsiString;
function NewDriver: ISQLDriver;
{ A connected connection of the password user, made by a new driver or by
  the one given. }
function Connect: ISQLConnection;
function ConnectWith(const Driver: ISQLDriver): ISQLConnection;
{ A connection of the superuser, for what the password user may not do. }
function ConnectAsSuperuser: ISQLConnection;
function NewCommand(const Conn: ISQLConnection): ISQLCommand;

{ The object's error text, read with getErrorMessageLen and
  getErrorMessage into a buffer of exactly that length and its NUL; fails
  the case when the driver writes past it. }
function ConnectionError(const Conn: ISQLConnection): AnsiString;
function CommandError(const Comm: ISQLCommand): AnsiString;
function CursorError(const Cursor: ISQLCursor): AnsiString;
function MetaDataError(const Meta: ISQLMetaData): AnsiString;

{ Runs SQL on a new command of Conn and fails the case on an error. }
procedure Exec(const Conn: ISQLConnection; const SQL: AnsiString);
{ Runs a query; the cursor outlives the command. }
function Query(const Conn: ISQLConnection; const SQL: AnsiString; ChunkRows: Integer = 0): ISQLCursor;
{ Fails the case with the object's error text unless R is SQL_SUCCESS. }
procedure Ok(R: SQLResult; const Conn: ISQLConnection; const What: string); overload;
procedure Ok(R: SQLResult; const Comm: ISQLCommand; const What: string); overload;
procedure Ok(R: SQLResult; const Cursor: ISQLCursor; const What: string); overload;
procedure Ok(R: SQLResult; const Meta: ISQLMetaData; const What: string); overload;

{ A text column's value, by getString or, for a memo, getBlob. }
function GetTextOrMemo(const Cursor: ISQLCursor; Column: Word; out IsNull: Boolean): AnsiString;
{ Values of the current row by the getter of the column's logical type. }
function ColumnName(const Cursor: ISQLCursor; Column: Word): AnsiString;
function ColumnCount(const Cursor: ISQLCursor): Integer;
function GetText(const Cursor: ISQLCursor; Column: Word; out IsNull: Boolean): AnsiString; overload;
function GetText(const Cursor: ISQLCursor; Column: Word): AnsiString; overload;
function GetInt(const Cursor: ISQLCursor; Column: Word): LongInt;
function GetSmall(const Cursor: ISQLCursor; Column: Word): SmallInt;
function GetBcdText(const Cursor: ISQLCursor; Column: Word): string;
function GetBlob(const Cursor: ISQLCursor; Column: Word; out IsNull: Boolean): TBytes;
{ The value of any column as a text: the getter of its logical type, the
  value printed as a Pascal host prints it (NULL as "<null>"). }
function ValueText(const Cursor: ISQLCursor; Column: Word): string;
{ Every row of the cursor, values joined by "|" and rows by ";". }
function AllRows(const Cursor: ISQLCursor): string;
{ The process's private memory in bytes (heap and mappings it wrote). }
function ProcessMemory: Int64;

implementation

uses
  dynlibs, FmtBCD, harness{$ifdef windows}, windows{$endif};

var
  DriverLibrary: TLibHandle = NilHandle;
  GetDriver: TGetSQLDriverFunc = nil;
  Settings: array of record
    Key, Value: string;
  end;

function Setting(const Key: string): string;
var
  i: Integer;
begin
  Result := SysUtils.GetEnvironmentVariable(Key);
  if Result <> '' then
    Exit;
  for i := 0 to High(Settings) do
    if Settings[i].Key = Key then
      Exit(Settings[i].Value);
end;

procedure ReadEnvFile(const Path: string);
var
  F: TextFile;
  Line, Key, Value: string;
  Eq: Integer;
begin
  AssignFile(F, Path);
  Reset(F);
  try
    while not Eof(F) do
    begin
      ReadLn(F, Line);
      Eq := Pos('=', Line);
      if (Line = '') or (Line[1] = '#') or (Eq = 0) then
        Continue;
      Key := Copy(Line, 1, Eq - 1);
      Value := Copy(Line, Eq + 1, MaxInt);
      if (Length(Value) >= 2) and (Value[1] in ['''', '"']) and (Value[Length(Value)] = Value[1]) then
        Value := Copy(Value, 2, Length(Value) - 2);
      SetLength(Settings, Length(Settings) + 1);
      Settings[High(Settings)].Key := Key;
      Settings[High(Settings)].Value := Value;
    end;
  finally
    CloseFile(F);
  end;
end;

procedure Setup(const LibraryPath, EnvPath: string);
begin
  if EnvPath <> '' then
    ReadEnvFile(EnvPath);
  if (Setting('BWK_PGHOST') = '') or (Setting('BWK_PGPASSUSER') = '') then
  begin
    WriteLn(StdErr, 'no test cluster: give its env file or set BWK_PGHOST, BWK_PGPORT, ',
      'BWK_PGDATABASE, BWK_PGPASSUSER and BWK_PGPASSWORD');
    Halt(2);
  end;
  DriverLibrary := dynlibs.LoadLibrary(LibraryPath);
  if DriverLibrary = NilHandle then
  begin
    WriteLn(StdErr, 'cannot load ', LibraryPath, ': ', GetLoadErrorStr);
    Halt(2);
  end;
  GetDriver := TGetSQLDriverFunc(GetProcedureAddress(DriverLibrary, SQLDriverEntryPoint));
  if not Assigned(GetDriver) then
  begin
    WriteLn(StdErr, LibraryPath, ' has no ', SQLDriverEntryPoint);
    Halt(2);
  end;
end;

function ServerName: AnsiString;
begin
  Result := Setting('BWK_PGHOST') + ':' + Setting('BWK_PGPORT') + '/' + Setting('BWK_PGDATABASE');
end;

function NewDriver: ISQLDriver;
begin
  Check(GetDriver(nil, nil, Result) = SQL_SUCCESS, 'getSQLDriverPOSTGRESQL failed');
  Check(Result <> nil, 'getSQLDriverPOSTGRESQL gave no driver');
end;

function Connect: ISQLConnection;
begin
  Result := ConnectWith(NewDriver);
end;

function ConnectAs(const Driver: ISQLDriver; const User, Password: AnsiString): ISQLConnection;
begin
  Check(Driver.getSQLConnection(Result) = SQL_SUCCESS, 'getSQLConnection failed');
  Ok(Result.connect(PAnsiChar(ServerName), PAnsiChar(User), PAnsiChar(Password)), Result, 'connect');
end;

function ConnectWith(const Driver: ISQLDriver): ISQLConnection;
begin
  Result := ConnectAs(Driver, Setting('BWK_PGPASSUSER'), Setting('BWK_PGPASSWORD'));
end;

function ConnectAsSuperuser: ISQLConnection;
begin
  Result := ConnectAs(NewDriver, Setting('BWK_PGSUPERUSER'), Setting('BWK_PGSUPERPASSWORD'));
end;

function NewCommand(const Conn: ISQLConnection): ISQLCommand;
begin
  Ok(Conn.getSQLCommand(Result), Conn, 'getSQLCommand');
  Check(Result <> nil, 'getSQLCommand gave no command');
end;

{ An error text read into a buffer of Len + 1 bytes followed by guard bytes
  that must stay as they were. }
function CheckedText(var Buffer: TBytes; Len: Integer; const Whose: string): AnsiString;
var
  i: Integer;
begin
  for i := Len + 2 to Length(Buffer) do
    if Buffer[i] <> #$A5 then
      Fail(Format('%s.getErrorMessage wrote past the %d bytes getErrorMessageLen reported plus its NUL',
        [Whose, Len]));
  Check(Buffer[Len + 1] = #0, Whose + '.getErrorMessage left no NUL at the reported length');
  Result := Copy(Buffer, 1, Len);
  Check(Pos(#0, Result) = 0, Whose + '.getErrorMessageLen counts past the text''s end');
end;

function GuardBuffer(Len: Integer): TBytes;
begin
  SetLength(Result, Len + 1 + 16);
  FillChar(Result[1], Length(Result), $A5);
end;

function ConnectionError(const Conn: ISQLConnection): AnsiString;
var
  Len: Word;
  Buffer: TBytes;
begin
  Check(Conn.getErrorMessageLen(Len) = SQL_SUCCESS, 'getErrorMessageLen failed');
  Buffer := GuardBuffer(Len);
  Check(Conn.getErrorMessage(@Buffer[1]) = SQL_SUCCESS, 'getErrorMessage failed');
  Result := CheckedText(Buffer, Len, 'ISQLConnection');
end;

function CommandError(const Comm: ISQLCommand): AnsiString;
var
  Len: Word;
  Buffer: TBytes;
begin
  Check(Comm.getErrorMessageLen(Len) = SQL_SUCCESS, 'getErrorMessageLen failed');
  Buffer := GuardBuffer(Len);
  Check(Comm.getErrorMessage(@Buffer[1]) = SQL_SUCCESS, 'getErrorMessage failed');
  Result := CheckedText(Buffer, Len, 'ISQLCommand');
end;

function CursorError(const Cursor: ISQLCursor): AnsiString;
var
  Len: Word;
  Buffer: TBytes;
begin
  Check(Cursor.getErrorMessageLen(Len) = SQL_SUCCESS, 'getErrorMessageLen failed');
  Buffer := GuardBuffer(Len);
  Check(Cursor.getErrorMessage(@Buffer[1]) = SQL_SUCCESS, 'getErrorMessage failed');
  Result := CheckedText(Buffer, Len, 'ISQLCursor');
end;

function MetaDataError(const Meta: ISQLMetaData): AnsiString;
var
  Len: Word;
  Buffer: TBytes;
begin
  Check(Meta.getErrorMessageLen(Len) = SQL_SUCCESS, 'getErrorMessageLen failed');
  Buffer := GuardBuffer(Len);
  Check(Meta.getErrorMessage(@Buffer[1]) = SQL_SUCCESS, 'getErrorMessage failed');
  Result := CheckedText(Buffer, Len, 'ISQLMetaData');
end;

procedure Ok(R: SQLResult; const Conn: ISQLConnection; const What: string);
begin
  if R <> SQL_SUCCESS then
    Fail(Format('%s: result %d, %s', [What, R, ConnectionError(Conn)]));
end;

procedure Ok(R: SQLResult; const Comm: ISQLCommand; const What: string);
begin
  if R <> SQL_SUCCESS then
    Fail(Format('%s: result %d, %s', [What, R, CommandError(Comm)]));
end;

procedure Ok(R: SQLResult; const Cursor: ISQLCursor; const What: string);
begin
  if R <> SQL_SUCCESS then
    Fail(Format('%s: result %d, %s', [What, R, CursorError(Cursor)]));
end;

procedure Ok(R: SQLResult; const Meta: ISQLMetaData; const What: string);
begin
  if R <> SQL_SUCCESS then
    Fail(Format('%s: result %d, %s', [What, R, MetaDataError(Meta)]));
end;

procedure Exec(const Conn: ISQLConnection; const SQL: AnsiString);
var
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
begin
  Comm := NewCommand(Conn);
  Ok(Comm.executeImmediate(PAnsiChar(SQL), Cursor), Comm, SQL);
end;

function Query(const Conn: ISQLConnection; const SQL: AnsiString; ChunkRows: Integer): ISQLCursor;
var
  Comm: ISQLCommand;
begin
  Comm := NewCommand(Conn);
  if ChunkRows > 0 then
    Ok(Comm.SetOption(commFetchChunkRows, ChunkRows), Comm, 'SetOption(commFetchChunkRows)');
  Ok(Comm.executeImmediate(PAnsiChar(SQL), Result), Comm, SQL);
  Check(Result <> nil, 'no cursor for ' + SQL);
end;

function ColumnCount(const Cursor: ISQLCursor): Integer;
var
  Count: Word;
begin
  Ok(Cursor.getColumnCount(Count), Cursor, 'getColumnCount');
  Result := Count;
end;

function ColumnName(const Cursor: ISQLCursor; Column: Word): AnsiString;
var
  Len: Word;
begin
  Ok(Cursor.getColumnNameLength(Column, Len), Cursor, 'getColumnNameLength');
  SetLength(Result, Len + 1);
  Ok(Cursor.getColumnName(Column, @Result[1]), Cursor, 'getColumnName');
  Check(Result[Len + 1] = #0, 'getColumnName left no NUL at getColumnNameLength');
  SetLength(Result, Len);
end;

function GetText(const Cursor: ISQLCursor; Column: Word; out IsNull: Boolean): AnsiString;
var
  Width: LongWord;
  Blank: LongBool;
  Buffer: TBytes;
  i: Integer;
begin
  Ok(Cursor.getColumnLength(Column, Width), Cursor, 'getColumnLength');
  { The buffer a host allocates, and guard bytes behind it. }
  SetLength(Buffer, Width + 1 + 16);
  FillChar(Buffer[1], Length(Buffer), $A5);
  Ok(Cursor.getString(Column, @Buffer[1], Blank), Cursor, Format('getString(%d)', [Column]));
  for i := Width + 2 to Length(Buffer) do
    if Buffer[i] <> #$A5 then
      Fail(Format('getString(%d) wrote past getColumnLength %d + 1', [Column, Width]));
  IsNull := Blank;
  if IsNull then
    Exit('');
  i := Pos(#0, Buffer);
  Check((i > 0) and (i <= Integer(Width) + 1), Format('getString(%d) wrote no NUL within getColumnLength + 1', [Column]));
  Result := Copy(Buffer, 1, i - 1);
end;

function GetText(const Cursor: ISQLCursor; Column: Word): AnsiString;
var
  IsNull: Boolean;
begin
  Result := GetText(Cursor, Column, IsNull);
  Check(not IsNull, Format('column %d is NULL', [Column]));
end;

function GetInt(const Cursor: ISQLCursor; Column: Word): LongInt;
var
  Blank: LongBool;
begin
  Ok(Cursor.getLong(Column, @Result, Blank), Cursor, Format('getLong(%d)', [Column]));
  Check(not Blank, Format('column %d is NULL', [Column]));
end;

function GetSmall(const Cursor: ISQLCursor; Column: Word): SmallInt;
var
  Blank: LongBool;
begin
  Ok(Cursor.getShort(Column, @Result, Blank), Cursor, Format('getShort(%d)', [Column]));
  Check(not Blank, Format('column %d is NULL', [Column]));
end;

function GetBcdText(const Cursor: ISQLCursor; Column: Word): string;
var
  Blank: LongBool;
  Value: TBcd;
begin
  Ok(Cursor.getBcd(Column, @Value, Blank), Cursor, Format('getBcd(%d)', [Column]));
  Check(not Blank, Format('column %d is NULL', [Column]));
  Result := BcdToStr(Value);
end;

function GetBlob(const Cursor: ISQLCursor; Column: Word; out IsNull: Boolean): TBytes;
var
  Size: LongWord;
  Blank: LongBool;
  Buffer: TBytes;
  i: Integer;
begin
  Ok(Cursor.getBlobSize(Column, Size, Blank), Cursor, Format('getBlobSize(%d)', [Column]));
  IsNull := Blank;
  if IsNull then
    Exit('');
  SetLength(Buffer, Size + 16);
  FillChar(Buffer[1], Length(Buffer), $A5);
  Ok(Cursor.getBlob(Column, @Buffer[1], Blank, Size), Cursor, Format('getBlob(%d)', [Column]));
  for i := Size + 1 to Length(Buffer) do
    if Buffer[i] <> #$A5 then
      Fail(Format('getBlob(%d) wrote past the %d bytes it was given', [Column, Size]));
  Result := Copy(Buffer, 1, Size);
end;

function GetTextOrMemo(const Cursor: ISQLCursor; Column: Word; out IsNull: Boolean): AnsiString;
var
  LogType, SubType: Word;
begin
  Ok(Cursor.getColumnType(Column, LogType, SubType), Cursor, 'getColumnType');
  if LogType = fldBLOB then
    Result := GetBlob(Cursor, Column, IsNull)
  else
    Result := GetText(Cursor, Column, IsNull);
end;

function TwoDigits(N: Integer): string;
begin
  Result := Format('%.2d', [N]);
end;

function ValueText(const Cursor: ISQLCursor; Column: Word): string;
var
  LogType, SubType: Word;
  Blank: LongBool;
  IsNull: Boolean;
  Small: SmallInt;
  Long: LongInt;
  Wide: Int64;
  Dbl: Double;
  Bcd: TBcd;
  Stamp: TSQLTimeStamp;
  Width: LongWord;
  Bytes: TBytes;
begin
  Ok(Cursor.getColumnType(Column, LogType, SubType), Cursor, 'getColumnType');
  Blank := False;
  case LogType of
    fldBOOL:
      begin
        Small := $7F7F;
        Ok(Cursor.getShort(Column, @Small, Blank), Cursor, 'getShort');
        Result := IntToStr(Lo(Small));
      end;
    fldINT16:
      begin
        Ok(Cursor.getShort(Column, @Small, Blank), Cursor, 'getShort');
        Result := IntToStr(Small);
      end;
    fldINT32:
      begin
        Ok(Cursor.getLong(Column, @Long, Blank), Cursor, 'getLong');
        Result := IntToStr(Long);
      end;
    fldFLOAT:
      begin
        Ok(Cursor.getDouble(Column, @Dbl, Blank), Cursor, 'getDouble');
        Result := FloatToStr(Dbl, DefaultFormatSettings);
      end;
    fldBCD, fldINT64:
      begin
        Ok(Cursor.getBcd(Column, @Bcd, Blank), Cursor, 'getBcd');
        if not Blank then
          Result := BcdToStr(Bcd, DefaultFormatSettings);
      end;
    fldDATE:
      begin
        { getDate and getTime clear 8 bytes and write the value to the
          first 4. }
        Ok(Cursor.getDate(Column, @Wide, Blank), Cursor, 'getDate');
        Result := 'day ' + IntToStr(LongInt(Wide and $FFFFFFFF));
      end;
    fldTIME:
      begin
        Ok(Cursor.getTime(Column, @Wide, Blank), Cursor, 'getTime');
        Result := IntToStr(LongInt(Wide and $FFFFFFFF)) + ' ms';
      end;
    fldDATETIME:
      begin
        Ok(Cursor.getTimeStamp(Column, @Stamp, Blank), Cursor, 'getTimeStamp');
        Result := Format('%.4d-%s-%s %s:%s:%s.%.3d', [Stamp.Year, TwoDigits(Stamp.Month),
          TwoDigits(Stamp.Day), TwoDigits(Stamp.Hour), TwoDigits(Stamp.Minute),
          TwoDigits(Stamp.Second), Stamp.Fractions]);
      end;
    fldBYTES, fldVARBYTES:
      begin
        Ok(Cursor.getColumnLength(Column, Width), Cursor, 'getColumnLength');
        SetLength(Bytes, Width + 1);
        Ok(Cursor.getBytes(Column, @Bytes[1], Blank), Cursor, 'getBytes');
        Result := '\x' + Hex(Copy(Bytes, 1, Width));
      end;
    fldBLOB:
      begin
        Bytes := GetBlob(Cursor, Column, IsNull);
        Blank := IsNull;
        if SubType = fldstMEMO then
          Result := Bytes
        else
          Result := '\x' + Hex(Bytes);
      end;
  else
    begin
      Result := GetText(Cursor, Column, IsNull);
      Blank := IsNull;
    end;
  end;
  if Blank then
    Result := '<null>';
end;

function AllRows(const Cursor: ISQLCursor): string;
var
  R: SQLResult;
  c, Count: Integer;
begin
  Result := '';
  Count := ColumnCount(Cursor);
  repeat
    R := Cursor.next;
    if R = DBXERR_EOF then
      Break;
    Ok(R, Cursor, 'next');
    if Result <> '' then
      Result := Result + ';';
    for c := 1 to Count do
    begin
      if c > 1 then
        Result := Result + '|';
      Result := Result + ValueText(Cursor, c);
    end;
  until False;
end;

{$ifdef windows}
type
  TProcessMemoryCounters = record
    cb: DWORD;
    PageFaultCount: DWORD;
    PeakWorkingSetSize: PtrUInt;
    WorkingSetSize: PtrUInt;
    QuotaPeakPagedPoolUsage: PtrUInt;
    QuotaPagedPoolUsage: PtrUInt;
    QuotaPeakNonPagedPoolUsage: PtrUInt;
    QuotaNonPagedPoolUsage: PtrUInt;
    PagefileUsage: PtrUInt;
    PeakPagefileUsage: PtrUInt;
  end;

function GetProcessMemoryInfo(Process: THandle; var Counters: TProcessMemoryCounters;
  Size: DWORD): BOOL; stdcall; external 'psapi.dll';

function ProcessMemory: Int64;
var
  Counters: TProcessMemoryCounters;
begin
  FillChar(Counters, SizeOf(Counters), 0);
  Counters.cb := SizeOf(Counters);
  Check(GetProcessMemoryInfo(GetCurrentProcess, Counters, SizeOf(Counters)),
    'GetProcessMemoryInfo failed');
  { The committed private memory: what a leak makes grow. }
  Result := Counters.PagefileUsage;
end;
{$else}
function ProcessMemory: Int64;
var
  F: TextFile;
  Size, Resident, Shared, Text, Lib, Data: Int64;
begin
  { /proc/self/statm: the data pages (heap and private mappings) grow with
    every leak, whether or not the pages are touched again. }
  AssignFile(F, '/proc/self/statm');
  Reset(F);
  try
    Read(F, Size, Resident, Shared, Text, Lib, Data);
  finally
    CloseFile(F);
  end;
  Result := Data * 4096;
end;
{$endif}

end.

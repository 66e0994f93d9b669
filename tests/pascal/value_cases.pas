{ Every logical type written as a "?" parameter in the record a Pascal host
  holds, checked by the server's own text of what arrived, and read back
  with its getter into a buffer with guard bytes: the getter writes exactly
  its documented width and the host's value. NULL and the empty value stay
  apart for each type. }
unit value_cases;

{$mode delphi}

interface

implementation

uses
  SysUtils, FmtBCD, dbxpress, harness, host;

type
  TValueCase = record
    Column: AnsiString;   { the column of pas_values it goes to }
    LogType: Word;        { of the parameter, and of the column read back }
    Value: TBytes;        { the parameter's bytes, as the getter writes them }
    ParamLength: LongWord;
    ServerText: AnsiString; { the column's ::text once stored }
    Width: Integer;       { the bytes the getter writes; 0: a string or bytes }
  end;

function Bytes(const Data; Size: Integer): TBytes;
begin
  SetLength(Result, Size);
  if Size > 0 then
    Move(Data, Result[1], Size);
end;

function BcdBytes(const Text: string): TBytes;
var
  V: TBcd;
begin
  FillChar(V, SizeOf(V), 0);
  V := StrToBcd(Text, DefaultFormatSettings);
  Result := Bytes(V, SizeOf(V));
end;

function Stamp(Y, Mo, D, H, Mi, S, Ms: Integer): TBytes;
var
  V: TSQLTimeStamp;
begin
  V.Year := Y;
  V.Month := Mo;
  V.Day := D;
  V.Hour := H;
  V.Minute := Mi;
  V.Second := S;
  V.Fractions := Ms;
  Result := Bytes(V, SizeOf(V));
end;

function Make(const Column: AnsiString; LogType: Word; const Value: TBytes;
  const ServerText: AnsiString; Width: Integer): TValueCase;
begin
  Result.Column := Column;
  Result.LogType := LogType;
  Result.Value := Value;
  Result.ParamLength := Length(Value);
  Result.ServerText := ServerText;
  Result.Width := Width;
end;

procedure CreateTable(const Conn: ISQLConnection);
begin
  Exec(Conn, 'drop table if exists pas_values');
  Exec(Conn, 'create table pas_values (id serial primary key, c_bool bool, c_int2 int2, ' +
    'c_int4 int4, c_int8 int8, c_num numeric(18,4), c_numeric numeric, c_float float8, ' +
    'c_date date, c_time time(3), c_stamp timestamp(3), c_text varchar(2000), c_bytes bytea)');
end;

{ Writes one value (or NULL) and reads it back: the server's text of it and
  the getter's bytes. }
procedure RoundTrip(const Conn: ISQLConnection; const C: TValueCase; IsNull: Boolean;
  out ServerText: AnsiString; out ServerNull: Boolean; out Read: TBytes; out ReadNull: Boolean;
  out ReadType: Word);
var
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
  Id: LongInt;
  SubType: Word;
  Buffer: TBytes;
  Width: LongWord;
  Blank: LongBool;
  R: SQLResult;
  i, Room: Integer;
  What: string;
begin
  What := Format('%s (type %d)', [C.Column, C.LogType]);
  Comm := NewCommand(Conn);
  Ok(Comm.prepare(PAnsiChar('insert into pas_values (' + C.Column + ') values (?) returning id'),
    1), Comm, 'prepare ' + What);
  if Length(C.Value) = 0 then
    SetLength(Buffer, 1)
  else
    Buffer := C.Value;
  Ok(Comm.setParameter(1, 0, paramIN, C.LogType, 0, 0, 0, C.ParamLength, @Buffer[1], IsNull),
    Comm, 'setParameter ' + What);
  { The host may reuse its buffer at once. }
  FillChar(Buffer[1], Length(Buffer), $5A);
  Ok(Comm.execute(Cursor), Comm, 'insert ' + What);
  Ok(Cursor.next, Cursor, 'next');
  Id := GetInt(Cursor, 1);

  Cursor := Query(Conn, AnsiString(Format('select %s::text, %s from pas_values where id = %d',
    [C.Column, C.Column, Id])));
  Ok(Cursor.next, Cursor, 'next');
  ServerText := GetText(Cursor, 1, ServerNull);
  Ok(Cursor.getColumnType(2, ReadType, SubType), Cursor, 'getColumnType');
  Ok(Cursor.getColumnLength(2, Width), Cursor, 'getColumnLength');
  Room := C.Width;
  if Room = 0 then
    Room := Width + 1;
  SetLength(Buffer, Room + 16);
  FillChar(Buffer[1], Length(Buffer), $A5);
  case ReadType of
    fldBOOL, fldINT16: R := Cursor.getShort(2, @Buffer[1], Blank);
    fldINT32: R := Cursor.getLong(2, @Buffer[1], Blank);
    fldINT64, fldBCD: R := Cursor.getBcd(2, @Buffer[1], Blank);
    fldFLOAT: R := Cursor.getDouble(2, @Buffer[1], Blank);
    fldDATE: R := Cursor.getDate(2, @Buffer[1], Blank);
    fldTIME: R := Cursor.getTime(2, @Buffer[1], Blank);
    fldDATETIME: R := Cursor.getTimeStamp(2, @Buffer[1], Blank);
    fldVARBYTES, fldBYTES: R := Cursor.getBytes(2, @Buffer[1], Blank);
  else
    R := Cursor.getString(2, @Buffer[1], Blank);
  end;
  Ok(R, Cursor, 'getter of ' + What);
  for i := Room + 1 to Length(Buffer) do
    if Buffer[i] <> #$A5 then
      Fail(Format('the getter of %s wrote past %d bytes', [What, Room]));
  ReadNull := Blank;
  if ReadType = fldZSTRING then
    Read := Copy(Buffer, 1, Pos(#0, Buffer) - 1)
  else if ReadType in [fldVARBYTES, fldBYTES] then
    Read := Copy(Buffer, 1, Width)
  else
    Read := Copy(Buffer, 1, Room);
  CheckEquals(1, Ord(Cursor.next = DBXERR_EOF), 'one row');
end;

procedure EveryTypeReadsBackWhatItWrote;
var
  Conn: ISQLConnection;
  Cases: array of TValueCase;
  C: TValueCase;
  ServerText: AnsiString;
  Read, Expected: TBytes;
  ServerNull, ReadNull: Boolean;
  ReadType: Word;
  Small: SmallInt;
  Long: LongInt;
  Dbl: Double;
  Day: Int64;
  Got, Want: TBcd;

  procedure Add(const V: TValueCase);
  begin
    SetLength(Cases, Length(Cases) + 1);
    Cases[High(Cases)] := V;
  end;

begin
  Conn := Connect;
  CreateTable(Conn);
  Small := 1;
  Add(Make('c_bool', fldBOOL, Bytes(Small, 2), 'true', 1));
  Small := 0;
  Add(Make('c_bool', fldBOOL, Bytes(Small, 2), 'false', 1));
  Small := -12345;
  Add(Make('c_int2', fldINT16, Bytes(Small, 2), '-12345', 2));
  Long := Low(LongInt);
  Add(Make('c_int4', fldINT32, Bytes(Long, 4), '-2147483648', 4));
  Add(Make('c_int8', fldINT64, BcdBytes('-9223372036854775808'), '-9223372036854775808', 34));
  Add(Make('c_num', fldBCD, BcdBytes('0.1'), '0.1000', 34));
  Add(Make('c_num', fldBCD, BcdBytes('-0.1'), '-0.1000', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('0.1'), '0.1', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('-0.1'), '-0.1', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('0.09'), '0.09', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('-0.11'), '-0.11', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('-0.01'), '-0.01', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('1.1'), '1.1', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('-10.1'), '-10.1', 34));
  Add(Make('c_numeric', fldBCD, BcdBytes('0'), '0', 34));
  Dbl := 0.1;
  Add(Make('c_float', fldFLOAT, Bytes(Dbl, 8), '0.1', 8));
  Dbl := -0.1;
  Add(Make('c_float', fldFLOAT, Bytes(Dbl, 8), '-0.1', 8));
  { The day number as the host's own calendar counts it: TTimeStamp.Date
    also makes 0001-01-01 day 1. }
  Day := DateTimeToTimeStamp(EncodeDate(2024, 2, 29)).Date;
  Add(Make('c_date', fldDATE, Bytes(Day, 4), '2024-02-29', 8));
  Long := ((12 * 60 + 34) * 60 + 56) * 1000 + 789;
  Add(Make('c_time', fldTIME, Bytes(Long, 4), '12:34:56.789', 8));
  Add(Make('c_stamp', fldDATETIME, Stamp(2024, 2, 29, 23, 59, 59, 123),
    '2024-02-29 23:59:59.123', 16));
  Add(Make('c_stamp', fldDATETIME, Stamp(1999, 12, 31, 0, 0, 0, 7), '1999-12-31 00:00:00.007', 16));
  Add(Make('c_text', fldZSTRING, 'O''Reilly; -- ? \ "x"'#0, 'O''Reilly; -- ? \ "x"', 0));
  Add(Make('c_text', fldZSTRING, #0, '', 0));
  Add(Make('c_bytes', fldVARBYTES, #0#1#$7F#$80#$FF, '\x00017f80ff', 0));
  Add(Make('c_bytes', fldVARBYTES, '', '\x', 0));

  for C in Cases do
  begin
    RoundTrip(Conn, C, False, ServerText, ServerNull, Read, ReadNull, ReadType);
    Check(not ServerNull, C.Column + ': the server stored NULL for ' + C.ServerText);
    CheckEquals(C.ServerText, ServerText, C.Column + ': the server''s text of the parameter');
    CheckEquals(C.LogType, ReadType, C.Column + ': the logical type read back');
    Check(not ReadNull, C.Column + ': read back as NULL: ' + C.ServerText);
    case C.LogType of
      fldBOOL:
        Expected := AnsiChar(Ord(C.ServerText = 'true'));
      fldZSTRING:
        Expected := C.ServerText;
      fldDATE, fldTIME:
        { Cleared to 8 bytes, the value in the first 4. }
        Expected := Copy(C.Value, 1, 4) + #0#0#0#0;
      fldBCD, fldINT64:
        begin
          Move(Read[1], Got, SizeOf(Got));
          Move(C.Value[1], Want, SizeOf(Want));
          { FmtBCD compares records of different places wrongly (0.1000
            above 0.1), so the value is compared through its text. }
          if BcdCompare(StrToBcd(BcdToStr(Got)), Want) <> 0 then
            Fail(Format('%s: getBcd of %s gave %s', [C.Column, C.ServerText, BcdToStr(Got)]));
          Expected := Read;
        end;
    else
      Expected := C.Value;
    end;
    CheckEquals(Expected, Read, C.Column + ': the getter''s bytes of ' + C.ServerText);

    RoundTrip(Conn, C, True, ServerText, ServerNull, Read, ReadNull, ReadType);
    Check(ServerNull, C.Column + ': a NULL parameter was stored as ' + ServerText);
    Check(ReadNull, C.Column + ': NULL was not read as blank');
  end;
end;

{ getBcd's records as FmtBCD reads them, for the decimals a host meets
  around 0.1 and -0.1, from literals and from a numeric column. }
procedure BcdAroundOneTenth;
const
  Texts: array[0..11] of string = ('0.1', '-0.1', '0.01', '-0.01', '0.001', '-0.09', '0.10',
    '-0.10', '0.5', '-1.1', '100.1', '-0.0001');
var
  Conn: ISQLConnection;
  Cursor: ISQLCursor;
  SQL: AnsiString;
  i: Integer;
  Got: string;
begin
  Conn := Connect;
  SQL := 'select ';
  for i := 0 to High(Texts) do
  begin
    if i > 0 then
      SQL := SQL + ', ';
    SQL := SQL + AnsiString(Texts[i]) + '::numeric';
  end;
  Cursor := Query(Conn, SQL);
  Ok(Cursor.next, Cursor, 'next');
  for i := 0 to High(Texts) do
  begin
    Got := GetBcdText(Cursor, i + 1);
    if BcdCompare(StrToBcd(Got, DefaultFormatSettings), StrToBcd(Texts[i],
      DefaultFormatSettings)) <> 0 then
      Fail(Format('getBcd of %s read by FmtBCD as %s', [Texts[i], Got]));
    Check(Abs(BcdToDouble(StrToBcd(Got, DefaultFormatSettings)) - StrToFloat(Texts[i],
      DefaultFormatSettings)) < 1e-12, 'BcdToDouble of ' + Texts[i]);
  end;
end;

{ A host's decimal field takes the precision and scale the cursor
  describes and refuses a value with more digits before the point than they
  leave: a value below 1 of a numeric(p, p) column has no integer digit,
  and the record FmtBCD makes of the same text compares equal. }
procedure BcdFitsItsColumn;
const
  Columns: array[0..3] of string = ('numeric(4,4)', 'numeric(3,3)', 'numeric(1,1)', 'numeric(5,2)');
  Texts: array[0..3] of string = ('0.1234', '-0.005', '-0.1', '0.25');
var
  Conn: ISQLConnection;
  Cursor: ISQLCursor;
  SQL: AnsiString;
  i: Integer;
  Precision, Scale: SmallInt;
  Value: TBcd;
  Blank: LongBool;
begin
  Conn := Connect;
  SQL := 'select ';
  for i := 0 to High(Texts) do
  begin
    if i > 0 then
      SQL := SQL + ', ';
    SQL := SQL + AnsiString(Texts[i] + '::' + Columns[i]);
  end;
  Cursor := Query(Conn, SQL);
  Ok(Cursor.next, Cursor, 'next');
  for i := 0 to High(Texts) do
  begin
    Ok(Cursor.getColumnPrecision(i + 1, Precision), Cursor, 'getColumnPrecision');
    Ok(Cursor.getColumnScale(i + 1, Scale), Cursor, 'getColumnScale');
    FillChar(Value, SizeOf(Value), 0);
    Ok(Cursor.getBcd(i + 1, @Value, Blank), Cursor, 'getBcd');
    CheckEquals(Texts[i], BcdToStr(Value, DefaultFormatSettings), 'the value of ' + Columns[i]);
    Check(Value.Precision - (Value.SignSpecialPlaces and $3F) <= Precision - Scale, Format(
      '%s of %s: the record has %d digits before the point, the column %d', [Texts[i],
      Columns[i], Value.Precision - (Value.SignSpecialPlaces and $3F), Precision - Scale]));
    Check(Value.Precision <= Precision, Format('%s of %s: %d digits in a column of precision %d',
      [Texts[i], Columns[i], Value.Precision, Precision]));
    CheckEquals(0, BcdCompare(Value, StrToBcd(Texts[i], DefaultFormatSettings)),
      Format('FmtBCD''s comparison of %s with its own record', [Texts[i]]));
  end;
end;

{ A long text of the host's single-byte code page: every byte above 127,
  100,000 of them, written as a parameter and read whole. }
procedure LongAnsiTextReadsWhole;
var
  Conn: ISQLConnection;
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
  Text, Got: AnsiString;
  i: Integer;
  Mode: Integer;
  IsNull: Boolean;
begin
  Conn := Connect;
  Exec(Conn, 'set client_encoding to ''WIN1252''');
  Exec(Conn, 'drop table if exists pas_long_text');
  Exec(Conn, 'create table pas_long_text (body text, line varchar(100000))');
  SetLength(Text, 100000);
  for i := 1 to Length(Text) do
    Text[i] := AnsiChar($C0 + i mod 32); { À to ß and à to ÿ in code page 1252 }
  Comm := NewCommand(Conn);
  Ok(Comm.prepare('insert into pas_long_text values (?, ?)', 2), Comm, 'prepare');
  Ok(Comm.setParameter(1, 0, paramIN, fldZSTRING, 0, 0, 0, Length(Text) + 1, PAnsiChar(Text),
    False), Comm, 'setParameter');
  Ok(Comm.setParameter(2, 0, paramIN, fldBLOB, fldstMEMO, 0, 0, Length(Text), PAnsiChar(Text),
    False), Comm, 'setParameter');
  Ok(Comm.execute(Cursor), Comm, 'insert');
  { Each character is two bytes in the UTF-8 database. }
  CheckEquals('400000', AllRows(Query(Conn, 'select (octet_length(convert_to(body, ''UTF8'')) + ' +
    'octet_length(convert_to(line, ''UTF8'')))::int from pas_long_text')), 'UTF-8 bytes stored');
  for Mode := 0 to 1 do
  begin
    Cursor := Query(Conn, 'select body, line from pas_long_text', Mode);
    Ok(Cursor.next, Cursor, 'next');
    for i := 1 to 2 do
    begin
      Got := GetTextOrMemo(Cursor, i, IsNull);
      Check(not IsNull, 'the long text read as NULL');
      CheckEquals(Text, Got, Format('column %d of the long text (chunk rows %d)', [i, Mode]));
    end;
  end;
end;

{ BLOBs read whole with getBlobSize and getBlob: a byte column of a
  streamed read and a large object, 3 MB each, every byte value in them. }
procedure BlobsReadWhole;
var
  Conn: ISQLConnection;
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
  Data, Got: TBytes;
  i: Integer;
  IsNull: Boolean;
  LogType, SubType: Word;
begin
  Exec(ConnectAsSuperuser, 'create extension if not exists lo');
  Conn := Connect;
  Exec(Conn, 'drop table if exists pas_blobs');
  Exec(Conn, 'create table pas_blobs (id int, data bytea, obj lo)');
  SetLength(Data, 3 * 1024 * 1024 + 7);
  for i := 1 to Length(Data) do
    Data[i] := AnsiChar((i * 7 + i div 256) and $FF);
  Comm := NewCommand(Conn);
  Ok(Comm.prepare('insert into pas_blobs values (1, ?, lo_from_bytea(0, ?))', 2), Comm, 'prepare');
  Ok(Comm.setParameter(1, 0, paramIN, fldBLOB, 0, 0, 0, Length(Data), @Data[1], False), Comm,
    'setParameter');
  Ok(Comm.setParameter(2, 0, paramIN, fldVARBYTES, 0, 0, 0, Length(Data), @Data[1], False), Comm,
    'setParameter');
  Ok(Comm.execute(Cursor), Comm, 'insert');
  Exec(Conn, 'insert into pas_blobs values (2, null, null)');

  Cursor := Query(Conn, 'select data from pas_blobs order by id', 1);
  Ok(Cursor.getColumnType(1, LogType, SubType), Cursor, 'getColumnType');
  CheckEquals(fldBLOB, LogType, 'a streamed bytea column''s type');
  Ok(Cursor.next, Cursor, 'next');
  Got := GetBlob(Cursor, 1, IsNull);
  Check(not IsNull, 'the bytea read as NULL');
  CheckEquals(Data, Got, 'the streamed bytea');
  Ok(Cursor.next, Cursor, 'next');
  GetBlob(Cursor, 1, IsNull);
  Check(IsNull, 'a NULL bytea not blank');

  Cursor := Query(Conn, 'select obj from pas_blobs order by id');
  Ok(Cursor.getColumnType(1, LogType, SubType), Cursor, 'getColumnType');
  CheckEquals(fldBLOB, LogType, 'a large object column''s type');
  CheckEquals(fldstLARGEOBJECT, SubType, 'a large object column''s subtype');
  Ok(Cursor.next, Cursor, 'next');
  Got := GetBlob(Cursor, 1, IsNull);
  CheckEquals(Data, Got, 'the large object');
  Ok(Cursor.next, Cursor, 'next');
  GetBlob(Cursor, 1, IsNull);
  Check(IsNull, 'a NULL large object not blank');
  Exec(Conn, 'select lo_unlink(obj) from pas_blobs where obj is not null');
end;

initialization
  Register('Values.EveryTypeReadsBackWhatItWrote', EveryTypeReadsBackWhatItWrote);
  Register('Values.BcdAroundOneTenth', BcdAroundOneTenth);
  Register('Values.BcdFitsItsColumn', BcdFitsItsColumn);
  Register('Values.LongAnsiTextReadsWhole', LongAnsiTextReadsWhole);
  Register('Values.BlobsReadWhole', BlobsReadWhole);
end.

{ How hosts read rows: a grid or a data set asks for columns in the order
  its fields are drawn, not the select list's, and the same column more
  than once; it allocates each text buffer from getColumnLength + 1. }
unit reading_cases;

{$mode delphi}

interface

implementation

uses
  SysUtils, dbxpress, harness, host;

const
  Mixed = 'select g, ''name '' || g, g * 0.1, ''2024-01-02 03:04:05.678''::timestamp(3) + ' +
    'g * interval ''1 day'', g % 2 = 0, ''\x0a0b''::bytea, null::int, ''''::varchar ' +
    'from generate_series(1, 4) g';

{ Every order of reading gives the values of the in-order read, each column
  read twice in a row and again after others. }
procedure GettersOutOfOrderAndTwice;
const
  Orders: array[0..2] of array[0..7] of Integer = ((8, 7, 6, 5, 4, 3, 2, 1),
    (3, 1, 4, 1, 5, 2, 6, 5), (2, 2, 8, 8, 7, 7, 1, 1));
var
  Conn: ISQLConnection;
  InOrder, Cursor: ISQLCursor;
  Expected: array[1..8] of string;
  Mode, o, k, c, Row: Integer;
begin
  Conn := Connect;
  for Mode := 0 to 1 do
    for o := 0 to High(Orders) do
    begin
      InOrder := Query(Conn, Mixed, Mode);
      Cursor := Query(Conn, Mixed, Mode);
      for Row := 1 to 4 do
      begin
        Ok(InOrder.next, InOrder, 'next');
        Ok(Cursor.next, Cursor, 'next');
        for c := 1 to 8 do
          Expected[c] := ValueText(InOrder, c);
        for k := 0 to 7 do
        begin
          c := Orders[o][k];
          CheckEquals(Expected[c], ValueText(Cursor, c), Format(
            'row %d, column %d read as #%d of order %d (chunk rows %d)', [Row, c, k + 1, o, Mode]));
          CheckEquals(Expected[c], ValueText(Cursor, c), Format(
            'row %d, column %d read again at once', [Row, c]));
        end;
      end;
    end;
end;

type
  TEncodingCase = record
    Encoding: AnsiString;
    Letters: AnsiString; { four characters, as the client writes them }
    First: AnsiString;   { the first of them }
  end;

function EncodingCase(const Encoding, Letters, First: AnsiString): TEncodingCase;
begin
  Result.Encoding := Encoding;
  Result.Letters := Letters;
  Result.First := First;
end;

{ A text column's values in a buffer of getColumnLength + 1 bytes, guarded
  behind (host.GetText): in a UTF-8 database, for a UTF-8 client and
  single-byte ones, and for the client encoding the connection starts with
  (the driver's choice: the ANSI code page's on Windows), whole and
  streamed, with the widest characters each encoding has and the trailing
  blanks of char(n). }
procedure ColumnLengthPlusOneHoldsEveryValue;
var
  Conn: ISQLConnection;
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
  Cases: array[0..2] of TEncodingCase;
  E: TEncodingCase;
  Run, Mode, c: Integer;
  Got, Expected, Own, Whose: AnsiString;
  IsNull: Boolean;
  LogType, SubType: Word;
begin
  Cases[0] := EncodingCase('UTF8', #$F0#$9F#$98#$80#$E2#$82#$AC#$C3#$84'a', #$F0#$9F#$98#$80);
  Cases[1] := EncodingCase('WIN1252', #$80#$C4#$DF#$FF, #$80); { € Ä ß ÿ }
  Cases[2] := EncodingCase('LATIN1', #$C4#$D6#$DC#$FF, #$C4);  { Ä Ö Ü ÿ }
  Exec(Connect, 'drop table if exists pas_lengths; create table pas_lengths (run int, ' +
    'c_char char(6), c_varchar varchar(4), c_text text, c_name name, c_short char(1))');
  { Runs 0 to 2 set their encoding, run 3 keeps the connection's own. }
  for Run := 0 to 3 do
  begin
    Conn := Connect;
    if Run < 3 then
    begin
      E := Cases[Run];
      Whose := 'set';
      Exec(Conn, 'set client_encoding to ''' + E.Encoding + '''');
    end
    else
    begin
      Own := AllRows(Query(Conn, 'show client_encoding'));
      E.Encoding := '';
      Whose := 'the connection''s own';
      for c := 0 to High(Cases) do
        if Cases[c].Encoding = Own then
          E := Cases[c];
      if E.Encoding = '' then
        Continue; { another encoding, set for the whole test run }
    end;
    Comm := NewCommand(Conn);
    Ok(Comm.prepare('insert into pas_lengths values (?, ?, ?, ?, ?, ?)', 6), Comm, 'prepare');
    Ok(Comm.setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, SizeOf(Run), @Run, False), Comm,
      'setParameter');
    for c := 2 to 5 do
      Ok(Comm.setParameter(c, 0, paramIN, fldZSTRING, 0, 0, 0, 0, PAnsiChar(E.Letters), False),
        Comm, 'setParameter');
    Ok(Comm.setParameter(6, 0, paramIN, fldZSTRING, 0, 0, 0, 0, PAnsiChar(E.First), False),
      Comm, 'setParameter');
    Ok(Comm.execute(Cursor), Comm, 'insert');
    for Mode := 0 to 1 do
    begin
      Cursor := Query(Conn, AnsiString(Format('select c_char, c_varchar, c_text, c_name, ' +
        'c_short from pas_lengths where run = %d', [Run])), Mode);
      Ok(Cursor.next, Cursor, 'next');
      for c := 1 to 5 do
      begin
        Ok(Cursor.getColumnType(c, LogType, SubType), Cursor, 'getColumnType');
        Got := GetTextOrMemo(Cursor, c, IsNull);
        Expected := E.Letters;
        if c = 1 then
          Expected := Expected + '  '
        else if c = 5 then
          Expected := E.First;
        CheckEquals(Expected, Got, Format('column %d (type %d), client encoding %s (%s), ' +
          'chunk rows %d', [c, LogType, E.Encoding, Whose, Mode]));
      end;
    end;
  end;
end;

initialization
  Register('Reading.GettersOutOfOrderAndTwice', GettersOutOfOrderAndTwice);
  Register('Reading.ColumnLengthPlusOneHoldsEveryValue', ColumnLengthPlusOneHoldsEveryValue);
end.

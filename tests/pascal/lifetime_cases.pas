{ References as the compiler manages them: no case calls _AddRef or
  _Release; objects live as long as some variable holds them, in whatever
  order the variables go. }
unit lifetime_cases;

{$mode delphi}

interface

implementation

uses
  SysUtils, FmtBCD, dbxpress, harness, host;

{ The cursor of a query whose driver, connection and command were locals of
  this function: only the cursor is left when it returns. }
function OrphanCursor(ChunkRows: Integer): ISQLCursor;
var
  Conn: ISQLConnection;
  Comm: ISQLCommand;
begin
  Conn := Connect;
  Comm := NewCommand(Conn);
  if ChunkRows > 0 then
    Ok(Comm.SetOption(commFetchChunkRows, ChunkRows), Comm, 'SetOption');
  Ok(Comm.executeImmediate('select g, ''row '' || g from generate_series(1, 5) g', Result),
    Comm, 'executeImmediate');
end;

procedure CursorOutlivesItsCommandAndConnection;
const
  Modes: array[0..1] of Integer = (0, 2);
var
  Mode: Integer;
  Cursor: ISQLCursor;
begin
  for Mode in Modes do
  begin
    Cursor := OrphanCursor(Mode);
    CheckEquals('1|row 1;2|row 2;3|row 3;4|row 4;5|row 5', AllRows(Cursor),
      Format('rows of a cursor left alone (chunk rows %d)', [Mode]));
  end;
end;

{ Whether none of the server processes Pids (a list of numbers) is left,
  from a second connection's view, waited for up to 5 seconds. }
function BackendsGone(const Watcher: ISQLConnection; const Pids: AnsiString): Boolean;
var
  Tries: Integer;
begin
  for Tries := 1 to 50 do
  begin
    if AllRows(Query(Watcher, 'select count(*)::int from pg_stat_activity where pid in (' + Pids +
      ')')) = '0' then
      Exit(True);
    Sleep(100);
  end;
  Result := False;
end;

function TablesOf(const Meta: ISQLMetaData): ISQLCursor;
begin
  Ok(Meta.getTables('pas_no_such_table', tblTable, Result), Meta, 'getTables');
end;

{ Makes the five objects (driver, connection, command, metadata object,
  cursor), each held by one variable, and drops the variables in Order:
  whatever is still held works after each drop. Answers the server process
  of the connection. The compiler's hidden references to function results
  end with this procedure. }
function DropInOrder(const Order: array of Integer): LongInt;
var
  Driver: ISQLDriver;
  Conn: ISQLConnection;
  Comm: ISQLCommand;
  Meta: ISQLMetaData;
  Cursor: ISQLCursor;
  k: Integer;
begin
  Driver := NewDriver;
  Conn := ConnectWith(Driver);
  Comm := NewCommand(Conn);
  Ok(Conn.getSQLMetaData(Meta), Conn, 'getSQLMetaData');
  Ok(Comm.executeImmediate('select pg_backend_pid(), g from generate_series(1, 6) g', Cursor),
    Comm, 'executeImmediate');
  Ok(Cursor.next, Cursor, 'next');
  Result := GetInt(Cursor, 1);
  for k := 0 to 4 do
  begin
    if Cursor <> nil then
    begin
      Ok(Cursor.next, Cursor, 'next after other objects went');
      CheckEquals(Result, GetInt(Cursor, 1), 'pid read on');
    end;
    if Meta <> nil then
      Check(AllRows(TablesOf(Meta)) = '', 'getTables of a missing name');
    if Conn <> nil then
      CheckEquals('1', AllRows(Query(Conn, 'select 1')), 'a statement on the connection');
    case Order[k] of
      0: Driver := nil;
      1: Conn := nil;
      2: Comm := nil;
      3: Meta := nil;
      4: Cursor := nil;
    end;
  end;
end;

{ The five objects dropped in 24 orders: every order of the connection,
  command, metadata object and cursor, with the driver's variable going
  first, second, ... in turn. Every server connection ends once the last of
  its objects is gone. }
procedure ObjectsGoInAnyOrder;
const
  Objects = 4;
var
  Watcher: ISQLConnection;
  Four: array[0..3] of Integer;
  Order: array[0..4] of Integer;
  Used: array[0..3] of Boolean;
  Pids: array[0..23] of LongInt;
  Perm, n, k, i, Rank: Integer;
  Listed: AnsiString;
begin
  Watcher := Connect;
  for Perm := 0 to 23 do
  begin
    { The Perm-th order of the four, digit by digit in the factorial number
      system, then the driver (0) put in at position Perm mod 5. }
    FillChar(Used, SizeOf(Used), 0);
    n := Perm;
    for k := 0 to Objects - 1 do
    begin
      Rank := n mod (Objects - k);
      n := n div (Objects - k);
      for i := 0 to Objects - 1 do
        if not Used[i] then
        begin
          if Rank = 0 then
          begin
            Four[k] := i + 1;
            Used[i] := True;
            Break;
          end;
          Dec(Rank);
        end;
    end;
    n := 0;
    for k := 0 to 4 do
      if k = Perm mod 5 then
        Order[k] := 0
      else
      begin
        Order[k] := Four[n];
        Inc(n);
      end;
    Pids[Perm] := DropInOrder(Order);
  end;
  Listed := '';
  for Perm := 0 to 23 do
  begin
    if Perm > 0 then
      Listed := Listed + ', ';
    Listed := Listed + AnsiString(IntToStr(Pids[Perm]));
  end;
  Check(BackendsGone(Watcher, Listed), 'server connections outlived their objects');
end;

{ One round of what a host does all day: a command prepared with
  parameters, a cursor read with every getter, a metadata list; the
  variables are overwritten or go out of scope in an order that changes
  with the round. }
procedure Round(const Conn: ISQLConnection; N: Integer);
var
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
  Meta: ISQLMetaData;
  Id: LongInt;
  Name: AnsiString;
  Amount: TBcd;
  Stamp: TSQLTimeStamp;
begin
  Comm := NewCommand(Conn);
  if N mod 3 = 0 then
    Ok(Comm.SetOption(commFetchChunkRows, 2), Comm, 'SetOption');
  Ok(Comm.prepare('select ?::int + g, ?::varchar, ?::numeric(12,3), ?::timestamp(3), ' +
    'g % 2 = 0, g::float8 / 3, current_date, ''12:34:56.789''::time(3), ''\x00ff''::bytea ' +
    'from generate_series(1, 3) g', 4), Comm, 'prepare');
  Id := N;
  Name := AnsiString('round ' + IntToStr(N));
  Amount := StrToBcd(IntToStr(N) + '.125', DefaultFormatSettings);
  Stamp.Year := 2024; Stamp.Month := 2; Stamp.Day := 29; Stamp.Hour := 23;
  Stamp.Minute := 59; Stamp.Second := 58; Stamp.Fractions := N mod 1000;
  Ok(Comm.setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, SizeOf(Id), @Id, False), Comm, 'int');
  Ok(Comm.setParameter(2, 0, paramIN, fldZSTRING, 0, 0, 0, Length(Name) + 1, PAnsiChar(Name),
    False), Comm, 'string');
  Ok(Comm.setParameter(3, 0, paramIN, fldBCD, 0, 12, 3, SizeOf(Amount), @Amount, False), Comm, 'bcd');
  Ok(Comm.setParameter(4, 0, paramIN, fldDATETIME, 0, 0, 0, SizeOf(Stamp), @Stamp, False), Comm,
    'timestamp');
  Ok(Comm.execute(Cursor), Comm, 'execute');
  if N mod 2 = 0 then
    Comm := nil;
  Check(Pos('round ' + IntToStr(N) + '|' + IntToStr(N) + '.125|2024-02-29 23:59:58',
    AllRows(Cursor)) > 0, 'the values of round ' + IntToStr(N));
  if N mod 10 = 0 then
  begin
    Ok(Conn.getSQLMetaData(Meta), Conn, 'getSQLMetaData');
    Ok(Meta.getColumns('pas_no_such_table', nil, 0, Cursor), Meta, 'getColumns');
    AllRows(Cursor);
  end;
end;

{ Thousands of rounds (one thousand under Wine), with a new connection
  every 500, leave the process's memory where it was after the first few
  hundred. A reference the driver kept (a cursor with its result, a
  command, a connection) or anything of 256 bytes or more a round that it
  never freed grows it by more than the tolerance. }
procedure ThousandsOfRoundsLeakNothing;
const
  Warm = 200;
  { A round costs some 25 ms under Wine's emulation, a few on Linux. }
  Rounds = {$ifdef windows}1000{$else}2000{$endif};
  RoundsAConnection = 500;
  Tolerance = 256 * 1024;
var
  Conn: ISQLConnection;
  N: Integer;
  Before, After: Int64;
begin
  Before := 0;
  for N := 1 to Warm + Rounds do
  begin
    if N mod RoundsAConnection = 1 then
      Conn := Connect;
    Round(Conn, N);
    if N = Warm then
      Before := ProcessMemory;
  end;
  Conn := nil;
  After := ProcessMemory;
  WriteLn(Format('          memory: %d bytes before %d rounds, %d after (%d a round)',
    [Before, Rounds, After, (After - Before) div Rounds]));
  Check(After - Before < Tolerance, Format('%d rounds grew the process by %d bytes',
    [Rounds, After - Before]));
end;

initialization
  Register('Lifetime.CursorOutlivesItsCommandAndConnection', CursorOutlivesItsCommandAndConnection);
  Register('Lifetime.ObjectsGoInAnyOrder', ObjectsGoInAnyOrder);
  Register('Lifetime.ThousandsOfRoundsLeakNothing', ThousandsOfRoundsLeakNothing);
end.

{ Error texts as a host shows them: after each kind of failure the object
  that failed tells why through getErrorMessageLen and getErrorMessage,
  into a buffer of exactly that length and its NUL (host.*Error checks the
  bytes behind it). }
unit error_cases;

{$mode delphi}

interface

implementation

uses
  SysUtils, dbxpress, harness, host;

procedure Expect(R, Code: SQLResult; const Text, Fragment, What: AnsiString);
begin
  CheckEquals(Code, R, What + ': result code');
  Check(Pos(Fragment, Text) > 0, Format('%s: the error text "%s" does not hold "%s"',
    [What, Text, Fragment]));
end;

procedure EveryFailureHasItsText;
var
  Driver: ISQLDriver;
  Conn, Refused: ISQLConnection;
  Comm: ISQLCommand;
  Cursor: ISQLCursor;
  Meta: ISQLMetaData;
  Value: array[0..63] of Byte;
  Blank: LongBool;
  Key: LongInt;
  R: SQLResult;
begin
  Driver := NewDriver;
  Check(Driver.getSQLConnection(Refused) = SQL_SUCCESS, 'getSQLConnection');
  R := Refused.connect(PAnsiChar(ServerName), 'pas_no_such_user', 'wrong');
  Expect(R, SQL_ERROR, ConnectionError(Refused), 'pas_no_such_user', 'a refused login');

  Conn := Connect;
  Comm := NewCommand(Conn);
  R := Comm.executeImmediate('selec 1', Cursor);
  Expect(R, SQL_ERROR, CommandError(Comm), 'syntax error at or near "selec"', 'a syntax error');
  R := Comm.executeImmediate('select 1 / 0', Cursor);
  Expect(R, SQL_ERROR, CommandError(Comm), 'division by zero', 'a failing statement');
  R := Comm.executeImmediate('select * from pas_no_such_table', Cursor);
  Expect(R, SQL_ERROR, CommandError(Comm), 'pas_no_such_table', 'a missing table');

  Ok(Comm.prepare('select ?::int', 1), Comm, 'prepare');
  Key := 1;
  R := Comm.setParameter(1, 0, paramIN, fldADT, 0, 0, 0, SizeOf(Key), @Key, False);
  Expect(R, SQL_ERROR, CommandError(Comm), 'cannot be sent', 'a logical type that cannot be sent');
  R := Comm.setParameter(1, 0, paramOUT, fldINT32, 0, 0, 0, SizeOf(Key), @Key, False);
  Check(R = SQL_ERROR, 'an output parameter was taken');
  Check(CommandError(Comm) <> '', 'no text for a refused direction');
  Ok(Comm.prepare('select ?::int, ?::int', 2), Comm, 'prepare');
  Ok(Comm.setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, SizeOf(Key), @Key, False), Comm, 'set');
  R := Comm.execute(Cursor);
  Expect(R, SQL_ERROR, CommandError(Comm), 'parameter', 'a marker without a value');

  Cursor := Query(Conn, 'select ''not a date''::text, 1');
  Ok(Cursor.next, Cursor, 'next');
  R := Cursor.getDate(1, @Value, Blank);
  Expect(R, DBXERR_INVALIDFORMAT, CursorError(Cursor), 'not a date', 'getDate of a text');
  R := Cursor.getLong(1, @Value, Blank);
  Expect(R, SQL_ERROR, CursorError(Cursor), 'not a date', 'getLong of a text');
  R := Cursor.getLong(3, @Value, Blank);
  Expect(R, SQL_ERROR, CursorError(Cursor), 'Invalid column number 3', 'a column out of range');
  Check(Cursor.next = DBXERR_EOF, 'one row');

  Ok(Conn.getSQLMetaData(Meta), Conn, 'getSQLMetaData');
  R := Meta.getObjectList(99, Cursor);
  Expect(R, SQL_ERROR, MetaDataError(Meta), '8', 'an unknown object list');

  Ok(Conn.beginTransaction(1), Conn, 'beginTransaction');
  R := Comm.executeImmediate('select 1 / 0', Cursor);
  Check(R = SQL_ERROR, 'the failing statement succeeded');
  R := Conn.commit(1);
  Expect(R, SQL_ERROR, ConnectionError(Conn), 'rolled back', 'a commit the server rolled back');

  R := Conn.SetOption(connIsolationLevel, isoDirtyRead);
  if R = SQL_SUCCESS then
    R := Conn.beginTransaction(1);
  CheckEquals(DBXERR_INVALIDISOLATIONLEVEL, R, 'dirty reads');
  Check(ConnectionError(Conn) <> '', 'no text for a refused isolation level');
end;

initialization
  Register('Errors.EveryFailureHasItsText', EveryFailureHasItsText);
end.

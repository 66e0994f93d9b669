{ The patterns of data-entry applications: master and detail data sets on
  one connection, a command prepared once and run many times, and a
  transaction ended while a cursor is still open. }
unit workflow_cases;

{$mode delphi}

interface

implementation

uses
  SysUtils, FmtBCD, dbxpress, harness, host;

procedure CreateOrders(const Conn: ISQLConnection);
begin
  Exec(Conn, 'drop table if exists pas_lines; drop table if exists pas_orders');
  Exec(Conn, 'create table pas_orders (id int primary key, customer varchar(40) not null)');
  Exec(Conn, 'create table pas_lines (order_id int references pas_orders, line int, ' +
    'qty numeric(9,2), primary key (order_id, line))');
  Exec(Conn, 'insert into pas_orders select g, ''customer '' || g from generate_series(1, 6) g');
  Exec(Conn, 'insert into pas_lines select o, l, o * 10 + l + 0.25 from generate_series(1, 6) o, ' +
    'generate_series(1, o % 4) l');
end;

{ Two commands on one connection, both cursors open: the master's rows are
  read one at a time, and for each the detail is executed again with the
  master's key as its parameter and read before the master moves on. }
procedure MasterDetailOnOneConnection;
var
  Conn: ISQLConnection;
  MasterComm, DetailComm: ISQLCommand;
  Master, Detail: ISQLCursor;
  Mode: Integer;
  Key: LongInt;
  Seen, Expected: string;
  R: SQLResult;
begin
  Conn := Connect;
  CreateOrders(Conn);
  Expected := AllRows(Query(Conn, 'select o.id, o.customer, l.line, l.qty from pas_orders o ' +
    'left join pas_lines l on l.order_id = o.id order by o.id, l.line'));
  for Mode := 0 to 1 do
  begin
    MasterComm := NewCommand(Conn);
    DetailComm := NewCommand(Conn);
    if Mode = 1 then
    begin
      Ok(MasterComm.SetOption(commFetchChunkRows, 1), MasterComm, 'SetOption');
      Ok(DetailComm.SetOption(commFetchChunkRows, 1), DetailComm, 'SetOption');
    end;
    Ok(MasterComm.executeImmediate('select id, customer from pas_orders order by id', Master),
      MasterComm, 'master');
    Ok(DetailComm.prepare('select line, qty from pas_lines where order_id = ? order by line', 1),
      DetailComm, 'prepare detail');
    Seen := '';
    repeat
      R := Master.next;
      if R = DBXERR_EOF then
        Break;
      Ok(R, Master, 'master next');
      Key := GetInt(Master, 1);
      Ok(DetailComm.setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, SizeOf(Key), @Key, False),
        DetailComm, 'setParameter');
      Ok(DetailComm.execute(Detail), DetailComm, 'detail execute');
      R := Detail.next;
      if R = DBXERR_EOF then
        Seen := Seen + Format('%d|%s|<null>|<null>;', [Key, ValueText(Master, 2)]);
      while R <> DBXERR_EOF do
      begin
        Ok(R, Detail, 'detail next');
        { The master's values are read again between the detail's rows. }
        Seen := Seen + Format('%s|%s|%s|%s;', [ValueText(Master, 1), ValueText(Master, 2),
          ValueText(Detail, 1), ValueText(Detail, 2)]);
        R := Detail.next;
      end;
    until False;
    CheckEquals(Expected + ';', Seen, Format('master and detail (chunk rows %d)', [Mode]));
  end;
end;

{ One insert prepared once and executed 100 times with new values of
  every parameter, then one query prepared once and executed with a new
  key each time. }
procedure PreparedOnceExecutedMany;
var
  Conn: ISQLConnection;
  Insert, Select: ISQLCommand;
  Cursor: ISQLCursor;
  Id: LongInt;
  Name: AnsiString;
  Amount: TBcd;
  Rows: LongWord;
  i: Integer;
begin
  Conn := Connect;
  Exec(Conn, 'drop table if exists pas_many');
  Exec(Conn, 'create table pas_many (id int primary key, name varchar(30), amount numeric(12,2))');
  Insert := NewCommand(Conn);
  Ok(Insert.prepare('insert into pas_many values (?, ?, ?)', 3), Insert, 'prepare');
  for i := 1 to 100 do
  begin
    Id := i;
    Name := AnsiString('item ' + IntToStr(i));
    Amount := StrToBcd(IntToStr(i) + '.05', DefaultFormatSettings);
    Ok(Insert.setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, SizeOf(Id), @Id, False), Insert, 'id');
    Ok(Insert.setParameter(2, 0, paramIN, fldZSTRING, 0, 0, 0, 0, PAnsiChar(Name), False), Insert,
      'name');
    Ok(Insert.setParameter(3, 0, paramIN, fldBCD, 0, 12, 2, SizeOf(Amount), @Amount, False),
      Insert, 'amount');
    Ok(Insert.execute(Cursor), Insert, 'execute');
    Check(Cursor = nil, 'an insert gave a cursor');
    Ok(Insert.getRowsAffected(Rows), Insert, 'getRowsAffected');
    CheckEquals(1, Rows, 'rows affected');
  end;
  CheckEquals('100|5055|100', AllRows(Query(Conn, 'select count(*)::int, sum(amount)::int, ' +
    'count(distinct name)::int from pas_many where name = ''item '' || id')),
    'what 100 executions stored');

  Select := NewCommand(Conn);
  Ok(Select.prepare('select name, amount from pas_many where id = ?', 1), Select, 'prepare');
  for i := 100 downto 1 do
  begin
    Id := i;
    Ok(Select.setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, SizeOf(Id), @Id, False), Select, 'id');
    Ok(Select.execute(Cursor), Select, 'execute');
    CheckEquals(AnsiString(Format('item %d|%d.05', [i, i])), AllRows(Cursor), 'row ' + IntToStr(i));
  end;
end;

{ commit and rollback while a cursor of the transaction is open (read whole
  or streamed): the cursor reads on afterwards and gives every row it had,
  and the table holds what the end of the transaction says. }
procedure TransactionEndsWithACursorOpen;
var
  Conn: ISQLConnection;
  Cursor: ISQLCursor;
  Mode, Ending: Integer;
  Rows: string;
begin
  Conn := Connect;
  Exec(Conn, 'drop table if exists pas_tx');
  Exec(Conn, 'create table pas_tx (id int)');
  for Ending := 0 to 1 do
    for Mode := 0 to 1 do
    begin
      Exec(Conn, 'delete from pas_tx');
      Ok(Conn.beginTransaction(1), Conn, 'beginTransaction');
      Exec(Conn, 'insert into pas_tx select generate_series(1, 50)');
      Cursor := Query(Conn, 'select id from pas_tx order by id', Mode);
      Ok(Cursor.next, Cursor, 'next');
      CheckEquals('1', ValueText(Cursor, 1), 'first row');
      if Ending = 0 then
        Ok(Conn.commit(1), Conn, 'commit')
      else
        Ok(Conn.rollback(1), Conn, 'rollback');
      Rows := AllRows(Cursor);
      CheckEquals(49, Length(Rows) - Length(StringReplace(Rows, ';', '', [rfReplaceAll])) + 1,
        Format('rows read after the %s (chunk rows %d)', [Copy('commit  rollback', Ending * 8 + 1,
        8), Mode]));
      Check(Pos('50', Rows) > 0, 'the last row');
      if Ending = 0 then
        CheckEquals('50', AllRows(Query(Conn, 'select count(*)::int from pas_tx')),
          'rows after the commit')
      else
        CheckEquals('0', AllRows(Query(Conn, 'select count(*)::int from pas_tx')),
          'rows after the rollback');
    end;
end;

initialization
  Register('Workflow.MasterDetailOnOneConnection', MasterDetailOnOneConnection);
  Register('Workflow.PreparedOnceExecutedMany', PreparedOnceExecutedMany);
  Register('Workflow.TransactionEndsWithACursorOpen', TransactionEndsWithACursorOpen);
end.

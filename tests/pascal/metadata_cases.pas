{ The metadata a host reads to write its own insert, update and delete
  statements: the table, its columns in order with their types and
  nullability, and the primary key's columns; each list's column layout is
  the one hosts look their fields up in. }
unit metadata_cases;

{$mode delphi}

interface

implementation

uses
  SysUtils, dbxpress, harness, host;

{ The cursor's columns as "NAME:TYPE" joined by ",", names uppercased. }
function Layout(const Cursor: ISQLCursor): string;
var
  c: Integer;
  LogType, SubType: Word;
begin
  Result := '';
  for c := 1 to ColumnCount(Cursor) do
  begin
    Ok(Cursor.getColumnType(c, LogType, SubType), Cursor, 'getColumnType');
    if c > 1 then
      Result := Result + ',';
    Result := Result + UpperCase(ColumnName(Cursor, c)) + ':' + IntToStr(LogType);
  end;
end;

{ The values of the named columns of every row, "|" and ";" joined. }
function Pick(const Cursor: ISQLCursor; const Names: array of string): string;
var
  Index: array of Integer;
  i, c: Integer;
  R: SQLResult;
begin
  SetLength(Index, Length(Names));
  for i := 0 to High(Names) do
  begin
    Index[i] := 0;
    for c := 1 to ColumnCount(Cursor) do
      if SameText(ColumnName(Cursor, c), Names[i]) then
        Index[i] := c;
    Check(Index[i] > 0, 'no column ' + Names[i]);
  end;
  Result := '';
  repeat
    R := Cursor.next;
    if R = DBXERR_EOF then
      Break;
    Ok(R, Cursor, 'next');
    if Result <> '' then
      Result := Result + ';';
    for i := 0 to High(Index) do
    begin
      if i > 0 then
        Result := Result + '|';
      Result := Result + ValueText(Cursor, Index[i]);
    end;
  until False;
end;

procedure WhatAnUpdateStatementNeeds;
const
  Str = '1'; { fldZSTRING }
var
  Conn: ISQLConnection;
  Meta: ISQLMetaData;
  Cursor: ISQLCursor;
begin
  Conn := Connect;
  Exec(Conn, 'drop table if exists pas_meta_items');
  Exec(Conn, 'create table pas_meta_items (shop int not null, sku varchar(20) not null, ' +
    'id serial, price numeric(10,2), note text, primary key (shop, sku))');
  Exec(Conn, 'create unique index pas_meta_items_id on pas_meta_items (id)');
  Ok(Conn.getSQLMetaData(Meta), Conn, 'getSQLMetaData');

  Ok(Meta.getTables('pas_meta_items', tblTable, Cursor), Meta, 'getTables');
  CheckEquals('RECNO:6,CATALOG_NAME:' + Str + ',SCHEMA_NAME:' + Str + ',TABLE_NAME:' + Str +
    ',TABLE_TYPE:6', Layout(Cursor), 'getTables'' columns');
  CheckEquals('public|pas_meta_items|1', Pick(Cursor, ['SCHEMA_NAME', 'TABLE_NAME', 'TABLE_TYPE']),
    'getTables'' rows');

  Ok(Meta.getColumns('pas_meta_items', nil, 0, Cursor), Meta, 'getColumns');
  CheckEquals('RECNO:6,CATALOG_NAME:' + Str + ',SCHEMA_NAME:' + Str + ',TABLE_NAME:' + Str +
    ',COLUMN_NAME:' + Str + ',COLUMN_POSITION:5,COLUMN_TYPE:6,COLUMN_DATATYPE:6,' +
    'COLUMN_TYPENAME:' + Str + ',COLUMN_SUBTYPE:5,COLUMN_PRECISION:6,COLUMN_SCALE:6,' +
    'COLUMN_LENGTH:6,COLUMN_NULLABLE:6', Layout(Cursor), 'getColumns'' columns');
  CheckEquals('shop|1|int4|0;sku|2|varchar|0;id|3|int4|0;price|4|numeric|1;note|5|text|1',
    Pick(Cursor, ['COLUMN_NAME', 'COLUMN_POSITION', 'COLUMN_TYPENAME', 'COLUMN_NULLABLE']),
    'getColumns'' rows');

  Ok(Meta.getColumns('pas_meta_items', nil, colAutoIncrement, Cursor), Meta, 'getColumns');
  CheckEquals('id', Pick(Cursor, ['COLUMN_NAME']), 'the auto-increment column');

  Ok(Meta.getIndices('pas_meta_items', 0, Cursor), Meta, 'getIndices');
  CheckEquals('RECNO:6,CATALOG_NAME:' + Str + ',SCHEMA_NAME:' + Str + ',TABLE_NAME:' + Str +
    ',INDEX_NAME:' + Str + ',PKEY_NAME:' + Str + ',COLUMN_NAME:' + Str + ',COLUMN_POSITION:5,' +
    'INDEX_TYPE:5,SORT_ORDER:' + Str + ',FILTER:' + Str, Layout(Cursor), 'getIndices'' columns');
  CheckEquals('pas_meta_items_id|id|3|2;pas_meta_items_pkey|shop|1|6;pas_meta_items_pkey|sku|2|6',
    Pick(Cursor, ['INDEX_NAME', 'COLUMN_NAME', 'COLUMN_POSITION', 'INDEX_TYPE']),
    'getIndices'' rows');

  Ok(Meta.getIndices('pas_meta_items', idxPrimary, Cursor), Meta, 'getIndices');
  CheckEquals('pas_meta_items_pkey|shop;pas_meta_items_pkey|sku',
    Pick(Cursor, ['PKEY_NAME', 'COLUMN_NAME']), 'the primary key''s columns');
end;

initialization
  Register('MetaData.WhatAnUpdateStatementNeeds', WhatAnUpdateStatementNeeds);
end.

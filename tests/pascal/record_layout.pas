{ Prints the sizes of the scalar types and the size and field offsets of
  every record of include/dbxpress.pas, in the lines record_layout.cpp
  prints for the C++ header; record_layout.sh compares the two. }
program record_layout;

{$mode delphi}

uses
  SysUtils, dbxpress;

var
  Stamp: TSQLTimeStamp;
  Bcd: TBcd;

procedure Field(const Name: string; Rec, F: Pointer; Size: SizeInt);
begin
  WriteLn(Format('%s %d %d', [Name, PtrUInt(F) - PtrUInt(Rec), Size]));
end;

begin
  WriteLn('SQLResult ', SizeOf(SQLResult));
  WriteLn('Bool32 ', SizeOf(Bool32));
  WriteLn('OptionValue ', SizeOf(PtrInt));
  WriteLn('TranID ', SizeOf(PtrUInt));
  WriteLn('TSQLTimeStamp ', SizeOf(TSQLTimeStamp));
  Field('TSQLTimeStamp.Year', @Stamp, @Stamp.Year, SizeOf(Stamp.Year));
  Field('TSQLTimeStamp.Month', @Stamp, @Stamp.Month, SizeOf(Stamp.Month));
  Field('TSQLTimeStamp.Day', @Stamp, @Stamp.Day, SizeOf(Stamp.Day));
  Field('TSQLTimeStamp.Hour', @Stamp, @Stamp.Hour, SizeOf(Stamp.Hour));
  Field('TSQLTimeStamp.Minute', @Stamp, @Stamp.Minute, SizeOf(Stamp.Minute));
  Field('TSQLTimeStamp.Second', @Stamp, @Stamp.Second, SizeOf(Stamp.Second));
  Field('TSQLTimeStamp.Fractions', @Stamp, @Stamp.Fractions, SizeOf(Stamp.Fractions));
  WriteLn('TBcd ', SizeOf(TBcd));
  Field('TBcd.Precision', @Bcd, @Bcd.Precision, SizeOf(Bcd.Precision));
  Field('TBcd.SignSpecialPlaces', @Bcd, @Bcd.SignSpecialPlaces, SizeOf(Bcd.SignSpecialPlaces));
  Field('TBcd.Fraction', @Bcd, @Bcd.Fraction, SizeOf(Bcd.Fraction));
end.

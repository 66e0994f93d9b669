{ The Pascal host suite's test runner: cases register under a name, run one
  after another, and each ends passed, failed (a check that did not hold, or
  any exception) or skipped. The results go to standard output, one line a
  case, and to an XML file in GoogleTest's shape, which tests/run and
  tests/run_windows count case by case. }
unit harness;

{$mode delphi}

interface

uses
  SysUtils;

type
  TTestProc = procedure;
  ETestFailure = class(Exception);
  ETestSkipped = class(Exception);

procedure Register(const Name: string; Proc: TTestProc);
{ Runs the cases whose names contain Filter (all for an empty one), writes
  the XML to XmlPath (none for an empty one) and answers the process's exit
  code: 0 when no case failed. }
function RunAll(const Filter, XmlPath: string): Integer;

procedure Fail(const Why: string);
procedure Skip(const Why: string);
procedure Check(Condition: Boolean; const What: string);
procedure CheckEquals(Expected, Actual: Int64; const What: string); overload;
procedure CheckEquals(const Expected, Actual: RawByteString; const What: string); overload;
{ Bytes as hex (at most the first 40), for failure texts. }
function Hex(const Bytes: RawByteString): string;

implementation

type
  TCase = record
    Name: string;
    Proc: TTestProc;
  end;

var
  Cases: array of TCase;

procedure Register(const Name: string; Proc: TTestProc);
begin
  SetLength(Cases, Length(Cases) + 1);
  Cases[High(Cases)].Name := Name;
  Cases[High(Cases)].Proc := Proc;
end;

procedure Fail(const Why: string);
begin
  raise ETestFailure.Create(Why);
end;

procedure Skip(const Why: string);
begin
  raise ETestSkipped.Create(Why);
end;

procedure Check(Condition: Boolean; const What: string);
begin
  if not Condition then
    Fail(What);
end;

procedure CheckEquals(Expected, Actual: Int64; const What: string);
begin
  if Expected <> Actual then
    Fail(Format('%s: expected %d, got %d', [What, Expected, Actual]));
end;

function Hex(const Bytes: RawByteString): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(Bytes) do
  begin
    if i > 40 then
    begin
      Result := Result + '...';
      Break;
    end;
    Result := Result + IntToHex(Ord(Bytes[i]), 2);
  end;
end;

procedure CheckEquals(const Expected, Actual: RawByteString; const What: string);
begin
  if (Length(Expected) <> Length(Actual)) or
    ((Length(Expected) > 0) and not CompareMem(@Expected[1], @Actual[1], Length(Expected))) then
  begin
    if (Length(Expected) <= 1000) and (Length(Actual) <= 1000) then
      Fail(Format('%s: expected "%s" (%s), got "%s" (%s)',
        [What, Expected, Hex(Expected), Actual, Hex(Actual)]))
    else
      Fail(Format('%s: expected %d bytes (%s), got %d bytes (%s)',
        [What, Length(Expected), Hex(Expected), Length(Actual), Hex(Actual)]));
  end;
end;

function XmlText(const S: string): string;
begin
  Result := StringReplace(S, '&', '&amp;', [rfReplaceAll]);
  Result := StringReplace(Result, '<', '&lt;', [rfReplaceAll]);
  Result := StringReplace(Result, '>', '&gt;', [rfReplaceAll]);
  Result := StringReplace(Result, '"', '&quot;', [rfReplaceAll]);
end;

function RunAll(const Filter, XmlPath: string): Integer;
var
  i, Passed, Failed, Skipped: Integer;
  Started: QWord;
  Outcome, Why: string;
  Xml: TextFile;
  Lines: array of string;
begin
  Passed := 0;
  Failed := 0;
  Skipped := 0;
  Lines := nil;
  for i := 0 to High(Cases) do
  begin
    if (Filter <> '') and (Pos(Filter, Cases[i].Name) = 0) then
      Continue;
    Why := '';
    Started := GetTickCount64;
    try
      Cases[i].Proc();
      Outcome := 'PASSED';
    except
      on E: ETestSkipped do
      begin
        Outcome := 'SKIPPED';
        Why := E.Message;
      end;
      on E: ETestFailure do
      begin
        Outcome := 'FAILED';
        Why := E.Message;
      end;
      on E: Exception do
      begin
        Outcome := 'FAILED';
        Why := E.ClassName + ': ' + E.Message;
      end;
    end;
    WriteLn(Format('[%7s] %s (%d ms)', [Outcome, Cases[i].Name, GetTickCount64 - Started]));
    if Why <> '' then
      WriteLn('          ', Why);
    Flush(Output);
    SetLength(Lines, Length(Lines) + 1);
    if Outcome = 'PASSED' then
    begin
      Inc(Passed);
      Lines[High(Lines)] := Format('    <testcase name="%s" result="completed"/>',
        [XmlText(Cases[i].Name)]);
    end
    else if Outcome = 'SKIPPED' then
    begin
      Inc(Skipped);
      Lines[High(Lines)] := Format('    <testcase name="%s" result="skipped"/>',
        [XmlText(Cases[i].Name)]);
    end
    else
    begin
      Inc(Failed);
      Lines[High(Lines)] := Format('    <testcase name="%s" result="completed">' +
        '<failure message="%s"/></testcase>', [XmlText(Cases[i].Name), XmlText(Why)]);
    end;
  end;
  if XmlPath <> '' then
  begin
    AssignFile(Xml, XmlPath);
    Rewrite(Xml);
    WriteLn(Xml, '<?xml version="1.0" encoding="UTF-8"?>');
    WriteLn(Xml, Format('<testsuites tests="%d" failures="%d">', [Length(Lines), Failed]));
    WriteLn(Xml, '  <testsuite name="PascalHost">');
    for i := 0 to High(Lines) do
      WriteLn(Xml, Lines[i]);
    WriteLn(Xml, '  </testsuite>');
    WriteLn(Xml, '</testsuites>');
    CloseFile(Xml);
  end;
  WriteLn(Format('pascal: %d passed, %d failed, %d skipped', [Passed, Failed, Skipped]));
  if (Failed > 0) or (Passed + Skipped = 0) then
    Result := 1
  else
    Result := 0;
end;

end.

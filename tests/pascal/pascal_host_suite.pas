{ The Pascal host suite: the driver used through include/dbxpress.pas the
  way Pascal host applications use it, against the test server.

    pascal_host_suite DRIVER_LIBRARY ENV_FILE [XML_RESULTS] [NAME_FILTER]

  The cases are in the units below; each registers itself. }
program pascal_host_suite;

{$mode delphi}

uses
  SysUtils, harness, host, lifetime_cases, value_cases, reading_cases, workflow_cases,
  metadata_cases, error_cases;

begin
  if ParamCount < 2 then
  begin
    WriteLn(StdErr, 'usage: pascal_host_suite DRIVER_LIBRARY ENV_FILE [XML_RESULTS] [NAME_FILTER]');
    Halt(2);
  end;
  Setup(ParamStr(1), ParamStr(2));
  ExitCode := RunAll(ParamStr(4), ParamStr(3));
end.

#!/usr/bin/env bash
# Checks the PE tables of cross-built files with objdump:
#   check_pe_tables.sh OBJDUMP DLL EXPORT [FILE...]
# DLL must export exactly EXPORT, and DLL and every FILE must import only
# Windows system DLLs (no libgcc, libstdc++ or winpthread DLL).
set -euo pipefail
objdump=$1 dll=$2 export=$3
shift 3

exports=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
  on && NF == 0 { on = 0 } on { print $NF }')
if [[ $exports != "$export" ]]; then
  echo "FAIL: $(basename "$dll") exports [$exports], expected exactly [$export]"
  exit 1
fi

status=0
for file in "$dll" "$@"; do
  for import in $("$objdump" -p "$file" | awk '/DLL Name:/ { print tolower($3) }'); do
    case $import in
      kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | ws2_32.dll | shell32.dll | version.dll) ;;
      *)
        echo "FAIL: $(basename "$file") imports $import"
        status=1
        ;;
    esac
  done
done
((status == 0)) && echo "exports [$exports]; imports are system DLLs only"
exit $status

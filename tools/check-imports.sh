#!/usr/bin/env bash
# Fails when a Windows image imports a DLL that Windows does not always take from its own
# folders: the known DLLs of the system, plus the common controls, which the stub's manifest
# binds to the side-by-side version 6. Everything else must be loaded by full path at run time.
#   tools/check-imports.sh IMAGE...
set -euo pipefail
allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll msvcrt.dll comdlg32.dll shlwapi.dll comctl32.dll"
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)
status=0
for image in "$@"; do
  imports=$("$objdump" -p "$image" | awk '/DLL Name:/ {print tolower($3)}')
  [ -n "$imports" ] || { echo "$image: no import table found" >&2; status=1; continue; }
  for dll in $imports; do
    case " $allowed " in
      *" $dll "*) ;;
      *) echo "$image imports $dll, which may be taken from the program's folder" >&2; status=1 ;;
    esac
  done
  echo "$image imports: $(echo $imports | tr '\n' ' ')"
done
exit $status

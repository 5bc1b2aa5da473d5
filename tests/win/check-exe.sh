#!/usr/bin/env bash
# Checks that a Windows executable is a GUI program that needs no DLL beyond the system's
# own: the C and C++ runtimes and the threading library are linked in.
#   check-exe.sh OBJDUMP EXE
set -euo pipefail
objdump="$1" exe="$2"
headers="$("${objdump}" -p "${exe}")"

if ! grep -q 'Subsystem[[:space:]]*00000002' <<<"${headers}"; then
  echo "FAIL: ${exe} is not a Windows GUI program" >&2
  exit 1
fi

system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|ole32|oleaut32|windowscodecs|advapi32|msvcrt|ucrtbase|api-ms-win-.*)\.dll$'
status=0
while read -r dll; do
  if ! grep -qiE "${system_dlls}" <<<"${dll}"; then
    echo "FAIL: ${exe} needs ${dll}, which is not a system DLL" >&2
    status=1
  fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"${headers}")
[ "${status}" -eq 0 ] && echo "ok: GUI subsystem, system DLLs only"
exit "${status}"

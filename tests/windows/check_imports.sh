#!/usr/bin/env bash
# Fails, naming them, when a Windows program imports a DLL that a fresh
# Windows 10 or 11 lacks: everything else must be linked in statically.
#   check_imports.sh PROGRAM.exe...
set -euo pipefail
# System DLLs every Windows 10 has. opengl32 is loaded by SDL at run time but
# may be imported too; msvcrt is mingw-w64's C runtime, part of the system;
# the api-ms-win-crt-* sets are the Universal CRT, part of Windows 10.
allowed='^(kernel32|user32|gdi32|opengl32|imm32|ole32|oleaut32|shell32|version|winmm|setupapi|advapi32|msvcrt|cfgmgr32|hid|dinput8|xinput1_4|api-ms-win-crt-[a-z0-9-]+)\.dll$'
status=0
for program in "$@"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  if [ -z "$dlls" ]; then
    echo "$program: no import table found" >&2
    status=1
    continue
  fi
  bad=$(grep -Ev "$allowed" <<<"$dlls" || true)
  if [ -n "$bad" ]; then
    echo "$program imports DLLs a fresh Windows lacks:" $bad >&2
    status=1
  else
    echo "$program imports only system DLLs:" $dlls
  fi
done
exit $status

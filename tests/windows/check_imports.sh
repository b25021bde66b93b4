#!/usr/bin/env bash
# Fails, naming them, when a Windows program imports a DLL that a fresh
# Windows 10 or 11 lacks: everything else must be linked in statically.
#   check_imports.sh PROGRAM.exe...
# The DLLs it may import are listed in allowed_dlls.txt beside this script.
set -euo pipefail
list=$(dirname "${BASH_SOURCE[0]}")/allowed_dlls.txt
# The list as one anchored pattern: dots literal, a trailing * any rest.
allowed=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$list" |
  sed -e 's/[.]/\\./g' -e 's/[*]$/.*/' | paste -sd '|')
[ -n "$allowed" ] || { echo "check_imports.sh: no DLL names in $list" >&2; exit 2; }
allowed="^($allowed)\$"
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

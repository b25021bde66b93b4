#!/usr/bin/env bash
# Runs a Windows program under wine: CTest's emulator for the cross build
# (cmake/mingw-w64.cmake), and the Windows end-to-end tests' launcher.
#   scripts/lib/wine-run.sh [--prefix DIR] PROGRAM.exe [ARGS...]
# The prefix (default: $WINEPREFIX, else ./wineprefix) is made on first use;
# the build keeps one in its own folder. Wine's own chatter is off, but a DLL
# the program can't find is still reported (WINEDEBUG=-all would hide it and
# leave only exit status 53).
set -euo pipefail
if [ "${1:-}" = "--prefix" ]; then
  export WINEPREFIX=$2
  shift 2
fi
export WINEPREFIX=${WINEPREFIX:-$PWD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all,err+module}
# No Mono or Gecko install prompts while the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run.sh: wine is not installed: run 'bash scripts/install-deps.sh'" >&2
  exit 127
fi
ready=$WINEPREFIX/.quillmoth-ready
if [ ! -f "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests may start in parallel: one of them makes the prefix. Its output is
  # not ours to show, and must not hold a pipe open (wine's services inherit it).
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wineboot --init >/dev/null 2>&1 </dev/null
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"

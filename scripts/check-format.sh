#!/usr/bin/env bash
# Checks that every C++ file in git is laid out as .clang-format says (the
# generated gl/gl.h aside); names each one that is not and exits 1. With
# --fix, formats them instead.
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
need_tools clang-format git
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' | grep -vx 'gl/gl.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
[ $# -eq 0 ] || die "usage: scripts/check-format.sh [--fix]"
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  say "not laid out as .clang-format says (bash scripts/check-format.sh --fix formats them):"
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
say "${#files[@]} files laid out as .clang-format says"

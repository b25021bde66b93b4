# Sourced by the scripts, after `set -euo pipefail`:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
# gives `root` (the repository's root), `lib` (this folder), `jobs` (build
# jobs: $QUILLMOTH_JOBS, else the machine's cores), `say` and `die` (messages
# on standard error, starting with the script's name, or `me` when set before)
# and `need_tools`.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
lib=$root/scripts/lib
me=${me:-$(basename "$0" .sh)}
jobs=${QUILLMOTH_JOBS:-$(nproc)}

say() { echo "$me: $*" >&2; }
# Exit status 1, or `die_status` when a script documents another.
die() { say "$*"; exit "${die_status:-1}"; }

# Stops naming every command that is not installed, and how to get them.
need_tools() {  # command...
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] || die "missing ${missing[*]}: install them with 'bash scripts/install-deps.sh'"
}

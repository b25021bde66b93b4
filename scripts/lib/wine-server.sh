# Sourced by the scripts that run many Windows programs under wine: one
# persistent wine server in $WINEPREFIX for the run, so each program starts in
# a fraction of a second instead of seconds. The caller stops it
# (wine_server_stop) when it ends, in its own EXIT trap.

wine_server_start() {  # file for the first start's output
  mkdir -p "$WINEPREFIX"
  wineserver -p
  # The first start makes the prefix. Its output goes to a file, not a pipe:
  # wine's services inherit it and would hold the pipe open.
  bash "$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" cmd /c exit >"$1" 2>&1
}

wine_server_stop() {
  wineserver -k 2>/dev/null || true
}

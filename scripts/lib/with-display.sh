#!/usr/bin/env bash
# Runs a command with a display:
#   with-display.sh [--screen WxH] COMMAND [ARGS...]
# Without --screen: the current display, or a 1920x1080 virtual X server
# (Xvfb) when there is none. With it: always a virtual X server of that size
# of the command's own, for a command that reads the whole screen back.
# GL goes through Mesa's EGL under Xvfb, which accepts vsync.
set -euo pipefail
screen=
if [ "${1:-}" = "--screen" ]; then
  [[ "${2:-}" =~ ^[0-9]+x[0-9]+$ ]] || { echo "with-display.sh: --screen takes WIDTHxHEIGHT" >&2; exit 2; }
  screen=$2
  shift 2
fi
if [ -z "$screen" ] && [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
# Xvfb picks a free display number itself and reports it once it accepts
# connections: two runs started together (several test suites on one
# machine) never share a screen, whose screenshots would mix their windows.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen:-1920x1080}x24" -br -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$number_file" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-display.sh: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done
number=$(head -n 1 "$number_file")
if [ -z "$number" ]; then
  echo "with-display.sh: Xvfb gave no display number" >&2
  exit 1
fi
export DISPLAY=":${number}"
export SDL_VIDEO_X11_FORCE_EGL=1
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$@"

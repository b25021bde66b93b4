#!/usr/bin/env bash
# Runs a command with a display: the current one, or a virtual X server when
# there is none. GL goes through Mesa's EGL under Xvfb, which accepts vsync.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
number=99
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
  number=$((number + 1))
done
Xvfb ":${number}" -screen 0 1920x1080x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${number}" ] && break
  sleep 0.1
done
export DISPLAY=":${number}"
export SDL_VIDEO_X11_FORCE_EGL=1
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$@"

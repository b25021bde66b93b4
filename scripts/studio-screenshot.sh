#!/usr/bin/env bash
# The README's pictures of the studio, made again from the repository root
# after a build (the music, res/vexel_aineet.wav, is rendered by the build):
#
#     bash tools/studio-screenshot.sh [OUT_DIR]
#
# OUT_DIR (docs/ by default) gets
#   studio_editor.png  the whole window, 1280x720 shown at 960x540: the studio
#                      paused at row 512 (the drop) with the editor at a zoom
#                      of about four bars and the third lane selected;
#   studio_strip.png   the editor's ruler and music strip at a zoom of one bar
#                      from the drop, where kicks, claps and hats show apart.
# It runs the studio on its own virtual X server (Xvfb) of the window's size,
# drives it with keys (xdotool) and reads the screen back (xwd, convert).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
studio=build/quillmoth_studio
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "studio-screenshot: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$studio" ] || { echo "studio-screenshot: build the studio first ($studio)" >&2; exit 1; }
[ -f res/vexel_aineet.wav ] || { echo "studio-screenshot: res/vexel_aineet.wav is missing: build first" >&2; exit 1; }
mkdir -p "$out"

# The ruler and strip inside the 1280x720 window: the panel starts at 55 % of
# the height (396), then its padding (4), the toolbar row (24), the ruler (20)
# and the strip (72 by default), down to the splitter at 516.
strip_crop=1280x92+0+424

number=90
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
  number=$((number + 1))
done
work=$(mktemp -d)
Xvfb ":${number}" -screen 0 1280x720x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
studio_pid=
finish() {
  [ -n "$studio_pid" ] && kill "$studio_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X${number}" ] && break
  sleep 0.1
done
export DISPLAY=":${number}" SDL_VIDEO_X11_FORCE_EGL=1 SDL_AUDIODRIVER=dummy

"$studio" --paused --row 512 >"$work/log" 2>&1 &
studio_pid=$!
for _ in $(seq 1 600); do
  grep -q '^\[studio\] first picture' "$work/log" && break
  kill -0 "$studio_pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
  sleep 0.1
done
grep -q '^\[studio\] first picture' "$work/log" || { echo "studio-screenshot: no picture after 60 s" >&2; exit 1; }

# One key at a time, each to the focused window.
key() {
  for k in "$@"; do
    xdotool search --sync --name '^quillmoth studio$' windowfocus --sync key "$k"
    sleep 0.3
  done
}
shot() { xwd -root -silent | convert xwd:- "$@"; }
sum() { shot -crop "$1" +repage rgb:- | md5sum; }
# Frames take seconds without a GPU: after keys, waits for the region to
# change from `before` and then to hold still for 6 s, longer than a frame
# of a loaded machine (at most 4 minutes).
settle() {
  local region=$1 before=$2 now last= older=
  for _ in $(seq 1 80); do
    now=$(sum "$region")
    if [ "$now" != "$before" ] && [ "$now" = "$last" ] && [ "$now" = "$older" ]; then return 0; fi
    older=$last
    last=$now
    sleep 3
  done
  echo "studio-screenshot: the picture did not settle" >&2
  exit 1
}
# The editor's panel: the lower 45 % of the window.
panel=1280x324+0+396

# Four bars (the editor opens at 4 pixels a row; each + zooms 1.5 times around
# the playhead), the third lane selected.
before=$(sum "$panel")
key KP_Add KP_Add Down Down Down
settle "$panel" "$before"
shot -resize 960x540 -strip "$out/studio_editor.png"

# One bar: 4 x 1.5^5 = 30 pixels a row, 34 rows across the lanes.
before=$(sum "$panel")
key KP_Add KP_Add KP_Add
settle "$panel" "$before"
shot -crop "$strip_crop" +repage -strip "$out/studio_strip.png"

echo "studio-screenshot: wrote $out/studio_editor.png and $out/studio_strip.png"

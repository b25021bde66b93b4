#!/usr/bin/env bash
# The README's pictures of the studio, made again from the repository root
# after a build (the music, res/vexel_aineet.wav, is rendered by the build):
#
#     bash scripts/studio-screenshot.sh [OUT_DIR]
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
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
out="${1:-docs}"
studio=build/quillmoth_studio
need_tools Xvfb xdotool xwd convert
[ -x "$studio" ] || die "build the studio first ($studio)"
[ -f res/vexel_aineet.wav ] || die "res/vexel_aineet.wav is missing: build first"
mkdir -p "$out"
# The rest runs on a virtual X server of the window's size, its own.
if [ "${QUILLMOTH_SCREENSHOT_SCREEN:-}" != 1 ]; then
  QUILLMOTH_SCREENSHOT_SCREEN=1 exec bash "$lib/with-display.sh" --screen 1280x720 bash "$0" "$out"
fi

# The ruler and strip inside the 1280x720 window: the panel starts at 55 % of
# the height (396), then its padding (4), the toolbar row (24), the ruler (20)
# and the strip (72 by default), down to the splitter at 516.
strip_crop=1280x92+0+424

work=$(mktemp -d)
studio_pid=
finish() {
  [ -n "$studio_pid" ] && kill "$studio_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
export SDL_VIDEO_X11_FORCE_EGL=1 SDL_AUDIODRIVER=dummy

"$studio" --paused --row 512 >"$work/log" 2>&1 &
studio_pid=$!
for _ in $(seq 1 600); do
  grep -q '^\[studio\] first picture' "$work/log" && break
  kill -0 "$studio_pid" 2>/dev/null || { cat "$work/log" >&2; exit 1; }
  sleep 0.1
done
grep -q '^\[studio\] first picture' "$work/log" || die "no picture after 60 s"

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
  die "the picture did not settle"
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

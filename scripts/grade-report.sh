#!/usr/bin/env bash
# Measures the production's colour and contrast, frame by frame, and checks
# the grade's goals. From the production's root (the repository root for the
# shipped production), after a build of this repository:
#
#   bash scripts/grade-report.sh [CAPTURE]
#
# Without CAPTURE it first renders the whole demo at 320x180, 2 frames per
# second, without audio, to out/grade/whole.mkv (a few minutes on two cores);
# with it, it measures that file (any size or rate: times come from the file).
# Every frame goes through ffmpeg's signalstats: mean luma (YAVG), mean
# saturation (SATAVG) and the luma spread (YHIGH - YLOW, the 90th minus the
# 10th percentile), all of 255. Frames are placed by their time: the row from
# the production's tempo, the scene from the scene tracks (the side that
# Composite:rBlend shows most) and the production's scenes, both as
# quillmoth_production reads them, and the section from the synth's section
# table when the production plays the generated song.
#
# Prints a table per section (for a production with other music: one line for
# the whole production) and per scene, then the goals; exits 0 when all are
# met, 1 when one is missed, 2 when it could not measure. Without sections the
# goals are measured over the whole capture, fades of the present pass left
# out, and the drop (which needs the song's main section) is not checked.
#
# Environment: QUILLMOTH_BUILD (this repository's build), GRADE_SYNC (the
# tracks' base path, the production's own by default) for another build or
# track set.
set -euo pipefail

die_status=2
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
build="${QUILLMOTH_BUILD:-$root/build}"
sync_base="${GRADE_SYNC:-}"
track_tool="$build/tools/quillmoth_track"
synth_tool="$build/tools/quillmoth_synth"
capture_tool="$build/tools/quillmoth_capture"
production_tool="$build/tools/quillmoth_production"

[ $# -le 1 ] || die "usage: scripts/grade-report.sh [CAPTURE]"
for tool in "$track_tool" "$production_tool"; do
  [ -x "$tool" ] || die "$tool not found: build first (cmake --build $build)"
done
command -v ffmpeg >/dev/null || die "ffmpeg not found (scripts/install-deps.sh installs it)"
command -v ffprobe >/dev/null || die "ffprobe not found (scripts/install-deps.sh installs it)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The production as the programs read it: its tempo, its scenes, and whether
# its music is the synth's song.
if ! "$production_tool" >"$work/production" 2>"$work/production-error"; then
  cat "$work/production-error" >&2
  die "the production could not be read"
fi
setting() { awk -v key="$1" '$1 == key { print $2; exit }' "$work/production"; }
beats_per_minute="$(setting tempo)"
rows_per_beat="$(setting rows-per-beat)"
beats_per_bar="$(setting beats-per-bar)"
generated_music="$(setting generated-music)"
# The clock's own rows per second, so every frame has the player's row.
rows_per_second="$(setting rows-per-second)"
[ -n "$beats_per_minute" ] && [ -n "$rows_per_beat" ] && [ -n "$beats_per_bar" ] && [ -n "$rows_per_second" ] ||
  die "no tempo from $production_tool"
[ -n "$sync_base" ] || sync_base="$(setting track-files)"
for track in pingScene pongScene Composite-3ArBlend Quad-3ArFade; do
  [ -f "${sync_base}_${track}.track" ] || die "${sync_base}_${track}.track not found: run from the production's root"
done
rows_per_bar=$((rows_per_beat * beats_per_bar))

# Scene names by index, in the order the scene tracks select them.
awk '$1 == "scene" { print n++, $2, $3 }' "$work/production" >"$work/scenes"
[ -s "$work/scenes" ] || die "no scenes from $production_tool"

# The sections as the music's own generator states them, when the production
# plays its song; none for any other music.
: >"$work/sections"
if [ "$generated_music" = yes ]; then
  [ -x "$synth_tool" ] || die "$synth_tool not found: build first (cmake --build $build)"
  "$synth_tool" --sections | awk '!/^#/ && NF >= 5 { print $1, $2, $3, $4, $5 }' >"$work/sections"
  [ -s "$work/sections" ] || die "no section table from $synth_tool --sections"
fi

if [ $# -eq 1 ]; then
  capture="$1"
  [ -f "$capture" ] || die "$capture not found"
else
  [ -x "$capture_tool" ] || die "$capture_tool not found: build first"
  mkdir -p out/grade
  capture=out/grade/whole.mkv
  echo "capturing the whole demo to $capture (320x180, 2 fps) ..." >&2
  "$capture_tool" --size 320x180 --fps 2 --no-audio --out "$capture" >&2 || die "the capture failed"
fi

# One line per frame: time, mean luma, mean saturation, 10th and 90th luma percentiles.
ffmpeg -nostdin -v error -i "$capture" -map 0:v:0 \
  -vf "signalstats,metadata=mode=print:file=$work/stats" -f null - || die "ffmpeg could not read $capture"
awk '/^frame:/ { for (i = 1; i <= NF; i++) if ($i ~ /^pts_time:/) { t = substr($i, 10) } }
     /YAVG=/ { y = substr($0, index($0, "=") + 1) }
     /YLOW=/ { lo = substr($0, index($0, "=") + 1) }
     /YHIGH=/ { hi = substr($0, index($0, "=") + 1) }
     /SATAVG=/ { s = substr($0, index($0, "=") + 1); print t, y, s, lo, hi }' "$work/stats" >"$work/frames"
[ -s "$work/frames" ] || die "no frames measured in $capture"
size="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$capture")"

# The scene tracks and the present pass's fade at every frame's row.
eval_track() { "$track_tool" eval "${sync_base}_$1.track" "$2"; }
awk -v r="$rows_per_second" '{ printf "%.4f\n", $1 * r }' "$work/frames" >"$work/rows"
while read -r row; do
  echo "$row $(eval_track pingScene "$row") $(eval_track pongScene "$row") $(eval_track Composite-3ArBlend "$row") $(eval_track Quad-3ArFade "$row")"
done <"$work/rows" >"$work/tracks"

paste -d ' ' "$work/frames" "$work/tracks" | awk -v size="$size" -v capture="$capture" \
  -v rps="$rows_per_second" -v rowsPerBar="$rows_per_bar" -v sectionsFile="$work/sections" -v scenesFile="$work/scenes" '
# The goals. Times in seconds; levels of 255.
BEGIN {
  FROM = 2.0; TO = 131.5          # the middle: leaves out the fade in and the last hit
  FLASH = 200                     # mean luma above this is a flash
  PALE = 8; PALE_MAX = 10         # at most 10 % of frames with a mean saturation below 8
  FLAT = 40; FLAT_MAX = 2         # at most 2 % with a luma spread below 40
  DROP_ROW = 512; DROP_BARS = 4   # the drop: the first four bars of the main section
  DROP_SPREAD = 80                # and its luma spread
  GLARE = 170; MURK = 25; STRETCH = 3.0
  while ((getline rec < sectionsFile) > 0) {
    split(rec, f, " "); ns++; sname[ns] = f[1]; sfrom[ns] = f[2]; sto[ns] = f[3]
  }
  while ((getline rec < scenesFile) > 0) {
    split(rec, f, " "); scn[f[1]] = f[2]; sfile[f[1]] = f[3]; nsc++
  }
  sectioned = ns > 0
}
# The scene a track value selects, as the player picks it: truncated, and
# held to the scenes of the production.
function sceneOf(v) {
  v += 0
  if (v != v || v <= -1) return 0
  if (v >= nsc) return nsc - 1
  v = int(v)
  return v < 0 ? 0 : v
}
{
  n++
  t[n] = $1; y[n] = $2; s[n] = $3; sp[n] = $5 - $4
  row[n] = $6; blend = $9; fade[n] = $10
  scene[n] = sceneOf(blend >= 0.5 ? $8 : $7)
  sec[n] = "after"
  for (i = 1; i <= ns; i++) if (row[n] >= sfrom[i] && row[n] < sto[i]) sec[n] = sname[i]
}
function add(key, i) {
  cnt[key]++; sy[key] += y[i]; ss[key] += s[i]; ssp[key] += sp[i]
  if (!(key in mins) || s[i] < mins[key]) mins[key] = s[i]
  if (!(key in minsp) || sp[i] < minsp[key]) minsp[key] = sp[i]
  if (s[i] < PALE) pale[key]++
  if (sp[i] < FLAT) flat[key]++
}
function header(what) {
  printf "%-34s %6s %6s %6s %6s %6s %6s %6s %6s\n", what, "frames", "luma", "sat", "spread", "minsat", "minspr", "sat<8", "spr<40"
}
function row_out(label, key) {
  printf "%-34s %6d %6.1f %6.1f %6.1f %6.1f %6.1f %6d %6d\n", label, cnt[key], sy[key] / cnt[key],
         ss[key] / cnt[key], ssp[key] / cnt[key], mins[key], minsp[key], pale[key], flat[key]
}
function pct(a, b) { return b > 0 ? 100.0 * a / b : 0 }
END {
  printf "grade report: %s, %d frames, %s; %.4f rows a second\n", capture, n, size, rps
  printf "levels of 255: luma = mean luma, sat = mean saturation, spread = 90th - 10th luma percentile\n\n"

  for (i = 1; i <= n; i++) { add("S:" sec[i], i); add("C:" scene[i], i); add("all", i); seen[scene[i]] = 1 }
  if (sectioned) {
    header("section (rows)")
    for (k = 1; k <= ns; k++) {
      key = "S:" sname[k]
      if (key in cnt) row_out(sprintf("%s (%d-%d)", sname[k], sfrom[k], sto[k]), key)
    }
    if ("S:after" in cnt) row_out("after the music", "S:after")
  } else {
    header("production (rows)")
    row_out(sprintf("whole (%.0f-%.0f)", row[1], row[n]), "all")
  }
  print ""
  header("scene (index name file)")
  for (c = 0; c < nsc; c++) if (c in seen) row_out(sprintf("%2d %s %s", c, scn[c], sfile[c]), "C:" c)
  print ""

  # Without the song'"'"'s sections there is no known fade in or last hit: the
  # whole capture, fades of the present pass left out.
  if (!sectioned) { FROM = t[1]; TO = t[n] + 1 }

  # The middle, flashes left out.
  for (i = 1; i <= n; i++) {
    if (t[i] < FROM || t[i] >= TO) continue
    if (!sectioned && fade[i] > 0) continue
    mid++
    if (y[i] > FLASH) { flashes++; continue }
    counted++
    if (s[i] < PALE) { mpale++; paleAt = paleAt sprintf(" %.1f", t[i]) }
    if (sp[i] < FLAT) { mflat++; flatAt = flatAt sprintf(" %.1f", t[i]) }
  }
  if (sectioned)
    printf "middle %.1f-%.1f s: %d frames, %d flashes (mean luma > %d) left out of the first two goals\n\n", FROM, TO, mid, flashes, FLASH
  else
    printf "whole capture, no sections: %d frames outside fades, %d flashes (mean luma > %d) left out of the first two goals\n\n", mid, flashes, FLASH
  missed = 0
  ok = pct(mpale, counted) <= PALE_MAX
  printf "%s  pale: %d of %d frames (%.1f %%) with mean saturation < %d (goal: at most %d %%)\n", ok ? "ok    " : "MISSED", mpale, counted, pct(mpale, counted), PALE, PALE_MAX
  if (mpale > 0 && mpale <= 40) printf "          at s:%s\n", paleAt
  missed += !ok
  ok = pct(mflat, counted) <= FLAT_MAX
  printf "%s  flat: %d of %d frames (%.1f %%) with luma spread < %d (goal: at most %d %%)\n", ok ? "ok    " : "MISSED", mflat, counted, pct(mflat, counted), FLAT, FLAT_MAX
  if (mflat > 0 && mflat <= 40) printf "          at s:%s\n", flatAt
  missed += !ok

  # The drop against the build before it, by rows: the same span of bars on each side.
  span = DROP_BARS * rowsPerBar
  if (!sectioned) {
    printf "--      drop: not checked (the production'"'"'s music has no sections)\n"
  } else {
  for (i = 1; i <= n; i++) {
    if (row[i] >= DROP_ROW && row[i] < DROP_ROW + span) { dn++; ds += s[i]; dsp += sp[i]; dy += y[i] }
    if (row[i] >= DROP_ROW - span && row[i] < DROP_ROW) { bn++; bs += s[i]; bsp += sp[i]; by += y[i] }
  }
  if (dn == 0 || bn == 0) {
    printf "MISSED  drop: no frames in rows %d-%d or %d-%d\n", DROP_ROW - span, DROP_ROW, DROP_ROW, DROP_ROW + span
    missed++
  } else {
    ok = ds / dn >= bs / bn && dsp / dn >= DROP_SPREAD
    printf "%s  drop (rows %d-%d, %.1f-%.1f s, %d frames): sat %.1f, spread %.1f, luma %.1f; build before it (rows %d-%d, %.1f-%.1f s): sat %.1f, spread %.1f, luma %.1f (goal: sat at least the build'"'"'s, spread at least %d)\n",
           ok ? "ok    " : "MISSED", DROP_ROW, DROP_ROW + span, DROP_ROW / rps, (DROP_ROW + span) / rps, dn, ds / dn, dsp / dn, dy / dn,
           DROP_ROW - span, DROP_ROW, (DROP_ROW - span) / rps, DROP_ROW / rps, bs / bn, bsp / bn, by / bn, DROP_SPREAD
    missed += !ok
  }
  }

  # Glare and murk: runs of consecutive frames, outside the middle or in a fade of the
  # present pass (Quad:rFade above 0) breaking a run.
  frameStep = n > 1 ? t[2] - t[1] : 0.5
  runs = ""
  for (kind = 0; kind < 2; kind++) {
    start = 0
    for (i = 1; i <= n + 1; i++) {
      inside = i <= n && t[i] >= FROM && t[i] < TO && fade[i] <= 0
      hit = inside && (kind == 0 ? y[i] > GLARE : y[i] < MURK)
      if (hit && !start) start = i
      if (!hit && start) {
        len = t[i - 1] - t[start] + frameStep
        if (len >= STRETCH) runs = runs sprintf(" %s %.1f-%.1f s;", kind == 0 ? "glare" : "murk", t[start], t[i - 1] + frameStep)
        start = 0
      }
    }
  }
  ok = runs == ""
  printf "%s  glare/murk: %s (goal: no %.0f s or longer with mean luma > %d or < %d outside fades)\n", ok ? "ok    " : "MISSED", ok ? "none" : runs, STRETCH, GLARE, MURK
  missed += !ok

  printf "\n%s\n", missed ? missed " goal(s) missed" : "all goals met"
  exit missed ? 1 : 0
}'

#!/usr/bin/env bash
# Releases another production than this repository's: tests/release/
# fixture_production ("Neon Garden": its own tempo, grid and two scenes),
# copied to a temporary folder with its music written there (a few seconds
# of sine) and a stale compiled track planted beside its tracks' text. Then:
#   - the release names its archives after the production and prints the
#     paths `--names` gives; neither archive holds the stale track, and a
#     track file of a name the text has holds what the text compiles to;
#   - scripts/test-release.sh plays both (Linux natively, Windows under wine)
#     from a path with a blank and non-ASCII letters, Escape ending them;
#   - productions with a problem are refused with the problem and leave
#     dist/ as it was;
#   - a production whose music is an Ogg Vorbis ships it and plays;
#   - a zip over 64 MB is made, with a WARNING naming its largest files.
# Uses the build folders of scripts/release.sh (warm after a release).
#
#   bash tests/release/fixture-release.sh [--only linux|windows]
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
root=$(pwd)
fixture=$root/tests/release/fixture_production
only=("$@")

passed=0
failed=0
ok() { passed=$((passed + 1)); echo "ok: $*"; }
bad() { failed=$((failed + 1)); echo "FAIL: $*"; }

work=$(mktemp -d /tmp/quillmoth-fixture-release.XXXXXX)
made=()
cleanup() {
  rm -rf "$work"
  for archive in "${made[@]}"; do rm -f "$root/$archive"; done
}
trap cleanup EXIT

# A copy of the fixture at $1 (files, not the links into res/shader) with
# its music, `seconds` long, from ffmpeg's sine source.
production_copy() {  # folder, seconds
  cp -RL "$fixture" "$1"
  ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=220:duration=$2" -ac 2 -ar 44100 "$1/res/garden.wav"
}

# --- A good production, with stale tracks beside its text -----------------
good=$work/neon
production_copy "$good" 4
printf 'stale' >"$good/res/rocket/sync_stale.track"
# A name the text has, with other content: the archive's must be compiled.
printf 'stale' >"$good/res/rocket/sync_Rings-3ArSize.track"

echo "release of $good"
bash scripts/release.sh --production "$good" "${only[@]}" >"$work/release.out" 2>"$work/release.err"
status=$?
if [ "$status" = 0 ]; then ok "the fixture's release"
else bad "the fixture's release: status $status"; tail -20 "$work/release.err" | sed 's/^/    /'; fi
names=$(bash scripts/release.sh --names --production "$good" "${only[@]}" 2>/dev/null)
if [ -n "$names" ] && [ "$names" = "$(cat "$work/release.out")" ]; then ok "the release printed the paths --names gives: $(echo $names)"
else bad "the release printed '$(cat "$work/release.out")', --names gives '$names'"; fi
for archive in $names; do
  case $archive in
    dist/neon-garden-*-linux-x86_64.tar.gz | dist/neon-garden-*-windows-x64.zip) ok "$archive: named after the production" ;;
    *) bad "$archive: not named after the production (neon-garden-...)" ;;
  esac
  [ -f "$archive" ] || continue
  made+=("$archive")
  case $archive in
    *.zip) unzip -Z1 "$archive" >"$work/list" ;;
    *) tar -tzf "$archive" >"$work/list" ;;
  esac
  if grep -q 'sync_stale\.track$' "$work/list"; then bad "$archive: holds the stale sync_stale.track"
  else ok "$archive: no stale track"; fi
  if grep -q '/res/production\.conf$' "$work/list"; then ok "$archive: res/production.conf"
  else bad "$archive: no res/production.conf"; fi
done
# Contents, the compiled tracks' bytes, playing: the same test as the
# repository's own release.
if bash scripts/test-release.sh --production "$good" "${only[@]}" >"$work/test-release.log" 2>&1; then
  ok "scripts/test-release.sh --production (the fixture played, Escape ends it): $(tail -n 1 "$work/test-release.log")"
else
  bad "scripts/test-release.sh --production:"
  grep -E '^(FAIL|[0-9]+ passed)' "$work/test-release.log" | sed 's/^/    /'
fi

# --- Productions the release refuses ----------------------------------------
# dist/ as it is, hidden files too.
dist_listing() { ls -A "$root/dist" 2>/dev/null; }

# Each case: a label, what makes the copy wrong (run in the copy's root), and
# what the refusal must say.
refusal_cases=(
  "bad tempo|printf 'tempo fast\\n' >>res/production.conf|res/production.conf:10: "
  "unknown setting|sed -i '5s/.*/speed 3/' res/production.conf|res/production.conf:5: "
  "missing music|rm res/garden.wav|the music file res/garden.wav is not there"
  "missing scene file|rm res/shader/rings_frag.glsl|res/shader/rings_frag.glsl is not there"
  "scene that does not build|printf 'void main() { broken }\\n' >res/shader/rings_frag.glsl|a program does not build"
  "tracks' text that does not compile|printf 'track x\\n0 1 bouncy\\n' >res/rocket/demo.tracks|demo.tracks does not compile"
)
for entry in "${refusal_cases[@]}"; do
  IFS='|' read -r label breaks says <<<"$entry"
  broken=$work/broken
  rm -rf "$broken"
  production_copy "$broken" 1
  (cd "$broken" && eval "$breaks")
  before=$(dist_listing)
  bash scripts/release.sh --production "$broken" "${only[@]}" >"$work/refused.out" 2>"$work/refused.err"
  status=$?
  if [ "$status" = 1 ]; then ok "$label: refused (status 1)"; else bad "$label: status $status, not 1"; fi
  if grep -qF -- "$says" "$work/refused.err"; then ok "$label: says '$says'"
  else bad "$label: no '$says' in:"; grep 'release:' "$work/refused.err" | sed 's/^/    /'; fi
  if [ "$before" = "$(dist_listing)" ] && [ ! -s "$work/refused.out" ]; then ok "$label: nothing written to dist/"
  else bad "$label: dist/ changed or an archive was named: $(cat "$work/refused.out")"; fi
done

# --- Music as an Ogg Vorbis --------------------------------------------------
# The production names an OGG: the archives ship it (and no WAV), and both
# release players, whose mixer carries the decoder, play it to Escape.
ogg=$work/ogg
production_copy "$ogg" 4
sed -i 's/^name .*/name Ogg Garden/; s|^music .*|music res/garden.ogg|' "$ogg/res/production.conf"
ffmpeg -nostdin -loglevel error -i "$ogg/res/garden.wav" -c:a libvorbis "$ogg/res/garden.ogg" && rm "$ogg/res/garden.wav"
bash scripts/release.sh --production "$ogg" "${only[@]}" >"$work/ogg.out" 2>"$work/ogg.err"
status=$?
ogg_names=$(cat "$work/ogg.out")
for archive in $ogg_names; do
  made+=("$archive")
  case $archive in
    *.zip) unzip -Z1 "$archive" >"$work/list" ;;
    *) tar -tzf "$archive" >"$work/list" ;;
  esac
  if grep -q '/res/garden\.ogg$' "$work/list" && ! grep -q '\.wav$' "$work/list"; then ok "$archive: ships res/garden.ogg and no WAV"
  else bad "$archive: not res/garden.ogg alone:"; sed 's/^/    /' "$work/list"; fi
done
if [ "$status" = 0 ] && [ -n "$ogg_names" ] &&
  bash scripts/test-release.sh --production "$ogg" "${only[@]}" >"$work/test-ogg.log" 2>&1; then
  ok "an OGG production released and played: $(tail -n 1 "$work/test-ogg.log")"
else
  bad "the OGG production: release status $status"
  grep -E '^(FAIL|[0-9]+ passed)' "$work/test-ogg.log" 2>/dev/null | sed 's/^/    /'
  tail -5 "$work/ogg.err" | sed 's/^/    /'
fi

# --- A zip over 64 MB ---------------------------------------------------------
# The Windows zip alone, of a production named apart from the good one; its
# music white noise, which does not compress.
if [ "${only[*]}" != "--only linux" ]; then
  large=$work/large
  production_copy "$large" 1
  sed -i 's/^name .*/name Large Garden/' "$large/res/production.conf"
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "anoisesrc=duration=400:color=white:sample_rate=44100" -ac 2 \
    "$large/res/garden.wav"
  bash scripts/release.sh --production "$large" --only windows >"$work/large.out" 2>"$work/large.err"
  status=$?
  zip_path=$(cat "$work/large.out")
  [ -z "$zip_path" ] || made+=("$zip_path")
  if [ "$status" = 0 ] && [ -f "$zip_path" ]; then ok "a zip over 64 MB is still made: $zip_path"
  else bad "the large release: status $status, '$zip_path'"; fi
  warning=$(grep -E "WARNING: .*\\.zip is [0-9]+ bytes, over the 64 MB" "$work/large.err" | tail -n 1)
  if grep -q 'res/garden.wav ([0-9.]* MB)' <<<"$warning"; then ok "the release warns, naming the largest file: $warning"
  else bad "no WARNING naming res/garden.wav with its size:"; grep 'release:' "$work/large.err" | sed 's/^/    /'; fi
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

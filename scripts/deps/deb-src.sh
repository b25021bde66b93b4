#!/usr/bin/env bash
# Adds deb-src entries beside the machine's deb entries for its own release
# (same mirrors, suites and components), so `apt-get source` can fetch the
# Debian source packages the release builds use (scripts/deps/linux-deps.sh,
# scripts/deps/cross-deps.sh), then updates the package lists. Entries of its own
# from an earlier run are kept as they are.
set -euo pipefail

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [ -z "$codename" ]; then
  echo "deb-src: no VERSION_CODENAME in /etc/os-release; add deb-src lines for your release by hand" >&2
  exit 1
fi
out=/etc/apt/sources.list.d/quillmoth-deb-src
if [ -f "$out.sources" ] || [ -f "$out.list" ]; then
  as_root apt-get update -qq
  exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# deb822 files: each stanza whose types hold deb and whose suites hold this
# release, again as deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk -v rel="$codename" '
    function flush() { if (text != "" && deb && ours) printf "%s\n\n", text; text = ""; deb = 0; ours = 0 }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { deb = $0 ~ /[[:space:]]deb([[:space:]]|$)/; $0 = "Types: deb-src" }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == rel || index($i, rel "-") == 1) ours = 1 }
    { text = text (text == "" ? "" : "\n") $0 }
    END { flush() }' "$f" >>"$tmp/s.sources"
done
# One-line files: each deb line of this release, again as deb-src.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  awk -v rel="$codename" '$1 == "deb" {
      for (i = 2; i <= NF; i++) if ($i == rel || index($i, rel "-") == 1) { $1 = "deb-src"; print; break } }' \
    "$f" >>"$tmp/s.list"
done
if [ ! -s "$tmp/s.sources" ] && [ ! -s "$tmp/s.list" ]; then
  echo "deb-src: found no deb entries for $codename to mirror as deb-src; add deb-src lines by hand" >&2
  exit 1
fi
[ -s "$tmp/s.sources" ] && as_root install -m 644 "$tmp/s.sources" "$out.sources"
[ -s "$tmp/s.list" ] && as_root install -m 644 "$tmp/s.list" "$out.list"
echo "deb-src: added deb-src entries for $codename; updating the package lists" >&2
as_root apt-get update -qq

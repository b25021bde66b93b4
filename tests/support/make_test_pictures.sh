#!/usr/bin/env bash
# Makes the small pictures the picture decoder's tests read, with ImageMagick,
# into the folder given. tests/support/pictures holds the files it made,
# checked in, so every build reads the same bytes; run it again only to change
# them:  bash tests/support/make_test_pictures.sh tests/support/pictures
#
# Each PNG is 4x3, every pixel different, in one form each: 8-bit RGB, RGBA,
# grey, grey and alpha, palette with transparency, interlaced RGBA, 16-bit
# RGB, RGBA and grey, and 4-bit grey (the grey values are multiples of 17). The colour JPEGs are 32x32, a flat 16x16 block a
# quadrant (red top left, green top right, blue bottom left, white bottom
# right), baseline and progressive, both with chroma at half resolution; the
# grey one is two 8x8 blocks. tests/unit/picture_file_test.cpp holds the same
# values.
set -euo pipefail
out=$1
mkdir -p "$out"

# An ImageMagick pixel enumeration of a 4x3 picture, rows top to bottom:
#   enumerate MAX COLOURSPACE "(...)" x12
enumerate() {
  local max=$1 space=$2
  shift 2
  echo "# ImageMagick pixel enumeration: 4,3,$max,$space"
  local i=0
  for pixel in "$@"; do
    echo "$((i % 4)),$((i / 4)): $pixel"
    i=$((i + 1))
  done
}
colour8=$(enumerate 255 srgba \
  "(255,0,0,255)" "(1,2,3,255)" "(4,5,6,255)" "(0,255,0,255)" \
  "(7,8,9,255)" "(10,11,12,128)" "(13,14,15,64)" "(16,17,18,255)" \
  "(0,0,255,255)" "(20,40,60,102)" "(22,23,24,255)" "(255,255,255,204)")
grey8=$(enumerate 255 graya \
  "(255,255)" "(17,255)" "(34,255)" "(0,255)" \
  "(51,200)" "(68,150)" "(85,100)" "(102,50)" \
  "(119,255)" "(136,255)" "(153,255)" "(170,128)")
colour16=$(enumerate 65535 srgba \
  "(65535,0,0,65535)" "(4660,22136,39612,65535)" "(1,2,3,65535)" "(0,65535,0,65535)" \
  "(256,257,258,32768)" "(4096,8192,12288,65535)" "(65280,65281,65282,1000)" "(30000,40000,50000,65535)" \
  "(0,0,65535,65535)" "(7,8,9,65534)" "(12345,23456,34567,65535)" "(65535,65535,65535,43690)")
grey16=$(enumerate 65535 gray \
  "(65535)" "(4660)" "(255)" "(0)" \
  "(256)" "(1)" "(65534)" "(32768)" \
  "(1000)" "(20000)" "(40000)" "(60000)")

# png SOURCE NAME [options...]: no metadata, so the files never change.
png() {
  local source=$1 name=$2
  shift 2
  convert txt:- -strip "$@" "$out/$name" <<<"$source"
}
png "$colour8" rgb8.png -alpha off -define png:color-type=2 -define png:bit-depth=8
png "$colour8" rgba8.png -define png:color-type=6 -define png:bit-depth=8
png "$grey8" grey8.png -alpha off -define png:color-type=0 -define png:bit-depth=8
png "$grey8" grey4.png -alpha off -define png:color-type=0 -define png:bit-depth=4
png "$grey8" grey_alpha8.png -define png:color-type=4 -define png:bit-depth=8
png "$colour8" palette8.png -type PaletteAlpha -define png:bit-depth=8
png "$colour8" interlaced8.png -interlace PNG -define png:color-type=6 -define png:bit-depth=8
png "$colour16" rgb16.png -alpha off -define png:color-type=2 -define png:bit-depth=16
png "$colour16" rgba16.png -define png:color-type=6 -define png:bit-depth=16
png "$grey16" grey16.png -define png:color-type=0 -define png:bit-depth=16

# Quadrants of 16x16 pixels: whole blocks of the subsampled colour too.
quadrants=(-size 16x16 xc:red xc:lime +append '(' xc:blue xc:white +append ')' -append -strip -quality 95 -sampling-factor 2x2)
convert "${quadrants[@]}" -interlace none "$out/baseline.jpg"
convert "${quadrants[@]}" -interlace JPEG "$out/progressive.jpg"
convert -size 8x8 xc:gray20 xc:gray80 +append -strip -quality 95 -colorspace Gray -interlace none "$out/grey.jpg"

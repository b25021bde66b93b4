#!/usr/bin/env bash
# Makes the music files the decoder's tests read, into the folder given: one
# tone (440 Hz at half scale on the left, 660 Hz at a quarter on the right)
# as WAV references and, from them, FLAC, Ogg Vorbis and MP3.
set -euo pipefail
out=$1
mkdir -p "$out"
ff() { ffmpeg -v error -nostdin -y "$@"; }
tone() {  # rate seconds
  echo "aevalsrc=exprs=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=$1:d=$2"
}
ff -f lavfi -i "$(tone 48000 1.5)" -c:a pcm_s24le "$out/tone24_48k.wav"
ff -f lavfi -i "$(tone 44100 1.5)" -c:a pcm_s16le "$out/tone16_44k.wav"
ff -f lavfi -i "$(tone 22050 1.0)" -ac 1 -c:a pcm_s16le "$out/mono16_22k.wav"
ff -i "$out/tone24_48k.wav" -c:a flac "$out/tone24_48k.flac"
ff -i "$out/tone16_44k.wav" -c:a flac "$out/tone16_44k.flac"
ff -i "$out/mono16_22k.wav" -c:a flac "$out/mono16_22k.flac"
ff -i "$out/tone24_48k.wav" -c:a libvorbis -q:a 6 "$out/tone_48k.ogg"
ff -i "$out/tone16_44k.wav" -c:a libmp3lame -b:a 192k "$out/tone_44k.mp3"

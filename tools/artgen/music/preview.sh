#!/bin/bash
# Writes the show's module and instrument previews, renders the module with
# openmpt123 (an independent player, used for checking only) and reports its
# information, peak level and loudness.
#   tools/artgen/music/preview.sh [build directory] [output directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${1:-$root/build/music}
out=${2:-$build/music-preview}

cmake --build "$build" --target musicpreview >/dev/null
"$build/tools/artgen/music/preview/musicpreview" "$out"
echo "module: $out/show.s3m ($(stat -c %s "$out/show.s3m") bytes)"

if ! command -v openmpt123 >/dev/null; then
  echo "openmpt123 is not installed (apt-get install openmpt123): no render" >&2
  exit 0
fi
openmpt123 --info "$out/show.s3m" | grep -E '^(Type|Duration|Channels|Orders|Patterns|Samples)'
openmpt123 --batch --quiet --samplerate 44100 --no-float --force -o "$out/show.wav" "$out/show.s3m"
echo "render: $out/show.wav"

# The show plays the first 13 order positions (83.2 s) and half a second of
# the last; the whole file includes the slowed ending.
if command -v sox >/dev/null; then
  sox "$out/show.wav" -n stats 2>&1 | grep -E '^(Pk lev dB|RMS lev dB)' | sed 's/^/whole song: /'
  sox "$out/show.wav" -n trim 0 83.2 stats 2>&1 | grep -E '^(Pk lev dB|RMS lev dB)' | sed 's/^/show part:  /'
fi
if command -v ffmpeg >/dev/null; then
  ffmpeg -hide_banner -nostats -t 83.2 -i "$out/show.wav" -af ebur128=peak=true -f null - 2>&1 |
    grep -E '^\s+(I|Peak):' | sed 's/^ */show part loudness: /'
fi

# The show's part through our own player and emulated card (prismplay, in
# virtual time), and a picture of it: the waveform of each side over the
# show's 83.7 seconds with a line at every order position, and above it a
# spectrogram, so that a reviewer sees the rise and fall, the accents and
# the top end without listening.
prismplay=$build/src/apps/prismplay
if [ -x "$prismplay" ] && command -v ffmpeg >/dev/null; then
  "$prismplay" --wav "$out/show-prism.wav" --seconds 84 "$out/show.s3m" >/dev/null
  echo "render through prismplay: $out/show-prism.wav"
  # 13 order positions of 6.4 s on 1664 pixels: one every 128 pixels.
  ffmpeg -hide_banner -loglevel error -y -t 83.7 -i "$out/show-prism.wav" -filter_complex \
    "[0:a]showwavespic=s=1664x320:split_channels=1:scale=sqrt:colors=0x60d0ff|0xffb040,drawgrid=w=128:h=320:color=white@0.35[wave];
     [0:a]showspectrumpic=s=1664x256:legend=0:scale=log:color=fire,drawgrid=w=128:h=256:color=white@0.35[spectrum];
     [spectrum][wave]vstack" -frames:v 1 "$out/loudness.png"
  echo "loudness over time: $out/loudness.png"
  if command -v sox >/dev/null; then
    sox "$out/show-prism.wav" -n trim 0 83.7 stats 2>&1 | grep -E '^(Pk lev dB|RMS lev dB)' | sed 's/^/our chain:  /'
  fi
fi

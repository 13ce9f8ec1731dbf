#!/bin/bash
# Render speed of prismplay --wav next to openmpt123 and xmp on the same
# files: seconds of music per second of real time, the median of several
# runs, each player writing a 44.1 kHz 16-bit WAV of one pass through the
# song. A measurement aid, not a test.
#   tools/compare_players/render_speed.sh PRISMPLAY FILE... [RUNS=5 in the environment]
set -euo pipefail
prismplay=$1
shift
runs=${RUNS:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds_of() { python3 -c "import wave,sys; w=wave.open(sys.argv[1]); print(w.getnframes()/w.getframerate())" "$1"; }
timed() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }

printf '%-28s %9s %12s %12s %12s\n' file music_s prismplay openmpt123 xmp
for file in "$@"; do
  declare -A speed=()
  music=0
  for player in prismplay openmpt123 xmp; do
    times=()
    for ((i = 0; i < runs; ++i)); do
      case $player in
        prismplay) t=$(timed "$prismplay" --force --wav "$out/p.wav" "$file"); wav=$out/p.wav ;;
        openmpt123) t=$(timed openmpt123 --batch --quiet --samplerate 44100 --no-float --force -o "$out/o.wav" "$file"); wav=$out/o.wav ;;
        xmp) t=$(timed xmp -q -d wav -o "$out/x.wav" "$file"); wav=$out/x.wav ;;
      esac
      times+=("$t")
    done
    s=$(seconds_of "$wav")
    [[ $player == prismplay ]] && music=$s
    m=$(printf '%s\n' "${times[@]}" | median)
    speed[$player]=$(echo "$s / $m" | bc -l)
  done
  printf '%-28s %9.1f %11.0fx %11.0fx %11.0fx\n' "$(basename "$file")" "$music" "${speed[prismplay]}" \
    "${speed[openmpt123]}" "${speed[xmp]}"
done

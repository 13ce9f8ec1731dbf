#!/usr/bin/env bash
# Rebuilds fuzz/corpus/: for each target, the smallest set of inputs that
# keeps the coverage of our own code-built modules and of the comparison
# corpus (tools/module_corpus/fetch.sh; its folder as the argument), each
# real module cut to its first 4 KB (headers, order list, the first
# patterns), so that no whole file of anyone else's enters the tree.
# Usage: fuzz/make_corpus.sh [COMPARISON_CORPUS_FOLDER]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
comparison="${1:-/work/corpus/tree}"
build="$root/build/fuzz"
cut_bytes=4096

cmake --preset fuzz > /dev/null
cmake --build "$build" -j"${PRISM_FUZZ_BUILD_JOBS:-8}" \
  --target prism_fuzz_s3m prism_fuzz_mod prism_fuzz_xm prism_fuzz_playback prism_fuzz_seed_corpus

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/fuzz/prism_fuzz_seed_corpus" "$work/code"

# The comparison modules by format, cut.
for format in mod s3m xm; do
  mkdir -p "$work/real-$format"
  if [ -d "$comparison" ]; then
    find "$comparison" -type f -iname "*.$format" -print0 |
      while IFS= read -r -d '' file; do
        head -c "$cut_bytes" "$file" > "$work/real-$format/$(sha1sum < "$file" | cut -c1-16).$format"
      done
  fi
done
# The playback target reads two bytes first: the shaping (1 MOD, 2 XM) and
# the amplification.
mkdir -p "$work/real-playback"
for format in mod s3m xm; do
  case "$format" in mod) shaping='\001' ;; xm) shaping='\002' ;; *) shaping='\000' ;; esac
  for file in "$work/real-$format"/*; do
    [ -e "$file" ] || continue
    { printf "$shaping\060"; cat "$file"; } > "$work/real-playback/$(basename "$file")"
  done
done

merge() {
  local target="$1" out="$2"
  shift 2
  mkdir -p "$out"
  "$build/fuzz/prism_fuzz_$target" -merge=1 -max_len=$((cut_bytes + 2)) "$out" "$@" 2>&1 |
    grep -E '^MERGE-OUTER: [0-9]+ new files' || true
}

new="$work/corpus"
merge s3m "$new/s3m" "$work/code/load" "$work/real-s3m"
merge mod "$new/mod" "$work/code/load" "$work/real-mod"
merge xm "$new/xm" "$work/code/load" "$work/real-xm"
merge playback "$new/playback" "$work/code/playback" "$work/real-playback"

rm -rf fuzz/corpus
mv "$new" fuzz/corpus
du -sh fuzz/corpus/* | sed 's/^/corpus: /'

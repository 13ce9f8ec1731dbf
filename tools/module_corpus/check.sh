#!/usr/bin/env bash
# Fetches the module corpus (fetch.sh), builds module_corpus_check in a
# build folder of its own and loads every MOD, S3M and XM file found, by
# port upload and by DMA. Also loads the files that are modules by their
# content under another name (an S3M named .stm) and the IT files, which
# must be refused with result 4.
#
#   tools/module_corpus/check.sh [BUILD]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/module-corpus-check}"
cache="$root/build/module-corpus"

mapfile -t modules < <("$root/tools/module_corpus/fetch.sh" "$cache")
mapfile -t others < <(find "$cache/tree" -type f \( -iname '*.stm' -o -name '*.it' \) | LC_ALL=C sort)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPRISM_BUILD_TESTS=OFF -DPRISM_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j"${PRISM_BUILD_JOBS:-8}" --target module_corpus_check > /dev/null

status=0
for upload in "" --dma; do
  echo "== ${upload:-port upload}"
  "$build/tools/module_corpus/module_corpus_check" $upload "${modules[@]}" "${others[@]}" | sed "s|$cache/tree/||" ||
    status=1
done
exit "$status"

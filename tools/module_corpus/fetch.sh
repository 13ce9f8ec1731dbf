#!/usr/bin/env bash
# Fetches the Debian packages whose games ship MOD, S3M and XM music and
# unpacks them into a cache folder outside version control (default
# build/module-corpus under the repository). Nothing of them is committed:
# they are test input for the loaders and for prismplay.
#
#   tools/module_corpus/fetch.sh [CACHE]
#
# Prints the module files found, one a line, to standard output.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${1:-$root/build/module-corpus}"
packages=(bugsquish tuxmath-data ironseed-data madbomber-data penguin-command pathogen pingus-data pachi-data
          rafkill-data fb-music-high vor ri-li-data pekka-kana-2-data)

mkdir -p "$cache/debs" "$cache/tree"
cd "$cache/debs"
for package in "${packages[@]}"; do
  if ! compgen -G "${package}_*.deb" > /dev/null; then
    apt-get download "$package" >&2
  fi
done
for deb in *.deb; do
  stamp="$cache/tree/.${deb}.unpacked"
  if [[ ! -e "$stamp" ]]; then
    dpkg-deb -x "$deb" "$cache/tree"
    touch "$stamp"
  fi
done

find "$cache/tree" -type f \( -iname '*.mod' -o -iname '*.s3m' -o -iname '*.xm' \) | LC_ALL=C sort

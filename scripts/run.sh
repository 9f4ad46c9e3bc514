#!/usr/bin/env bash
# Sets up, builds everything and starts the quick viewer LumioGL12 on a
# picture: the one given, the first picture of the folder given, or else the
# first of the user's Pictures folder. (The main program Lumio12 starts too,
# but its browser and viewer are stand-ins until they are built; once they
# are, this starts Lumio12.)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh default

# The extensions the standard plug-in reads.
extensions='jpg|jpeg|jpe|jfif|png|tif|tiff|gif|webp|bmp|dib'

first_picture() {
  find "$1" -maxdepth 1 -type f -regextype posix-extended -iregex ".*\\.(${extensions})" -printf '%f\n' \
    | sort -V | head -n 1
}

target="${1:-}"
if [ -z "$target" ]; then
  target="$(xdg-user-dir PICTURES 2>/dev/null || true)"
  target="${target:-$HOME/Pictures}"
fi
if [ -d "$target" ]; then
  name="$(first_picture "$target")"
  if [ -z "$name" ]; then
    echo "There is no picture in $target to show." >&2
    exit 1
  fi
  target="${target%/}/$name"
fi
if [ ! -f "$target" ]; then
  echo "There is no picture $target to show." >&2
  exit 1
fi
exec build/bin/LumioGL12 "$(realpath "$target")"

#!/usr/bin/env bash
# Sets up, builds everything and starts the program: the main program
# Lumio12 browsing the folder given, or without an argument its start folder
# (the user's Pictures folder unless the options name another), its list
# showing the folder's thumbnails; the quick viewer LumioGL12 on a picture
# given.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh default

target="${1:-}"
if [ -z "$target" ]; then
  exec build/bin/Lumio12
fi
if [ -d "$target" ]; then
  exec build/bin/Lumio12 "$(realpath "$target")"
fi
if [ ! -f "$target" ]; then
  echo "There is no picture $target to show." >&2
  exit 1
fi
exec build/bin/LumioGL12 "$(realpath "$target")"

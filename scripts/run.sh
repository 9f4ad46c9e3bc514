#!/usr/bin/env bash
# Sets up, builds everything and starts the main program Lumio12: on the
# folder given, or with no folder on its own start folder (the user's
# Pictures folder until another is chosen). A picture given opens in the
# quick viewer LumioGL12 instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh default

target="${1:-}"
if [ -z "$target" ]; then
  exec build/bin/Lumio12
fi
if [ -f "$target" ]; then
  exec build/bin/LumioGL12 "$(realpath "$target")"
fi
if [ ! -d "$target" ]; then
  echo "There is no folder or picture $target to show." >&2
  exit 1
fi
exec build/bin/Lumio12 "$(realpath "$target")"

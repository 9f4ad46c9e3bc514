#!/usr/bin/env bash
# Sets up, builds everything and starts the main program once it exists;
# until then it lists the programs that were built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh default
if [ -x build/bin/Lumio12 ]; then
  exec build/bin/Lumio12 "$@"
fi
echo "Built programs in build/bin:"
find build/bin -maxdepth 1 -type f -perm -u+x -printf '  %f\n' | sort
echo "The main program Lumio12 is not built yet."

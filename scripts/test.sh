#!/usr/bin/env bash
# Sets up, builds and runs every test with CTest. Extra arguments go to ctest
# (for example: scripts/test.sh -L win32).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
bash scripts/build.sh default
ctest --preset default -j"$(nproc)" "$@"

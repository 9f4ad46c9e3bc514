#!/usr/bin/env bash
# Configures and builds one preset (default: "default") with every core, then
# records the built programs' folder as the installation folder (HKLM
# "SOFTWARE\Vor Systems\Lumio\120" InstallDir), as an installer would.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=${1:-default}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
build=build
if [ "$preset" != default ]; then build=build-$preset; fi
bin=$(pwd)/$build/bin/
env -u LUMIO_REGISTRY_DIR "$bin/lumio_reg" set HKLM 'SOFTWARE\Vor Systems\Lumio\120' InstallDir sz "$bin"
# The device watcher finds the main program among the App Paths entries.
env -u LUMIO_REGISTRY_DIR "$bin/lumio_reg" set HKLM 'SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Lumio12.exe' '' sz "${bin}Lumio12"

#!/usr/bin/env bash
# Builds both targets and runs every test under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/deps.sh
# The constant tables are generated from the written table description,
# which sits in ../shared/ beside the checkout when it is there: the
# committed sources must be what the generator writes from it.
python3 tools/gen_consttables.py --check
export CCACHE_BASEDIR="$root"
jobs=$(nproc)
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"
build="$root/build/win64"
source tools/wine-env.sh
trap wine_env_stop EXIT
wine_env_start "$build" xvfb
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"

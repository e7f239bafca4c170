#!/usr/bin/env bash
# Builds the client and starts it under Wine (uses $DISPLAY, or Xvfb when none).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/deps.sh
export CCACHE_BASEDIR="$root"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target Qv
build="$root/build/win64"
source tools/wine-env.sh
trap wine_env_stop EXIT
[ -n "${DISPLAY:-}" ] || echo "No DISPLAY: running on a virtual X server (Xvfb)."
wine_env_start "$build"
"$WINELOADER" "$build/Qv.exe" "$@"

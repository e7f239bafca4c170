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
# CI's build (CI=true) carries no debugging information and compiles the
# benchmark programs without optimisation (nothing there reads the one or
# runs the other); a developer's run keeps the preset's build, whose
# benchmarks measure.
ci_build=OFF
[ "${CI:-}" = true ] && ci_build=ON
cmake --preset win32 -DQV_CI_BUILD=$ci_build >/dev/null
cmake --preset win64 -DQV_CI_BUILD=$ci_build >/dev/null
# What the tests run (the test program with its stand-ins, the client) is
# built first.  The rest (the benchmark programs, then the 32-bit build) is
# built while the tests run, at the lowest priority: it takes the processor
# time the tests leave.
cmake --build --preset win64 -j "$jobs" --target QvTests Qv
# On half the cores at most: nice lowers its share of the processors, not
# its compilers' memory and caches, which the tests beside it share.
rest_log="$root/build/rest.log"
rest_jobs=$(( (jobs + 1) / 2 ))
(nice -n 19 cmake --build --preset win64 -j "$rest_jobs" && nice -n 19 cmake --build --preset win32 -j "$rest_jobs") \
  >"$rest_log" 2>&1 &
rest=$!
build="$root/build/win64"
source tools/wine-env.sh
trap 'kill $rest 2>/dev/null || true; wine_env_stop' EXIT
# The shared prefix and display; the entries that need their own start
# from the prefix's template (tools/wine-exec.sh).
wine_env_start "$build" xvfb
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
# The tests that took 20 s or more (the test program names them on its
# output, which CTest's log keeps for every entry).
grep -h "^slow test: " "$build/Testing/Temporary/LastTest.log" 2>/dev/null | sort -t'(' -k2 -n -r | head -n 40 || true
rest_status=0
wait $rest || rest_status=$?
if [ "$rest_status" -ne 0 ]; then
  cat "$rest_log"
  echo "The benchmark programs or the 32-bit build failed (exit $rest_status)."
else
  tail -n 2 "$rest_log"
fi
[ "$status" -eq 0 ] && [ "$rest_status" -eq 0 ]

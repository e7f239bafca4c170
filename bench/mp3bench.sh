#!/bin/bash
# Makes 60-second streams with lame (44.1 kHz stereo at 128 and 320 kbit/s,
# 22.05 kHz stereo, 11.025 kHz mono), times Debian's "mpg123 --test" on each
# natively (best of three) and hands the times to Mp3Bench.exe under Wine,
# which prints its own times, times real time and the ratios (target: at
# most 4).  Needs the packages mpg123 and lame and a built win64 tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/win64
for tool in lame mpg123 python3; do
    command -v $tool >/dev/null || { echo "$tool is missing (apt-get install -y mpg123 lame)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import math, random, struct, sys
rate, n = 44100, 44100 * 60
rnd = random.Random(3)
out = bytearray()
for i in range(n):
    t = i / rate
    v = 0.2 * math.sin(2 * math.pi * (200 + 50 * math.sin(t)) * t) + 0.05 * (rnd.random() - 0.5)
    if i % 22050 < 64:
        v += 0.6 * math.sin(i * 0.9)
    out += struct.pack('<hh', int(v * 32767), int(-v * 30000))
open(sys.argv[1] + '/music.raw', 'wb').write(out)
PY
enc() { lame -r -s 44.1 --bitwidth 16 --signed --little-endian -t --quiet "$@" 2>/dev/null; }
enc -m j -b 128 "$tmp/music.raw" "$tmp/s44_128.mp3"
enc -m j -b 320 "$tmp/music.raw" "$tmp/s44_320.mp3"
enc -m j -b 64 --resample 22.05 "$tmp/music.raw" "$tmp/s22_64.mp3"
enc -a -b 32 --resample 11.025 "$tmp/music.raw" "$tmp/m11_32.mp3"
args=()
for f in s44_128 s44_320 s22_64 m11_32; do
    best=999
    for round in 1 2 3; do
        s=$( { /usr/bin/time -f %e mpg123 -q --test "$tmp/$f.mp3" >/dev/null; } 2>&1 | tail -1)
        best=$(python3 -c "print(min($best, $s))")
    done
    args+=("Z:$tmp/$f.mp3=$best")
done
cd "$build"
source "$root/tools/wine-env.sh"
trap 'wine_env_stop; rm -rf "$tmp"' EXIT
wine_env_start "$PWD"
"$root/tools/wine-exec.sh" ./bench/Mp3Bench.exe "${args[@]}"

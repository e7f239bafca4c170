#!/bin/bash
# Writes the MP3 fixtures of this folder and, beside each, the reference PCM
# of an outside decoder ("NAME.f32": 32-bit floats, channels interleaved,
# full scale 1.0).  Streams come from Debian's "lame" (3.100 made the
# committed ones) over generated PCM (sweeps at -20 dBFS, noise, clicks that
# force short blocks, a clipping tone), without an info frame;
# framewriter.py writes what the encoder never writes (intensity stereo,
# mixed blocks, big_values over 288 pairs, count1 table B).  The reference
# is Debian's "mpg123" (1.31.2 made the committed ones) decoding gapless
# off, to float.  The tests read the committed files only; run this again
# (from this folder) only to remake them.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp" <<'PY'
import math, random, struct, sys
out = sys.argv[1]
def write(name, rate, ch, secs, kind):
    n = int(rate * secs); data = bytearray(); rnd = random.Random(7)
    for i in range(n):
        t = i / rate
        if kind == 'sweep':
            k = (rate * 0.45 - 100) / secs
            v = [0.1 * math.sin(2 * math.pi * (100 * t + 0.5 * k * t * t)),
                 0.1 * math.sin(2 * math.pi * (150 * t + 0.3 * k * t * t))]
        elif kind == 'noise':
            v = [rnd.uniform(-0.3, 0.3), rnd.uniform(-0.3, 0.3)]
        elif kind == 'clicks':
            on = (i % (rate // 40)) < 40
            c = (0.8 if on else 0.0) * math.sin(i * 0.7) + 0.01 * math.sin(2 * math.pi * 440 * t)
            v = [c, -c]
        elif kind == 'clip':
            v = [max(-1, min(1, 1.2 * math.sin(2 * math.pi * 220 * t))), max(-1, min(1, 1.2 * math.sin(2 * math.pi * 330 * t)))]
        else:
            v = [0.0, 0.0]
        for c in range(ch):
            data += struct.pack('<h', int(max(-32768, min(32767, round(v[c] * 32767)))))
    open('%s/%s.raw' % (out, name), 'wb').write(data)
write('sweep44', 44100, 2, 0.03, 'sweep')
write('sweep22', 22050, 1, 0.1, 'sweep')
write('sweep8', 8000, 1, 0.3, 'sweep')
write('noise32', 32000, 2, 0.03, 'noise')
write('clicks48', 48000, 2, 0.05, 'clicks')
write('clicks16', 16000, 2, 0.12, 'clicks')
write('clip44', 44100, 2, 0.03, 'clip')
PY

enc() {     # name source rate lame-options...
    local name=$1 src=$2 rate=$3
    shift 3
    lame -r -s "$rate" --bitwidth 16 --signed --little-endian -t --quiet --resample "$rate" "$@" \
        "$tmp/$src.raw" "$name.mp3" 2>/dev/null
}
enc s44j128 sweep44 44.1 -m j -b 128
enc m22m32 sweep22 22.05 -m m -b 32
enc m8m8 sweep8 8 -m m -b 8
enc n32s320crc noise32 32 -m s -b 320 -p
enc c48f64 clicks48 48 -m f -b 64
enc c16j40 clicks16 16 -m j -b 40
enc clip44j128 clip44 44.1 -m j -b 128
python3 framewriter.py

for f in *.mp3; do
    mpg123 -q --no-gapless -e f32 -s "$f" > "${f%.mp3}.f32"
done

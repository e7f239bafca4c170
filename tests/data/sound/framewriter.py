#!/usr/bin/env python3
# Writes layer III streams with what the encoder never writes: intensity
# stereo of MPEG-1 and MPEG-2, mixed blocks, big_values over 288 pairs and
# count1 table B.  Every frame carries its own main data (main_data_begin
# 0); the spectral values are seeded pseudo-random small integers.  The
# code tables are read from the decoder's table file (they are the
# standards' tables as published); everything else follows the standards'
# bit syntax, independently of the decoder.
import random, re, sys, os

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, '..', '..', '..', 'engine', 'sound', 'mp3', 'mp3huff.cpp')

def load_tables():
    text = open(SRC).read()
    arr = {}
    for m in re.finditer(r'const uint(?:16|8)_t (\w+)\[\] = \{([^}]*)\}', text):
        arr[m.group(1)] = [int(x) for x in m.group(2).replace('\n', ' ').split(',') if x.strip()]
    tabs = {}
    def add(num, name, xlen, linbits):
        tabs[num] = (xlen, arr['c' + name], arr['l' + name], linbits)
    for n, x in [(1, 2), (2, 3), (3, 3), (5, 4), (6, 4), (7, 6), (8, 6), (9, 6), (10, 8), (11, 8), (12, 8), (13, 16), (15, 16)]:
        add(n, str(n), x, 0)
    for n, lb in zip(range(16, 24), [1, 2, 3, 4, 6, 8, 10, 13]):
        add(n, '16', 16, lb)
    for n, lb in zip(range(24, 32), [4, 5, 6, 7, 8, 9, 11, 13]):
        add(n, '24', 16, lb)
    tabs['A'] = (0, arr['cA'], arr['lA'], 0)
    tabs['B'] = (0, arr['cB'], arr['lB'], 0)
    return tabs

T = load_tables()

class Bits:
    def __init__(self):
        self.bits = []
    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)
    def __len__(self):
        return len(self.bits)
    def bytes(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int(''.join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))

def huff_pair(bw, t, x, y):
    xlen, codes, lens, linbits = T[t]
    ax, ay = abs(x), abs(y)
    cx, cy = min(ax, 15), min(ay, 15)
    i = cx * xlen + cy
    bw.put(codes[i], lens[i])
    if cx == 15 and linbits:
        bw.put(ax - 15, linbits)
    if ax:
        bw.put(1 if x < 0 else 0, 1)
    if cy == 15 and linbits:
        bw.put(ay - 15, linbits)
    if ay:
        bw.put(1 if y < 0 else 0, 1)

def huff_quad(bw, t, q):
    _, codes, lens, _ = T[t]
    i = (abs(q[0]) << 3) | (abs(q[1]) << 2) | (abs(q[2]) << 1) | abs(q[3])
    bw.put(codes[i], lens[i])
    for v in q:
        if v:
            bw.put(1 if v < 0 else 0, 1)

def table_max(t):
    xlen, _, _, linbits = T[t]
    return (xlen - 1) + ((1 << linbits) - 1 if linbits else 0)

# Long band boundaries for the region split.
LONG = {44100: [0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576],
        22050: [0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576]}
SHORT3 = {44100: 12, 22050: 12}

class Granule:
    """One granule and channel: side information, scale factors, values."""
    def __init__(self, rnd, rate, bv, tables, count1, c1table=0, gg=180, block=0, mixed=0,
                 sfc=0, r0=3, r1=3, sbg=(0, 0, 0), maxmag=None):
        self.bv, self.tables, self.block, self.mixed = bv, tables, block, mixed
        self.gg, self.sfc, self.r0, self.r1, self.sbg = gg, sfc, r0, r1, sbg
        self.c1table = c1table
        self.ws = 1 if block else 0
        if self.ws:
            if block == 2 and not mixed:
                self.reg1 = SHORT3[rate] * 3
            else:
                self.reg1 = LONG[rate][8]
            self.reg2 = 576
        else:
            self.reg1 = LONG[rate][r0 + 1]
            self.reg2 = LONG[rate][r0 + r1 + 2]
        self.values = []
        for i in range(2 * bv):
            t = tables[0] if i < self.reg1 else tables[1] if i < self.reg2 else tables[2]
            m = table_max(t) if t else 0
            if maxmag is not None:
                m = min(m, maxmag)
            v = 0 if rnd.random() < 0.4 else rnd.randint(1, max(1, min(m, 6 if m < 15 else m)))
            if t == 0:
                v = 0
            v = min(v, m)
            self.values.append(-v if rnd.random() < 0.5 else v)
        self.quads = [[rnd.choice([-1, 0, 0, 1]) for _ in range(4)] for _ in range(count1)]
        self.scalefacs = []          # (value, bits) in stream order

    def main_bits(self):
        bw = Bits()
        for v, n in self.scalefacs:
            bw.put(v, n)
        vals = self.values
        for i in range(0, len(vals), 2):
            t = self.tables[0] if i < self.reg1 else self.tables[1] if i < self.reg2 else self.tables[2]
            if t:
                huff_pair(bw, t, vals[i], vals[i + 1])
        for q in self.quads:
            huff_quad(bw, 'B' if self.c1table else 'A', q)
        return bw

    def side(self, bw, mpeg1, part23):
        bw.put(part23, 12)
        bw.put(self.bv, 9)
        bw.put(self.gg, 8)
        bw.put(self.sfc, 4 if mpeg1 else 9)
        bw.put(self.ws, 1)
        if self.ws:
            bw.put(self.block, 2)
            bw.put(self.mixed, 1)
            bw.put(self.tables[0], 5)
            bw.put(self.tables[1], 5)
            for g in self.sbg:
                bw.put(g, 3)
        else:
            for t in self.tables:
                bw.put(t, 5)
            bw.put(self.r0, 4)
            bw.put(self.r1, 3)
        if mpeg1:
            bw.put(0, 1)         # preflag
        bw.put(0, 1)             # scalefac_scale
        bw.put(self.c1table, 1)

SLEN1 = [0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4]
SLEN2 = [0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3]

def sf_mpeg1(g, rnd, fixed=None):
    """MPEG-1 scale factors (no scfsi).  fixed: band -> value."""
    s1, s2 = SLEN1[g.sfc], SLEN2[g.sfc]
    out = []
    def val(key, n):
        if fixed and key in fixed:
            return fixed[key]
        return rnd.randint(0, (1 << n) - 1) if n else 0
    if g.block == 2:
        first = 0
        if g.mixed:
            for b in range(8):
                out.append((val(b, s1), s1))
            first = 3
        for b in range(first, 12):
            for w in range(3):
                n = s1 if b < 6 else s2
                out.append((val((b, w), n), n))
    else:
        for b in range(21):
            n = s1 if b < 11 else s2
            out.append((val(b, n), n))
    g.scalefacs = [(v, n) for v, n in out if n]

NR = [[[6, 5, 5, 5], [9, 9, 9, 9], [6, 9, 9, 9]], [[6, 5, 7, 3], [9, 9, 12, 6], [6, 9, 12, 6]],
      [[11, 10, 0, 0], [18, 18, 0, 0], [15, 18, 0, 0]], [[7, 7, 7, 0], [12, 12, 12, 0], [6, 15, 12, 0]],
      [[6, 6, 6, 3], [12, 9, 9, 6], [6, 12, 9, 6]], [[8, 8, 5, 0], [15, 12, 9, 0], [6, 18, 9, 0]]]

def sf_mpeg2(g, rnd, slen, table, values=None):
    block = 0 if g.block != 2 else (2 if g.mixed else 1)
    out = []
    k = 0
    for grp in range(4):
        for _ in range(NR[table][block][grp]):
            n = slen[grp]
            v = values[k] if values and k < len(values) and values[k] is not None else (rnd.randint(0, (1 << n) - 1) if n else 0)
            if n:
                out.append((v, n))
            k += 1
    g.scalefacs = out

def header(mpeg1, rate_index, bitrate_index, mode, mode_ext, mpeg25=False):
    bw = Bits()
    bw.put(0x7FF, 11)
    bw.put(0 if mpeg25 else 1, 1)
    bw.put(1 if mpeg1 else 0, 1)
    bw.put(1, 2)                 # layer III
    bw.put(1, 1)                 # no CRC
    bw.put(bitrate_index, 4)
    bw.put(rate_index, 2)
    bw.put(0, 1)                 # padding
    bw.put(0, 1)
    bw.put(mode, 2)
    bw.put(mode_ext, 2)
    bw.put(0, 4)
    return bw

def frame(mpeg1, rate, granules, mode, mode_ext):
    """granules: [gr][ch] Granule objects; scale factors already set."""
    nch = len(granules[0])
    if mpeg1:
        size = 320000 * 144 // rate
        hb = header(True, 0, 14, mode, mode_ext)
    else:
        size = 160000 * 72 // rate
        hb = header(False, 0, 14, mode, mode_ext)
    side = Bits()
    side.put(0, 9 if mpeg1 else 8)       # main_data_begin
    side.put(0, (5 if nch == 1 else 3) if mpeg1 else (1 if nch == 1 else 2))
    if mpeg1:
        for _ in range(nch):
            side.put(0, 4)               # scfsi
    main = Bits()
    for gr in granules:
        for g in gr:
            mb = g.main_bits()
            g.side(side, mpeg1, len(mb))
            main.bits += mb.bits
    data = hb.bytes() + side.bytes() + main.bytes()
    if len(data) > size:
        raise SystemExit('frame over its size: %d > %d' % (len(data), size))
    return data + bytes(size - len(data))

def write(name, frames):
    open(os.path.join(HERE, name), 'wb').write(b''.join(frames))

def intensity1():
    rnd = random.Random(11)
    frames = []
    for f in range(4):
        mode_ext = [1, 3][f % 2]
        short = f in (1, 2)
        grs = []
        for gr in range(2):
            if short:
                l = Granule(rnd, 44100, 150, [7, 9, 0], 0, block=2, sfc=13, gg=175)
                r = Granule(rnd, 44100, 9, [5, 5, 0], 0, block=2, sfc=13, gg=175)
                sf_mpeg1(l, rnd)
                fixed = {(b, w): rnd.randint(0, 7) for b in range(12) for w in range(3)}
                sf_mpeg1(r, rnd, fixed)
            else:
                l = Granule(rnd, 44100, 150, [7, 9, 5], 20, sfc=13, gg=175, r0=5, r1=4)
                r = Granule(rnd, 44100, 16, [5, 5, 5], 0, sfc=13, gg=175, r0=3, r1=2)
                sf_mpeg1(l, rnd)
                sf_mpeg1(r, rnd, {b: rnd.randint(0, 7) for b in range(21)})
            grs.append([l, r])
        frames.append(frame(True, 44100, grs, 1, mode_ext))
    write('is1.mp3', frames)

def intensity2():
    rnd = random.Random(12)
    frames = []
    for f in range(6):
        mode_ext = [1, 3][f % 2]
        sfc_r = 2 * (3 * 36 + 3 * 6 + 3) + (f // 2) % 2     # slen 3, 3, 3; intensity scale by the low bit
        l = Granule(rnd, 22050, 140, [7, 9, 5], 10, sfc=202, gg=175, r0=5, r1=4)
        r = Granule(rnd, 22050, 12, [5, 5, 5], 0, sfc=sfc_r, gg=175, r0=2, r1=2)
        sf_mpeg2(l, rnd, [2, 2, 2, 2], 0)
        sf_mpeg2(r, rnd, [3, 3, 3, 0], 3, [rnd.randint(0, 7) for _ in range(21)])
        frames.append(frame(False, 22050, [[l, r]], 1, mode_ext))
    write('is2.mp3', frames)

def mixed():
    rnd = random.Random(13)
    frames = []
    for f in range(4):
        grs = []
        for gr in range(2):
            pair = []
            for ch in range(2):
                if f in (0, 3):
                    g = Granule(rnd, 44100, 120, [7, 9, 5], 10, sfc=13, gg=175, r0=5, r1=4)
                else:
                    g = Granule(rnd, 44100, 140, [7, 9, 0], 10, block=2, mixed=1, sfc=13, gg=175, sbg=(0, 1, 2))
                sf_mpeg1(g, rnd)
                pair.append(g)
            grs.append(pair)
        frames.append(frame(True, 44100, grs, 0, 0))
    write('mixed.mp3', frames)

def bigvalues():
    rnd = random.Random(14)
    frames = []
    for f in range(2):
        grs = []
        for gr in range(2):
            pair = []
            for ch in range(2):
                if (f + gr + ch) % 2 == 0:
                    # 300 pairs: the last 24 values fall past 576 and go.
                    g = Granule(rnd, 44100, 300, [1, 1, 1], 0, sfc=5, gg=185, r0=7, r1=5, maxmag=1)
                else:
                    g = Granule(rnd, 44100, 80, [13, 16, 24], 90, c1table=1, sfc=5, gg=170, r0=6, r1=4)
                sf_mpeg1(g, rnd)
                pair.append(g)
            grs.append(pair)
        frames.append(frame(True, 44100, grs, 0, 0))
    write('bigc1b.mp3', frames)

if __name__ == '__main__':
    intensity1()
    intensity2()
    mixed()
    bigvalues()

#!/usr/bin/env python3
"""Second implementation of the DXT block encoder, for the tests.

Written apart from engine/gr/img/imgdxt.cpp, from the encoder's definition
(luma/chroma triples, the double-precision line fit, quantising c0 down and
c1 up, the single-field refinement, the two alpha encoders and the
transforms).  It encodes seeded random blocks of every block format and
writes them, with its results, as tests/engine/gr/img/dxtgolden.h; the test
GrImgDxt.EncoderMatchesSecondImplementation compares the codec with them
word for word.

Run from the source root:  python3 tools/dxtgolden.py
Python floats are IEEE doubles and every sum is formed in the same order
as the codec's (pixel order), so the line fit agrees to the bit.
"""

import os

FORMATS = {  # format: (alphaEnc, transform)
    15: (1, 0), 16: (2, 1), 17: (2, 0), 18: (3, 1), 19: (3, 0), 20: (3, 3), 21: (3, 2), 22: (3, 0),
}


def up5(a): return a * 8 + a // 4
def up6(a): return a * 4 + a // 16
def dn5(a): return (a - a // 32 + 4) >> 3
def dn6(a): return (a - a // 64 + 2) >> 2


def chans(p): return (p >> 24) & 255, (p >> 16) & 255, (p >> 8) & 255, p & 255
def pack(a, r, g, b): return (a << 24) | (r << 16) | (g << 8) | b


def triple(r, g, b):
    return (13992 * r + 47053 * g + 4748 * b,
            32897 * b - 7540 * r - 25356 * g + 8388480,
            32897 * r - 29881 * g - 3015 * b + 8388480)


def from_triple(t):
    y, cb, cr = t
    def c(v): return max(0, min(255, v >> 32))
    return (c(65536 * y + 103197 * cr - (201 * 2**32 + 0x8E600000)),
            c(65536 * y - 12272 * cb - 30688 * cr + (83 * 2**32 + 0xE8400000)),
            c(65536 * y + 121613 * cb - (237 * 2**32 + 0x86500000)))


def dist(a, b): return 2 * abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2])


def colour_palette(c0, c1):
    e = [(up5(c >> 11), up6((c >> 5) & 63), up5(c & 31)) for c in (c0, c1)]
    if c0 > c1:
        e.append(tuple((2 * e[0][k] + e[1][k] + 1) // 3 for k in range(3)))
        e.append(tuple((e[0][k] + 2 * e[1][k] + 1) // 3 for k in range(3)))
    else:
        m = tuple((e[0][k] + e[1][k] + 1) // 2 for k in range(3))
        e += [m, m]
    return e  # (r, g, b) each


def alpha_palette(a0, a1):
    p = [a0, a1]
    if a0 > a1:
        p += [((7 - k) * a0 + k * a1 + 3) // 7 for k in range(1, 7)]
    else:
        p += [((5 - k) * a0 + k * a1 + 2) // 5 for k in range(1, 5)] + [0, 255]
    return p


def encode_alpha(alphas):
    lo, hi = min(alphas), max(alphas)
    nz = [a for a in alphas if a != 0]
    nf = [a for a in alphas if a != 255]
    min_a = min(nz) if nz else 255
    max_a = max(nf) if nf else 0
    codes = []
    if max_a > min_a and (hi - lo) * 5 <= (max_a - min_a) * 7:
        a0, a1 = hi, lo
        remap = [1, 7, 6, 5, 4, 3, 2, 0]
        for a in alphas:
            codes.append(remap[((hi - lo) // 14 + a - lo) * 7 // (hi - lo)])
    else:
        e = min(min_a, 254)
        f = max(max_a, e + 1)
        a0, a1 = e, f
        for a in alphas:
            if a == 0:
                codes.append(6)
            elif a == 255:
                codes.append(7)
            else:
                codes.append([0, 2, 3, 4, 5, 1][((f - e) // 10 + a - e) * 5 // (f - e)])
    bits = sum(c << (3 * i) for i, c in enumerate(codes))
    return [a0 | (a1 << 8) | ((bits & 0xFFFF) << 16), bits >> 16]


def fit_channel(xs, vs, n, xmin, xmax):
    sx = 0.0
    sv = 0.0
    for x, v in zip(xs, vs):
        sx += float(x)
        sv += float(v)
    mean = sx / n
    sxx = 0.0
    sxv = 0.0
    for x, v in zip(xs, vs):
        d = float(x) - mean
        sxx += d * d
        sxv += d * float(v)
    s, b = 0.0, sv / n
    if sxx >= 1.0 and abs(sxv / sxx) <= 100.0:
        s = sxv / sxx
        b = (sv - s * sx) / n
    def at(x):
        v = s * float(x) + b
        v = min(max(v, 0.0), 4294967295.0)
        return int(v)
    return at(xmin), at(xmax)


def encode_colour(px, threshold):
    cons = [chans(p)[0] >= threshold for p in px]
    n = sum(cons)
    transparent = n < 16
    if n == 0:
        _, r, g, b = chans(px[0])
        q = dn5(r) << 11 | dn6(g) << 5 | dn5(b)
        return [(q - 1) | (q << 16) if q else 1 << 16, 0xFFFFFFFF]
    tri = [triple(*chans(p)[1:]) if c else None for p, c in zip(px, cons)]
    ts = [t for t in tri if t is not None]
    mn = [min(t[k] for t in ts) for k in range(3)]
    mx = [max(t[k] for t in ts) for k in range(3)]
    dy, dcb, dcr = 2 * (mx[0] - mn[0]), mx[1] - mn[1], mx[2] - mn[2]
    axis = 0
    if dy < dcb:
        axis = 1
    if max(dy, dcb) < dcr:
        axis = 2
    p0, p1 = [0, 0, 0], [0, 0, 0]
    p0[axis], p1[axis] = mn[axis], mx[axis]
    for ch in range(3):
        if ch != axis:
            p0[ch], p1[ch] = fit_channel([t[axis] for t in ts], [t[ch] for t in ts], n, mn[axis], mx[axis])
    r0, g0, b0 = from_triple(p0)
    r1, g1, b1 = from_triple(p1)
    c0 = (31 * r0 // 255) << 11 | (63 * g0 // 255) << 5 | (31 * b0 // 255)
    c1 = ((31 * r1 + 254) // 255) << 11 | ((63 * g1 + 254) // 255) << 5 | ((31 * b1 + 254) // 255)
    if c0 == c1:
        if (c1 & 31) == 31:
            c0 -= 1
        else:
            c1 += 1
    if (c0 < c1) != transparent:
        c0, c1 = c1, c0

    def evaluate(e):
        pal = colour_palette(e[0], e[1])[: 3 if transparent else 4]
        pt = [triple(*c) for c in pal]
        err, idx, sums = 0, 0, [0, 0, 0]
        for i, p in enumerate(px):
            k = 3
            if cons[i]:
                ds = [dist(tri[i], q) for q in pt]
                k = ds.index(min(ds))
                err += ds[k]
                _, r, g, b = chans(p)
                sums[0] += b - pal[k][2]
                sums[1] += g - pal[k][1]
                sums[2] += r - pal[k][0]
            idx |= k << (2 * i)
        return err, idx, sums

    cand = [c0, c1]
    kept, kept_err, kept_idx, kept_sums = None, 2**32 - 1, 0, None
    m = 0
    shifts, masks = [0, 5, 11], [31, 63, 31]
    while True:
        err, idx, sums = evaluate(cand)
        if err < kept_err:
            kept, kept_err, kept_idx, kept_sums = list(cand), err, idx, sums
            if err < n * 524288:
                break
            if m > 0:
                m -= 1
        if m // 2 == 3:
            break
        ch, which = m // 2, m % 2
        cand = list(kept)
        f = (cand[which] >> shifts[ch]) & masks[ch]
        f = (f + 1 if kept_sums[ch] >= 1 else f - 1) & masks[ch]
        cand[which] = (cand[which] & ~(masks[ch] << shifts[ch])) | (f << shifts[ch])
        if (cand[0] < cand[1]) != transparent:
            cand.reverse()
        m += 1
    return [kept[0] | (kept[1] << 16), kept_idx]


def encode_block(pixels, alpha_enc, transform):
    px = list(pixels)
    words = []
    if transform == 2:
        px = [pack(max(chans(p)[1:]), *chans(p)[1:]) for p in px]
    if alpha_enc == 2:
        bits = sum(((15 * chans(p)[0] + 128) // 255) << (4 * i) for i, p in enumerate(px))
        words = [bits & 0xFFFFFFFF, bits >> 32]
    elif alpha_enc == 3:
        words = encode_alpha([chans(p)[0] for p in px])
    if transform == 3:
        return words
    if transform != 0:
        if alpha_enc == 2:
            bits = words[0] | (words[1] << 32)
            stored = [17 * ((bits >> (4 * i)) & 15) for i in range(16)]
            px = [pack(stored[i], *chans(p)[1:]) for i, p in enumerate(px)]
        elif alpha_enc == 3:
            pal = alpha_palette(words[0] & 255, (words[0] >> 8) & 255)
            codes = (words[0] >> 16) | (words[1] << 16)
            px = [pack(pal[(codes >> (3 * i)) & 7], *chans(p)[1:]) for i, p in enumerate(px)]
        out = []
        for p in px:
            a, r, g, b = chans(p)
            cs = []
            for c in (r, g, b):
                if transform == 1:
                    cs.append((c * a + 128) // 255)
                elif a == 0:
                    cs.append(0)
                else:
                    cs.append(min(255, (255 * c + a // 2) // a))
            out.append(pack(a, *cs))
        px = out
    return words + encode_colour(px, 128 if alpha_enc == 1 else 0)


def main():
    seed = 20261214
    def rnd():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        return seed >> 8
    cases = []
    for fmt, (ae, tr) in FORMATS.items():
        for n in range(48):
            kind = n % 4
            base = rnd() | (rnd() << 24)
            step = rnd() & 0x0F0F0F0F
            px = []
            for i in range(16):
                if kind == 0:
                    p = (rnd() << 8 | rnd()) & 0xFFFFFFFF
                elif kind == 1:
                    p = (base + step * i) & 0xFFFFFFFF
                elif kind == 2:
                    p = base if (i & 5) else base ^ 0x00C04080
                else:
                    p = (base & 0x00FFFFFF) | (((i * 17 + n) & 255) << 24)
                px.append(p & 0xFFFFFFFF)
            words = encode_block(px, ae, tr)
            cases.append((fmt, px, words))
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "tests", "engine", "gr", "img", "dxtgolden.h")
    with open(path, "w") as f:
        f.write("// Generated by tools/dxtgolden.py: blocks encoded by a second implementation\n")
        f.write("// of the block encoder, written apart from the codec.  Do not edit.\n")
        f.write("#pragma once\n#include <stdint.h>\n\n")
        f.write("struct DxtGoldenCase {\n    unsigned format;\n    uint32_t pixels[16];\n"
                "    unsigned count;\n    uint32_t words[4];\n};\n\n")
        f.write("static const DxtGoldenCase kDxtGolden[] = {\n")
        for fmt, px, words in cases:
            w = words + [0] * (4 - len(words))
            f.write("    {%d, {%s}, %d, {%s}},\n" % (
                fmt, ", ".join("0x%08X" % p for p in px), len(words), ", ".join("0x%08X" % x for x in w)))
        f.write("};\n")


if __name__ == "__main__":
    main()

// Seeded DXT encoder inputs shared by the recorded-vector test, the tool
// that recorded the vectors (tools/dxtvectors) and the DXT benchmark: block
// generators regenerated from a seed (random, gradients, flat, two-colour,
// near-flat noise, few colours, extreme channels, grey ramps, each under one
// of the alpha patterns that matter: opaque, all transparent, around the
// 1-bit threshold, 0/255 masks, single holes, ramps, one value), the codec
// settings they are encoded with, the digest of encoded words, and the
// benchmark's 1024 x 1024 image.
#pragma once
#include <stdint.h>

#include <vector>

struct DxtSeededSetting {
    unsigned alphaEnc;
    unsigned transform;
    unsigned blocks;    // seeded blocks encoded with this setting
    unsigned recorded;  // of which the first ones are recorded word by word
};

// DXT1 (transparent blocks three-colour), opaque DXT1 (always four-colour),
// opaque premultiplied DXT1, DXT2, DXT3, DXT4, DXT5, DXTA, DXTL.
static const DxtSeededSetting kDxtSeededSettings[] = {
    {1, 0, 131072, 512}, {0, 0, 65536, 512}, {0, 1, 16384, 128}, {2, 1, 16384, 128}, {2, 0, 16384, 128},
    {3, 1, 16384, 128},  {3, 0, 131072, 512}, {3, 3, 16384, 128}, {3, 2, 16384, 128},
};
enum : unsigned {
    DXT_SEEDED_SETTINGS = sizeof kDxtSeededSettings / sizeof kDxtSeededSettings[0],
    DXT_SEEDED_GROUP = 512,  // blocks per recorded digest
};

// 64-bit FNV-1a over encoded words (little-endian bytes).
struct DxtDigest {
    uint64_t h = 0xCBF29CE484222325ull;
    void Add(uint32_t w) {
        for (unsigned i = 0; i < 4; ++i) {
            h ^= (w >> (8 * i)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    }
};

struct DxtSeededRng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 15);
    }
    unsigned Below(unsigned n) { return (unsigned)(((uint64_t)Next() * n) >> 32); }
};

inline unsigned DxtSeededClamp(int v) {
    return v < 0 ? 0u : v > 255 ? 255u : (unsigned)v;
}

// The 16 pixels (ARGB 8888) of seeded block `index` of setting `setting`.
inline void DxtSeededBlock(uint32_t* px, unsigned setting, unsigned index) {
    uint32_t seed = (setting + 1) * 0x9E3779B9u ^ index * 0x85EBCA6Bu;
    seed ^= seed >> 16;
    seed *= 0x7FEB352Du;
    seed ^= seed >> 15;
    seed *= 0x846CA68Bu;
    seed ^= seed >> 16;
    DxtSeededRng rng{seed};
    const unsigned kind = index % 8;
    unsigned rgb[16][3];
    switch (kind) {
    case 0:  // random
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = rng.Next() & 255;
        break;
    case 1: {  // gradient
        int base[3], dx[3], dy[3];
        const int span = 1 << rng.Below(7);
        for (unsigned c = 0; c < 3; ++c) {
            base[c] = (int)(rng.Next() & 255);
            dx[c] = (int)rng.Below(2 * span + 1) - span;
            dy[c] = (int)rng.Below(2 * span + 1) - span;
        }
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = DxtSeededClamp(base[c] + dx[c] * (int)(i % 4) + dy[c] * (int)(i / 4));
        break;
    }
    case 2: {  // flat
        const uint32_t v = rng.Next();
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = (v >> (8 * c)) & 255;
        break;
    }
    case 3: {  // two colours
        const uint32_t a = rng.Next(), b = rng.Next(), mask = rng.Next();
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = (((mask >> i) & 1 ? a : b) >> (8 * c)) & 255;
        break;
    }
    case 4: {  // near-flat noise
        const uint32_t v = rng.Next();
        const int amp = 1 + (int)rng.Below(12);
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = DxtSeededClamp((int)((v >> (8 * c)) & 255) + (int)rng.Below(2 * amp + 1) - amp);
        break;
    }
    case 5: {  // three or four colours
        uint32_t pal[4];
        for (uint32_t& p : pal)
            p = rng.Next();
        const unsigned k = 3 + (rng.Next() & 1);
        for (unsigned i = 0; i < 16; ++i) {
            const uint32_t p = pal[rng.Below(k)];
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = (p >> (8 * c)) & 255;
        }
        break;
    }
    case 6: {  // extreme channels: 0, 255, exact 565 levels and their neighbours
        static const unsigned kVals[] = {0, 255, 8, 247, 132, 123, 4, 251, 128, 127, 1, 254};
        const bool flat = rng.Next() & 1;
        unsigned first[3];
        for (unsigned c = 0; c < 3; ++c)
            first[c] = kVals[rng.Below(12)];
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = flat ? first[c] : kVals[rng.Below(12)];
        break;
    }
    default: {  // grey ramp with a random tint
        const int base = (int)(rng.Next() & 255), step = (int)rng.Below(33) - 16;
        const int tint[3] = {(int)rng.Below(9) - 4, (int)rng.Below(9) - 4, (int)rng.Below(9) - 4};
        for (unsigned i = 0; i < 16; ++i)
            for (unsigned c = 0; c < 3; ++c)
                rgb[i][c] = DxtSeededClamp(base + step * (int)i + tint[c]);
        break;
    }
    }
    unsigned alpha[16];
    const unsigned pattern = rng.Below(10);
    const unsigned v = rng.Next() & 255;
    for (unsigned i = 0; i < 16; ++i) {
        static const unsigned kEdges[] = {0, 1, 127, 128, 254, 255};
        switch (pattern) {
        case 0: case 1: alpha[i] = 255; break;                                 // opaque
        case 2: alpha[i] = rng.Next() & 255; break;                            // random
        case 3: alpha[i] = (rng.Next() & 1) ? 255 : 0; break;                  // 0/255 mask
        case 4: alpha[i] = (rng.Next() & 1) ? 128 : 127; break;                // at the 1-bit threshold
        case 5: alpha[i] = kEdges[rng.Below(6)]; break;                        // edge values
        case 6: alpha[i] = i == v % 16 ? v % 128 : 255; break;                 // one hole
        case 7: alpha[i] = DxtSeededClamp((int)v + (int)(i * 17) - 128); break;  // ramp
        case 8: alpha[i] = v < 64 ? 0 : v < 128 ? v : v < 192 ? 255 : 100; break;  // one value
        default: alpha[i] = v < 128 ? rng.Next() & 127 : 128 + (rng.Next() & 127); break;  // one side
        }
    }
    for (unsigned i = 0; i < 16; ++i)
        px[i] = (uint32_t)alpha[i] << 24 | rgb[i][0] << 16 | rgb[i][1] << 8 | rgb[i][2];
}

// The benchmark's image: four quadrants of colour gradients, noise, flat
// areas with edges, and an alpha ramp over a gradient.
enum : unsigned { DXT_BENCH_SIDE = 1024 };

inline std::vector<uint32_t> DxtBenchImage() {
    const unsigned side = DXT_BENCH_SIDE;
    std::vector<uint32_t> px(side * side);
    uint32_t seed = 1;
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const unsigned q = (y >= side / 2) * 2 + (x >= side / 2);
            uint32_t p;
            switch (q) {
            case 0: p = 0xFF000000 | (x & 255) << 16 | (y & 255) << 8 | ((x + y) & 255); break;
            case 1: p = 0xFF000000 | (seed & 0xFFFFFF); break;
            case 2: p = ((x / 24 + y / 40) & 1) ? 0xFF3060A0 : 0xFFE0C020; break;
            default: p = (uint32_t)((x * 7 + y) & 255) << 24 | (y & 255) << 16 | 0x8000 | (x & 255); break;
            }
            px[y * side + x] = p;
        }
    }
    return px;
}

// Block b of the benchmark image, blocks in rows.
inline void DxtBenchBlock(const std::vector<uint32_t>& img, unsigned b, uint32_t* px) {
    const unsigned side = DXT_BENCH_SIDE;
    const unsigned bx = b % (side / 4), by = b / (side / 4);
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            px[4 * y + x] = img[(by * 4 + y) * side + bx * 4 + x];
}

// Reference decoder of the eight block formats for the tests, written from
// the block layouts alone: nothing here comes from the codec.  Each block is
// read byte by byte; palettes are computed channel by channel.
#pragma once
#include <stdint.h>
#include <stdlib.h>

inline unsigned DxtRefWiden(unsigned v, unsigned bits) {
    return bits == 5 ? (v << 3) | (v >> 2) : (v << 2) | (v >> 4);
}

// Palette of the colour block at p (alpha 255 / 0 when oneBit, else 0).
inline void DxtRefColorPalette(uint32_t* pal, const uint8_t* p, bool oneBit) {
    const unsigned e[2] = {p[0] | (unsigned)p[1] << 8, p[2] | (unsigned)p[3] << 8};
    unsigned ch[4][3];
    for (int k = 0; k < 2; ++k) {
        ch[k][0] = DxtRefWiden(e[k] >> 11, 5);
        ch[k][1] = DxtRefWiden((e[k] >> 5) & 0x3F, 6);
        ch[k][2] = DxtRefWiden(e[k] & 0x1F, 5);
    }
    const bool four = e[0] > e[1];
    for (int c = 0; c < 3; ++c) {
        if (four) {
            ch[2][c] = (2 * ch[0][c] + ch[1][c] + 1) / 3;
            ch[3][c] = (ch[0][c] + 2 * ch[1][c] + 1) / 3;
        } else {
            ch[2][c] = ch[3][c] = (ch[0][c] + ch[1][c] + 1) / 2;
        }
    }
    for (int k = 0; k < 4; ++k) {
        unsigned a = oneBit ? 255 : 0;
        if (oneBit && !four && k == 3)
            a = 0;
        pal[k] = a << 24 | ch[k][0] << 16 | ch[k][1] << 8 | ch[k][2];
    }
}

inline unsigned DxtRefAlpha(const uint8_t* p, unsigned i) {
    const unsigned a0 = p[0], a1 = p[1];
    const unsigned bit = 16 + 3 * i;
    unsigned code = 0;
    for (unsigned b = 0; b < 3; ++b)
        code |= ((p[(bit + b) / 8] >> ((bit + b) % 8)) & 1u) << b;
    if (code == 0)
        return a0;
    if (code == 1)
        return a1;
    if (a0 > a1)
        return ((8 - code) * a0 + (code - 1) * a1 + 3) / 7;
    if (code == 6)
        return 0;
    if (code == 7)
        return 255;
    return ((6 - code) * a0 + (code - 1) * a1 + 2) / 5;
}

// Decodes one block of format 15 (DXT1) to 22 (DXTN) as the codec's own
// decoder does (DXTA: colour 0; DXTN: the stored channels unchanged).
inline void DxtRefDecode(uint32_t* out, const uint8_t* block, unsigned format) {
    const bool oneBit = format == 15;
    const uint8_t* colour = oneBit ? block : block + 8;
    uint32_t pal[4] = {0, 0, 0, 0};
    if (format != 20)
        DxtRefColorPalette(pal, colour, oneBit);
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned index = format == 20 ? 0 : (colour[4 + i / 4] >> (2 * (i % 4))) & 3;
        uint32_t px = pal[index];
        unsigned a = px >> 24;
        if (format == 16 || format == 17)
            a = 17 * ((block[i / 2] >> (4 * (i % 2))) & 15);
        else if (format >= 18)
            a = DxtRefAlpha(block, i);
        unsigned c[3] = {(px >> 16) & 255, (px >> 8) & 255, px & 255};
        if ((format == 16 || format == 18) && a) {
            for (auto& v : c) {
                v = (v * 255 + a / 2) / a;
                v = v > 255 ? 255 : v;
            }
        } else if (format == 21) {
            for (auto& v : c)
                v = (v * a + 128) / 255;
            a = 255;
        }
        out[i] = a << 24 | c[0] << 16 | c[1] << 8 | c[2];
    }
}

// The codec's colour distance, from its luma/chroma weights.
inline uint32_t DxtRefDistance(uint32_t p, uint32_t q) {
    auto tri = [](uint32_t c, int64_t* t) {
        const int64_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        t[0] = 13992 * r + 47053 * g + 4748 * b;
        t[1] = 32897 * b - 7540 * r - 25356 * g + 8388480;
        t[2] = 32897 * r - 29881 * g - 3015 * b + 8388480;
    };
    int64_t a[3], b[3];
    tri(p, a);
    tri(q, b);
    return (uint32_t)(2 * llabs(a[0] - b[0]) + llabs(a[1] - b[1]) + llabs(a[2] - b[2]));
}

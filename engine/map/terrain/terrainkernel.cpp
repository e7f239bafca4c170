// Compressed-block kernels of terrain texturing: tile layers laid over each
// other into one DXT1 block, 2 x 2 groups of DXT1 blocks reduced into one,
// and 4 x 4 intensities encoded as one DXT5 block with their 2 x 2
// reduction.  They work on the blocks directly, one at a time, with their
// own DXT1 encoder (endpoints by the key b + 5 g + 3 r, positions by a
// range table), so the same place always gets the same bytes.  The
// working texels are module scratch: one caller at a time, on the terrain
// work's thread.
#include <string.h>

#include "engine/map/terrain/terrainint.h"

namespace {

// The largest key is 31 + 5 * 63 + 3 * 31 = 439, so 440 entries cover each possible key
// difference.
enum : unsigned { KERNEL_KEY_RANGE = 440 };

struct KernelTables {
    uint16_t rangeScale[KERNEL_KEY_RANGE];
    uint16_t rangeBias[KERNEL_KEY_RANGE];
    // 7 * 65536 / range in 16.16 fixed point, turning an intensity offset into one of eight steps.
    uint32_t alphaScale[256];
    KernelTables() {
        rangeScale[0] = 1;
        rangeBias[0] = 32768;
        for (unsigned i = 1; i < KERNEL_KEY_RANGE; ++i) {
            // 3 * 65536 / range, which maps a key offset to positions 0 to 3. Ranges 1 to 3 would
            // not fit in 16 bits, hence the cap.
            const unsigned s = 196608 / i;
            rangeScale[i] = (uint16_t)(s < 65535 ? s : 65535);
            // Adds about half a step before the shift, so positions round to nearest. For range
            // 100 the scale is 1966 and the bias 16: offset 17 gives 0, offset 18 gives 1.
            rangeBias[i] = (uint16_t)(32768 / rangeScale[i]);
        }
        alphaScale[0] = 0;
        for (unsigned i = 1; i < 256; ++i)
            alphaScale[i] = 458752 / i;
    }
};
// Filled during static initialisation, so the kernels must not run from the initialisers of other
// files' statics.
const KernelTables s_tables;

// Working texels: blue, green and red planes of 5/6/5-bit values, texel
// (x, y) at entry 4 x + y.
uint16_t s_planes[3][16];

uint16_t Load16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
uint32_t KernelLoad32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void Store16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void Store32(uint8_t* p, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

// The four-colour palette of a colour block: [entry][b, g, r].
void Palette(const uint8_t* colour, uint16_t pal[4][3]) {
    // The endpoints are not compared, so a block is read in four-colour mode whatever their order.
    const uint16_t c0 = Load16(colour), c1 = Load16(colour + 2);
    const uint16_t p0[3] = {(uint16_t)(c0 & 31), (uint16_t)(c0 >> 5 & 63), (uint16_t)(c0 >> 11)};
    const uint16_t p1[3] = {(uint16_t)(c1 & 31), (uint16_t)(c1 >> 5 & 63), (uint16_t)(c1 >> 11)};
    for (unsigned c = 0; c < 3; ++c) {
        pal[0][c] = p0[c];
        pal[1][c] = p1[c];
        pal[2][c] = (uint16_t)((2 * p0[c] + p1[c] + 1) / 3);
        pal[3][c] = (uint16_t)((p0[c] + 2 * p1[c] + 1) / 3);
    }
}

// The palette colour of texel (x, y) of a colour block.
unsigned TexelIndex(const uint8_t* colour, unsigned x, unsigned y) {
    return KernelLoad32(colour + 4) >> (2 * (4 * y + x)) & 3;
}

// Tests the eight alpha bytes that precede the colour block in a 16-byte layer.
bool AlphaAll(const uint8_t* block, uint8_t value) {
    for (unsigned i = 0; i < 8; ++i)
        if (block[i] != value)
            return false;
    return true;
}

// Encodes whatever s_planes holds, so the caller must fill all 16 texels first. The darkest and
// brightest keys supply the endpoints, and the other texels are placed between them by key alone.
void EncodeDxt1(uint8_t* out) {
    unsigned key[16];
    unsigned minT = 0, maxT = 0;
    for (unsigned t = 0; t < 16; ++t) {
        key[t] = s_planes[0][t] + 5u * s_planes[1][t] + 3u * s_planes[2][t];
        if (key[t] < key[minT])
            minT = t;
        if (key[t] >= key[maxT])
            maxT = t;
    }
    const unsigned range = key[maxT] - key[minT];
    auto rgb565 = [](unsigned t) {
        return (uint16_t)(s_planes[2][t] << 11 | s_planes[1][t] << 5 | s_planes[0][t]);
    };
    const uint16_t j = rgb565(minT), k = rgb565(maxT);
    const bool ordered = j >= k;
    // The larger value goes first because DXT1 selects its four-colour mode by c0 > c1. Equal
    // endpoints occur only with range 0, where index 0 alone is used.
    Store16(out, ordered ? j : k);
    Store16(out + 2, ordered ? k : j);
    // Positions run from minimum to maximum key, but DXT1 numbers the endpoints 0 and 1 and the
    // blends 2 and 3. The swapped table is the same walk from the other end.
    static const uint8_t kOrdered[4] = {0, 2, 3, 1}, kSwapped[4] = {1, 3, 2, 0};
    const uint8_t* map = ordered ? kOrdered : kSwapped;
    uint32_t indices = 0;
    for (unsigned x = 0; x < 4; ++x)
        for (unsigned y = 0; y < 4; ++y) {
            const unsigned t = 4 * x + y;
            unsigned pos = 0;
            // Below a range of 7 the block becomes flat: each texel keeps position 0, the colour
            // of the minimum key.
            if (range >= 7)
                pos = (key[t] - key[minT] + s_tables.rangeBias[range]) * s_tables.rangeScale[range] >> 16;
            indices |= (uint32_t)map[pos & 3] << (2 * (4 * y + x));
        }
    Store32(out + 4, indices);
}

}  // namespace

// Layers run from bottom to top, 16 bytes each: 4-bit alphas, then a colour block. At least one is
// required, and the bottom one's alpha is ignored.
void TerrainBlendLayers(const uint8_t* const* layers, unsigned count, uint8_t* out) {
    uint16_t pal[4][3];
    const uint8_t* base = layers[0] + 8;
    Palette(base, pal);
    for (unsigned x = 0; x < 4; ++x)
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned c = 0; c < 3; ++c)
                s_planes[c][4 * x + y] = pal[TexelIndex(base, x, y)][c];
    for (unsigned l = 1; l < count; ++l) {
        const uint8_t* layer = layers[l];
        if (AlphaAll(layer, 0))
            continue;
        Palette(layer + 8, pal);
        for (unsigned x = 0; x < 4; ++x)
            for (unsigned y = 0; y < 4; ++y) {
                // Alphas are stored row by row, whereas the planes are indexed column by column.
                const unsigned bit = 4 * (4 * y + x);
                const unsigned a = layer[bit >> 3] >> (bit & 7) & 15;
                // Widens 0..15 to 0..255 exactly, as 17 * 15 = 255.
                const unsigned alpha = 17 * a;
                const unsigned index = TexelIndex(layer + 8, x, y);
                for (unsigned c = 0; c < 3; ++c) {
                    uint16_t& v = s_planes[c][4 * x + y];
                    // Multiplying by 258 and shifting by 16 stands in for dividing by 255. A
                    // factor of 257 would lose one level even between equal colours, since 255 *
                    // 257 is 65535; with 258, 63 over 63 stays 63.
                    v = (uint16_t)((alpha * pal[index][c] + (255 - alpha) * v) * 258 >> 16);
                }
            }
    }
    EncodeDxt1(out);
}

void TerrainReduceBlocks(const uint8_t* topLeft, unsigned pitchInBlocks, uint8_t* out) {
    const uint8_t* blocks[4] = {topLeft, topLeft + 8, topLeft + 8 * pitchInBlocks, topLeft + 8 * pitchInBlocks + 8};
    uint16_t pal[4][4][3];
    for (unsigned b = 0; b < 4; ++b)
        Palette(blocks[b], pal[b]);
    for (unsigned X = 0; X < 4; ++X)
        for (unsigned Y = 0; Y < 4; ++Y) {
            const unsigned b = (X >= 2 ? 1 : 0) + (Y >= 2 ? 2 : 0);
            // Output texel (3, 1) takes block 1, the top right, and averages its texels (2, 2) to
            // (3, 3).
            const unsigned sx = 2 * X & 3, sy = 2 * Y & 3;
            for (unsigned c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (unsigned d = 0; d < 4; ++d)
                    sum += pal[b][TexelIndex(blocks[b], sx + (d & 1), sy + (d >> 1))][c];
                s_planes[c][4 * X + Y] = (uint16_t)(sum / 4);
            }
        }
    EncodeDxt1(out);
}

// Both rows and half are addressed with the same pitch. The source is copied first, so writing
// half cannot alter the values encoded afterwards.
void TerrainEncodeIntensityBlock(const uint8_t* rows, unsigned pitch, uint32_t colourWord, uint8_t* out,
                                 uint8_t* half) {
    uint8_t v[16];
    for (unsigned y = 0; y < 4; ++y)
        memcpy(v + 4 * y, rows + y * pitch, 4);
    for (unsigned hy = 0; hy < 2; ++hy)
        for (unsigned hx = 0; hx < 2; ++hx) {
            const unsigned at = 8 * hy + 2 * hx;
            half[hy * pitch + hx] = (uint8_t)((v[at] + v[at + 1] + v[at + 4] + v[at + 5]) >> 2);
        }
    unsigned lo = 255, hi = 0;
    for (uint8_t b : v) {
        lo = b < lo ? b : lo;
        hi = b > hi ? b : hi;
    }
    // Alpha stores the inverted intensity. Since lo <= hi, the first endpoint is never the
    // smaller; when they differ, DXT5 uses its eight-value mode.
    out[0] = (uint8_t)(255 - lo);
    out[1] = (uint8_t)(255 - hi);
    const uint32_t scale = s_tables.alphaScale[hi - lo];
    static const uint8_t kAlphaIndex[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    uint64_t bits = 0;
    for (unsigned t = 0; t < 16; ++t) {
        // With lo 50 and hi 120 the scale is 6553, so intensity 80 rounds to step 3 and gets index
        // 4, which decodes to alpha 175 = 255 - 80. A uniform block has scale 0 and index 0
        // throughout.
        const unsigned p = (unsigned)((scale * v[t] + 32768 - lo * scale) >> 16);
        bits |= (uint64_t)kAlphaIndex[p & 7] << (3 * t);
    }
    for (unsigned i = 0; i < 6; ++i)
        out[2 + i] = (uint8_t)(bits >> (8 * i));
    Store32(out + 8, colourWord);
    // Zero indices give each texel the first colour endpoint, the low half of colourWord.
    Store32(out + 12, 0);
}

// Copies a colour block unchanged where one layer alone decides the result, avoiding the loss of
// re-encoding. All three layer pointers must be readable, as the alphas of b and c are tested
// first.
void TerrainBlendBlock(const uint8_t* const layers[3], uint8_t* out) {
    const uint8_t *a = layers[0], *b = layers[1], *c = layers[2];
    const bool bOpaque = AlphaAll(b, 0xFF);
    if (AlphaAll(c, 0xFF)) {
        memcpy(out, c + 8, 8);
    } else if (AlphaAll(c, 0)) {
        if (bOpaque)
            memcpy(out, b + 8, 8);
        else if (AlphaAll(b, 0))
            memcpy(out, a + 8, 8);
        else
            TerrainBlendLayers(layers, 2, out);
    } else if (bOpaque) {
        // An opaque b hides a, so b can serve as the base, whose alpha is not read.
        TerrainBlendLayers(layers + 1, 2, out);
    } else {
        TerrainBlendLayers(layers, 3, out);
    }
}

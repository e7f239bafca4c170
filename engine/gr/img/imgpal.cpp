// Inverse palettes.
//
// The search runs on a coarse grid of overlapping cells over the RGB cube:
// each channel is cut into 15 ranges of 32 values (range k holds 16k to
// 16k + 31, centre 16k + 16), and a cell (one range per channel) lists the
// opaque entries (alpha 128 or more) whose colour lies in it.  A cell that
// no entry falls into receives the one entry nearest its centre, the later
// entry on equal distances.  Each RGB 565 colour, widened to 8 bits per
// channel, is then matched only against the list of the cell whose centre
// is nearest it, the lower palette index winning on equal distances.  The
// result is approximate by design (a colour near black can go to white when
// its cell holds no dark entry), and files and callers depend on exactly
// this table.  Distances are plain sums of squared channel differences.
//
// A palette without any opaque entry has nothing to choose from: every
// colour then maps to the transparent entry.
#include "engine/gr/img/imgpal.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgprec.h"

namespace {

enum : unsigned {
    RANGES = 15,
    CELLS = RANGES * RANGES * RANGES,
    ENTRY_CELLS = 8,
    POOL_NODES = 256 * ENTRY_CELLS + CELLS,
    NO_NODE = 0xFFFF,
};

struct Node {
    uint16_t next;
    uint8_t entry;
};

// Scratch of one build; the lists are pushed at their fronts.
struct Grid {
    uint16_t head[CELLS];
    Node nodes[POOL_NODES];
    unsigned used;
};

bool Opaque(uint32_t color) {
    return (color >> 24) >= 128;
}

unsigned Channel(uint32_t color, unsigned shift) {
    return (color >> shift) & 0xFF;
}

unsigned PalDistance(uint32_t color, unsigned r, unsigned g, unsigned b) {
    int dr = (int)Channel(color, 16) - (int)r;
    int dg = (int)Channel(color, 8) - (int)g;
    int db = (int)Channel(color, 0) - (int)b;
    return (unsigned)(dr * dr + dg * dg + db * db);
}

void Push(Grid* grid, unsigned cell, unsigned entry) {
    if (!(grid->used < POOL_NODES)) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return;
    }
    Node& node = grid->nodes[grid->used];
    node.next = grid->head[cell];
    node.entry = (uint8_t)entry;
    grid->head[cell] = (uint16_t)grid->used++;
}

// The ranges that hold a channel value: one below 16 and from 240 up, two
// adjacent ones otherwise.
void Ranges(unsigned v, unsigned* lo, unsigned* hi) {
    *lo = v / 16 - (v > 15 ? 1 : 0);
    *hi = v / 16 - (v >= 240 ? 1 : 0);
}

// The range whose centre is nearest a channel value.
unsigned NearestRange(unsigned c) {
    return (c + 8) / 16 - (c > 7 ? 1 : 0) - (c > 247 ? 1 : 0);
}

} // namespace

uint8_t* ImgPalCreateInverse(const uint32_t* palette) {
    uint8_t* inverse = static_cast<uint8_t*>(MemAlloc(IMG_PAL_INVERSE_BYTES, 0, __FILE__, __LINE__));
    if (!inverse)
        return nullptr;

    // The entry for transparent pixels: the first of least alpha.
    unsigned transparent = 0;
    for (unsigned i = 1; i < 256; ++i) {
        if ((palette[i] >> 24) < (palette[transparent] >> 24))
            transparent = i;
    }
    inverse[IMG_PAL_INVERSE_TRANSPARENT] = (uint8_t)transparent;

    bool anyOpaque = false;
    for (unsigned i = 0; i < 256 && !anyOpaque; ++i)
        anyOpaque = Opaque(palette[i]);
    if (!anyOpaque) {
        MemSet(inverse, (uint8_t)transparent, 0x10000);
        return inverse;
    }

    Grid* grid = static_cast<Grid*>(MemAlloc(sizeof(Grid), 0, __FILE__, __LINE__));
    if (!grid) {
        MemFree(inverse);
        return nullptr;
    }
    for (unsigned c = 0; c < CELLS; ++c)
        grid->head[c] = NO_NODE;
    grid->used = 0;

    // Every opaque entry enters the cells of its channel ranges.
    for (unsigned i = 0; i < 256; ++i) {
        uint32_t color = palette[i];
        if (!Opaque(color))
            continue;
        unsigned rLo, rHi, gLo, gHi, bLo, bHi;
        Ranges(Channel(color, 16), &rLo, &rHi);
        Ranges(Channel(color, 8), &gLo, &gHi);
        Ranges(Channel(color, 0), &bLo, &bHi);
        for (unsigned r = rLo; r <= rHi; ++r)
            for (unsigned g = gLo; g <= gHi; ++g)
                for (unsigned b = bLo; b <= bHi; ++b)
                    Push(grid, (r * RANGES + g) * RANGES + b, i);
    }

    // Empty cells get the entry nearest their centre, the later one on ties.
    for (unsigned cell = CELLS; cell-- > 0;) {
        if (grid->head[cell] != NO_NODE)
            continue;
        unsigned r = 16 * (cell / (RANGES * RANGES)) + 16;
        unsigned g = 16 * (cell / RANGES % RANGES) + 16;
        unsigned b = 16 * (cell % RANGES) + 16;
        unsigned best = 256, bestDistance = 0;
        for (unsigned i = 0; i < 256; ++i) {
            if (!Opaque(palette[i]))
                continue;
            unsigned d = PalDistance(palette[i], r, g, b);
            if (best == 256 || d <= bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        Push(grid, cell, best);
    }

    // Each colour against its cell's list; the lists run in reverse palette
    // order and the entry met later wins a tie, so the lower index does.
    for (unsigned v = 0; v < 0x10000; ++v) {
        unsigned r = EQ_UP(8, 5, v >> 11);
        unsigned g = EQ_UP(8, 6, (v >> 5) & 0x3F);
        unsigned b = EQ_UP(8, 5, v & 0x1F);
        unsigned cell = (NearestRange(r) * RANGES + NearestRange(g)) * RANGES + NearestRange(b);
        unsigned best = 0, bestDistance = ~0u;
        for (unsigned n = grid->head[cell]; n != NO_NODE; n = grid->nodes[n].next) {
            unsigned entry = grid->nodes[n].entry;
            unsigned d = PalDistance(palette[entry], r, g, b);
            if (d <= bestDistance) {
                best = entry;
                bestDistance = d;
            }
        }
        inverse[v] = (uint8_t)best;
    }

    MemFree(grid);
    return inverse;
}

void ImgPalFreeInverse(uint8_t* inverse) {
    if (!inverse) {
        AssertFail("inverse", __FILE__, __LINE__);
        return;
    }
    MemFree(inverse);
}

bool ImgPalHasAlpha(const uint32_t* palette) {
    for (unsigned i = 0; i < 256; ++i) {
        if ((palette[i] >> 24) != 255)
            return true;
    }
    return false;
}

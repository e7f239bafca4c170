// Flips: the routine registry.  The table is a function-local static, so it
// exists before the first entry of any file registers.
#include "engine/gr/img/imgflip.h"
#include "base/rtl/mathutil.h"
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"

namespace {

// Mirrors texture levels in place, in x, y or both. Static routine objects register themselves
// here at start-up under a kind and two flip flags. ImgFlip turns a format into a kind, looks up
// the matching routine and runs it level by level, with two fallbacks for levels that are not
// whole blocks. Kinds 0 to 3 index the compressed block layouts; larger kinds are a plain pixel's
// size in bits.
typedef THashTable<ImgFlipEntry, THashKeyVal<ImgFlipKey>> ImgFlipTable;

// The first registration builds the table inside that entry's constructor, so the table is
// complete before any entry is and is destroyed after them; the entries can still unlink at exit.
ImgFlipTable& FlipTable() {
    static ImgFlipTable s_flipTable;
    return s_flipTable;
}

// An x flip and a y flip of one kind share a hash (kind 1 gives 1 ^ 4 = 5 for both), so the full
// key must decide a match.
unsigned FlipHash(unsigned kind, unsigned flipX, unsigned flipY) {
    return (flipY + flipX) ^ (kind << 2) ^ (kind >= 8 ? MathHighBitPos(kind) : 0);
}

} // namespace

ImgFlipEntry::~ImgFlipEntry() {
    Unlink();
}

// The key must be set before the entry is added. Flags must be exactly 0 or 1, because the lookup
// compares them by value.
void ImgFlipRegisterEntry(ImgFlipEntry* entry, unsigned kind, unsigned flipX, unsigned flipY) {
    entry->SetValue(ImgFlipKey{kind, flipX, flipY});
    FlipTable().Add(entry, FlipHash(kind, flipX, flipY));
}

const ImgFlipEntry* ImgFlipFindEntry(unsigned kind, unsigned flipX, unsigned flipY) {
    return FlipTable().Find(FlipHash(kind, flipX, flipY), ImgFlipKey{kind, flipX, flipY});
}

// ---- routines ---------------------------------------------------------------
namespace {

// An index field of a block: byte offset, byte length, bits per texel.
struct FlipField {
    unsigned offset, bytes, bits;
};

struct FlipFamily {
    unsigned blockBytes;
    unsigned fieldCount;
    FlipField fields[2];
};

// Indexed by kinds 0 to 3. Only index bits are listed: mirroring moves texels about, while the
// endpoints that precede the indices stay valid for the whole block.
const FlipFamily s_families[4] = {
    {8, 1, {{4, 4, 2}, {0, 0, 0}}},                // DXT1
    {16, 2, {{0, 8, 4}, {12, 4, 2}}},              // DXT2, DXT3
    {16, 2, {{2, 6, 3}, {12, 4, 2}}},              // DXT4, DXT5, DXTL
    {8, 1, {{2, 6, 3}, {0, 0, 0}}},                // DXTA
};

// The w x h texels of every index field mirrored inside the block.
void MirrorBlock(uint8_t* block, const FlipFamily& family, unsigned w, unsigned h, bool flipX, bool flipY) {
    for (unsigned f = 0; f < family.fieldCount; ++f) {
        const FlipField& field = family.fields[f];
        uint64_t bits = 0;
        for (unsigned i = 0; i < field.bytes; ++i)
            bits |= (uint64_t)block[field.offset + i] << (8 * i);
        const uint64_t mask = (1ull << field.bits) - 1;
        // Starting from the old bits keeps texels outside w x h unchanged. Reading from bits and
        // writing to out stops a texel already moved from being read again.
        uint64_t out = bits;
        for (unsigned r = 0; r < h; ++r)
            for (unsigned c = 0; c < w; ++c) {
                // A row is always 4 texels apart, even when w is smaller. With w = 2, h = 1 and an
                // x flip, texels 0 and 1 trade places and 2 and 3 stay.
                const unsigned from = (flipY ? h - 1 - r : r) * 4 + (flipX ? w - 1 - c : c);
                const unsigned to = r * 4 + c;
                out &= ~(mask << (field.bits * to));
                out |= ((bits >> (field.bits * from)) & mask) << (field.bits * to);
            }
        for (unsigned i = 0; i < field.bytes; ++i)
            block[field.offset + i] = (uint8_t)(out >> (8 * i));
    }
}

void SwapBytes(uint8_t* a, uint8_t* b, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

class FlipPlain : public ImgFlipEntry {
public:
    FlipPlain(unsigned bitsPerPixel, unsigned flipX, unsigned flipY)
        : m_bytes(bitsPerPixel / 8), m_flipX(flipX != 0), m_flipY(flipY != 0) {
        ImgFlipRegisterEntry(this, bitsPerPixel, flipX, flipY);
    }
    void Flip(void* bits, const Coord2u& dims, unsigned pitch) const override {
        uint8_t* base = static_cast<uint8_t*>(bits);
        const size_t count = (size_t)dims.x * dims.y;
        for (size_t k = 0; k < count; ++k) {
            const unsigned x = (unsigned)(k % dims.x), y = (unsigned)(k / dims.x);
            const unsigned tx = m_flipX ? dims.x - 1 - x : x, ty = m_flipY ? dims.y - 1 - y : y;
            const size_t target = (size_t)ty * dims.x + tx;
            // The mapping is its own inverse, so swapping only when the target lies ahead handles
            // each pair once. In a 3 x 2 image flipped both ways, pixel 0 swaps with 5, and pixel
            // 5 is then skipped.
            if (target > k)
                SwapBytes(base + (size_t)y * pitch + (size_t)x * m_bytes,
                          base + (size_t)ty * pitch + (size_t)tx * m_bytes, m_bytes);
        }
    }

private:
    unsigned m_bytes;
    bool m_flipX, m_flipY;
};

class FlipBlocks : public ImgFlipEntry {
public:
    FlipBlocks(unsigned kind, unsigned flipX, unsigned flipY)
        : m_family(s_families[kind]), m_flipX(flipX != 0), m_flipY(flipY != 0) {
        ImgFlipRegisterEntry(this, kind, flipX, flipY);
    }
    // Here pitch is the bytes from one row of blocks to the next, not from one pixel row to the
    // next.
    void Flip(void* bits, const Coord2u& dims, unsigned pitch) const override {
        if (m_flipY) {
            if (dims.x % DXT_BLOCK_CX) {
                AssertFail("!(dims.x % DXT_BLOCK_CX)", __FILE__, __LINE__);
                return;
            }
            if (dims.y % DXT_BLOCK_CY) {
                AssertFail("!(dims.y % DXT_BLOCK_CY)", __FILE__, __LINE__);
                return;
            }
        }
        uint8_t* base = static_cast<uint8_t*>(bits);
        const unsigned n = (dims.x + 3) / 4, m = (dims.y + 3) / 4, bytes = m_family.blockBytes;
        const size_t count = (size_t)n * m;
        for (size_t k = 0; k < count; ++k) {
            const unsigned i = (unsigned)(k % n), j = (unsigned)(k / n);
            const unsigned ti = m_flipX ? n - 1 - i : i, tj = m_flipY ? m - 1 - j : j;
            const size_t target = (size_t)tj * n + ti;
            // This pair was swapped and mirrored when its lower index came up.
            if (target < k)
                continue;
            uint8_t* a = base + (size_t)j * pitch + (size_t)i * bytes;
            uint8_t* b = base + (size_t)tj * pitch + (size_t)ti * bytes;
            if (target > k)
                SwapBytes(a, b, bytes);
            // Moving whole blocks is half the flip; the texels inside each must be mirrored too. A
            // block that is its own target is mirrored once, as a second pass would undo the
            // first.
            MirrorBlock(a, m_family, 4, 4, m_flipX, m_flipY);
            if (target > k)
                MirrorBlock(b, m_family, 4, 4, m_flipX, m_flipY);
        }
    }

private:
    const FlipFamily& m_family;
    bool m_flipX, m_flipY;
};

// Defines three static objects per kind, one for each flip combination; constructing them is what
// registers them.
#define FLIP_ALL(Class, kind) \
    const Class s_flip##kind##x(kind, 1, 0), s_flip##kind##y(kind, 0, 1), s_flip##kind##xy(kind, 1, 1)
FLIP_ALL(FlipPlain, 8);
FLIP_ALL(FlipPlain, 16);
FLIP_ALL(FlipPlain, 24);
FLIP_ALL(FlipPlain, 32);
FLIP_ALL(FlipBlocks, 0);
FLIP_ALL(FlipBlocks, 1);
FLIP_ALL(FlipBlocks, 2);
FLIP_ALL(FlipBlocks, 3);
#undef FLIP_ALL

// The key's kind of a format; false (with the assertion) for one that no
// routine serves.
bool FlipKind(unsigned format, unsigned* kind) {
    switch (format) {
    case GR_FORMAT_DXT1:
        *kind = 0;
        return true;
    case GR_FORMAT_DXT2:
    case GR_FORMAT_DXT3:
        *kind = 1;
        return true;
    case GR_FORMAT_DXT4:
    case GR_FORMAT_DXT5:
    case GR_FORMAT_DXTL:
        *kind = 2;
        return true;
    case GR_FORMAT_DXTA:
        *kind = 3;
        return true;
    default:
        // The pixel size itself becomes the kind, so a size without a registered routine passes
        // here and is caught by the lookup in ImgFlip.
        if (format < GR_FORMATS && !(ImgFmtClassify(format) & IMG_FMT_COMPRESSED)) {
            *kind = ImgFmtGetBitsPerPixel(format);
            return true;
        }
        AssertFail("No valid case for switch variable 'format'", __FILE__, __LINE__);
        return false;
    }
}

} // namespace

// Mirrors the single block of a level no larger than a block, moving only the texels the image
// covers so that padding is not pulled in. Uncompressed formats return unchanged.
void ImgFlipSubBlock(void* block, unsigned format, const Coord2u& dims, unsigned flipX, unsigned flipY) {
    if (!dims.x) {
        AssertFail("dims.x", __FILE__, __LINE__);
        return;
    }
    if (!dims.y) {
        AssertFail("dims.y", __FILE__, __LINE__);
        return;
    }
    unsigned kind = 0;
    if (!FlipKind(format, &kind) || kind > 3)
        return;
    // Mirroring an axis one texel long changes nothing, so it is dropped.
    const bool fx = flipX && dims.x > 1, fy = flipY && dims.y > 1;
    if (!fx && !fy)
        return;
    MirrorBlock(static_cast<uint8_t*>(block), s_families[kind], dims.x < 4 ? dims.x : 4, dims.y < 4 ? dims.y : 4,
                fx, fy);
}

void ImgFlip(void* const* levelTable, unsigned format, unsigned dimsX, unsigned dimsY, unsigned levels,
             unsigned flipX, unsigned flipY) {
    if (!flipX && !flipY)
        return;
    unsigned kind = 0;
    if (!FlipKind(format, &kind))
        return;
    // Any nonzero flag is reduced to 1 to match the registered keys.
    const ImgFlipEntry* fullFlip = ImgFlipFindEntry(kind, flipX ? 1 : 0, flipY ? 1 : 0);
    if (!fullFlip) {
        AssertFail("fullFlip", __FILE__, __LINE__);
        return;
    }
    const Coord2u block = ImgFmtGetBlockSize(format);
    const unsigned bpp = ImgFmtGetBitsPerPixel(format);
    Coord2u dims = {dimsX, dimsY};
    unsigned level = 0;
    auto halve = [&dims]() {
        dims.x = dims.x / 2 ? dims.x / 2 : 1;
        dims.y = dims.y / 2 ? dims.y / 2 : 1;
    };
    // Only flipped axes need whole blocks: an x flip leaves a partly filled bottom row of blocks
    // where it is. A 16 x 16 DXT1 chain takes this path for 16, 8 and 4, then the next loop for 2
    // and 1.
    while (level < levels && (!flipX || !(dims.x % block.x)) && (!flipY || !(dims.y % block.y))) {
        // Width is rounded up to whole blocks: 10 pixels at 4 bits in 4 x 4 blocks give 3 * 4 * 4
        // * 4 / 8 = 24 bytes.
        const unsigned pitch = (dims.x + block.x - 1) / block.x * block.x * block.y * bpp / 8;
        fullFlip->Flip(levelTable[level], dims, pitch);
        halve();
        ++level;
    }
    while (level < levels && dims.x <= block.x && dims.y <= block.y) {
        ImgFlipSubBlock(levelTable[level], format, dims, flipX, flipY);
        halve();
        ++level;
    }
    if (level >= levels)
        return;
    // What remains has an edge inside a block, so mirrored pixels no longer line up with block
    // borders: at width 10, pixels 0 to 3 land on 9 to 6, across two blocks. Such levels are
    // expanded to ARGB, flipped there and encoded again.
    const ImgFlipEntry* bufferedFlip = ImgFlipFindEntry(32, flipX ? 1 : 0, flipY ? 1 : 0);
    if (!bufferedFlip) {
        AssertFail("bufferedFlip", __FILE__, __LINE__);
        return;
    }
    // Sized for the first remaining level; later ones are never larger, so one buffer serves them
    // all.
    void* buffer = ALLOC((size_t)dims.x * dims.y * 4, 0);
    if (!buffer)
        return;
    // Once here, every smaller level takes this path too: from 20 x 20, the 10, 5, 2 and 1 levels
    // all do.
    for (; level < levels; ++level) {
        void* argb[1] = {buffer};
        const void* source[1] = {levelTable[level]};
        ImgBltLevels(argb, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, nullptr, format, nullptr, dims, 1, 0,
                     nullptr);
        bufferedFlip->Flip(buffer, dims, dims.x * 4);
        void* dest[1] = {levelTable[level]};
        const void* back[1] = {buffer};
        ImgBltLevels(dest, nullptr, format, nullptr, back, nullptr, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0,
                     nullptr);
        halve();
    }
    FREE(buffer);
}

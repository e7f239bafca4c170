// Unpacking: the routine registry.  The table is a function-local static, so
// it exists before the first entry of any file registers.
#include "engine/gr/img/imgunpack.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/gr/img/imgdxt.h"

namespace {

typedef THashTable<ImgUnpackEntry, THashKeyVal<ImgUnpackKey>> ImgUnpackTable;

// The first registration builds the table inside an entry's constructor, so the table is complete
// before that entry is. Static objects are destroyed in reverse order, and the entry can still
// unlink itself.
ImgUnpackTable& UnpackTable() {
    static ImgUnpackTable s_unpackTable;
    return s_unpackTable;
}

// Different pairs may share a hash: format 2 with key 1 and format 4 with key 0 both give 4. Find
// is therefore also given the full key.
unsigned UnpackHash(unsigned format, unsigned key) {
    return format << (key ? 1 : 0);
}

} // namespace

ImgUnpackEntry::~ImgUnpackEntry() {
    Unlink();
}

// The key is set before the entry is added. The table holds the entry itself, so the entry must
// stay at its address while registered.
void ImgUnpackRegisterEntry(ImgUnpackEntry* entry, unsigned format, unsigned key) {
    entry->SetValue(ImgUnpackKey{format, key});
    UnpackTable().Add(entry, UnpackHash(format, key));
}

const ImgUnpackEntry* ImgUnpackFindEntry(unsigned format, unsigned key) {
    return UnpackTable().Find(UnpackHash(format, key), ImgUnpackKey{format, key});
}

void ImgUnpack(void* const* levelTable, unsigned format, const Coord2u& dims, unsigned levels, unsigned key) {
    const ImgUnpackEntry* unpack = ImgUnpackFindEntry(format, key);
    if (!unpack) {
        AssertFail("unpack", __FILE__, __LINE__);
        return;
    }
    Coord2u level = dims;
    for (unsigned i = 0; i < levels; ++i) {
        unpack->Unpack(levelTable[i], level);
        // Each side halves separately and stops at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        level.x = level.x / 2 ? level.x / 2 : 1;
        level.y = level.y / 2 ? level.y / 2 : 1;
    }
}

// ---- routines ---------------------------------------------------------------
namespace {

// The lower value doubled (255 once the upper half is reached), or the
// upper value doubled.
unsigned UnpackAlpha(unsigned a, unsigned key) {
    // Key 1 turns 100 into 200 and 200 into 255; key 0 turns 100 into 0 and 200 into 144.
    if (key)
        return a >= 128 ? 255 : 2 * a;
    return a >= 128 ? 2 * (a - 128) : 0;
}

class UnpackArgb8888 : public ImgUnpackEntry {
public:
    explicit UnpackArgb8888(unsigned key) : m_key(key) { ImgUnpackRegisterEntry(this, GR_FORMAT_ARGB_8888, key); }
    void Unpack(void* bits, const Coord2u& dims) const override {
        uint8_t* p = static_cast<uint8_t*>(bits);
        const size_t count = (size_t)dims.x * dims.y;
        // Byte 3 of each four is the alpha; the colour bytes stay as they are.
        for (size_t i = 0; i < count; ++i)
            p[4 * i + 3] = (uint8_t)UnpackAlpha(p[4 * i + 3], m_key);
    }

private:
    unsigned m_key;
};

// DXT5: the alpha half of each block decoded, rewritten and encoded again;
// blocks whose first alpha endpoint is 0 stay as they are.
class UnpackDxt5 : public ImgUnpackEntry {
public:
    explicit UnpackDxt5(unsigned key) : m_key(key) { ImgUnpackRegisterEntry(this, GR_FORMAT_DXT5, key); }
    void Unpack(void* bits, const Coord2u& dims) const override {
        uint8_t* block = static_cast<uint8_t*>(bits);
        // Partial blocks count as whole ones, so 5 x 5 pixels are 4 blocks.
        const size_t count = (size_t)((dims.x + 3) / 4) * ((dims.y + 3) / 4);
        for (size_t b = 0; b < count; ++b, block += 16) {
            if (!block[0])
                continue;
            // The two words are put together from bytes, lowest first, and taken apart the same
            // way below. Only bytes 0 to 7 of the block change; the colour half at 8 to 15 is not
            // touched.
            uint32_t half[2];
            for (unsigned w = 0; w < 2; ++w)
                half[w] = block[4 * w] | (uint32_t)block[4 * w + 1] << 8 | (uint32_t)block[4 * w + 2] << 16 |
                          (uint32_t)block[4 * w + 3] << 24;
            uint32_t pixels[16] = {0};
            ImgDxtDecodeAlphaBlock(pixels, half);
            for (uint32_t& p : pixels)
                p = (uint32_t)UnpackAlpha(p >> 24, m_key) << 24;
            ImgDxtEncodeAlphaBlock(half, pixels);
            for (unsigned w = 0; w < 2; ++w)
                for (unsigned i = 0; i < 4; ++i)
                    block[4 * w + i] = (uint8_t)(half[w] >> (8 * i));
        }
    }

private:
    unsigned m_key;
};

// Constructing these four objects is what registers the routines: keys 1 and 0 for each of the two
// formats. ImgUnpack with another key finds no entry.
const UnpackArgb8888 s_unpackArgbLow(1);
const UnpackArgb8888 s_unpackArgbHigh(0);
const UnpackDxt5 s_unpackDxt5Low(1);
const UnpackDxt5 s_unpackDxt5High(0);

} // namespace

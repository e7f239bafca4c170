// Blit registry, the plain-format blit routines and whole-image conversion.
#include "engine/gr/img/imgblt.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/mem.h"

namespace {

typedef THashTable<ImgBltEntry, THashKeyVal<unsigned>> ImgBltTable;

// Constructed before the entries below (same file, declaration order) and
// destroyed after them.
ImgBltTable s_bltTable;

unsigned BltKey(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    return destFormat | (sourceFormat << 8) | (bltFlags << 16);
}

unsigned BltHash(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    return (((sourceFormat << 3) | destFormat) << 3) | bltFlags;
}

unsigned BytesPerBlock(unsigned format) {
    Coord2u block = ImgFmtGetBlockSize(format);
    return ImgFmtGetBitsPerPixel(format) * block.x * block.y / 8;
}

uint32_t ReadPixel(const uint8_t* p, unsigned bytes) {
    switch (bytes) {
        case 1: return p[0];
        case 2: return p[0] | (uint32_t)p[1] << 8;
        case 3: return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
        default: return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    }
}

void WritePixel(uint8_t* p, unsigned bytes, uint32_t value) {
    p[0] = (uint8_t)value;
    if (bytes > 1)
        p[1] = (uint8_t)(value >> 8);
    if (bytes > 2)
        p[2] = (uint8_t)(value >> 16);
    if (bytes > 3)
        p[3] = (uint8_t)(value >> 24);
}

// Same format, no flags: rows of whole blocks are copied.
class CopyEntry : public ImgBltEntry {
public:
    explicit CopyEntry(unsigned format) { ImgBltRegisterEntry(this, format, format, 0); }
    void Blt(void* destBits, const uint32_t*, const uint8_t*, unsigned destPitch, const void* sourceBits,
             const uint32_t*, unsigned sourcePitch, const Coord2u& dims) const override {
        Coord2u block = ImgFmtGetBlockSize(m_destFormat);
        size_t rowBytes = (size_t)((dims.x + block.x - 1) / block.x) * BytesPerBlock(m_destFormat);
        unsigned rows = (dims.y + block.y - 1) / block.y;
        uint8_t* dest = static_cast<uint8_t*>(destBits);
        const uint8_t* source = static_cast<const uint8_t*>(sourceBits);
        for (unsigned y = 0; y < rows; ++y)
            MemMove(dest + (size_t)y * destPitch, source + (size_t)y * sourcePitch, rowBytes);
    }
};

// Between two packed formats, pixel by pixel (one side is ARGB 8888).
class PackedEntry : public ImgBltEntry {
public:
    PackedEntry(unsigned destFormat, unsigned sourceFormat) {
        ImgBltRegisterEntry(this, destFormat, sourceFormat, 0);
    }
    void Blt(void* destBits, const uint32_t*, const uint8_t*, unsigned destPitch, const void* sourceBits,
             const uint32_t*, unsigned sourcePitch, const Coord2u& dims) const override {
        unsigned destBytes = ImgFmtGetBitsPerPixel(m_destFormat) / 8;
        unsigned sourceBytes = ImgFmtGetBitsPerPixel(m_sourceFormat) / 8;
        for (unsigned y = 0; y < dims.y; ++y) {
            uint8_t* dest = static_cast<uint8_t*>(destBits) + (size_t)y * destPitch;
            const uint8_t* source = static_cast<const uint8_t*>(sourceBits) + (size_t)y * sourcePitch;
            for (unsigned x = 0; x < dims.x; ++x, dest += destBytes, source += sourceBytes)
                WritePixel(dest, destBytes,
                           ImgFmtConvertColor(m_destFormat, m_sourceFormat, ReadPixel(source, sourceBytes)));
        }
    }
};

// ARGB 8888 from P 8 through the source palette.
class PaletteEntry : public ImgBltEntry {
public:
    PaletteEntry() { ImgBltRegisterEntry(this, GR_FORMAT_ARGB_8888, GR_FORMAT_P_8, 0); }
    void Blt(void* destBits, const uint32_t*, const uint8_t*, unsigned destPitch, const void* sourceBits,
             const uint32_t* sourcePalette, unsigned sourcePitch, const Coord2u& dims) const override {
        for (unsigned y = 0; y < dims.y; ++y) {
            uint8_t* dest = static_cast<uint8_t*>(destBits) + (size_t)y * destPitch;
            const uint8_t* source = static_cast<const uint8_t*>(sourceBits) + (size_t)y * sourcePitch;
            for (unsigned x = 0; x < dims.x; ++x)
                WritePixel(dest + x * 4, 4, sourcePalette ? sourcePalette[source[x]] : 0);
        }
    }
};

// The packed formats converted to and from ARGB 8888.
const unsigned s_packedFormats[] = {
    GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_1555, GR_FORMAT_RGB_888, GR_FORMAT_RGB_565,
    GR_FORMAT_RGB_555,   GR_FORMAT_AL_88,     GR_FORMAT_AL_44,     GR_FORMAT_AL_8,    GR_FORMAT_L_8,
    GR_FORMAT_A_8,
};
const unsigned PACKED_FORMATS = sizeof(s_packedFormats) / sizeof(s_packedFormats[0]);

CopyEntry s_copyEntries[GR_FORMATS] = {
    CopyEntry(0),  CopyEntry(1),  CopyEntry(2),  CopyEntry(3),  CopyEntry(4),  CopyEntry(5),
    CopyEntry(6),  CopyEntry(7),  CopyEntry(8),  CopyEntry(9),  CopyEntry(10), CopyEntry(11),
    CopyEntry(12), CopyEntry(13), CopyEntry(14), CopyEntry(15), CopyEntry(16), CopyEntry(17),
    CopyEntry(18), CopyEntry(19), CopyEntry(20), CopyEntry(21), CopyEntry(22),
};

PackedEntry s_unpackEntries[PACKED_FORMATS] = {
    PackedEntry(0, s_packedFormats[0]), PackedEntry(0, s_packedFormats[1]), PackedEntry(0, s_packedFormats[2]),
    PackedEntry(0, s_packedFormats[3]), PackedEntry(0, s_packedFormats[4]), PackedEntry(0, s_packedFormats[5]),
    PackedEntry(0, s_packedFormats[6]), PackedEntry(0, s_packedFormats[7]), PackedEntry(0, s_packedFormats[8]),
    PackedEntry(0, s_packedFormats[9]), PackedEntry(0, s_packedFormats[10]),
};

PackedEntry s_packEntries[PACKED_FORMATS] = {
    PackedEntry(s_packedFormats[0], 0), PackedEntry(s_packedFormats[1], 0), PackedEntry(s_packedFormats[2], 0),
    PackedEntry(s_packedFormats[3], 0), PackedEntry(s_packedFormats[4], 0), PackedEntry(s_packedFormats[5], 0),
    PackedEntry(s_packedFormats[6], 0), PackedEntry(s_packedFormats[7], 0), PackedEntry(s_packedFormats[8], 0),
    PackedEntry(s_packedFormats[9], 0), PackedEntry(s_packedFormats[10], 0),
};

PaletteEntry s_paletteEntry;

} // namespace

ImgBltEntry::~ImgBltEntry() {
    Unlink();
}

void ImgBltRegisterEntry(ImgBltEntry* entry, unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    entry->m_destFormat = destFormat;
    entry->m_sourceFormat = sourceFormat;
    entry->m_bltFlags = bltFlags;
    entry->SetValue(BltKey(destFormat, sourceFormat, bltFlags));
    s_bltTable.Add(entry, BltHash(destFormat, sourceFormat, bltFlags));
}

const ImgBltEntry* ImgBltFindEntry(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags) {
    return s_bltTable.Find(BltHash(destFormat, sourceFormat, bltFlags), BltKey(destFormat, sourceFormat, bltFlags));
}

void ImgBltFindRoutines(unsigned destFormat, unsigned sourceFormat, unsigned bltFlags, bool palettesEqual,
                        const ImgBltEntry** passOne, const ImgBltEntry** passTwo) {
    *passTwo = nullptr;
    if (destFormat != sourceFormat || (bltFlags & GR_BLT_BLEND) || palettesEqual) {
        *passOne = ImgBltFindEntry(destFormat, sourceFormat, bltFlags);
        if (*passOne)
            return;
    }
    *passOne = ImgBltFindEntry(GR_FORMAT_ARGB_8888, sourceFormat, 0);
    *passTwo = ImgBltFindEntry(destFormat, GR_FORMAT_ARGB_8888, bltFlags);
    if (!*passOne || !*passTwo) {
        AssertFail(*passOne ? "*passTwo" : "*passOne", __FILE__, __LINE__);
        *passOne = *passTwo = nullptr;
    }
}

void ImgBltCalcPitches(unsigned format, unsigned width, unsigned levels, unsigned* pitches) {
    Coord2u block = ImgFmtGetBlockSize(format);
    unsigned multiple = block.x;
    if (!multiple || (multiple & (multiple - 1))) {
        AssertFail("MathIsPow2(multiple)", __FILE__, __LINE__);
        return;
    }
    unsigned bits = ImgFmtGetBitsPerPixel(format);
    for (unsigned level = 0; level < levels && level < MAX_LEVEL_COUNT; ++level) {
        unsigned w = width >> level;
        if (!w)
            w = 1;
        w = (w + multiple - 1) & ~(multiple - 1);
        pitches[level] = w * block.y * bits / 8;
    }
}

void ImgBltLevels(void* const* destBits, const uint32_t* destPalette, unsigned destFormat,
                  const unsigned* destPitches, const void* const* sourceBits, const uint32_t* sourcePalette,
                  unsigned sourceFormat, const unsigned* sourcePitches, const Coord2u& dims, unsigned levels,
                  unsigned bltFlags, unsigned* passes) {
    if (!(destFormat < GR_FORMATS) || !(sourceFormat < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return;
    }
    if (!(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED))
        destPalette = nullptr;
    else if (!destPalette) {
        AssertFail("destPalette", __FILE__, __LINE__);
        return;
    }
    if (!(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED))
        sourcePalette = nullptr;
    else if (!sourcePalette) {
        AssertFail("sourcePalette", __FILE__, __LINE__);
        return;
    }
    if (!(levels < MAX_LEVEL_COUNT)) {
        AssertFail("levels < MAX_LEVEL_COUNT", __FILE__, __LINE__);
        return;
    }
    unsigned destPitchTable[MAX_LEVEL_COUNT];
    unsigned sourcePitchTable[MAX_LEVEL_COUNT];
    if (!destPitches) {
        ImgBltCalcPitches(destFormat, dims.x, levels, destPitchTable);
        destPitches = destPitchTable;
    }
    if (!sourcePitches) {
        ImgBltCalcPitches(sourceFormat, dims.x, levels, sourcePitchTable);
        sourcePitches = sourcePitchTable;
    }

    const ImgBltEntry* passOne = nullptr;
    const ImgBltEntry* passTwo = nullptr;
    ImgBltFindRoutines(destFormat, sourceFormat, bltFlags, destPalette == sourcePalette, &passOne, &passTwo);
    if (!passOne)
        return;
    void* temp = nullptr;
    size_t tempBytes = (size_t)dims.x * dims.y * 4;
    if (passTwo && tempBytes) {
        temp = ALLOC(tempBytes, 0);
        if (!temp)
            return;
    }

    Coord2u size = dims;
    for (unsigned level = 0; level < levels; ++level) {
        if (!destBits[level]) {
            AssertFail("destBits[level]", __FILE__, __LINE__);
            break;
        }
        if (!sourceBits[level]) {
            AssertFail("sourceBits[level]", __FILE__, __LINE__);
            break;
        }
        if (!passTwo) {
            passOne->Blt(destBits[level], destPalette, nullptr, destPitches[level], sourceBits[level], sourcePalette,
                         sourcePitches[level], size);
        } else if (temp) {
            passOne->Blt(temp, nullptr, nullptr, size.x * 4, sourceBits[level], sourcePalette, sourcePitches[level],
                         size);
            passTwo->Blt(destBits[level], destPalette, nullptr, destPitches[level], temp, nullptr, size.x * 4, size);
        }
        size.x = size.x > 1 ? size.x >> 1 : 1;
        size.y = size.y > 1 ? size.y >> 1 : 1;
    }
    if (passes)
        *passes = passTwo ? 2 : 1;
    MemFree(temp);
}

// PCX files, and DCX files whose pages are PCX files holding one mip level
// each.
//
// Reading: 8 bits per plane, one plane (grey, or colour with the
// 256-colour footer) or three (red, green, blue), every plane-line run
// length encoded on its own.  The detector asks for one byte per
// plane-line, the least any coding of a line takes, and bytes read past the
// coded data count as 0; the decoder's ceiling bounds what a short file can
// claim.  A DCX file is accepted
// only when its pages halve level by level and stay within the mip chain.
//
// Writing: RGB 888, L 8 and P 8, version 5 headers; the grey ramp or the
// palette goes to the footer and its last 16 entries to the header.
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"

namespace {

// Detection and reading share one validator per file kind: Parse for a PCX image, ParseDcx for a
// DCX file. Each reader runs its validator again and compares the result with the format and dims
// passed in, so a read does not depend on a detector call before it. The DCX side adds an offset
// table and a size chain, and hands every page to the PCX functions as a one-level image. Data
// that fails the check on reading gives zeroed pixels and a warning, as the readers return no
// status. The writers return 1 or 0.
enum : unsigned {
    PCX_HEADER = 128,
    PCX_FOOTER = 769,
    SIGNATURE2 = 12,
    DCX_SIGNATURE = 987654321,
    DCX_MAX_PAGES = 1024,
};

// Filled by Parse and meaningful only when Parse returns true; a refusal can leave it partly
// written.
struct PcxInfo {
    unsigned width, height, planes, paletteInfo;
};

bool PcxRefuse(const char* why) {
    LogMsg(LOG_SEVERITY_NOTE, "ImgPcx: file refused (%s)", why);
    return false;
}

// Data that lacks the basic header marks is turned down silently; only later mismatches log a
// reason. *format is assigned before the last size checks, so callers use it only on success.
bool Parse(const uint8_t* p, unsigned bytes, PcxInfo* info, unsigned* format) {
    if (!p || bytes < PCX_HEADER)
        return false;
    if (p[0] != 10 || p[1] <= 4 || p[2] != 1 || p[3] != 8)
        return false;
    const unsigned xMin = ImgFileLoad16(p + 4), yMin = ImgFileLoad16(p + 6);
    const unsigned xMax = ImgFileLoad16(p + 8), yMax = ImgFileLoad16(p + 10);
    if (xMax < xMin || yMax < yMin)
        return PcxRefuse("window");
    // The window corners are inclusive: 0 to 63 is 64 pixels.
    info->width = xMax - xMin + 1;
    info->height = yMax - yMin + 1;
    info->planes = p[65];
    info->paletteInfo = ImgFileLoad16(p + 68);
    // The bytes-per-line field must equal the width, so lines carry no padding and the reader can
    // decode exactly width bytes per plane. This also rules out a width of 65536, which the window
    // could express but the 16-bit line field cannot.
    if (p[64] != 0 || (info->planes != 1 && info->planes != 3) || ImgFileLoad16(p + 66) != info->width ||
        (info->paletteInfo != 1 && info->paletteInfo != 2))
        return PcxRefuse("header field");
    bool footer = false;
    // With one plane, paletteInfo alone tells palette images (1) from grey ones (2). A grey file
    // needs no footer here, and one that is present is not read.
    if (info->planes == 1 && info->paletteInfo == 1) {
        if (bytes < PCX_HEADER + PCX_FOOTER || p[bytes - PCX_FOOTER] != SIGNATURE2)
            return PcxRefuse("256-colour footer");
        *format = GR_FORMAT_P_8;
        footer = true;
    } else {
        *format = info->planes == 3 ? GR_FORMAT_RGB_888 : GR_FORMAT_L_8;
    }
    // A 64 x 64 palette image must have at least 128 + 64 + 769 = 961 bytes. This is a lower bound
    // only, since a run covers at most 63 pixels.
    const uint64_t needed =
        PCX_HEADER + (uint64_t)info->planes * info->height + (footer ? (unsigned)PCX_FOOTER : 0u);
    if (bytes < needed)
        return PcxRefuse("data shorter than the image");
    if (!ImgMemFits(*format, Coord2u{info->width, info->height}, 1))
        return PcxRefuse("image too large");
    return true;
}

// Sides of level `level` below a top of `dims`, each at least 1.
Coord2u PcxLevelDims(const Coord2u& dims, unsigned level) {
    Coord2u d = dims;
    for (unsigned i = 0; i < level; ++i) {
        // Halving rounds down and stops at 1: 5 x 2 gives 2 x 1, then 1 x 1, which repeats for all
        // further levels.
        d.x = d.x > 1 ? d.x / 2 : 1;
        d.y = d.y > 1 ? d.y / 2 : 1;
    }
    return d;
}

// Levels from the top down to 1 x 1, set by the longer side: 5 x 3 gives 5, 2, 1, so 3. ParseDcx
// needs this limit because PcxLevelDims stays at 1 x 1, and the size comparison alone would accept
// any number of such pages.
unsigned ChainLength(const Coord2u& dims) {
    unsigned n = 1;
    for (unsigned m = dims.x > dims.y ? dims.x : dims.y; m > 1; m >>= 1)
        ++n;
    return n;
}

} // namespace

bool ImgPcxDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    PcxInfo info;
    unsigned fmt = GR_FORMATS;
    if (!Parse(static_cast<const uint8_t*>(data), bytes, &info, &fmt))
        return false;
    *format = fmt;
    *dims = Coord2u{info.width, info.height};
    *levels = 1;
    return true;
}

void ImgPcxRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette) {
    if (levels != 1) {
        AssertFail("levels == 1", __FILE__, __LINE__);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint8_t* dest = static_cast<uint8_t*>(levelTable[0]);
    PcxInfo info;
    unsigned fileFormat = GR_FORMATS;
    if (!Parse(p, bytes, &info, &fileFormat) || fileFormat != format || info.width != dims.x ||
        info.height != dims.y) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgPcx: read of data the detector refuses");
        // The size comes from the caller's dims and format, not from the file. The palette is left
        // untouched on this path.
        MemZero(dest, (size_t)dims.x * dims.y * (ImgFmtGetBitsPerPixel(format) / 8));
        return;
    }
    const bool footer = format == GR_FORMAT_P_8;
    // The palette footer is kept out of the run data, so pixel data that ends early yields zeros
    // instead of palette bytes.
    const unsigned end = footer ? bytes - PCX_FOOTER : bytes;
    unsigned at = PCX_HEADER;
    // Past the end this yields 0, which decodes as one literal pixel, so the loops below still
    // finish on short data.
    auto next = [&]() -> uint8_t { return at < end ? p[at++] : (at++, 0); };
    const unsigned planes = info.planes;
    const size_t rowBytes = (size_t)dims.x * planes;
    for (unsigned r = 0; r < dims.y; ++r) {
        uint8_t* row = dest + r * rowBytes;
        for (unsigned plane = 0; plane < planes; ++plane) {
            // Planes are stored red, green, blue while pixels hold blue first: plane 0 of three
            // goes to byte 2 of each pixel. With one plane the offset is 0.
            uint8_t* d = row + (planes - 1 - plane);
            unsigned k = 0;
            while (k < dims.x) {
                uint8_t v = next();
                unsigned count = 1;
                // The top two bits mark a run and the low six give its length: C5 20 is five
                // pixels of 20. A length of 0 consumes its value byte and writes nothing.
                if (v >= 0xC0) {
                    count = v & 0x3F;
                    v = next();
                }
                // A run that reaches past the line is cut there and its remainder dropped; the
                // next plane-line starts with a fresh code.
                for (; count && k < dims.x; --count, ++k)
                    d[(size_t)k * planes] = v;
            }
        }
    }
    if (footer && palette) {
        const uint8_t* f = p + bytes - PCX_FOOTER;
        if (f[0] != SIGNATURE2) {
            AssertFail("footer.signature2 == SIGNATURE2", __FILE__, __LINE__);
            return;
        }
        // Entries are red, green, blue triples after the signature byte, so entry 2 lies in footer
        // bytes 7 to 9. The file has no alpha, and each entry is made opaque.
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | (uint32_t)f[1 + 3 * i] << 16 | (uint32_t)f[2 + 3 * i] << 8 | f[3 + 3 * i];
    }
}

int ImgPcxWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    if (levels != 1 || (format != GR_FORMAT_RGB_888 && format != GR_FORMAT_L_8 && format != GR_FORMAT_P_8))
        return 0;
    // Sides beyond the 16-bit window fields cannot be stored.
    if (!levelTable || !levelTable[0] || !dims.x || !dims.y || dims.x > 0xFFFF || dims.y > 0xFFFF)
        return 0;
    if (format == GR_FORMAT_P_8 && !palette)
        return 0;
    const unsigned planes = format == GR_FORMAT_RGB_888 ? 3 : 1;
    const bool eightBit = planes == 1;
    // The costliest pixel is a lone value of C0 or more, which takes two bytes. A 4 x 4 grey image
    // thus reserves 128 + 32 + 769 = 929 bytes. The encoding loop has no bounds check and relies
    // on this reservation; the sum is 64-bit because large sides would overflow 32 bits.
    const uint64_t worst = PCX_HEADER + (uint64_t)dims.y * dims.x * planes * 2 + (eightBit ? (unsigned)PCX_FOOTER : 0u);
    if (worst > 0x7FFFFFFF || !out->SetCount((unsigned)worst))
        return 0;
    uint8_t* p = out->Ptr();
    // The fields not set below must be 0; Parse checks byte 64, and the zero window origin makes
    // the maxima side - 1.
    MemZero(p, PCX_HEADER);
    p[0] = 10;
    p[1] = 5;
    p[2] = 1;
    p[3] = 8;
    ImgFileStore16(p + 8, dims.x - 1);
    ImgFileStore16(p + 10, dims.y - 1);
    ImgFileStore16(p + 12, 72);
    ImgFileStore16(p + 14, 72);
    p[65] = (uint8_t)planes;
    ImgFileStore16(p + 66, dims.x);
    // Grey and palette images are both written with one plane and a footer, so this field is what
    // lets Parse tell them apart.
    ImgFileStore16(p + 68, format == GR_FORMAT_L_8 ? 2 : 1);
    uint8_t* o = p + PCX_HEADER;
    const uint8_t* source = static_cast<const uint8_t*>(levelTable[0]);
    const size_t rowBytes = (size_t)dims.x * planes;
    for (unsigned r = 0; r < dims.y; ++r) {
        const uint8_t* row = source + r * rowBytes;
        for (unsigned plane = 0; plane < planes; ++plane) {
            const uint8_t* s = row + (planes - 1 - plane);
            unsigned k = 0;
            while (k < dims.x) {
                const uint8_t v = s[(size_t)k * planes];
                unsigned count = 1;
                // A count has six bits, so 100 equal pixels become runs of 63 and 37. Runs also
                // stop at the end of the plane-line.
                while (count < 63 && k + count < dims.x && s[(size_t)(k + count) * planes] == v)
                    ++count;
                // A lone value below C0 is written as it is. A lone C0 must become C1 C0, or the
                // reader would take it for a run code.
                if (count > 1 || v >= 0xC0)
                    *o++ = (uint8_t)(0xC0 | count);
                *o++ = v;
                k += count;
            }
        }
    }
    if (eightBit) {
        *o++ = SIGNATURE2;
        for (unsigned i = 0; i < 256; ++i) {
            const uint32_t c = format == GR_FORMAT_P_8 ? palette[i] : i * 0x010101u;
            *o++ = (uint8_t)(c >> 16);
            *o++ = (uint8_t)(c >> 8);
            *o++ = (uint8_t)c;
        }
        // o stands just past the footer, so the 48 bytes before it are entries 240 to 255.
        memcpy(p + 16, o - 16 * 3, 48);
    }
    out->Truncate((unsigned)(o - p));
    return 1;
}

namespace {

// A half-open byte range, counted from the start of the DCX file.
struct DcxPage {
    uint32_t offset, end;
};

// The pages of a DCX file, checked; false for a refused file.
bool ParseDcx(const uint8_t* p, unsigned bytes, DcxPage* pages, unsigned* count, unsigned* format,
              Coord2u* dims) {
    if (!p || bytes <= 11 || ImgFileLoad32(p) != DCX_SIGNATURE)
        return false;
    unsigned n = 0;
    // The table ends at a zero offset, after 1024 entries, or where the data has no room for
    // another entry.
    for (; n < DCX_MAX_PAGES && 4 + 4 * (uint64_t)(n + 1) <= bytes; ++n) {
        const uint32_t offset = ImgFileLoad32(p + 4 + 4 * n);
        if (!offset)
            break;
        if (n && offset <= pages[n - 1].offset)
            return PcxRefuse("DCX page offsets");
        pages[n].offset = offset;
    }
    if (!n)
        return PcxRefuse("DCX without pages");
    // A page runs up to the next offset, so filler between pages counts as part of the earlier
    // page. For a palette page that matters: Parse looks for the footer exactly 769 bytes before
    // the page's end.
    for (unsigned i = 0; i < n; ++i)
        pages[i].end = i + 1 < n ? pages[i + 1].offset : bytes;
    Coord2u expect{0, 0};
    for (unsigned i = 0; i < n; ++i) {
        if (pages[i].offset < 4 + 4 * (uint64_t)n || pages[i].end > bytes)
            return PcxRefuse("DCX page outside the data");
        unsigned fmt = GR_FORMATS, levels = 0;
        Coord2u d{0, 0};
        if (!ImgPcxDetect(p + pages[i].offset, pages[i].end - pages[i].offset, &fmt, &d, &levels) || levels != 1)
            return PcxRefuse("DCX page");
        if (i == 0) {
            *format = fmt;
            *dims = d;
            // Every page is one level: no more pages than the mip chain.
            if (n > ChainLength(d))
                return PcxRefuse("DCX pages beyond the mip chain");
        } else if (fmt != *format || d.x != expect.x || d.y != expect.y) {
            return PcxRefuse("DCX page format or size");
        }
        // Page 0 sets the chain; each later page must match the halved size of the one before it.
        expect = PcxLevelDims(d, 1);
    }
    // Each page has passed this check alone; here it is made for all n levels together.
    if (!ImgMemFits(*format, *dims, n))
        return PcxRefuse("image too large");
    *count = n;
    return true;
}

} // namespace

bool ImgDcxDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    DcxPage pages[DCX_MAX_PAGES];
    unsigned count = 0, fmt = GR_FORMATS;
    Coord2u d{0, 0};
    if (!ParseDcx(static_cast<const uint8_t*>(data), bytes, pages, &count, &fmt, &d))
        return false;
    *format = fmt;
    *dims = d;
    *levels = count;
    return true;
}

void ImgDcxRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    DcxPage pages[DCX_MAX_PAGES];
    unsigned count = 0, fmt = GR_FORMATS;
    Coord2u d{0, 0};
    // The level count must match exactly; a caller cannot read just the first levels of a longer
    // chain.
    if (!ParseDcx(p, bytes, pages, &count, &fmt, &d) || fmt != format || d.x != dims.x || d.y != dims.y ||
        count != levels) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgDcx: read of data the detector refuses");
        for (unsigned l = 0; l < levels; ++l) {
            const Coord2u ld = PcxLevelDims(dims, l);
            if (levelTable[l])
                MemZero(levelTable[l], (size_t)ld.x * ld.y * (ImgFmtGetBitsPerPixel(format) / 8));
        }
        return;
    }
    // Each page gets a one-entry view of the level table. Palette pages all write the same palette
    // array, so the last level's entries remain.
    for (unsigned l = 0; l < count; ++l)
        ImgPcxRead(p + pages[l].offset, pages[l].end - pages[l].offset, format, PcxLevelDims(dims, l), 1,
                   &levelTable[l], palette);
}

int ImgDcxWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    if (!levels || levels > DCX_MAX_PAGES || !levelTable)
        return 0;
    // Signature, one offset per level, and a zero terminator unless the table is full: 3 levels
    // take 4 + 12 + 4 = 20 bytes, and the first page starts at 20.
    const unsigned table = 4 + 4 * levels + (levels < DCX_MAX_PAGES ? 4 : 0);
    if (!out->SetCount(table))
        return 0;
    MemZero(out->Ptr(), table);
    ImgFileStore32(out->Ptr(), DCX_SIGNATURE);
    TArray<uint8_t> page;
    // Pages are appended in level order, which gives the rising offsets ParseDcx demands. The
    // pointer is fetched again after each SetCount, as growing may move the storage. A failure
    // returns 0 with the levels written so far still in out.
    for (unsigned l = 0; l < levels; ++l) {
        const unsigned offset = out->Count();
        ImgFileStore32(out->Ptr() + 4 + 4 * l, offset);
        if (!ImgPcxWrite(&levelTable[l], palette, format, PcxLevelDims(dims, l), 1, &page))
            return 0;
        if ((uint64_t)offset + page.Count() > 0x7FFFFFFF || !out->SetCount(offset + page.Count()))
            return 0;
        MemCopy(out->Ptr() + offset, page.Ptr(), page.Count());
    }
    return 1;
}

// PSD files: the merged image of a document (layers, resources and masks
// skipped), planar channels raw or PackBits per row; written uncompressed.
// The detector reads the 26-byte header only; the reader walks the sections
// and reads no byte past the data, leaving what it cannot reach black.
// Beside them the "raw" writer: level 0's bytes with no header.
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"

namespace {

enum : unsigned {
    PSD_HEADER = 26,
    PSD_MODE_GRAY = 1,
    PSD_MODE_INDEXED = 2,
    PSD_MODE_RGB = 3,
    PSD_COMP_RAW = 0,
    PSD_COMP_RLE = 1,
    PSD_PALETTE_BYTES = 0x300,
};

uint32_t PsdLoad16(const uint8_t* p) {
    return (uint32_t)p[0] << 8 | p[1];
}
uint32_t PsdLoad32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
void PsdStore16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}
void PsdStore32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

struct PsdLayout {
    unsigned format;
    Coord2u dims;
    unsigned fileChannels;    // channels stored in the file
    unsigned stride;          // bytes per pixel
};

// Destination byte of channel c: red, green, blue go to bytes 2, 1, 0.
unsigned ChannelByte(unsigned c, unsigned stride) {
    return stride == 1 ? 0 : c < 3 ? 2 - c : 3;
}

bool PsdRefuse(const char* why) {
    LogMsg(LOG_SEVERITY_NOTE, "ImgPsd: file refused (%s)", why);
    return false;
}

// The header alone: signature, version, depth and the format mapping.
bool ParseHeader(const uint8_t* p, unsigned bytes, PsdLayout* out) {
    if (!p || bytes < PSD_HEADER || memcmp(p, "8BPS", 4) || PsdLoad16(p + 4) != 1 || PsdLoad16(p + 22) != 8)
        return false;
    const unsigned channels = PsdLoad16(p + 12), mode = PsdLoad16(p + 24);
    unsigned format;
    if (mode == PSD_MODE_INDEXED && channels == 1)
        format = GR_FORMAT_P_8;
    else if (mode == PSD_MODE_GRAY)
        format = GR_FORMAT_L_8;
    else if (mode == PSD_MODE_RGB && channels >= 3)
        format = channels == 3 ? GR_FORMAT_RGB_888 : GR_FORMAT_ARGB_8888;
    else
        return false;
    out->format = format;
    out->dims = Coord2u{PsdLoad32(p + 18), PsdLoad32(p + 14)};
    out->fileChannels = channels;
    out->stride = format == GR_FORMAT_ARGB_8888 ? 4 : format == GR_FORMAT_RGB_888 ? 3 : 1;
    return true;
}

// PackBits of one row, [source, rowEnd), into at most `width` bytes placed
// `step` apart: a header h below 128 takes h + 1 literal bytes, 128 and up
// repeats the next byte 257 - h times.  A packet cut short by the row's end
// gives what it holds; that and a row short of the width set *damaged.
void UnpackRow(const uint8_t* source, const uint8_t* rowEnd, uint8_t* dest, unsigned step, unsigned width,
               bool* damaged) {
    unsigned produced = 0;
    while (source < rowEnd) {
        const unsigned h = *source++;
        if (h < 128) {
            unsigned n = h + 1;
            if ((size_t)(rowEnd - source) < n) {
                n = (unsigned)(rowEnd - source);
                *damaged = true;
            }
            for (unsigned i = 0; i < n; ++i, ++produced)
                if (produced < width)
                    dest[(size_t)produced * step] = source[i];
            source += n;
        } else {
            if (source >= rowEnd) {
                *damaged = true;
                break;
            }
            const uint8_t v = *source++;
            for (unsigned i = 0; i < 257 - h; ++i, ++produced)
                if (produced < width)
                    dest[(size_t)produced * step] = v;
        }
    }
    // A row that runs short leaves pixels unread; one that runs long keeps
    // to its row.
    if (produced < width)
        *damaged = true;
}

} // namespace

// The header alone decides, as for the other formats of the library: a
// document whose sections or pixels lie past its data is read as far as it
// goes, the rest of the image left 0.
bool ImgPsdDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    PsdLayout layout;
    if (!ParseHeader(static_cast<const uint8_t*>(data), bytes, &layout))
        return false;
    if (!layout.dims.x || !layout.dims.y)
        return PsdRefuse("zero side");
    if (!ImgMemFits(layout.format, layout.dims, 1))
        return PsdRefuse("too large");
    *format = layout.format;
    *dims = layout.dims;
    *levels = 1;
    return true;
}

void ImgPsdRead(const void* data, unsigned bytes, unsigned format, const Coord2u& dims, unsigned levels,
                void* const* levelTable, uint32_t* palette) {
    if (levels != 1) {
        AssertFail("levels == 1", __FILE__, __LINE__);
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint8_t* dest = static_cast<uint8_t*>(levelTable[0]);
    PsdLayout layout;
    if (!ParseHeader(p, bytes, &layout) || layout.format != format || layout.dims.x != dims.x ||
        layout.dims.y != dims.y) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgPsd: read of data the detector refuses");
        return;
    }
    const unsigned stride = layout.stride;
    const uint64_t plane = (uint64_t)dims.x * dims.y;
    MemZero(dest, (size_t)(plane * stride));
    // What lies past the data is not read: the first such place is logged
    // once and the pixels not reached stay 0.
    auto damaged = [](const char* where) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgPsd: damaged file (%s); the rest of the image is left black", where);
    };
    const uint32_t modeLength = bytes >= 30 ? PsdLoad32(p + 26) : 0;
    if (format == GR_FORMAT_P_8 && palette) {
        if (modeLength != PSD_PALETTE_BYTES || 30 + PSD_PALETTE_BYTES > bytes) {
            for (unsigned i = 0; i < 256; ++i)
                palette[i] = 0xFF000000;
            damaged("colour mode data");
            return;
        }
        const uint8_t* pal = p + 30;
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = 0xFF000000 | (uint32_t)pal[i] << 16 | (uint32_t)pal[256 + i] << 8 | pal[512 + i];
    }
    if (bytes < 30)
        return damaged("header");
    uint64_t offset = 30ull + modeLength;
    for (int section = 0; section < 2; ++section) {
        if (offset + 4 > bytes)
            return damaged("sections");
        offset += 4ull + PsdLoad32(p + offset);
    }
    if (offset + 2 > bytes)
        return damaged("sections");
    const unsigned compression = PsdLoad16(p + offset);
    const uint64_t start = offset + 2;
    // Channels read: the file's, at most the pixel's bytes (grey: channel 0).
    const unsigned channels = layout.fileChannels < stride ? layout.fileChannels : stride;
    if (compression == PSD_COMP_RAW) {
        const uint64_t have = bytes - start;
        for (unsigned c = 0; c < channels; ++c) {
            const uint64_t from = c * plane;
            if (from >= have)
                return damaged("pixels");
            const uint64_t n = have - from < plane ? have - from : plane;
            const uint8_t* source = p + start + from;
            uint8_t* d = dest + ChannelByte(c, stride);
            for (uint64_t i = 0; i < n; ++i)
                d[i * stride] = source[i];
            if (n < plane)
                return damaged("pixels");
        }
        return;
    }
    if (compression != PSD_COMP_RLE)
        return damaged("compression");
    // The rows follow the count table of every channel of the file.
    uint64_t row = start + 2ull * layout.fileChannels * dims.y;
    bool cut = false;
    for (unsigned c = 0; c < channels; ++c) {
        for (unsigned y = 0; y < dims.y; ++y) {
            const uint64_t entry = start + 2ull * ((uint64_t)c * dims.y + y);
            if (row > bytes || entry + 2 > bytes)
                return damaged("rows");
            const uint64_t count = PsdLoad16(p + entry);
            const uint64_t end = row + count <= bytes ? row + count : bytes;
            uint8_t* d = dest + (size_t)y * dims.x * stride + ChannelByte(c, stride);
            UnpackRow(p + row, p + end, d, stride, dims.x, &cut);
            row += count;
        }
    }
    if (cut)
        damaged("rows");
}

int ImgPsdWrite(const void* const* levelTable, const uint32_t* palette, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    unsigned stride, mode;
    switch (format) {
    case GR_FORMAT_ARGB_8888: stride = 4; mode = PSD_MODE_RGB; break;
    case GR_FORMAT_RGB_888: stride = 3; mode = PSD_MODE_RGB; break;
    case GR_FORMAT_L_8: stride = 1; mode = PSD_MODE_GRAY; break;
    case GR_FORMAT_P_8: stride = 1; mode = PSD_MODE_INDEXED; break;
    default: return 0;
    }
    if (levels != 1 || (format == GR_FORMAT_P_8 && !palette))
        return 0;
    const unsigned modeLength = format == GR_FORMAT_P_8 ? (unsigned)PSD_PALETTE_BYTES : 0u;
    const uint64_t plane = (uint64_t)dims.x * dims.y;
    const uint64_t size = PSD_HEADER + 4ull + modeLength + 4 + 4 + 2 + plane * stride;
    if (size > 0xFFFFFFFFull || !out->SetCount((unsigned)size)) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgPsdWrite: no room for %u x %u", dims.x, dims.y);
        out->SetCount(0);
        return 0;
    }
    uint8_t* p = out->Ptr();
    memset(p, 0, PSD_HEADER);
    memcpy(p, "8BPS", 4);
    PsdStore16(p + 4, 1);
    PsdStore16(p + 12, stride);
    PsdStore32(p + 14, dims.y);
    PsdStore32(p + 18, dims.x);
    PsdStore16(p + 22, 8);
    PsdStore16(p + 24, mode);
    PsdStore32(p + 26, modeLength);
    p += 30;
    if (modeLength) {
        for (unsigned i = 0; i < 256; ++i) {
            p[i] = (uint8_t)(palette[i] >> 16);
            p[256 + i] = (uint8_t)(palette[i] >> 8);
            p[512 + i] = (uint8_t)palette[i];
        }
        p += modeLength;
    }
    memset(p, 0, 10);   // resources, layers and masks, raw compression
    p += 10;
    const uint8_t* source = static_cast<const uint8_t*>(levelTable[0]);
    for (unsigned c = 0; c < stride; ++c) {
        const uint8_t* s = source + ChannelByte(c, stride);
        for (size_t i = 0; i < plane; ++i)
            *p++ = s[i * stride];
    }
    return 1;
}

int ImgRawWrite(const void* const* levelTable, const uint32_t*, unsigned format, const Coord2u& dims,
                unsigned levels, TArray<uint8_t>* out) {
    if (levels != 1 || format >= GR_FORMATS || (ImgFmtClassify(format) & IMG_FMT_PALETTED))
        return 0;
    const uint32_t size = ImgCalcFormatLevelSize(format, dims, 0);
    if (!out->SetCount(size)) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgRawWrite: no room for %u x %u", dims.x, dims.y);
        out->SetCount(0);
        return 0;
    }
    memcpy(out->Ptr(), levelTable[0], size);
    return 1;
}

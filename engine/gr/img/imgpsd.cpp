// PSD files: the merged image of a document (layers, resources and masks
// skipped), planar channels raw or PackBits per row; written uncompressed.
// Beside them the "raw" writer: level 0's bytes with no header.
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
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

uint32_t Load16(const uint8_t* p) {
    return (uint32_t)p[0] << 8 | p[1];
}
uint32_t Load32(const uint8_t* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
void Store16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}
void Store32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

struct PsdLayout {
    unsigned format;
    Coord2u dims;
    unsigned fileChannels;    // channels stored in the file
    unsigned readChannels;    // channels taken into the pixels
    unsigned stride;          // bytes per pixel
    uint32_t modeLength;
    unsigned compression;
    uint64_t data;            // offset of the image data
};

// Destination byte of channel c: red, green, blue go to bytes 2, 1, 0.
unsigned ChannelByte(unsigned c, unsigned stride) {
    return stride == 1 ? 0 : c < 3 ? 2 - c : 3;
}

bool Refuse(const char* why) {
    LogMsg(LOG_SEVERITY_NOTE, "ImgPsd: file refused (%s)", why);
    return false;
}

// The header alone: signature, version, depth and the format mapping.
bool ParseHeader(const uint8_t* p, unsigned bytes, PsdLayout* out) {
    if (!p || bytes <= PSD_HEADER || memcmp(p, "8BPS", 4) || Load16(p + 4) != 1 || Load16(p + 22) != 8)
        return false;
    const unsigned channels = Load16(p + 12), mode = Load16(p + 24);
    unsigned format;
    if (mode == PSD_MODE_INDEXED && channels == 1)
        format = GR_FORMAT_P_8;
    else if (mode == PSD_MODE_GRAY && channels)
        format = GR_FORMAT_L_8;
    else if (mode == PSD_MODE_RGB && channels >= 3)
        format = channels == 3 ? GR_FORMAT_RGB_888 : GR_FORMAT_ARGB_8888;
    else
        return false;
    out->format = format;
    out->dims = Coord2u{Load32(p + 18), Load32(p + 14)};
    out->fileChannels = channels;
    out->stride = format == GR_FORMAT_ARGB_8888 ? 4 : format == GR_FORMAT_RGB_888 ? 3 : 1;
    out->readChannels = out->stride;
    return true;
}

// PackBits of one row, [source, rowEnd), into at most `width` bytes placed
// `step` apart; returns the bytes produced, or ~0u when a packet runs past
// the row's count.
unsigned UnpackRow(const uint8_t* source, const uint8_t* rowEnd, uint8_t* dest, unsigned step, unsigned width) {
    unsigned produced = 0;
    while (source < rowEnd) {
        const unsigned h = *source++;
        if (h < 128) {
            if ((size_t)(rowEnd - source) < h + 1)
                return ~0u;
            for (unsigned i = 0; i <= h; ++i, ++produced)
                if (dest && produced < width)
                    dest[(size_t)produced * step] = source[i];
            source += h + 1;
        } else if (h > 128) {
            if (source >= rowEnd)
                return ~0u;
            const uint8_t v = *source++;
            for (unsigned i = 0; i < 257 - h; ++i, ++produced)
                if (dest && produced < width)
                    dest[(size_t)produced * step] = v;
        }
        // 128 is no operation.
    }
    return produced;
}

// The whole file: the sections within the data, the compression, and every
// channel read, row by row for PackBits, within the data.
bool ParseFile(const uint8_t* p, unsigned bytes, PsdLayout* out) {
    if (!ParseHeader(p, bytes, out))
        return false;
    const Coord2u dims = out->dims;
    if (!dims.x || !dims.y)
        return Refuse("zero side");
    if (!ImgMemFits(out->format, dims, 1))
        return Refuse("too large");
    if (bytes < 30)
        return Refuse("short header");
    out->modeLength = Load32(p + 26);
    if (out->format == GR_FORMAT_P_8 && out->modeLength != PSD_PALETTE_BYTES)
        return Refuse("palette size");
    uint64_t offset = 30ull + out->modeLength;
    for (int section = 0; section < 2; ++section) {
        if (offset + 4 > bytes)
            return Refuse("sections past the data");
        offset += 4ull + Load32(p + offset);
    }
    if (offset + 2 > bytes)
        return Refuse("sections past the data");
    out->compression = Load16(p + offset);
    out->data = offset + 2;
    const uint64_t plane = (uint64_t)dims.x * dims.y;
    if (out->compression == PSD_COMP_RAW)
        return out->data + plane * out->readChannels <= bytes ? true : Refuse("pixels past the data");
    if (out->compression != PSD_COMP_RLE)
        return Refuse("compression");
    const uint64_t rows = (uint64_t)out->fileChannels * dims.y;
    uint64_t row = out->data + rows * 2;
    if (row > bytes)
        return Refuse("row counts past the data");
    for (unsigned r = 0; r < out->readChannels * dims.y; ++r) {
        const unsigned count = Load16(p + out->data + 2ull * r);
        if (row + count > bytes)
            return Refuse("rows past the data");
        if (UnpackRow(p + row, p + row + count, nullptr, 0, 0) != dims.x)
            return Refuse("row length");
        row += count;
    }
    return true;
}

} // namespace

bool ImgPsdDetect(const void* data, unsigned bytes, unsigned* format, Coord2u* dims, unsigned* levels) {
    PsdLayout layout;
    if (!ParseFile(static_cast<const uint8_t*>(data), bytes, &layout))
        return false;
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
    PsdLayout layout;
    if (!ParseFile(p, bytes, &layout) || layout.format != format || layout.dims.x != dims.x ||
        layout.dims.y != dims.y) {
        LogMsg(LOG_SEVERITY_WARNING, "ImgPsd: read of data the detector refuses");
        return;
    }
    if (format == GR_FORMAT_P_8 && palette) {
        const uint8_t* pal = p + 30;
        for (unsigned i = 0; i < 256; ++i)
            palette[i] = 0xFF000000 | (uint32_t)pal[i] << 16 | (uint32_t)pal[256 + i] << 8 | pal[512 + i];
    }
    uint8_t* dest = static_cast<uint8_t*>(levelTable[0]);
    const unsigned stride = layout.stride;
    const size_t plane = (size_t)dims.x * dims.y;
    if (layout.compression == PSD_COMP_RAW) {
        const uint8_t* source = p + layout.data;
        for (unsigned c = 0; c < layout.readChannels; ++c) {
            uint8_t* d = dest + ChannelByte(c, stride);
            for (size_t i = 0; i < plane; ++i)
                d[i * stride] = *source++;
        }
        return;
    }
    // The rows follow the count table of every channel of the file.
    const uint8_t* row = p + layout.data + 2ull * layout.fileChannels * dims.y;
    for (unsigned c = 0; c < layout.readChannels; ++c) {
        for (unsigned y = 0; y < dims.y; ++y) {
            const unsigned count = Load16(p + layout.data + 2ull * (c * dims.y + y));
            uint8_t* d = dest + (size_t)y * dims.x * stride + ChannelByte(c, stride);
            UnpackRow(row, row + count, d, stride, dims.x);
            row += count;
        }
    }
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
    Store16(p + 4, 1);
    Store16(p + 12, stride);
    Store32(p + 14, dims.y);
    Store32(p + 18, dims.x);
    Store16(p + 22, 8);
    Store16(p + 24, mode);
    Store32(p + 26, modeLength);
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

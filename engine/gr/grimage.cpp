// Image front of the renderer: thin wrappers over the image library that
// apply the renderer's rules (level counts cut to the chain, palettes
// removed from decoded images nobody asked the palette of, writers chosen
// by extension).
#include "engine/gr/grimage.h"
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgscale.h"

namespace {

struct FileKind {
    const char* name;
    ImgFileDetectProc detect;
    ImgFileReadProc read;
};

// Tried in this order; the first detector that accepts wins.
const FileKind s_fileKinds[] = {
    {"ztex", ImgZtexDetect, ImgZtexRead},
    {"bmp", ImgBmpDetect, ImgBmpRead},
    {"dds", ImgDdsDetect, ImgDdsRead},
    {"dcx", ImgDcxDetect, ImgDcxRead},
    {"pcx", ImgPcxDetect, ImgPcxRead},
    {"psd", ImgPsdDetect, ImgPsdRead},
    {"tga", ImgTgaDetect, ImgTgaRead},
};

struct WriterKind {
    const char* extension;
    ImgFileWriteProc write;
};

const WriterKind s_writers[] = {
    {"ztex", ImgZtexWrite}, {"zttx", ImgZttxWrite}, {"bmp", ImgBmpWrite}, {"dcx", ImgDcxWrite},
    {"dds", ImgDdsWrite},   {"jpg", ImgJpegWrite},  {"pcx", ImgPcxWrite}, {"psd", ImgPsdWrite},
    {"raw", ImgRawWrite},   {"rle", ImgRleWrite},   {"tga", ImgTgaWrite},
};

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        x = x >= 'A' && x <= 'Z' ? (char)(x + 32) : x;
        y = y >= 'A' && y <= 'Z' ? (char)(y + 32) : y;
        if (x != y)
            return false;
    }
    return *a == *b;
}

unsigned CutLevels(const Coord2u& dims, unsigned levels) {
    const unsigned chain = dims.x && dims.y ? ImgCalcLevelCount(dims) : 0;
    return levels && levels < chain ? levels : chain;
}

} // namespace

void** GrImageAlloc(unsigned format, const Coord2u& dims, unsigned levels, uint32_t** palette) {
    uint32_t* pal = nullptr;
    void** image = ImgMemAlloc(format, dims, levels, &pal);
    if (palette)
        *palette = image ? pal : nullptr;
    return image;
}

void GrImageFree(void* image) {
    if (image)
        MemFree(image);
}

unsigned GrImageCalcLevelCount(const Coord2u& dims) {
    return ImgCalcLevelCount(dims);
}

void GrImageBlt(void* const* destBits, const uint32_t* destPalette, unsigned destFormat, const void* const* sourceBits,
                const uint32_t* sourcePalette, unsigned sourceFormat, const Coord2u& dims, unsigned levels,
                unsigned bltFlags) {
    if (!(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED))) {
        AssertFail("destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    if (!(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED))) {
        AssertFail("sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return;
    }
    unsigned passes = 1;
    ImgBltLevels(destBits, destPalette, destFormat, nullptr, sourceBits, sourcePalette, sourceFormat, nullptr, dims,
                 CutLevels(dims, levels), bltFlags, &passes);
    if (passes > 1)
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "GrImage: slow conversion from %ls to %ls",
                    ImgFmtGetName(sourceFormat), ImgFmtGetName(destFormat));
}

void GrImageScale(void* destBits, const uint32_t* destPalette, unsigned destFormat, const Coord2u& destDims,
                  const void* sourceBits, const uint32_t* sourcePalette, unsigned sourceFormat,
                  const Coord2u& sourceDims, float sharpness) {
    bool ok = true;
    if (!(destFormat < GR_FORMATS)) { AssertFail("destFormat < GR_FORMATS", __FILE__, __LINE__); ok = false; }
    if (!destDims.x) { AssertFail("destDims.x", __FILE__, __LINE__); ok = false; }
    if (!destDims.y) { AssertFail("destDims.y", __FILE__, __LINE__); ok = false; }
    if (!(sourceFormat < GR_FORMATS)) { AssertFail("sourceFormat < GR_FORMATS", __FILE__, __LINE__); ok = false; }
    if (!sourceDims.x) { AssertFail("sourceDims.x", __FILE__, __LINE__); ok = false; }
    if (!sourceDims.y) { AssertFail("sourceDims.y", __FILE__, __LINE__); ok = false; }
    if (!ok)
        return;
    void** sourceTemp = nullptr;
    void** destTemp = nullptr;
    const uint32_t* source = static_cast<const uint32_t*>(sourceBits);
    uint32_t* dest = static_cast<uint32_t*>(destBits);
    if (sourceFormat != GR_FORMAT_ARGB_8888) {
        sourceTemp = ImgMemAlloc(GR_FORMAT_ARGB_8888, sourceDims, 1, nullptr);
        if (!sourceTemp)
            return;
        const void* from[1] = {sourceBits};
        GrImageBlt(sourceTemp, nullptr, GR_FORMAT_ARGB_8888, from, sourcePalette, sourceFormat, sourceDims, 1, 0);
        source = static_cast<const uint32_t*>(sourceTemp[0]);
    }
    if (destFormat != GR_FORMAT_ARGB_8888) {
        destTemp = ImgMemAlloc(GR_FORMAT_ARGB_8888, destDims, 1, nullptr);
        if (!destTemp) {
            GrImageFree(sourceTemp);
            return;
        }
        dest = static_cast<uint32_t*>(destTemp[0]);
    }
    ImgScale(dest, destDims, source, sourceDims, sharpness);
    if (destTemp) {
        void* to[1] = {destBits};
        GrImageBlt(to, destPalette, destFormat, destTemp, nullptr, GR_FORMAT_ARGB_8888, destDims, 1, 0);
    }
    GrImageFree(sourceTemp);
    GrImageFree(destTemp);
}

bool GrImageDecode(unsigned bytes, const void* data, void*** bits, uint32_t** palette, unsigned* format,
                   Coord2u* dims, unsigned* levels) {
    if (!(bits || !palette)) {
        AssertFail("bits || !palette", __FILE__, __LINE__);
        return false;
    }
    if (bits)
        *bits = nullptr;
    if (palette)
        *palette = nullptr;
    if (format)
        *format = GR_FORMATS;
    if (dims)
        *dims = Coord2u{0, 0};
    if (levels)
        *levels = 0;
    if (!data || !bytes)
        return false;
    const FileKind* kind = nullptr;
    unsigned fmt = GR_FORMATS, count = 0;
    Coord2u size{0, 0};
    for (const FileKind& k : s_fileKinds) {
        if (k.detect(data, bytes, &fmt, &size, &count)) {
            kind = &k;
            break;
        }
    }
    if (!kind)
        return false;
    const bool paletted = (ImgFmtClassify(fmt) & IMG_FMT_PALETTED) != 0;
    void** image = nullptr;
    uint32_t* pal = nullptr;
    if (bits || (format && paletted)) {
        image = GrImageAlloc(fmt, size, 0, paletted ? &pal : nullptr);
        if (!image) {
            LogMsg(LOG_SEVERITY_WARNING, "GrImage: no memory for a %u x %u image", size.x, size.y);
            return false;
        }
        kind->read(data, bytes, fmt, size, count, image, pal);
        if (paletted && !palette) {
            // Nobody wants the palette: the image loses it.
            bool alpha = false;
            for (unsigned i = 0; i < 256; ++i)
                alpha |= (pal[i] >> 24) != 0xFF;
            const unsigned plain = alpha ? GR_FORMAT_ARGB_8888 : GR_FORMAT_RGB_888;
            void** converted = GrImageAlloc(plain, size, 0, nullptr);
            if (!converted) {
                GrImageFree(image);
                return false;
            }
            GrImageBlt(converted, nullptr, plain, image, pal, fmt, size, count, 0);
            GrImageFree(image);
            image = converted;
            pal = nullptr;
            fmt = plain;
        }
    }
    if (bits)
        *bits = image;
    else
        GrImageFree(image);
    if (palette)
        *palette = pal;
    if (format)
        *format = fmt;
    if (dims)
        *dims = size;
    if (levels)
        *levels = count;
    return true;
}

int GrImageSaveMemory(TArray<uint8_t>* fileData, const char* name, const void* const* bits, const uint32_t* palette,
                      unsigned format, const Coord2u& dims, unsigned levels) {
    if (!fileData) {
        AssertFail("fileData", __FILE__, __LINE__);
        return 0;
    }
    if (!(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED))) {
        AssertFail("palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return 0;
    }
    // The text after the last dot of the file-name part, or all of it.
    const char* base = name ? name : "";
    for (const char* p = base; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    const char* dot = strrchr(base, '.');
    const char* extension = dot ? dot + 1 : base;
    for (const WriterKind& w : s_writers) {
        if (!SameNoCase(extension, w.extension))
            continue;
        TArray<uint8_t> fresh(65536);
        fileData->Swap(fresh);
        return w.write(bits, palette, format, dims, CutLevels(dims, levels), fileData);
    }
    return 0;
}

int GrImageIsZtex(unsigned bytes, const void* data, TArray<uint8_t>* out, void** state) {
    if (bytes <= 3 || !data || memcmp(data, "ZTEX", 4))
        return 0;
    return ImgZtexBloat(bytes, data, out, state);
}

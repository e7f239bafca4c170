// Test support of the image files: a whole decode through the image front,
// level 0 and the palette copied out for checking.
#pragma once
#include <stdint.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfmt.h"

namespace imgtest {

struct Decoded {
    bool ok = false;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

inline Decoded Decode(const std::vector<uint8_t>& f) {
    Decoded d;
    void** bits = nullptr;
    uint32_t* pal = nullptr;
    d.ok = GrImageDecode((unsigned)f.size(), f.data(), &bits, &pal, &d.format, &d.dims, &d.levels);
    if (d.ok) {
        const uint8_t* p = static_cast<const uint8_t*>(bits[0]);
        d.pixels.assign(p, p + (size_t)d.dims.x * d.dims.y * ImgFmtGetBitsPerPixel(d.format) / 8);
        if (pal)
            d.palette.assign(pal, pal + 256);
        GrImageFree(bits);
    }
    return d;
}

}  // namespace imgtest

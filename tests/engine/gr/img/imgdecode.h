// Test support of the image files: a whole decode through the image front,
// level 0 and the palette copied out for checking.
#pragma once
#include <stdint.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfmt.h"
#include "support/testsupport.h"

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

// A crafted file past the ceiling of decoded images: the decode (palette
// not asked for, as textures decode) fails with no block, no assertion and
// the ceiling's log line (or, with the line null, any refusal).
inline ::testing::AssertionResult RefusedByCeiling(const std::vector<uint8_t>& f, const wchar_t* line = L"refused (over") {
    AssertCapture capture;
    TestLogLines log;
    void** bits = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    if (GrImageDecode((unsigned)f.size(), f.data(), &bits, nullptr, &format, &dims, &levels)) {
        GrImageFree(bits);
        return ::testing::AssertionFailure() << "decoded " << dims.x << " x " << dims.y;
    }
    if (bits || capture.count())
        return ::testing::AssertionFailure() << "a block or an assertion";
    if (line && !log.Saw(line))
        return ::testing::AssertionFailure() << "no log line";
    return ::testing::AssertionSuccess();
}

}  // namespace imgtest

// The pictures of the download windows, drawn from a rule.
//
// The program stores them as DXT1 blocks with one-bit transparency, block
// compressed (qv/download/dnpicdata.cpp, written by dnpictures.exe from this
// rule).  Pixels are ARGB with alpha 0 or 255; coordinates run from the top
// left corner, and every distance is measured from pixel centres (x + 0.5).
//
// - Logo (320 x 96) and its variant: a plate shaped as a stadium (a
//   rectangle with half-discs at both ends, inset 2 pixels), filled with a
//   vertical ramp from grey 0x66 at the top to 0x46 at the bottom, inside a
//   2-pixel rim of grey 0x30; a ring of radii 30 to 40 around the centre in
//   gold 0xC8A040 (the variant: red 0xB03030); a small square of 16 pixels
//   in the centre in the ring's colour.  Outside the plate: transparent.
// - Band (512 x 84): grey 0x2E, with lines of grey 0x5A in rows 0-1 and
//   82-83; the first and last four rows are transparent where (x / 4) is
//   odd (a dashed edge).
// - Corner (80 x 64): the quarter disc of radius 64 around the bottom right
//   corner, grey 0x5A at the corner falling to 0x3A at the rim by distance;
//   transparent outside.
// - Folder (16 x 16): a tab in rows 2-3, columns 1-6, and a body in rows
//   4-13, columns 1-14, in 0xF0C850 with a 1-pixel outline of 0x806020
//   around the body; transparent elsewhere.
#pragma once
#include <stdint.h>

enum : unsigned {
    DNPIC_LOGO = 0,
    DNPIC_LOGO_VARIANT = 1,
    DNPIC_BAND = 2,
    DNPIC_CORNER = 3,
    DNPIC_FOLDER = 4,
    DNPIC_COUNT = 5,
};

struct DnPicSize {
    unsigned width;
    unsigned height;
};

inline DnPicSize DnPicGetSize(unsigned picture) {
    static const DnPicSize sizes[DNPIC_COUNT] = {{320, 96}, {320, 96}, {512, 84}, {80, 64}, {16, 16}};
    return picture < DNPIC_COUNT ? sizes[picture] : DnPicSize{0, 0};
}

inline uint32_t DnPicGrey(unsigned level) {
    return 0xFF000000u | level << 16 | level << 8 | level;
}

// The pixel (x, y) of a picture by the rule above.
inline uint32_t DnPicRulePixel(unsigned picture, unsigned x, unsigned y) {
    double px = x + 0.5, py = y + 0.5;
    switch (picture) {
    case DNPIC_LOGO:
    case DNPIC_LOGO_VARIANT: {
        const double w = 320, h = 96, inset = 2, r = (h - 2 * inset) / 2;
        double cx = px < inset + r ? inset + r : px > w - inset - r ? w - inset - r : px;
        double dx = px - cx, dy = py - h / 2, d2 = dx * dx + dy * dy;
        if (d2 > r * r)
            return 0;
        uint32_t accent = picture == DNPIC_LOGO ? 0xFFC8A040u : 0xFFB03030u;
        double ex = px - w / 2, e2 = ex * ex + dy * dy;
        if ((e2 >= 30.0 * 30.0 && e2 <= 40.0 * 40.0) || (ex > -8 && ex < 8 && dy > -8 && dy < 8))
            return accent;
        if (d2 > (r - 2) * (r - 2))
            return DnPicGrey(0x30);
        return DnPicGrey(0x66 - (unsigned)(y * (0x66 - 0x46) / (unsigned)(h - 1)));
    }
    case DNPIC_BAND:
        if ((y < 4 || y >= 80) && (x / 4) % 2 == 1)
            return 0;
        return DnPicGrey(y < 2 || y >= 82 ? 0x5A : 0x2E);
    case DNPIC_CORNER: {
        double dx = 80 - px, dy = 64 - py, d2 = dx * dx + dy * dy;
        if (d2 > 64.0 * 64.0)
            return 0;
        unsigned d = 0;
        while (d < 64 && (double)(d + 1) * (d + 1) <= d2)
            ++d;
        return DnPicGrey(0x5A - d * (0x5A - 0x3A) / 64);
    }
    case DNPIC_FOLDER:
        if (y >= 2 && y <= 3 && x >= 1 && x <= 6)
            return 0xFFF0C850u;
        if (y >= 4 && y <= 13 && x >= 1 && x <= 14)
            return (y == 4 || y == 13 || x == 1 || x == 14) ? 0xFF806020u : 0xFFF0C850u;
        return 0;
    default:
        return 0;
    }
}

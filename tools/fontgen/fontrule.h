// The default font's glyphs, drawn from a rule.
//
// Cell: 21 rows (row 0 at the top), glyphs '!' (33) to '~' (126).  Each
// glyph is a grid width G and a list of polylines on a grid of whole or
// half units, one unit per pixel:
//   - grid x runs from 0 to G; pixel x = 1 + x, so the glyph is G + 2
//     pixels wide and its strokes touch both sides;
//   - grid y 0 is the top of capitals, 4 the top of small letters, 12 the
//     baseline and 16 the bottom of descenders; pixel y = 4 + y.
// A pixel's coverage is that of a round pen of radius 1 drawn along every
// polyline (a single point is a dot): clamp(1.5 - d, 0, 1) x 255, where d
// is the distance from the pixel's centre (x + 0.5, y + 0.5) to the nearest
// segment, rounded to the nearest coded level of the glyph records
// (FONT_RLE_LEVELS).  Rows without ink above and below are cut off; the
// record's top is its first inked row.  Records are coded with type 0 or 15
// (runs) when every pixel is 0 or 255, else type 1.
//
// So '!' (G = 0) is 2 pixels wide and every digit (G = 7) 9 pixels.  The
// art is this file's own: straight strokes and octagonal curves.
#pragma once
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <vector>

enum : unsigned {
    FONTGEN_FIRST = 33,
    FONTGEN_COUNT = 94,
    FONTGEN_CELL_CY = 21,
    FONTGEN_MAX_CX = 18,
};

// Glyph strokes: "G|x,y x,y ...|x,y ..." per character from '!'.
static const char* const FONTGEN_GLYPHS[FONTGEN_COUNT] = {
    "0|0,0 0,8|0,12",                                                           // !
    "3|0,0 0,3|3,0 3,3",                                                        // "
    "8|3,1 2,11|6,1 5,11|0,4 8,4|0,8 8,8",                                      // #
    "7|7,2 5,1 2,1 0,3 0,5 2,6 5,6 7,7 7,9 5,11 2,11 0,10|3.5,-1 3.5,13",       // $
    "9|9,0 0,12|1,0 2,0 3,1 3,2 2,3 1,3 0,2 0,1 1,0|7,9 8,9 9,10 9,11 8,12 7,12 6,11 6,10 7,9",  // %
    "8|8,12 2,5 2,2 3,0 5,0 6,2 6,3 0,8 0,10 2,12 4,12 8,7",                    // &
    "0|0,0 0,3",                                                                // '
    "3|3,-1 1,2 0,6 1,10 3,13",                                                 // (
    "3|0,-1 2,2 3,6 2,10 0,13",                                                 // )
    "6|3,0 3,6|0,1.5 6,4.5|0,4.5 6,1.5",                                        // *
    "8|4,3 4,11|0,7 8,7",                                                       // +
    "1|1,11 1,12 0,14",                                                         // ,
    "5|0,7 5,7",                                                                // -
    "0|0,12",                                                                   // .
    "6|6,-1 0,13",                                                              // /
    "7|2,0 5,0 7,2 7,10 5,12 2,12 0,10 0,2 2,0",                                // 0
    "7|1,2 4,0 4,12|1,12 7,12",                                                 // 1
    "7|0,2 2,0 5,0 7,2 7,4 0,12 7,12",                                          // 2
    "7|0,1 2,0 5,0 7,2 7,4 5,6 2,6|5,6 7,8 7,10 5,12 2,12 0,11",                // 3
    "7|5,12 5,0 0,8 7,8",                                                       // 4
    "7|7,0 0,0 0,5 5,5 7,7 7,10 5,12 2,12 0,11",                                // 5
    "7|6,0 3,0 0,3 0,10 2,12 5,12 7,10 7,8 5,6 2,6 0,7",                        // 6
    "7|0,0 7,0 2,12",                                                           // 7
    "7|2,0 5,0 7,2 7,4 5,6 2,6 0,4 0,2 2,0|2,6 0,8 0,10 2,12 5,12 7,10 7,8 5,6",  // 8
    "7|7,5 5,6 2,6 0,4 0,2 2,0 5,0 7,2 7,9 4,12 1,12",                          // 9
    "0|0,5|0,12",                                                               // :
    "1|1,5|1,11 1,12 0,14",                                                     // ;
    "7|7,2 0,7 7,12",                                                           // <
    "7|0,5 7,5|0,9 7,9",                                                        // =
    "7|0,2 7,7 0,12",                                                           // >
    "7|0,2 2,0 5,0 7,2 7,4 4,6 4,8|4,12",                                       // ?
    "12|9,8 9,4 7,3 5,3 3,5 3,7 5,9 7,9 9,7|9,8 10,9 12,7 12,3 9,0 3,0 0,3 0,9 3,12 9,12",  // @
    "9|0,12 4.5,0 9,12|2,8 7,8",                                                // A
    "7|0,0 0,12 5,12 7,10 7,8 5,6 0,6|0,0 5,0 7,2 7,4 5,6",                     // B
    "8|8,1 6,0 3,0 0,3 0,9 3,12 6,12 8,11",                                     // C
    "8|0,0 0,12 5,12 8,9 8,3 5,0 0,0",                                          // D
    "7|7,0 0,0 0,12 7,12|0,6 5,6",                                              // E
    "7|7,0 0,0 0,12|0,6 5,6",                                                   // F
    "8|8,1 6,0 3,0 0,3 0,9 3,12 6,12 8,10 8,7 5,7",                             // G
    "8|0,0 0,12|8,0 8,12|0,6 8,6",                                              // H
    "4|0,0 4,0|2,0 2,12|0,12 4,12",                                             // I
    "6|6,0 6,10 4,12 2,12 0,10",                                                // J
    "7|0,0 0,12|7,0 0,7|2,5 7,12",                                              // K
    "6|0,0 0,12 6,12",                                                          // L
    "10|0,12 0,0 5,8 10,0 10,12",                                               // M
    "8|0,12 0,0 8,12 8,0",                                                      // N
    "9|3,0 6,0 9,3 9,9 6,12 3,12 0,9 0,3 3,0",                                  // O
    "7|0,12 0,0 5,0 7,2 7,4 5,6 0,6",                                           // P
    "9|3,0 6,0 9,3 9,9 6,12 3,12 0,9 0,3 3,0|5,9 9,13",                         // Q
    "7|0,12 0,0 5,0 7,2 7,4 5,6 0,6|4,6 7,12",                                  // R
    "7|7,1 5,0 2,0 0,2 0,4 2,6 5,6 7,8 7,10 5,12 2,12 0,11",                    // S
    "8|0,0 8,0|4,0 4,12",                                                       // T
    "8|0,0 0,9 3,12 5,12 8,9 8,0",                                              // U
    "9|0,0 4.5,12 9,0",                                                         // V
    "12|0,0 3,12 6,3 9,12 12,0",                                                // W
    "8|0,0 8,12|8,0 0,12",                                                      // X
    "8|0,0 4,6 8,0|4,6 4,12",                                                   // Y
    "7|0,0 7,0 0,12 7,12",                                                      // Z
    "3|3,-1 0,-1 0,13 3,13",                                                    // [
    "6|0,-1 6,13",                                                              // backslash
    "3|0,-1 3,-1 3,13 0,13",                                                    // ]
    "6|0,4 3,0 6,4",                                                            // ^
    "8|0,15 8,15",                                                              // _
    "2|0,-1 2,1",                                                               // `
    "6|0,4 4,4 6,6 6,12|6,8 2,8 0,9 0,11 1,12 4,12 6,10",                       // a
    "6|0,0 0,12|0,6 2,4 4,4 6,6 6,10 4,12 2,12 0,10",                           // b
    "6|6,5 4,4 2,4 0,6 0,10 2,12 4,12 6,11",                                    // c
    "6|6,0 6,12|6,6 4,4 2,4 0,6 0,10 2,12 4,12 6,10",                           // d
    "6|0,8 6,8 6,6 4,4 2,4 0,6 0,10 2,12 5,12",                                 // e
    "5|5,0 3,0 2,1 2,12|0,4 5,4",                                               // f
    "6|6,4 6,14 4,16 1,16|6,6 4,4 2,4 0,6 0,10 2,12 4,12 6,10",                 // g
    "6|0,0 0,12|0,6 2,4 4,4 6,6 6,12",                                          // h
    "0|0,1|0,4 0,12",                                                           // i
    "3|3,1|3,4 3,14 1,16 0,16",                                                 // j
    "6|0,0 0,12|6,4 0,9|2,7 6,12",                                              // k
    "0|0,0 0,12",                                                               // l
    "10|0,4 0,12|0,6 2,4 3,4 5,6 5,12|5,6 7,4 8,4 10,6 10,12",                  // m
    "6|0,4 0,12|0,6 2,4 4,4 6,6 6,12",                                          // n
    "6|2,4 4,4 6,6 6,10 4,12 2,12 0,10 0,6 2,4",                                // o
    "6|0,4 0,16|0,6 2,4 4,4 6,6 6,10 4,12 2,12 0,10",                           // p
    "6|6,4 6,16|6,6 4,4 2,4 0,6 0,10 2,12 4,12 6,10",                           // q
    "5|0,4 0,12|0,7 3,4 5,4",                                                   // r
    "6|6,5 4,4 2,4 0,5 0,7 6,9 6,11 4,12 2,12 0,11",                            // s
    "5|2,1 2,11 3,12 5,12|0,4 5,4",                                             // t
    "6|0,4 0,10 2,12 4,12 6,10|6,4 6,12",                                       // u
    "7|0,4 3.5,12 7,4",                                                         // v
    "10|0,4 2.5,12 5,6 7.5,12 10,4",                                            // w
    "6|0,4 6,12|6,4 0,12",                                                      // x
    "7|0,4 3.5,12|7,4 2,16 0,16",                                               // y
    "6|0,4 6,4 0,12 6,12",                                                      // z
    "4|4,-1 3,-1 2,0 2,5 0,6 2,7 2,12 3,13 4,13",                               // {
    "0|0,-1 0,15",                                                              // |
    "4|0,-1 1,-1 2,0 2,5 4,6 2,7 2,12 1,13 0,13",                               // }
    "8|0,7 2,5 3,5 5,7 6,7 8,5",                                                // ~
};

static const uint8_t FONTGEN_LEVELS[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

// A glyph's full-cell coverage: width x FONTGEN_CELL_CY bytes, row major.
struct FontGenGlyph {
    unsigned width;
    std::vector<uint8_t> cell;
};

inline double FontGenSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return sqrt(ex * ex + ey * ey);
}

inline uint8_t FontGenQuantise(double coverage) {
    double value = coverage * 255.0;
    unsigned best = 0;
    for (unsigned k = 1; k < 16; ++k)
        if (fabs(FONTGEN_LEVELS[k] - value) < fabs(FONTGEN_LEVELS[best] - value))
            best = k;
    return FONTGEN_LEVELS[best];
}

inline FontGenGlyph FontGenDraw(unsigned index) {
    const char* text = FONTGEN_GLYPHS[index];
    char* cursor = nullptr;
    unsigned grid = (unsigned)strtoul(text, &cursor, 10);
    FontGenGlyph glyph;
    glyph.width = grid + 2;
    glyph.cell.assign(glyph.width * FONTGEN_CELL_CY, 0);
    // Polylines: pairs of points, in pixel coordinates.
    std::vector<std::vector<double>> lines;
    while (*cursor == '|') {
        ++cursor;
        lines.emplace_back();
        while (*cursor && *cursor != '|') {
            while (*cursor == ' ')
                ++cursor;
            double x = strtod(cursor, &cursor);
            ++cursor;   // ','
            double y = strtod(cursor, &cursor);
            lines.back().push_back(1.0 + x);
            lines.back().push_back(4.0 + y);
        }
    }
    for (unsigned y = 0; y < FONTGEN_CELL_CY; ++y)
        for (unsigned x = 0; x < glyph.width; ++x) {
            double best = 1e9;
            for (const std::vector<double>& line : lines) {
                size_t points = line.size() / 2;
                for (size_t p = 0; p < points; ++p) {
                    size_t q = p + 1 < points ? p + 1 : p;
                    double d = FontGenSegmentDistance(x + 0.5, y + 0.5, line[2 * p], line[2 * p + 1], line[2 * q],
                                                      line[2 * q + 1]);
                    if (d < best)
                        best = d;
                }
            }
            double coverage = 1.5 - best;
            coverage = coverage < 0 ? 0 : coverage > 1 ? 1 : coverage;
            glyph.cell[y * glyph.width + x] = FontGenQuantise(coverage);
        }
    return glyph;
}

// ---- record writer ----

struct FontGenUnits {
    std::vector<uint8_t> bytes;
    bool high = false;
    void Put(unsigned unit) {
        if (!high)
            bytes.push_back((uint8_t)(unit & 0xF));
        else
            bytes.back() |= (uint8_t)((unit & 0xF) << 4);
        high = !high;
    }
    void Small(unsigned n) {
        if (n < 8) {
            Put(n);
        } else {
            Put(8 | (n & 7));
            Put(n >> 3);
        }
    }
    void Run(unsigned n) {
        unsigned first = n - 1 < 15 ? n - 1 : 15;
        Put(first);
        if (first < 15)
            return;
        unsigned rest = n - 16;
        for (;;) {
            unsigned unit = rest < 15 ? rest : 15;
            Put(unit);
            rest -= unit;
            if (unit < 15)
                return;
        }
    }
};

inline void FontGenEncode(const FontGenGlyph& glyph, std::vector<uint8_t>* out) {
    unsigned top = 0, bottom = FONTGEN_CELL_CY;
    auto rowEmpty = [&](unsigned y) {
        for (unsigned x = 0; x < glyph.width; ++x)
            if (glyph.cell[y * glyph.width + x])
                return false;
        return true;
    };
    while (top < bottom && rowEmpty(top))
        ++top;
    while (bottom > top && rowEmpty(bottom - 1))
        --bottom;
    if (top == bottom) {        // no ink: one blank row
        top = 0;
        bottom = 1;
    }
    const uint8_t* pixels = glyph.cell.data() + top * glyph.width;
    unsigned count = (bottom - top) * glyph.width;
    bool twoLevel = true;
    for (unsigned i = 0; i < count; ++i)
        if (pixels[i] != 0 && pixels[i] != 255)
            twoLevel = false;
    FontGenUnits units;
    units.Small(top);
    units.Small(glyph.width - 1);
    units.Small(bottom - top - 1);
    if (twoLevel) {
        units.Put(pixels[0] ? 15 : 0);
        for (unsigned i = 0; i < count;) {
            unsigned j = i;
            while (j < count && pixels[j] == pixels[i])
                ++j;
            units.Run(j - i);
            i = j;
        }
    } else {
        units.Put(1);
        for (unsigned i = 0; i < count;) {
            unsigned k = 0;
            while (FONTGEN_LEVELS[k] != pixels[i])
                ++k;
            units.Put(k);
            if (k == 0 || k == 15) {
                unsigned j = i;
                while (j < count && pixels[j] == pixels[i])
                    ++j;
                units.Run(j - i);
                i = j;
            } else {
                ++i;
            }
        }
    }
    out->insert(out->end(), units.bytes.begin(), units.bytes.end());
}

// The whole range's glyph data.
inline std::vector<uint8_t> FontGenBuild() {
    std::vector<uint8_t> data;
    for (unsigned i = 0; i < FONTGEN_COUNT; ++i)
        FontGenEncode(FontGenDraw(i), &data);
    return data;
}

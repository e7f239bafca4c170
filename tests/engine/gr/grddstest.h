// A DDS writer for test fixtures, written from the file layout and
// independent of the image library's reader: a 128-byte header, then each
// face's levels, largest first.  ARGB 8888 (channel masks) or DXT1 (code).
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct GrTestDdsFace {
    std::vector<std::vector<uint8_t>> levels;   // largest first
};

inline std::string GrTestDds(unsigned width, unsigned height, bool dxt1, bool cube,
                             const std::vector<GrTestDdsFace>& faces) {
    std::string f(128, '\0');
    auto put32 = [&](unsigned at, uint32_t v) {
        for (unsigned i = 0; i < 4; ++i)
            f[at + i] = (char)(v >> (8 * i));
    };
    const unsigned levels = faces.empty() ? 0 : (unsigned)faces[0].levels.size();
    f.replace(0, 4, "DDS ");
    put32(4, 124);
    put32(8, 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0));
    put32(12, height);
    put32(16, width);
    put32(28, levels);
    put32(76, 32);
    if (dxt1) {
        put32(80, 0x4);                         // four-character code
        f.replace(84, 4, "DXT1");
    } else {
        put32(80, 0x40 | 0x1);                  // RGB with alpha
        put32(88, 32);
        put32(92, 0x00FF0000);
        put32(96, 0x0000FF00);
        put32(100, 0x000000FF);
        put32(104, 0xFF000000);
    }
    put32(108, 0x1000 | (levels > 1 || cube ? 0x8 : 0) | (levels > 1 ? 0x400000 : 0));
    if (cube)
        put32(112, 0x200 | 0xFC00);
    for (const GrTestDdsFace& face : faces)
        for (const std::vector<uint8_t>& level : face.levels)
            f.append(reinterpret_cast<const char*>(level.data()), level.size());
    return f;
}

// One ARGB 8888 level of a colour.
inline std::vector<uint8_t> GrTestDdsLevel(unsigned width, unsigned height, uint32_t argb) {
    std::vector<uint8_t> level(width * height * 4);
    for (unsigned i = 0; i < width * height; ++i)
        for (unsigned c = 0; c < 4; ++c)
            level[i * 4 + c] = (uint8_t)(argb >> (8 * c));
    return level;
}

// Six faces of side x side, one level each, face i of colors[i].
inline std::string GrTestDdsCube(unsigned side, const uint32_t colors[6]) {
    std::vector<GrTestDdsFace> faces(6);
    for (unsigned i = 0; i < 6; ++i)
        faces[i].levels.push_back(GrTestDdsLevel(side, side, colors[i]));
    return GrTestDds(side, side, false, true, faces);
}

// A one-level DXT3 file of a solid colour, opaque (interface images are
// block-compressed; their masks go into them as alpha).
inline std::string GrTestDdsSolidDxt3(unsigned width, unsigned height, uint32_t rgb) {
    const unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const unsigned c565 = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    const uint8_t block[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, (uint8_t)c565, (uint8_t)(c565 >> 8),
                               (uint8_t)c565, (uint8_t)(c565 >> 8), 0, 0, 0, 0};
    GrTestDdsFace face;
    face.levels.emplace_back();
    for (unsigned i = 0; i < (width / 4) * (height / 4); ++i)
        face.levels[0].insert(face.levels[0].end(), block, block + 16);
    std::string dds = GrTestDds(width, height, true, false, {face});
    dds.replace(84, 4, "DXT3");
    return dds;
}

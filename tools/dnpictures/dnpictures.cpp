// Writes qv/download/dnpicdata.cpp: the download windows' pictures drawn by
// the rule of dnpicrule.h, encoded as DXT1 blocks with one-bit transparency
// and block compressed.  Usage: DnPictures.exe <output .cpp>
#include <stdio.h>
#include <vector>

#include "base/compress/cmpapi.h"
#include "engine/gr/img/imgdxt.h"
#include "tools/dnpictures/dnpicrule.h"

namespace {

// The DXT1 blocks of a picture, rows of blocks from the top, two
// little-endian words each.
std::vector<uint8_t> EncodePicture(unsigned picture) {
    DnPicSize size = DnPicGetSize(picture);
    std::vector<uint8_t> blocks;
    for (unsigned by = 0; by < size.height; by += DXT_BLOCK_CY)
        for (unsigned bx = 0; bx < size.width; bx += DXT_BLOCK_CX) {
            uint32_t pixels[16], words[4];
            for (unsigned i = 0; i < 16; ++i)
                pixels[i] = DnPicRulePixel(picture, bx + i % 4, by + i / 4);
            unsigned count = 0;
            ImgDxtEncodeBlock(words, &count, pixels, DXT_ALPHA_1BIT, DXT_TRANSFORM_NONE);
            for (unsigned w = 0; w < count; ++w)
                for (unsigned b = 0; b < 4; ++b)
                    blocks.push_back((uint8_t)(words[w] >> (8 * b)));
        }
    return blocks;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: DnPictures <output .cpp>\n");
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    fprintf(out, "// The download windows' pictures: DXT1 blocks with one-bit transparency,\n"
                 "// block compressed.  Written by DnPictures.exe (tools/dnpictures) from the\n"
                 "// rule in tools/dnpictures/dnpicrule.h; do not edit.\n"
                 "#include \"qv/download/dnctl.h\"\n\nnamespace {\n\n");
    std::vector<unsigned> sizes[2];
    for (unsigned p = 0; p < DNPIC_COUNT; ++p) {
        std::vector<uint8_t> blocks = EncodePicture(p);
        std::vector<uint8_t> packed(blocks.size());
        unsigned packedBytes = 0;
        CmpCompress(packed.data(), &packedBytes, blocks.data(), (unsigned)blocks.size(), nullptr, 0, 0);
        sizes[0].push_back((unsigned)blocks.size());
        sizes[1].push_back(packedBytes);
        fprintf(out, "const uint8_t s_picture%u[%u] = {", p, packedBytes);
        for (unsigned i = 0; i < packedBytes; ++i)
            fprintf(out, "%s0x%02x,", i % 16 ? " " : "\n    ", packed[i]);
        fprintf(out, "\n};\n\n");
    }
    fprintf(out, "} // namespace\n\nconst DnPicData g_dnPictures[DNPIC_COUNT] = {\n");
    for (unsigned p = 0; p < DNPIC_COUNT; ++p) {
        DnPicSize size = DnPicGetSize(p);
        fprintf(out, "    {%u, %u, %u, s_picture%u, %u},\n", size.width, size.height, sizes[0][p], p, sizes[1][p]);
    }
    fprintf(out, "};\n");
    fclose(out);
    return 0;
}

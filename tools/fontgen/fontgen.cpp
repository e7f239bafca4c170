// Writes engine/gr/grfontdata.cpp: the default font's glyph data drawn by
// the rule of fontrule.h.  Usage: FontGen.exe <output .cpp>
#include <stdio.h>
#include "tools/fontgen/fontrule.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: FontGen <output .cpp>\n");
        return 2;
    }
    std::vector<uint8_t> data = FontGenBuild();
    FILE* file = fopen(argv[1], "wb");
    if (!file)
        return 1;
    fprintf(file,
            "// The default font's glyph records, characters '!' to '~' (cell height 21).\n"
            "// Written by tools/fontgen (FontGen.exe) from the rule in\n"
            "// tools/fontgen/fontrule.h; do not edit.\n"
            "#include \"engine/gr/grfont.h\"\n\n"
            "const uint8_t GR_FONT_DEFAULT_GLYPHS[] = {");
    for (size_t i = 0; i < data.size(); ++i)
        fprintf(file, "%s0x%02X,", i % 16 ? " " : "\n    ", data[i]);
    fprintf(file,
            "\n};\n\nconst unsigned GR_FONT_DEFAULT_GLYPH_BYTES = sizeof(GR_FONT_DEFAULT_GLYPHS);\n");
    fclose(file);
    printf("%u glyphs, %u bytes\n", (unsigned)FONTGEN_COUNT, (unsigned)data.size());
    return 0;
}

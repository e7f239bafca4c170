// Writer of material files made in memory (see grmatwrite.h).
#include "engine/gr/grmatwrite.h"

void GrMatWriteShaderBindings(GrMatWriter& w, size_t entry, const uint32_t* tokens, unsigned tokenCount,
                              const GrMatBinding* bindings, unsigned bindingCount) {
    size_t record = w.Tag("SHAD");
    w.Point(entry, record);
    w.U32(0);
    w.U32(tokenCount);
    size_t tokensField = w.U32(0);
    w.U32(bindingCount);
    size_t bindingsField = w.U32(0);
    size_t namesField = w.U32(0);
    w.Point(tokensField, w.Pos());
    for (unsigned i = 0; i < tokenCount; ++i)
        w.U32(tokens[i]);
    w.Point(bindingsField, w.Pos());
    for (unsigned i = 0; i < bindingCount; ++i) {
        w.U16(bindings[i].reg);
        w.U16(bindings[i].count);
    }
    w.Point(namesField, w.Pos());
    size_t nameEntries = w.Pos();
    for (unsigned i = 0; i < bindingCount; ++i)
        w.U32(0);
    for (unsigned i = 0; i < bindingCount; ++i)
        w.Point(nameEntries + 4 * i, w.Text(bindings[i].name));
    w.Close(record);
}

void GrMatWriteShader(GrMatWriter& w, size_t entry, const uint32_t* tokens, unsigned tokenCount,
                      const char* const* names, unsigned nameCount, unsigned base) {
    GrMatBinding bindings[8];
    if (nameCount > 8)
        nameCount = 8;
    for (unsigned i = 0; i < nameCount; ++i)
        bindings[i] = {names[i], (uint16_t)(base + i), 1};
    GrMatWriteShaderBindings(w, entry, tokens, tokenCount, bindings, nameCount);
}

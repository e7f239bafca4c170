// Writer of material files made in memory (see grmatwrite.h).
#include "engine/gr/grmatwrite.h"

// Appends the shader and technique records of a material file to a GrMatWriter's buffer. Records
// are written front to back with zeros in their size and offset fields, which Close and Point fill
// in once the positions are known. Shader records are closed here, while a technique stays open
// for its caller to add passes.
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
    // The offset table goes before the texts because their lengths vary, while entry i must lie at
    // nameEntries + 4 * i.
    for (unsigned i = 0; i < bindingCount; ++i)
        w.U32(0);
    for (unsigned i = 0; i < bindingCount; ++i)
        w.Point(nameEntries + 4 * i, w.Text(bindings[i].name));
    w.Close(record);
}

void GrMatWriteShader(GrMatWriter& w, size_t entry, const uint32_t* tokens, unsigned tokenCount,
                      const char* const* names, unsigned nameCount, unsigned base) {
    GrMatBinding bindings[8];
    // The local array holds eight bindings, so names from the ninth on are not written.
    if (nameCount > 8)
        nameCount = 8;
    for (unsigned i = 0; i < nameCount; ++i)
        bindings[i] = {names[i], (uint16_t)(base + i), 1};
    GrMatWriteShaderBindings(w, entry, tokens, tokenCount, bindings, nameCount);
}

size_t GrMatWriteTechnique(GrMatWriter& w, size_t techniqueTable, const char* name, unsigned passes,
                           size_t* passEntries) {
    w.Point(techniqueTable, w.Pos());
    size_t techniqueEntry = w.U32(0);
    size_t technique = w.Tag("TECH");
    w.Point(techniqueEntry, technique);
    // The size field, zero until the caller closes the record.
    w.U32(0);
    size_t nameField = w.U32(0);
    w.U32(0);
    w.U32(passes);
    size_t passTable = w.U32(0);
    w.U16(0x101);
    w.U16(0x101);
    w.Point(nameField, w.Text(name));
    w.Point(passTable, w.Pos());
    *passEntries = w.Pos();
    for (unsigned i = 0; i < passes; ++i)
        w.U32(0);
    return technique;
}

// Writer of material files ("ZMAT", grmatfile.h) made in memory: the
// program's own built-in materials (post-processing passes, terrain) are
// written with it.  Little-endian; offsets are self-relative: the value
// stored in an offset field is the target's position minus the field's.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "base/rtl/array.h"

class GrMatWriter {
public:
    explicit GrMatWriter(TArray<uint8_t>* out) : m_out(out) {}
    size_t Pos() const { return m_out->Count(); }
    size_t U8(uint8_t v) {
        size_t at = Pos();
        m_out->Add(v);
        return at;
    }
    size_t U16(uint16_t v) {
        size_t at = U8((uint8_t)v);
        U8((uint8_t)(v >> 8));
        return at;
    }
    size_t U32(uint32_t v) {
        size_t at = U16((uint16_t)v);
        U16((uint16_t)(v >> 16));
        return at;
    }
    size_t Tag(const char tag[4]) {
        size_t at = Pos();
        for (int i = 0; i < 4; ++i)
            U8((uint8_t)tag[i]);
        return at;
    }
    // A terminated text, padded to four bytes.
    size_t Text(const char* text) {
        size_t at = Pos();
        do
            U8((uint8_t)*text);
        while (*text++);
        Align();
        return at;
    }
    void Align() {
        while (Pos() & 3)
            U8(0);
    }
    void Set(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_out->Ptr()[at + i] = (uint8_t)(v >> (8 * i));
    }
    void Point(size_t field, size_t target) { Set(field, (uint32_t)(int32_t)((int64_t)target - (int64_t)field)); }
    // Size field of a record or chunk that starts at start (its tag).
    void Close(size_t start) { Set(start + 4, (uint32_t)(Pos() - start - 8)); }

private:
    TArray<uint8_t>* m_out;
};

// A named constant of a program: its first register and register count.
struct GrMatBinding {
    const char* name;
    uint16_t reg;
    uint16_t count;
};

// A "SHAD" record at the shader table entry: the program's tokens and its
// named constants.
void GrMatWriteShaderBindings(GrMatWriter& w, size_t entry, const uint32_t* tokens, unsigned tokenCount,
                              const GrMatBinding* bindings, unsigned bindingCount);
// The same with name i bound to register base + i (one register each).
void GrMatWriteShader(GrMatWriter& w, size_t entry, const uint32_t* tokens, unsigned tokenCount,
                      const char* const* names, unsigned nameCount, unsigned base);
// The material's one technique at the technique table's entry: a "TECH"
// record with its name, its pass count, the version words and the pass
// table.  Returns where the record starts (the caller closes it after its
// passes); *passEntries is the first of the passes' entry fields, four
// bytes apart, which the caller points at its "PASS" records.
size_t GrMatWriteTechnique(GrMatWriter& w, size_t techniqueTable, const char* name, unsigned passes,
                           size_t* passEntries);

// Test writer of "DX9S" chunks from a description: samplers, shader records
// (hand-assembled tokens and named constants), techniques with their
// quality names and minimum versions, and passes.  Built on the material
// file writer; every table is reached through self-relative offsets.
#pragma once
#include <stdint.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/gr/zmatwriter.h"

// ps_1_1: tex t0; mov r0, t0.  The pixel is the texture's.
static const std::vector<uint32_t> ZMAT_PS11_TEXTURE = {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000001,
                                                         0x800F0000, 0xB0E40000, 0x0000FFFF};

struct ZmatSamplerDesc {
    int32_t layer = 0;
    // The length written is the count of 32-bit words, mask included: {0x6, 3, 3} gives 3.
    std::vector<uint32_t> block;      // {mask, values...}; empty: length 0
};

struct ZmatShaderDesc {
    std::vector<uint32_t> tokens = ZMAT_PS11_TEXTURE;
    // Split on writing into two parallel arrays, register words and name offsets, so the order
    // here pairs them.
    std::vector<std::pair<std::string, uint32_t>> constants;   // name, register word
};

struct ZmatPassDesc {
    std::vector<uint32_t> states;     // render-state block; empty: count 0
    std::vector<uint32_t> samplers;   // indices into the sampler table
    uint32_t pixelShader = 0;
    // Beyond the end of the shader table, so by default the pass refers to no vertex shader
    // record.
    uint32_t vertexShader = 0xFFFFFFFF;
    std::vector<uint32_t> coordFlags;
    // Matched to coordFlags when written: a shorter list is filled with 0xFFFFFFFF, a longer one
    // is cut.
    std::vector<uint32_t> coordTransforms;   // as many as coordFlags
    uint32_t vertexFlags = 0;
    uint32_t passFlags = 0;
};

struct ZmatTechniqueDesc {
    std::string name = "high";
    // Major version in the high byte, minor in the low one: 0x0101 is 1.1.
    uint16_t minPs = 0x0101;
    uint16_t minVs = 0x0101;
    std::vector<ZmatPassDesc> passes = {ZmatPassDesc()};
};

struct ZmatShadersDesc {
    std::vector<ZmatSamplerDesc> samplers = {ZmatSamplerDesc()};
    std::vector<ZmatShaderDesc> shaders = {ZmatShaderDesc()};
    std::vector<ZmatTechniqueDesc> techniques = {ZmatTechniqueDesc()};
};

// Writes front to back, reserving each offset field and pointing it once its target's position is
// known. Positions count from the chunk id, so the three counts stand at 8, 16 and 24, their table
// fields at 12, 20 and 28, and the sampler table starts at 32; its field holds 32 - 12 = 20.
// Indices and counts from the description are not checked against each other.
inline std::vector<uint8_t> ZmatDx9sBuild(const ZmatShadersDesc& d) {
    ZmatChunkWriter w("DX9S");
    w.U32((uint32_t)d.samplers.size());
    size_t samplerTableField = w.Offset();
    w.U32((uint32_t)d.shaders.size());
    size_t shaderTableField = w.Offset();
    w.U32((uint32_t)d.techniques.size());
    size_t techniqueTableField = w.Offset();

    // A table of entries, pointed at once the records are written.
    auto table = [&w](size_t field, size_t count) {
        // Taken before the entries are added, so it is the table's start. With a count of 0 it is
        // simply where the next data goes.
        w.Point(field, w.Pos());
        std::vector<size_t> entries;
        // Entries must be contiguous, while records vary in length, so all are reserved before the
        // first record.
        for (size_t i = 0; i < count; ++i)
            entries.push_back(w.Offset());
        return entries;
    };

    std::vector<size_t> samplerEntries = table(samplerTableField, d.samplers.size());
    for (size_t i = 0; i < d.samplers.size(); ++i) {
        const ZmatSamplerDesc& s = d.samplers[i];
        size_t record = w.U32((uint32_t)s.layer);
        w.Point(samplerEntries[i], record);
        w.U32((uint32_t)s.block.size());
        size_t blockField = w.Offset();
        // An empty block points back at its own record, 8 bytes before the field (offset -8),
        // which keeps the target inside the chunk.
        w.Point(blockField, s.block.empty() ? record : w.Words(s.block));
    }

    std::vector<size_t> shaderEntries = table(shaderTableField, d.shaders.size());
    for (size_t i = 0; i < d.shaders.size(); ++i) {
        const ZmatShaderDesc& s = d.shaders[i];
        size_t record = w.U32(0);
        w.Point(shaderEntries[i], record);
        size_t sizeField = w.U32(0);
        w.U32((uint32_t)s.tokens.size());
        size_t tokensField = w.Offset();
        w.U32((uint32_t)s.constants.size());
        size_t registersField = w.Offset();
        size_t namesField = w.Offset();
        w.Point(tokensField, w.Words(s.tokens));
        w.Point(registersField, w.Pos());
        for (const auto& c : s.constants)
            w.U32(c.second);
        w.Point(namesField, w.Pos());
        std::vector<size_t> nameEntries;
        // All name entries come before the first text, because the texts differ in length and
        // would break up the array.
        for (size_t c = 0; c < s.constants.size(); ++c)
            nameEntries.push_back(w.Offset());
        for (size_t c = 0; c < s.constants.size(); ++c)
            w.Point(nameEntries[c], w.Text(s.constants[c].first.c_str()));
        // Set last, as the size covers tokens, registers and padded names, but not the record's
        // first two words. The default shader ends 56 bytes after its start: 56 - 8 = 48.
        w.Set(sizeField, (uint32_t)(w.Pos() - record - 8));
    }

    std::vector<size_t> techniqueEntries = table(techniqueTableField, d.techniques.size());
    for (size_t t = 0; t < d.techniques.size(); ++t) {
        const ZmatTechniqueDesc& tech = d.techniques[t];
        size_t record = w.U32(0x48434554);       // "TECH"
        w.Point(techniqueEntries[t], record);
        w.U32(0);
        size_t nameField = w.Offset();
        w.U32(0);
        w.U32((uint32_t)tech.passes.size());
        size_t passTableField = w.Offset();
        // The two 16-bit versions share one word, so the name after them stays 4-byte aligned.
        w.U16(tech.minPs);
        w.U16(tech.minVs);
        w.Point(nameField, w.Text(tech.name.c_str()));
        // Passes are nested here, before the next technique's record; the technique entries are
        // already reserved, so their table stays whole.
        std::vector<size_t> passEntries = table(passTableField, tech.passes.size());
        for (size_t p = 0; p < tech.passes.size(); ++p) {
            const ZmatPassDesc& pass = tech.passes[p];
            size_t passRecord = w.U32(0x53534150);   // "PASS"
            w.Point(passEntries[p], passRecord);
            w.U32(0);
            w.U32((uint32_t)pass.states.size());
            size_t statesField = w.Offset();
            w.U32((uint32_t)pass.samplers.size());
            size_t samplersField = w.Offset();
            w.U32(pass.pixelShader);
            w.U32(pass.vertexShader);
            w.U32((uint32_t)pass.coordFlags.size());
            size_t flagsField = w.Offset();
            size_t transformsField = w.Offset();
            w.U32(pass.vertexFlags);
            w.U32(pass.passFlags);
            // The fixed part of the pass is complete before any list is appended. Empty lists
            // point back at the pass record, as with samplers.
            w.Point(statesField, pass.states.empty() ? passRecord : w.Words(pass.states));
            w.Point(samplersField, pass.samplers.empty() ? passRecord : w.Words(pass.samplers));
            w.Point(flagsField, pass.coordFlags.empty() ? passRecord : w.Words(pass.coordFlags));
            std::vector<uint32_t> transforms = pass.coordTransforms;
            // One count serves both lists, so they must be equally long: two flags with transforms
            // {5} give {5, 0xFFFFFFFF}.
            transforms.resize(pass.coordFlags.size(), 0xFFFFFFFF);
            w.Point(transformsField, transforms.empty() ? passRecord : w.Words(transforms));
        }
    }
    return w.Bytes();
}

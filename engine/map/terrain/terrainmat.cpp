// Built-in terrain materials: material files of the program's own, made in
// memory once per kind and variant and kept for the process (the renderer
// reads material data in place).
//
// Each file has a "GRMT" chunk (texture count, coordinate sets, the cube
// texture's bit), a "GRSN" chunk of fixed-function layers for devices
// without shader materials (the atlas layers or the colour texture, then
// the light map, each laid by its alpha), and a "DX9S" chunk with one
// technique "low": the plain pass (terrainshaders.psh) and, for the shiny
// kinds, a second pass adding the cube map's reflection; in the full form
// that pass reflects about the normal texture's normals (stage 0 the normal
// texture, stages 1 and 2 the rows of the texel's frame, stage 3 the cube).
// The light map, the distant colour texture and the cube are clamped at
// their edges, the atlas and the normal texture wrap.  Variant 1 samples
// without mip interpolation (sharper ground for maps that ask for it).
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/terrain/terrainshaders.h"

namespace {

enum : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    ADDRESS_WRAP = 1,
    ADDRESS_CLAMP = 3,
    FILTER_POINT = 1,
    FILTER_LINEAR = 2,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_ALPHABLENDENABLE = 27,
    BLEND_ONE = 2,
};

struct KindDesc {
    unsigned textures;
    unsigned coordSets;         // coordinate sets of the chunk's vertices
    unsigned layers;            // fixed-function layers (the first textures)
    bool nearKind;
    bool shiny;
    bool full;                  // with the normal texture
};

const KindDesc kMatKinds[TERRAIN_MAT_KINDS] = {
    {4, 4, 4, true, false, false},  // near
    {2, 1, 2, false, false, false}, // distant
    {5, 4, 4, true, true, false},   // near shiny
    {3, 1, 2, false, true, false},  // distant shiny
    {6, 4, 4, true, true, true},    // near shiny, full
    {4, 1, 2, false, true, true},   // distant shiny, full
    {4, 4, 4, true, false, false},  // mode 4, near
    {2, 1, 2, false, false, false}, // mode 4, distant
};

const GrMatBinding kVertexBindings[] = {{"grWorldViewProj", 0, 4}, {"grWorld", 4, 3}, {"grCameraPosition", 7, 1}};
const GrMatBinding kFullVertexBindings[] = {{"grWorldViewProj", 0, 4},
                                           {"grWorld", 4, 3},
                                           {"grCameraPosition", 7, 1},
                                           {"trnShinyScale", 8, 1},
                                           {"trnNScale", 9, 1}};
const GrMatBinding kShinyBindings[] = {{"trnShinyStrength", 0, 1}};

void WriteSampler(GrMatWriter& w, size_t entry, unsigned texture, bool clamp, unsigned variant) {
    w.Point(entry, w.U32(texture));
    w.U32(6);
    size_t field = w.U32(0);
    w.Point(field, w.U32(1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER | 1u << SAMP_MINFILTER |
                         1u << SAMP_MIPFILTER));
    w.U32(clamp ? ADDRESS_CLAMP : ADDRESS_WRAP);
    w.U32(clamp ? ADDRESS_CLAMP : ADDRESS_WRAP);
    w.U32(FILTER_LINEAR);
    w.U32(FILTER_LINEAR);
    w.U32(variant ? FILTER_POINT : FILTER_LINEAR);
}

void WritePass(GrMatWriter& w, size_t entry, const uint32_t* samplers, unsigned samplerCount, unsigned pixel,
               unsigned vertex, bool additive) {
    size_t pass = w.Tag("PASS");
    w.Point(entry, pass);
    w.U32(0);
    static const uint32_t kAdd[] = {1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE, 0, BLEND_ONE,
                                    BLEND_ONE, 1};
    w.U32(additive ? 5 : 0);
    size_t statesField = w.U32(0);
    w.U32(samplerCount);
    size_t samplersField = w.U32(0);
    w.U32(pixel);
    w.U32(vertex);
    w.U32(0);                   // no coordinate table: the vertex program writes them
    size_t coordFlags = w.U32(0);
    size_t coordTransforms = w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Point(statesField, w.Pos());
    if (additive)
        for (uint32_t v : kAdd)
            w.U32(v);
    w.Point(coordFlags, w.Pos());
    w.Point(coordTransforms, w.Pos());
    w.Point(samplersField, w.Pos());
    for (unsigned i = 0; i < samplerCount; ++i)
        w.U32(samplers[i]);
    w.Close(pass);
}

void BuildMaterial(unsigned kind, unsigned variant, TArray<uint8_t>* out) {
    const KindDesc& d = kMatKinds[kind];
    // The cube texture is the last one of a shiny kind, the normal texture
    // the one before it in the full form.
    const unsigned cube = d.shiny ? d.textures - 1 : 32;
    const unsigned normal = d.full ? d.textures - 2 : 32;
    const unsigned light = d.nearKind ? 3 : 1;
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_VERSION);

    size_t grmt = w.Tag("GRMT");
    w.U32(0);
    w.U8((uint8_t)d.coordSets);
    w.U8((uint8_t)d.textures);
    w.U8(0);
    w.U8(1);
    w.U16(0);
    w.U16((uint16_t)(cube < 32 ? 1u << cube : 0));
    const uint32_t used = (1u << d.textures) - 1;
    for (int i = 0; i < 4; ++i)
        w.U32(used);
    w.Close(grmt);

    // Fixed-function layers: the first by itself, the others over it by
    // their alpha (op 7), each on its own coordinate set.
    size_t grsn = w.Tag("GRSN");
    w.U32(0);
    w.U32(d.layers);
    size_t arrays[5];
    for (size_t& a : arrays)
        a = w.U32(0);
    for (unsigned a = 0; a < 5; ++a) {
        w.Point(arrays[a], w.Pos());
        for (unsigned i = 0; i < d.layers; ++i) {
            const unsigned set = d.nearKind ? i : 0;
            const uint32_t values[5] = {i ? 7u : 0u, set, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
            w.U32(values[a]);
        }
    }
    w.Close(grsn);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(d.textures);
    size_t samplerTable = w.U32(0);
    const unsigned shaders = d.shiny ? 4 : 2;
    w.U32(shaders);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    size_t samplerEntries = w.Pos();
    for (unsigned i = 0; i < d.textures; ++i)
        w.U32(0);
    for (unsigned i = 0; i < d.textures; ++i)
        WriteSampler(w, samplerEntries + 4 * i, i, i == cube || i == light || (!d.nearKind && i == 0), variant);

    w.Point(shaderTable, w.Pos());
    size_t shaderEntries = w.Pos();
    for (unsigned i = 0; i < shaders; ++i)
        w.U32(0);
    if (d.nearKind) {
        GrMatWriteShaderBindings(w, shaderEntries, s_psTerrainNear, s_psTerrainNear_TOKENS, nullptr, 0);
        GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsTerrainNear, s_vsTerrainNear_TOKENS, kVertexBindings, 1);
    } else {
        GrMatWriteShaderBindings(w, shaderEntries, s_psTerrainDistant, s_psTerrainDistant_TOKENS, nullptr, 0);
        GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsTerrainDistant, s_vsTerrainDistant_TOKENS,
                                 kVertexBindings, 1);
    }
    if (d.shiny) {
        if (d.full)
            GrMatWriteShaderBindings(w, shaderEntries + 8, s_psTerrainShinyFull, s_psTerrainShinyFull_TOKENS,
                                     kShinyBindings, 1);
        else
            GrMatWriteShaderBindings(w, shaderEntries + 8, s_psTerrainShiny, s_psTerrainShiny_TOKENS, kShinyBindings,
                                     1);
        if (d.full)
            GrMatWriteShaderBindings(w, shaderEntries + 12, s_vsTerrainShinyFull, s_vsTerrainShinyFull_TOKENS,
                                     kFullVertexBindings, 5);
        else
            GrMatWriteShaderBindings(w, shaderEntries + 12, s_vsTerrainShiny, s_vsTerrainShiny_TOKENS,
                                     kVertexBindings, 3);
    }

    const unsigned passes = d.shiny ? 2 : 1;
    size_t passEntries;
    size_t technique = GrMatWriteTechnique(w, techniqueTable, "low", passes, &passEntries);
    const uint32_t plain[4] = {0, 1, 2, 3};
    WritePass(w, passEntries, plain, d.nearKind ? 4 : 2, 0, 1, false);
    if (d.shiny) {
        // Basic form: stage 0 unused, stage 1 the cube.  Full form: the
        // normal texture, the two pad stages (no texture read), the cube.
        if (d.full) {
            const uint32_t shiny[4] = {normal, normal, normal, cube};
            WritePass(w, passEntries + 4, shiny, 4, 2, 3, true);
        } else {
            const uint32_t shiny[2] = {0, cube};
            WritePass(w, passEntries + 4, shiny, 2, 2, 3, true);
        }
    }
    w.Close(technique);
    w.Close(chunk);
}

TArray<uint8_t> s_files[TERRAIN_MAT_KINDS][2];

}  // namespace

const uint8_t* TerrainMaterialData(unsigned kind, unsigned variant, unsigned* bytes) {
    *bytes = 0;
    if (kind >= TERRAIN_MAT_KINDS)
        return nullptr;
    variant = variant ? 1 : 0;
    TArray<uint8_t>& file = s_files[kind][variant];
    if (!file.Count())
        BuildMaterial(kind, variant, &file);
    *bytes = file.Count();
    return file.Ptr();
}

HGrMaterial TerrainMaterialBuiltin(unsigned kind, unsigned variant, unsigned count, const HGrTexture* textures) {
    unsigned bytes = 0;
    const uint8_t* data = TerrainMaterialData(kind, variant, &bytes);
    if (!data || count != kMatKinds[kind].textures)
        return nullptr;
    return GrMaterialCreateFromData(bytes, data, count, textures, 0, nullptr, 0);
}

// Devices with program materials: the plain (or shiny) pixel program over
// the same textures, its constants named as the terrain's programs know
// them.  Without a vertex program of the material's own there are no frame
// rows for the texm3x3 group: the full form scales the reflection by the
// normal texture's z instead.
HGrMaterial TerrainMaterialProgram(unsigned kind, unsigned count, const HGrTexture* textures) {
    if (kind >= TERRAIN_MAT_KINDS || count != kMatKinds[kind].textures || count > 8)
        return nullptr;
    static const char* const kNames[] = {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2",
                                         "grWorldViewProjT3", "grWorldT0",         "grWorldT1",
                                         "grWorldT2",         "trnShinyHeight",    "trnShinyStep",
                                         "grZhot",            "trnShinyStrength",  "grCamera",
                                         "trnShinyScale",     "trnConst0",         "trnNScale"};
    const KindDesc& d = kMatKinds[kind];
    const uint32_t* tokens = d.nearKind ? s_psTerrainNear : s_psTerrainDistant;
    const unsigned tokenCount = d.nearKind ? s_psTerrainNear_TOKENS : s_psTerrainDistant_TOKENS;
    HGrMaterialProgram program =
        GrMaterialProgramCreate(0, tokenCount * 4, tokens, sizeof(kNames) / sizeof(kNames[0]), kNames);
    if (!program)
        return nullptr;
    HGrMaterialProgram shinyProgram = nullptr;
    if (d.shiny)
        shinyProgram = GrMaterialProgramCreate(0, (d.full ? s_psTerrainShinyNormal_TOKENS : s_psTerrainShiny_TOKENS) * 4,
                                               d.full ? s_psTerrainShinyNormal : s_psTerrainShiny,
                                               sizeof(kNames) / sizeof(kNames[0]), kNames);
    const unsigned passes = shinyProgram ? 2 : 1;
    const HGrMaterialProgram programs[2] = {program, shinyProgram};
    const unsigned plainCount = d.nearKind ? 4 : 2;
    const unsigned textureCount[2] = {plainCount, count - plainCount};
    HGrTexture all[8];
    uint32_t flags[8];
    int sets[8];
    for (unsigned i = 0; i < count; ++i) {
        all[i] = textures[i];
        flags[i] = TerrainTexMaterialFlags();
        sets[i] = d.nearKind && i < 4 ? (int)i : 0;
    }
    const unsigned blend[2] = {0, 2};
    HGrMaterial material = GrMaterialCreateProgram(passes, programs, nullptr, textureCount, all, flags, sets, nullptr,
                                                   blend, 0, 1);
    HandleClose(program);
    HandleCloseSafe(shinyProgram);
    return material;
}

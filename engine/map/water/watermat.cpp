// Built-in material data of the water's techniques 3 and 4, for devices
// without program materials: material files of the program's own made in
// memory once and kept for the process (the renderer reads them in place).
//
// Each has a "GRMT" chunk, a "GRSN" chunk with one fixed-function layer
// (the pattern over the camera-space position, for devices without shader
// materials) and a "DX9S" chunk with one technique: the main pass
// (watershaders.psh, programs A) and, for technique 4, the additive
// specular pass over what it drew (programs B).  Textures: 0 the
// perturbation, 1 the reflection, 2 the fresnel ramp, 3 the pattern and,
// for technique 4, 4 the specular spot.  The material's transform slots
// are 2 (noise), 1 (reflection), 0 (pattern) and, for technique 4, 3 (the
// sun); coordinate sets 0-3 of the vertex programs read them as texture
// transforms 0, 1 and 3 (1 projective, with the bump matrix of its stage).
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/map/water/waterint.h"
#include "engine/map/water/watershaders.h"

namespace {

enum : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    ADDRESS_WRAP = 1,
    ADDRESS_MIRROR = 2,
    ADDRESS_CLAMP = 3,
    FILTER_NONE = 0,
    FILTER_LINEAR = 2,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_ALPHABLENDENABLE = 27,
    BLEND_ONE = 2,
    BLEND_INVSRCALPHA = 6,
    PASS_DEPTH_EQUAL = 0x10,
    PASS_BUMP = 0x400,
    PASS_TEX_TRANSFORM = 0x800,
    COORD_MATRIX = 0x10000,              // the whole texture matrix
    COORD_PROJECTED = 0x100,             // the stage divides by the last component
    REF_BUMP = 0x100,
    NO_COORD = 0xFFFFFFFFu,
    WATER_TEXTURE_SPECULAR = 4,
};

const GrMatBinding kVertexA[] = {{"grWorldViewProj", 0, 4}, {"grWorldView", 4, 3},  {"grTexTrans0", 8, 2},
                                 {"grTexTrans1", 10, 3},    {"grTexTrans3", 13, 2}, {"grWorld", 15, 3},
                                 {"grCameraPosition", 18, 1}, {"waterFresnel", 19, 1}};
const GrMatBinding kVertexB[] = {
    {"grWorldViewProj", 0, 4}, {"grWorldView", 4, 3}, {"grTexTrans0", 8, 2}, {"grTexTrans1", 10, 3}};
const GrMatBinding kPixelA[] = {{"waterAbsorption", 0, 1}, {"waterPattern", 1, 1}, {"grHazeColor", 2, 1}};
const GrMatBinding kPixelB[] = {{"waterSpecularColor", 4, 1}};

void WaterWriteSampler(GrMatWriter& w, size_t entry, unsigned texture, uint32_t address, bool mips) {
    w.Point(entry, w.U32(texture));
    w.U32(6);
    size_t field = w.U32(0);
    w.Point(field, w.U32(1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER | 1u << SAMP_MINFILTER |
                         1u << SAMP_MIPFILTER));
    w.U32(address);
    w.U32(address);
    w.U32(FILTER_LINEAR);
    w.U32(FILTER_LINEAR);
    w.U32(mips ? FILTER_LINEAR : FILTER_NONE);
}

struct WaterPassDesc {
    const uint32_t* samplers;
    unsigned samplerCount;
    unsigned pixel, vertex;
    const uint32_t* coordFlags;
    const uint32_t* coordRefs;
    unsigned coords;
    uint32_t destBlend;
    uint32_t flags;
};

void WaterWritePass(GrMatWriter& w, size_t entry, const WaterPassDesc& d) {
    size_t pass = w.Tag("PASS");
    w.Point(entry, pass);
    w.U32(0);
    const uint32_t states[5] = {1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE, 0, BLEND_ONE,
                                d.destBlend, 1};
    w.U32(5);
    size_t statesField = w.U32(0);
    w.U32(d.samplerCount);
    size_t samplersField = w.U32(0);
    w.U32(d.pixel);
    w.U32(d.vertex);
    w.U32(d.coords);
    size_t coordFlags = w.U32(0);
    size_t coordRefs = w.U32(0);
    w.U32(0);
    w.U32(d.flags);
    w.Point(statesField, w.Pos());
    for (uint32_t v : states)
        w.U32(v);
    w.Point(coordFlags, w.Pos());
    for (unsigned i = 0; i < d.coords; ++i)
        w.U32(d.coordFlags[i]);
    w.Point(coordRefs, w.Pos());
    for (unsigned i = 0; i < d.coords; ++i)
        w.U32(d.coordRefs[i]);
    w.Point(samplersField, w.Pos());
    for (unsigned i = 0; i < d.samplerCount; ++i)
        w.U32(d.samplers[i]);
    w.Close(pass);
}

void WaterBuildMaterial(bool specular, TArray<uint8_t>* out) {
    const unsigned textures = specular ? 5 : 4;
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_VERSION);

    size_t grmt = w.Tag("GRMT");
    w.U32(0);
    w.U8(0);                                  // no coordinate sets of the vertices
    w.U8((uint8_t)textures);
    w.U8((uint8_t)(specular ? 4 : 3));        // transform slots
    w.U8(5);                                  // sort order 5
    w.U16(1);                                 // bump
    w.U16(0);
    for (int i = 0; i < 4; ++i)
        w.U32((1u << textures) - 1);
    w.Close(grmt);

    // The pattern alone, on its transform (slot 0, entry 2 of the list).
    size_t grsn = w.Tag("GRSN");
    w.U32(0);
    w.U32(1);
    size_t arrays[5];
    for (size_t& a : arrays)
        a = w.U32(0);
    const uint32_t layer[5] = {0, 3, 2, 0, 0xFFFFFFFFu};
    for (unsigned a = 0; a < 5; ++a) {
        w.Point(arrays[a], w.Pos());
        w.U32(layer[a]);
    }
    w.Close(grsn);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(textures);
    size_t samplerTable = w.U32(0);
    const unsigned shaders = specular ? 4 : 2;
    w.U32(shaders);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    size_t samplerEntries = w.Pos();
    for (unsigned i = 0; i < textures; ++i)
        w.U32(0);
    WaterWriteSampler(w, samplerEntries, 0, ADDRESS_WRAP, true);
    WaterWriteSampler(w, samplerEntries + 4, 1, ADDRESS_CLAMP, false);
    // d.z x strength is negative looking down: the mirror reads |u|.
    WaterWriteSampler(w, samplerEntries + 8, 2, ADDRESS_MIRROR, true);
    WaterWriteSampler(w, samplerEntries + 12, 3, ADDRESS_WRAP, true);
    if (specular)
        WaterWriteSampler(w, samplerEntries + 16, WATER_TEXTURE_SPECULAR, ADDRESS_CLAMP, true);

    w.Point(shaderTable, w.Pos());
    size_t shaderEntries = w.Pos();
    for (unsigned i = 0; i < shaders; ++i)
        w.U32(0);
    GrMatWriteShaderBindings(w, shaderEntries, s_psWaterA, s_psWaterA_TOKENS, kPixelA, 3);
    GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsWaterA, s_vsWaterA_TOKENS, kVertexA, 8);
    if (specular) {
        GrMatWriteShaderBindings(w, shaderEntries + 8, s_psWaterB, s_psWaterB_TOKENS, kPixelB, 1);
        GrMatWriteShaderBindings(w, shaderEntries + 12, s_vsWaterB, s_vsWaterB_TOKENS, kVertexB, 4);
    }

    const unsigned passes = specular ? 2 : 1;
    size_t passEntries;
    size_t technique = GrMatWriteTechnique(w, techniqueTable, "low", passes, &passEntries);
    const uint32_t samplersA[4] = {0, 1, 2, 3};
    const uint32_t flagsA[4] = {COORD_MATRIX, COORD_MATRIX | COORD_PROJECTED, NO_COORD, COORD_MATRIX};
    const uint32_t refsA[4] = {0, 1 | REF_BUMP, NO_COORD, 2};
    WaterWritePass(w, passEntries,
                   {samplersA, 4, 0, 1, flagsA, refsA, 4, BLEND_INVSRCALPHA, PASS_BUMP | PASS_TEX_TRANSFORM});
    if (specular) {
        const uint32_t samplersB[2] = {0, WATER_TEXTURE_SPECULAR};
        const uint32_t flagsB[2] = {COORD_MATRIX, COORD_MATRIX | COORD_PROJECTED};
        const uint32_t refsB[2] = {0, 3 | REF_BUMP};
        WaterWritePass(w, passEntries + 4,
                       {samplersB, 2, 2, 3, flagsB, refsB, 2, BLEND_ONE,
                        PASS_BUMP | PASS_TEX_TRANSFORM | PASS_DEPTH_EQUAL});
    }
    w.Close(technique);
    w.Close(chunk);
}

TArray<uint8_t> s_waterMaterials[2];

}  // namespace

const uint8_t* WaterMaterialData(unsigned technique, unsigned* bytes) {
    *bytes = 0;
    if (technique != 3 && technique != 4)
        return nullptr;
    TArray<uint8_t>& file = s_waterMaterials[technique - 3];
    if (!file.Count())
        WaterBuildMaterial(technique == 4, &file);
    *bytes = file.Count();
    return file.Ptr();
}

// Built-in material data of the sky for devices without program
// materials: the dome and the upper dome for one or two settings, material
// files of the program's own made in memory once and kept for the process.
// Each has a "GRMT" chunk, a "GRSN" chunk (the first texture alone, for
// devices without shader materials) and a "DX9S" chunk with one technique
// of one pass: skyshaders.psh's programs, the dome opaque, the upper dome
// premultiplied over it.  Ramps wrap around the dome and clamp along it;
// cloud and upper textures wrap both ways.
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/map/environment/envsky.h"
#include "engine/map/environment/skyshaders.h"

namespace {

enum : uint32_t {
    SKY_SAMP_ADDRESSU = 1,
    SKY_SAMP_ADDRESSV = 2,
    SKY_SAMP_MAGFILTER = 5,
    SKY_SAMP_MINFILTER = 6,
    SKY_SAMP_MIPFILTER = 7,
    SKY_ADDRESS_WRAP = 1,
    SKY_ADDRESS_CLAMP = 3,
    SKY_FILTER_LINEAR = 2,
    SKY_RS_SRCBLEND = 19,
    SKY_RS_DESTBLEND = 20,
    SKY_RS_ALPHABLENDENABLE = 27,
    SKY_BLEND_ONE = 2,
    SKY_BLEND_INVSRCALPHA = 6,
};

const GrMatBinding kSkyVertex[] = {{"grWorldViewProj", 0, 4}, {"skyCloudScroll1", 4, 1}, {"skyHazeScale", 5, 1},
                                   {"skyCloudScroll2", 6, 1}, {"grHazeColor", 7, 1}};
const GrMatBinding kSkyPixel[] = {{"skyBlendWeights0", 0, 1}};

void SkyWriteSampler(GrMatWriter& w, size_t entry, unsigned texture, bool ramp) {
    w.Point(entry, w.U32(texture));
    w.U32(6);
    size_t field = w.U32(0);
    w.Point(field, w.U32(1u << SKY_SAMP_ADDRESSU | 1u << SKY_SAMP_ADDRESSV | 1u << SKY_SAMP_MAGFILTER |
                         1u << SKY_SAMP_MINFILTER | 1u << SKY_SAMP_MIPFILTER));
    w.U32(SKY_ADDRESS_WRAP);
    w.U32(ramp ? SKY_ADDRESS_CLAMP : SKY_ADDRESS_WRAP);
    w.U32(SKY_FILTER_LINEAR);
    w.U32(SKY_FILTER_LINEAR);
    w.U32(SKY_FILTER_LINEAR);
}

void SkyBuildMaterial(bool upper, unsigned n, TArray<uint8_t>* out) {
    const unsigned textures = upper ? n : 2 * n;
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_VERSION);

    size_t grmt = w.Tag("GRMT");
    w.U32(0);
    w.U8(1);                                  // one coordinate set
    w.U8((uint8_t)textures);
    w.U8(0);
    w.U8(upper ? 4 : 2);                      // sort orders 7 and 3
    w.U16(0);
    w.U16(0);
    for (int i = 0; i < 4; ++i)
        w.U32((1u << textures) - 1);
    w.Close(grmt);

    size_t grsn = w.Tag("GRSN");
    w.U32(0);
    w.U32(1);
    size_t arrays[5];
    for (size_t& a : arrays)
        a = w.U32(0);
    const uint32_t layer[5] = {upper ? 7u : 0u, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    for (unsigned a = 0; a < 5; ++a) {
        w.Point(arrays[a], w.Pos());
        w.U32(layer[a]);
    }
    w.Close(grsn);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(textures);
    size_t samplerTable = w.U32(0);
    w.U32(2);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    size_t samplerEntries = w.Pos();
    for (unsigned i = 0; i < textures; ++i)
        w.U32(0);
    for (unsigned i = 0; i < textures; ++i)
        SkyWriteSampler(w, samplerEntries + 4 * i, i, !upper && (i % 2) == 0);

    w.Point(shaderTable, w.Pos());
    size_t shaderEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    if (upper)
        GrMatWriteShaderBindings(w, shaderEntries, n == 1 ? s_psSkyUpper1 : s_psSkyUpper2,
                                 n == 1 ? s_psSkyUpper1_TOKENS : s_psSkyUpper2_TOKENS, kSkyPixel, n == 1 ? 0 : 1);
    else
        GrMatWriteShaderBindings(w, shaderEntries, n == 1 ? s_psSkyDome1 : s_psSkyDome2,
                                 n == 1 ? s_psSkyDome1_TOKENS : s_psSkyDome2_TOKENS, kSkyPixel, n == 1 ? 0 : 1);
    GrMatWriteShaderBindings(w, shaderEntries + 4, upper ? s_vsSkyUpper : s_vsSkyDome,
                             upper ? s_vsSkyUpper_TOKENS : s_vsSkyDome_TOKENS, kSkyVertex, 5);

    size_t passEntry;
    size_t technique = GrMatWriteTechnique(w, techniqueTable, "low", 1, &passEntry);

    size_t pass = w.Tag("PASS");
    w.Point(passEntry, pass);
    w.U32(0);
    w.U32(upper ? 5 : 0);
    size_t statesField = w.U32(0);
    w.U32(textures);
    size_t samplersField = w.U32(0);
    w.U32(0);
    w.U32(1);
    w.U32(0);                                 // the vertex program writes the coordinates
    size_t coordFlags = w.U32(0);
    size_t coordRefs = w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Point(statesField, w.Pos());
    if (upper) {
        const uint32_t states[5] = {1u << SKY_RS_SRCBLEND | 1u << SKY_RS_DESTBLEND | 1u << SKY_RS_ALPHABLENDENABLE, 0,
                                    SKY_BLEND_ONE, SKY_BLEND_INVSRCALPHA, 1};
        for (uint32_t v : states)
            w.U32(v);
    }
    w.Point(coordFlags, w.Pos());
    w.Point(coordRefs, w.Pos());
    w.Point(samplersField, w.Pos());
    for (unsigned i = 0; i < textures; ++i)
        w.U32(i);
    w.Close(pass);
    w.Close(technique);
    w.Close(chunk);
}

TArray<uint8_t> s_skyMaterials[2][2];

}  // namespace

const uint8_t* EnvSkyMaterialData(bool upper, unsigned n, unsigned* bytes) {
    *bytes = 0;
    if (n != 1 && n != 2)
        return nullptr;
    TArray<uint8_t>& file = s_skyMaterials[upper ? 1 : 0][n - 1];
    if (!file.Count())
        SkyBuildMaterial(upper, n, &file);
    *bytes = file.Count();
    return file.Ptr();
}

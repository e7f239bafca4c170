// Groundcover clusters: the level-0 props (grass tufts, flowers) of each
// block of 4 x 4 level-0 cells merged into one renderer model.
//
// After the import the textures of every level-0 model are packed into one
// DXT3 atlas in a buddy layout of halves (a block of class k + 1 is two of
// class k side by side), and each model's texture coordinates are mapped
// into its rectangle.  A cluster places a copy of its models' geometry at
// every prop and draws all of it with one material: on devices with vertex
// and pixel programs the program's own material file (four variants: the
// instance-origin form of the sway, and the map's sampling variant), whose
// vertex program sways the tufts in the wind (znAfs, advanced every frame)
// and which lays the terrain chunk's light map over them; otherwise a
// single-layer material of the atlas.  Clusters fade out over the last 768
// units before the level-0 drawing radius.
#include "engine/map/zones/zonesint.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/grtrans.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/zones/zoneshaders.h"
#include "engine/model/mdlcluster.h"

namespace {

// The SAMP_ and RS_ values carry Direct3D 9's own numbering and serve twice here, as state numbers
// and as bit positions in the masks of the material file, so a state added to such a mask has to
// be below 32.
enum : unsigned {
    CLASS_COUNT = 17,           // 8 x 8 up to 2048 x 2048
    CAPS_NO_CLUSTER_DATA = 0x200,
    CAPS_PROGRAMS = 0x808000,
    CAPS_SECOND_PROGRAM = 0x800000,
    ZMAT_FILE_VERSION = 1,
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
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
};

// The props of one build; reused from build to build.
TArray<const IZones::Prop*> s_buildProps(64);
// Built files, indexed by origin and then by variant. An empty array means the file has not been
// built yet; MaterialFromData fills it on first use and later clusters reuse the bytes.
TArray<uint8_t> s_materialFiles[2][2];

// Accepts power-of-two sizes that are square or twice as wide as high, with a height of 8 to 512.
// The class is the base-2 logarithm of the area in 8 x 8 units: 256 x 128 gives 32768 / 64 = 512,
// so class 9. A size outside these rules falls into class 0, the 8 x 8 slot.
unsigned ClassOf(unsigned w, unsigned h) {
    const bool valid = h >= 8 && w >= h && w <= 2 * h && 2 * h <= 1024 && MathIsPow2(w) && MathIsPow2(h);
    if (!valid)
        return 0;
    return MathHighBitPos(w * h / 64);
}

// Width and height grow in turns, width first: classes 0 to 3 are 8 x 8, 16 x 8, 16 x 16 and 32 x
// 16. Even classes are therefore square and odd ones twice as wide as high, which ZoneAtlasPack
// relies on when it splits a block.
unsigned ClassWidth(unsigned k) {
    return 8u << ((k + 1) / 2);
}
unsigned ClassHeight(unsigned k) {
    return 8u << (k / 2);
}

// ---- the built-in material files ----

void WriteSampler(GrMatWriter& w, size_t entry, unsigned texture, bool clamp, unsigned variant) {
    // The table slot at entry is made to refer to the record that starts here, so the caller must
    // have reserved that slot beforehand.
    w.Point(entry, w.U32(texture));
    w.U32(6);
    size_t field = w.U32(0);
    // The mask says which sampler states are given, and the values after it follow in rising bit
    // order: both address modes, magnification, minification, mip filter. Adding a state means
    // adding its bit and putting its value at the matching place.
    w.Point(field, w.U32(1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER | 1u << SAMP_MINFILTER |
                         1u << SAMP_MIPFILTER));
    w.U32(clamp ? ADDRESS_CLAMP : ADDRESS_WRAP);
    w.U32(clamp ? ADDRESS_CLAMP : ADDRESS_WRAP);
    w.U32(FILTER_LINEAR);
    w.U32(FILTER_LINEAR);
    w.U32(variant ? FILTER_POINT : FILTER_LINEAR);
}

// Material file of the cluster: the atlas (texture 0) and the chunk's light
// map (texture 1); origin selects the sway by instance origin (coordinate
// sets 0-2), variant the sampling without mip interpolation.
void BuildMaterialFile(bool origin, unsigned variant, TArray<uint8_t>* out) {
    const unsigned coordSets = origin ? 3 : 1;
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_FILE_VERSION);

    size_t grmt = w.Tag("GRMT");
    w.U32(0);
    w.U8((uint8_t)coordSets);
    w.U8(2);
    w.U8(0);
    w.U8(1);
    w.U16(0);
    w.U16(0);
    for (int i = 0; i < 4; ++i)
        w.U32(3);
    w.Close(grmt);

    // Fixed-function layers: the atlas, then the light map by its alpha.
    size_t grsn = w.Tag("GRSN");
    w.U32(0);
    w.U32(2);
    // Five parallel arrays with one value per layer. The offsets are written as zeros first and
    // patched once each array's position is known. Only the first array differs between the
    // layers: 0 for the atlas, 7 for the light map.
    size_t arrays[5];
    for (size_t& a : arrays)
        a = w.U32(0);
    for (unsigned a = 0; a < 5; ++a) {
        w.Point(arrays[a], w.Pos());
        for (unsigned i = 0; i < 2; ++i) {
            const uint32_t values[5] = {i ? 7u : 0u, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
            w.U32(values[a]);
        }
    }
    w.Close(grsn);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(2);
    // A zero written here is a placeholder for an offset; the returned position is kept so that
    // Point can fill it in when the table has been written.
    size_t samplerTable = w.U32(0);
    w.U32(2);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    // Both slots are reserved next to each other before either record is written, because the
    // records vary in position while the table must stay contiguous. The second slot is 4 bytes
    // after the first. The atlas wraps and the light map clamps, so that its edges do not pick up
    // texels from the opposite side.
    size_t samplerEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    WriteSampler(w, samplerEntries, 0, false, variant);
    WriteSampler(w, samplerEntries + 4, 1, true, variant);

    w.Point(shaderTable, w.Pos());
    // The first slot takes the pixel program and the second the vertex program. The register
    // numbers in the binding tables have to agree with those compiled into the programs: the
    // matrix fills 0 to 3, so znAfs, znLight and znGround follow at 4, 5 and 6.
    size_t shaderEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    static const GrMatBinding kPixel[] = {{"znFade", 0, 1}};
    static const GrMatBinding kVertex[] = {
        {"grWorldViewProj", 0, 4}, {"znAfs", 4, 1}, {"znLight", 5, 1}, {"znGround", 6, 1}};
    GrMatWriteShaderBindings(w, shaderEntries, s_psZoneCluster, s_psZoneCluster_TOKENS, kPixel, 1);
    if (origin)
        GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsZoneSwayOrigin, s_vsZoneSwayOrigin_TOKENS, kVertex, 4);
    else
        GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsZoneSway, s_vsZoneSway_TOKENS, kVertex, 4);

    size_t passEntry;
    size_t technique = GrMatWriteTechnique(w, techniqueTable, "low", 1, &passEntry);

    size_t pass = w.Tag("PASS");
    w.Point(passEntry, pass);
    w.U32(0);
    // The same scheme as in WriteSampler: a mask of the states given, then their values in rising
    // bit order, here source blend, destination blend and the blend enable. The count of 5 written
    // below is the length of this array and has to change with it.
    static const uint32_t kBlend[] = {1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE, 0,
                                      BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1};
    w.U32(5);
    size_t statesField = w.U32(0);
    w.U32(2);
    size_t samplersField = w.U32(0);
    w.U32(0);
    w.U32(1);
    w.U32(0);
    size_t coordFlags = w.U32(0);
    size_t coordTransforms = w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Point(statesField, w.Pos());
    for (uint32_t v : kBlend)
        w.U32(v);
    w.Point(coordFlags, w.Pos());
    w.Point(coordTransforms, w.Pos());
    w.Point(samplersField, w.Pos());
    w.U32(0);
    w.U32(1);
    // Chunks are closed from the innermost outwards, since the pass lies inside the technique and
    // the technique inside the DX9S chunk.
    w.Close(pass);
    w.Close(technique);
    w.Close(chunk);
}

HGrMaterial MaterialFromData(bool origin, unsigned variant, HGrTexture atlas, HGrTexture light) {
    TArray<uint8_t>& file = s_materialFiles[origin ? 1 : 0][variant ? 1 : 0];
    // The textures are not part of the file; they are handed over with it, in the order of its
    // texture numbers (atlas 0, light map 1), so one cached file serves clusters of different
    // terrain chunks.
    if (!file.Count())
        BuildMaterialFile(origin, variant, &file);
    const HGrTexture textures[2] = {atlas, light};
    return GrMaterialCreateFromData(file.Count(), file.Ptr(), 2, textures, 0, nullptr, GR_MATERIAL_DISABLE_CULLING);
}

// The one-layer material of devices without the programs: blended by the
// atlas's alpha (op 7, with the alpha test), so that the blades keep their
// shapes and the cluster's alpha fades them, as the program materials do.
HGrMaterial MaterialFixed(HGrTexture atlas) {
    const unsigned op = 7;
    const uint32_t texFlags = 0;
    const int texArray = 0, texTransform = -1;
    return GrMaterialCreate(1, &atlas, &op, &texFlags, &texArray, &texTransform, GR_MATERIAL_DISABLE_CULLING, 0);
}

// Looks the name up on each call, which suits the one-time setup in MaterialProgram; the per-frame
// path in ZoneClustersAdvance keeps the index instead.
void SetConstant(const char* name, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    GrDeviceSetConstant(nullptr, GrMatConstFind(name), v);
}

// Builds the program material from separate program objects and returns null when a program, the
// material or its validation fails. clusterFlags is touched only on success, so ZoneClusterBuild
// can go on to the fixed material after a null.
HGrMaterial MaterialProgram(IZones::CZoneMap& map, bool second, HGrTexture atlas, HGrTexture light,
                            uint8_t* clusterFlags) {
    static const char* const kNames[] = {"znFade", "znAfs", "znLight", "znGround"};
    const unsigned nameCount = sizeof(kNames) / sizeof(kNames[0]);
    HGrMaterialProgram programs[2] = {
        GrMaterialProgramCreate(0, s_psZoneCluster_TOKENS * 4, s_psZoneCluster, nameCount, kNames), nullptr};
    if (!programs[0])
        return nullptr;
    if (second)
        programs[1] = GrMaterialProgramCreate(0, s_psZoneCluster_TOKENS * 4, s_psZoneCluster, nameCount, kNames);
    const HGrTexture textures[2] = {atlas, light};
    const unsigned textureCount[1] = {2};
    const uint32_t flags[2] = {0, 0};
    const int sets[2] = {0, 1};
    const unsigned blend[1] = {0};
    HGrMaterial material = GrMaterialCreateProgram(1, programs, programs[1] ? programs + 1 : nullptr, textureCount,
                                                   textures, flags, sets, nullptr, blend,
                                                   GR_MATERIAL_DISABLE_CULLING, 0);
    // The program handles are local to this method and are closed whether or not the material was
    // created; the second may be null, hence the tolerant close.
    HandleClose(programs[0]);
    HandleCloseSafe(programs[1]);
    if (!material)
        return nullptr;
    // Bit 0 of materialState means that the device has yet to judge this material. The first one
    // built is validated: success stores 2, so later clusters skip the test, and failure stores 0,
    // which makes ZoneClusterBuild pass over this path from then on.
    if (map.materialState & 1) {
        if (GrDeviceValidateMaterial(nullptr, material)) {
            map.materialState = 2;
            // These are device constants shared by the clusters, so they are set once, when
            // validation succeeds. Of the four, znAfs is rewritten later by ZoneClustersAdvance.
            SetConstant("znConst1", 6.2831855f, -3.1415927f, 1.0f, -0.5f);
            SetConstant("znConst2", -2.5239850e-07f, 2.4760900e-05f, -0.0013888397f, 0.041666642f);
            SetConstant("znConst3", 0.15915494f, 0.25f, 0.001f, 0.0f);
            SetConstant("znAfs", 0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            map.materialState = 0;
            HandleClose(material);
            return nullptr;
        }
    }
    *clusterFlags |= (uint8_t)(CLUSTER_FLAG_MULTITEXTURED | (second ? (unsigned)CLUSTER_FLAG_SECOND_PROGRAM : 0u));
    return material;
}

// A standing quad of 32 x 32 units with its foot at the origin.
HGrGeoset QuadGeoset() {
    // Each vertex is position, normal and texture coordinate, in the order of the format flags
    // below. Up is negative z here: the top edge lies at z = -32 with v = 0, and the foot at z = 0
    // with v = 1.
    float vertices[4][8] = {{-16, 0, 0, 0, -1, 0, 0, 1},
                            {16, 0, 0, 0, -1, 0, 1, 1},
                            {-16, 0, -32, 0, -1, 0, 0, 0},
                            {16, 0, -32, 0, -1, 0, 1, 0}};
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
}

// An opaque white DXT3 texture.
HGrTexture WhiteTexture(unsigned w, unsigned h) {
    // DXT3 stores 4 x 4 texels in 16 bytes, so 8 x 8 texels need 4 blocks or 64 bytes. Width and
    // height are expected to be multiples of 4.
    const unsigned blocks = (w / 4) * (h / 4);
    TArray<uint8_t> bits(16);
    bits.SetCount(blocks * 16);
    for (unsigned b = 0; b < blocks; ++b) {
        uint8_t* block = bits.Ptr() + 16 * b;
        // The first 8 bytes are the 4-bit alphas, all opaque, and the next 4 the two end colours,
        // both white. The zero indices in the last 4 bytes pick the first end colour for each
        // texel.
        memset(block, 0xFF, 12);
        memset(block + 12, 0, 4);
    }
    void* const levels[1] = {bits.Ptr()};
    return GrTextureCreate(levels, GR_FORMAT_DXT3, Coord2u{w, h}, 1, GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_NO_MIPMAPS);
}

}  // namespace

// Works in two passes: the first counts blocks per class to find the smallest atlas class that
// holds them, the second hands out positions. Positions come back in texels. When the textures do
// not fit, the result is false, the positions are zero and the atlas size is 2048 x 2048.
bool ZoneAtlasPack(unsigned count, const ZoneTextureSize* sizes, unsigned* outX, unsigned* outY, unsigned* atlasW,
                   unsigned* atlasH) {
    unsigned blocks[CLASS_COUNT] = {};
    TArray<unsigned> classes(count ? count : 1);
    for (unsigned i = 0; i < count; ++i) {
        classes.Add(ClassOf(sizes[i].width, sizes[i].height));
        ++blocks[classes[i]];
    }
    // Carries the need upwards: two blocks of a class fill one of the next, and an odd one takes a
    // whole block. Three 8 x 8 textures give 3 in class 0, 2 in class 1 and 1 in class 2 and
    // above.
    for (unsigned k = 0; k + 1 < CLASS_COUNT; ++k)
        blocks[k + 1] += (blocks[k] + 1) / 2;
    for (unsigned i = 0; i < count; ++i)
        outX[i] = outY[i] = 0;
    if (blocks[CLASS_COUNT - 1] >= 2) {
        LogMsg(LOG_SEVERITY_WARNING, "Maximum groundcover texture budget exceeded\n");
        *atlasW = *atlasH = 2048;
        return false;
    }
    // Steps down while the next smaller class would still need just one block. In the example of
    // three 8 x 8 textures it stops at class 2, because class 1 needs 2, and the atlas is 16 x 16.
    unsigned top = CLASS_COUNT - 1;
    while (top > 0 && blocks[top - 1] == 1)
        --top;
    *atlasW = ClassWidth(top);
    *atlasH = ClassHeight(top);
    // Largest first from per-class free lists; a block split in two keeps
    // the half it does not give out.
    TArray<uint32_t> freeBlocks[CLASS_COUNT];
    // A free block is one number, x in the low 16 bits and y in the high 16. The whole atlas
    // starts as a single free block at 0, 0.
    freeBlocks[top].Add(0);
    for (unsigned k = CLASS_COUNT; k-- > 0;)
        for (unsigned i = 0; i < count; ++i) {
            if (classes[i] != k)
                continue;
            // Takes the smallest free block that is large enough and halves it down to class k.
            // For three 8 x 8 textures in a 16 x 16 atlas, the first splits it and leaves (0, 8)
            // in class 1 and (8, 0) in class 0; the second takes (8, 0); the third splits (0, 8)
            // and leaves (8, 8) free.
            unsigned c = k;
            while (c <= top && !freeBlocks[c].Count())
                ++c;
            if (c > top)
                return false;
            uint32_t at = freeBlocks[c].Pop();
            while (c > k) {
                --c;
                const unsigned x = at & 0xFFFF, y = at >> 16;
                // Class c + 1 is two blocks of class c: along x when c is
                // square, along y when it is twice as wide as high.
                const uint32_t other = c % 2 == 0 ? (x + ClassWidth(c)) | y << 16 : x | (y + ClassHeight(c)) << 16;
                freeBlocks[c].Add(other);
            }
            outX[i] = at & 0xFFFF;
            outY[i] = at >> 16;
        }
    return true;
}

// Needs the texture list and the zone definitions in place. It overwrites the atlas handle and
// clears the cluster table without closing what they held, so handles of an earlier run have to be
// given up first through ZoneClustersRelease.
void ZoneClustersPrepare(IZones* zones) {
    IZones::CZoneMap& map = zones->map;
    if (!map.full || !GrDeviceHasDefault())
        return;
    TArray<const wchar_t*> names(16);
    // Models of definitions that no zone references are left out, so they take no atlas space.
    ZoneDefsCollectLevel0Names(zones, true, &names);
    // A name the texture list lacks has no entry to draw with.
    TArray<IZones::TextureEntry*> entries(16);
    TArray<const wchar_t*> listed(16);
    unsigned highest = 0;
    for (const wchar_t* name : names)
        if (IZones::TextureEntry* entry = ZoneTextureFind(zones, name)) {
            // entries and listed grow together, so one index serves both and the arrays sized by n
            // below. The highest number sets the size of the cluster table, which is indexed by
            // texture number and not by position in this list.
            entries.Add(entry);
            listed.Add(name);
            highest = entry->number > highest ? entry->number : highest;
        }
    const unsigned n = listed.Count();
    if (!n)
        return;
    TArray<HGrGeoset> geosets(n);
    TArray<uint32_t> texIndex(n), clusterFlags(n);
    TArray<HGrTexture> textures(n);
    geosets.SetCount(n);
    texIndex.SetCount(n);
    clusterFlags.SetCount(n);
    textures.SetCount(n);
    uint32_t texCount = 0;
    // Several models may share a texture, so texIndex maps each model to its place in textures,
    // and texCount may be smaller than n.
    ModelGetClusterInfo(n, listed.Ptr(), geosets.Ptr(), &texCount, texIndex.Ptr(), textures.Ptr(),
                        clusterFlags.Ptr());
    // The size of each texture: that of the first model drawing with it.
    TArray<ZoneTextureSize> sizes(n);
    sizes.SetCount(texCount);
    TArray<bool> sized(n);
    sized.SetCount(texCount);
    for (unsigned t = 0; t < texCount; ++t)
        sized[t] = false;
    for (unsigned i = 0; i < n; ++i) {
        if (!geosets[i]) {
            // No cluster geometry: a white quad of the listed size.
            geosets[i] = QuadGeoset();
            texIndex[i] = texCount;
            // textures already has n elements, of which texCount are in use, so its count is
            // raised when needed but not lowered. sizes and sized hold exactly texCount elements,
            // which is why Add puts the new texture's values at the same index.
            textures.SetCount(texCount + 1 > textures.Count() ? texCount + 1 : textures.Count());
            textures[texCount] = WhiteTexture(entries[i]->width, entries[i]->height);
            sizes.Add({entries[i]->width, entries[i]->height});
            sized.Add(true);
            ++texCount;
            continue;
        }
        if (texIndex[i] < texCount && !sized[texIndex[i]]) {
            sizes[texIndex[i]] = {entries[i]->width, entries[i]->height};
            sized[texIndex[i]] = true;
        }
    }
    // A texture without a size from a drawing model still gets a slot, the smallest one, so that
    // the packer has a valid size for it.
    for (unsigned t = 0; t < texCount; ++t)
        if (!sized[t])
            sizes[t] = {8, 8};
    TArray<unsigned> xs(texCount), ys(texCount);
    xs.SetCount(texCount);
    ys.SetCount(texCount);
    unsigned W = 0, H = 0;
    ZoneAtlasPack(texCount, sizes.Ptr(), xs.Ptr(), ys.Ptr(), &W, &H);
    map.atlas = GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{W, H}, 1, 0x350);
    for (unsigned t = 0; t < texCount; ++t) {
        ASSERT_MSG(t < texCount, "texIndex[index] < texCount");
        if (!map.atlas || !textures[t])
            continue;
        // A model's texture file loads when first drawn, and these are
        // never drawn themselves: loaded now, so that the blit finds bits.
        if (CIGrTexture* source = IGrTextureFromHandle(textures[t]))
            if (IGrTextureGetType(source) == DDI_TEXTURE_2D) {
                CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(source->m_data);
                data->ReloadIfNeeded();
                data->CompletePendingLoad();
                data->RunModifications(true);
            }
        GrTextureBlt(map.atlas, Coord2u{xs[t], ys[t]}, textures[t], 0);
    }
    if (CIGrTexture* atlas = map.atlas ? IGrTextureFromHandle(map.atlas) : nullptr)
        static_cast<CIGrTexture2dData*>(atlas->m_data)->RunModifications(true);
    // Texture numbers start at 1, so slot 0 stays zero and stands for no texture. Numbers whose
    // model is not in use also stay zero, and ZoneClusterBuild skips their props by the null
    // geoset.
    map.clusterTextures.SetCount(highest + 1);
    memset(map.clusterTextures.Ptr(), 0, map.clusterTextures.Bytes());
    for (unsigned i = 0; i < n; ++i) {
        IZones::ClusterTexture& c = map.clusterTextures[entries[i]->number];
        const unsigned t = texIndex[i] < texCount ? texIndex[i] : 0;
        HandleCloseSafe(c.geoset);
        // Ownership of the geoset passes to the table, which gives it up in ZoneClustersRelease.
        // The source textures are closed at the end of this method.
        c.geoset = geosets[i];
        const float w = (float)sizes[t].width, h = (float)sizes[t].height;
        // Two rows of a 2D transform, scale and then offset. A 64 x 32 texture at (64, 0) in a 128
        // x 64 atlas gets row0 = 0.5, 0, 0.5 and row1 = 0, 0.5, 0, so u from 0 to 1 becomes 0.5 to
        // 1.
        c.row0[0] = w / (float)W;
        c.row0[1] = 0.0f;
        c.row0[2] = (float)xs[t] / (float)W;
        c.row1[0] = 0.0f;
        c.row1[1] = h / (float)H;
        c.row1[2] = (float)ys[t] / (float)H;
        c.flag = clusterFlags[i];
    }
    for (unsigned t = 0; t < textures.Count(); ++t)
        HandleCloseSafe(textures[t]);
}

void ZoneClusterFree(IZones::Cluster* cluster) {
    // The model must be a valid handle or null, so a cluster has to start out zeroed. Clearing the
    // rest also resets flags and alpha, which lets ZoneClusterBuild leave early with an empty
    // cluster.
    if (cluster->model)
        HandleClose(cluster->model);
    memset(cluster, 0, sizeof(*cluster));
}

// bx and by are the block's lowest cell in level-0 coordinates. Any earlier content is released
// first, and a null model afterwards means there is nothing to draw: no atlas, no usable props or
// a failed creation.
void ZoneClusterBuild(IZones* zones, int32_t bx, int32_t by, IZones::Cluster* cluster) {
    IZones::CZoneMap& map = zones->map;
    ZoneClusterFree(cluster);
    if (!map.atlas || !map.clusterTextures.Count())
        return;
    // The list is shared static storage holding pointers into the cells' prop arrays, so it is
    // valid only during this build, and two builds must not overlap.
    s_buildProps.Truncate(0);
    float sumZ = 0.0f;
    for (int32_t y = by; y < by + 4; ++y)
        for (int32_t x = bx; x < bx + 4; ++x) {
            unsigned count = 0;
            const IZones::Prop* props = ZoneMapGetCellProps(zones, 0, x, y, &count, nullptr);
            for (unsigned i = 0; i < count; ++i) {
                sumZ += props[i].position.z;
                const uint32_t t = props[i].texture;
                if (t && t < map.clusterTextures.Count() && map.clusterTextures[t].geoset)
                    s_buildProps.Add(props + i);
            }
        }
    const unsigned n = s_buildProps.Count();
    if (!n)
        return;
    const IZones::LevelWindow& l0 = map.levels[0];
    // A terrain chunk is 32 cells of 96 units, 3072 in all; columns count from the window's left
    // edge, rows downwards from its top. With bounds[0] = -64 and bx = -20 the column is 44 >> 5 =
    // 1 and texOffsetX is -96 * (-64 + 32) = 3072. World x = -1920 then maps to (-1920 + 3072) /
    // 3072 = 0.375, cell 12 of 32.
    const int32_t chunkCol = (bx - l0.bounds[0]) >> 5, chunkRow = (l0.bounds[3] - 1 - by) >> 5;
    // The centre of the block, two cells in from its corner; ZoneClusterFade measures the distance
    // from here.
    cluster->x = 96.0f * (float)bx + 192.0f;
    cluster->y = 96.0f * (float)by + 192.0f;
    cluster->height = sumZ / (float)n;
    cluster->texOffsetX = -96.0f * (float)(l0.bounds[0] + 32 * chunkCol);
    cluster->texOffsetY = -96.0f * (float)(l0.bounds[3] - 32 * (chunkRow + 1));
    TArray<const void*> geosets(n);
    TArray<float> xw(4 * n), yw(4 * n), zw(4 * n), xt(3 * n), yt(3 * n);
    uint32_t m = 0;
    for (const IZones::Prop* p : s_buildProps) {
        const IZones::ClusterTexture& c = map.clusterTextures[p->texture];
        const MathVec3& f = p->forward;
        const MathVec3& u = p->up;
        // The third axis is the cross product of forward and up, so the two have to be
        // perpendicular unit vectors for the copy to keep its shape.
        const MathVec3 r = {f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
        const float rx[4] = {-r.x, r.y, -r.z, p->position.x};
        const float ry[4] = {-f.x, f.y, -f.z, p->position.y};
        const float rz[4] = {-u.x, u.y, -u.z, p->position.z};
        // The arrays run parallel to geosets: prop i owns four floats from 4 * i in the first
        // three and three floats from 3 * i in the other two. Skipping a prop in one of them would
        // shift those after it.
        xw.Append(rx, 4);
        yw.Append(ry, 4);
        zw.Append(rz, 4);
        xt.Append(c.row0, 3);
        yt.Append(c.row1, 3);
        geosets.Add(c.geoset);
        // The cluster has a single material, so one model with a flag sets it for the whole
        // cluster.
        m |= c.flag;
    }
    // The material.
    const uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & 0xFFFFFF;
    const uint32_t tile[2] = {(uint32_t)chunkCol * 32u, (uint32_t)chunkRow * 32u};
    int lightLevel = 0;
    // A block left of or above the window gives a negative column or row, for which no light map
    // is asked; without one the cluster falls through to the fixed material.
    HGrTexture light = zones->set.terrain && chunkCol >= 0 && chunkRow >= 0
                           ? TerrainGetLightTexture(zones->set.terrain, tile, &lightLevel)
                           : nullptr;
    const bool second = (m & MODEL_CLUSTER_FLAG_CLASS_1000) != 0;
    const unsigned variant = (map.flags & 0x20) ? 1 : 0;
    HGrMaterial material = nullptr;
    cluster->flags = 0;
    // With a light map, caps of 0x808000 lead to the material file. If 0x200 is set as well,
    // MaterialProgram is used, provided materialState is not 0. Lacking either program bit leaves
    // the material null, and the fixed one below takes over.
    if (!(caps & CAPS_NO_CLUSTER_DATA) && (caps & CAPS_PROGRAMS) == CAPS_PROGRAMS && light) {
        cluster->flags = (uint8_t)(CLUSTER_FLAG_MULTITEXTURED | (second ? (unsigned)CLUSTER_FLAG_SECOND_PROGRAM : 0u));
        material = MaterialFromData(second, variant, map.atlas, light);
    } else if (map.materialState && light && (caps & CAPS_PROGRAMS) == CAPS_PROGRAMS) {
        material = MaterialProgram(map, second && (caps & CAPS_SECOND_PROGRAM), map.atlas, light, &cluster->flags);
    }
    if (!material) {
        // The flags tell later code that the light map and the znFade constant are in use, so they
        // must be cleared before falling back to a material that has neither.
        cluster->flags = 0;
        material = MaterialFixed(map.atlas);
    }
    HandleCloseSafe(light);
    if (!material)
        return;
    cluster->model = GrModelCreateFromAxes(n, geosets.Ptr(), material, xw.Ptr(), yw.Ptr(), zw.Ptr(), xt.Ptr(),
                                           yt.Ptr(), (cluster->flags & CLUSTER_FLAG_SECOND_PROGRAM) ? 288 : 0);
    HandleClose(material);
    if (!cluster->model)
        return;
    const uint32_t white = 0xFFFFFFFFu;
    GrModelSetSubmodelColor(cluster->model, 0, &white);
    GrTransformPush(GR_TRANSFORM_WORLD);
    // The props' positions are already world positions, so the stored world transform is the
    // identity. Push and pop keep the caller's matrix intact.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(cluster->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetFlags(cluster->model, 8);
    if (cluster->flags & CLUSTER_FLAG_MULTITEXTURED) {
        // The light map by world x and y (one texture per 3072 units, rows
        // from the chunk's top), and the ground the sway is measured from.
        const float lightMap[4] = {1.0f / 3072.0f, -1.0f / 3072.0f, cluster->texOffsetX / 3072.0f,
                                   1.0f - cluster->texOffsetY / 3072.0f};
        const float ground[4] = {cluster->height, 1.0f / 64.0f, 0.0f, 0.0f};
        GrModelSetSubmodelConstant(cluster->model, 0, GrMatConstFind("znLight"), lightMap);
        GrModelSetSubmodelConstant(cluster->model, 0, GrMatConstFind("znGround"), ground);
        const float fade[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        GrModelSetSubmodelConstant(cluster->model, 0, GrMatConstFind("znFade"), fade);
    }
    // Matches the white colour and the fade of 1 just set. ZoneClusterFade sends a new value only
    // when alpha changes, so this field must agree with what the model holds.
    cluster->alpha = 255;
}

void ZoneClusterFade(IZones* zones, IZones::Cluster* cluster) {
    const IZones::CZoneMap& map = zones->map;
    const int detail = (int)map.detail;
    // The level-0 distance in whole cells plus 3, one cell less than ZoneWindowHalf adds for this
    // level. Detail 1 gives (20 + 3) * 96 = 2208 with the fade starting at 1440; detail 2 gives
    // (80 + 3) * 96 = 7968 and 7200.
    const float R0 = (float)(((detail < 2 ? 1920 * detail : 3840 * detail) / 96 + 3) * 96);
    const float S = R0 - 768.0f;
    const float dx = cluster->x - map.eye.x, dy = cluster->y - map.eye.y;
    const float d2 = dx * dx + dy * dy;
    uint8_t alpha = 255;
    // Comparing squares avoids the root except inside the fade band. At detail 1 a cluster 1824
    // units away has f = 1 - 384 / 768 = 0.5, and 127.5 rounds to an alpha of 128.
    if (d2 > R0 * R0) {
        alpha = 0;
    } else if (d2 > S * S) {
        const float f = 1.0f - (sqrtf(d2) - S) / (R0 - S);
        alpha = (uint8_t)lrintf(255.0f * (f > 0.0f ? f : 0.0f));
    }
    if (alpha != cluster->alpha) {
        cluster->alpha = alpha;
        if (cluster->model) {
            // Alpha sits in the top byte over white, so fading leaves the colour unchanged.
            const uint32_t colour = (uint32_t)alpha << 24 | 0xFFFFFFu;
            GrModelSetSubmodelColor(cluster->model, 0, &colour);
            // The program materials read the fade as a constant of their own.
            if (cluster->flags & CLUSTER_FLAG_MULTITEXTURED) {
                const float fade[4] = {1.0f, 1.0f, 1.0f, (float)alpha / 255.0f};
                GrModelSetSubmodelConstant(cluster->model, 0, GrMatConstFind("znFade"), fade);
            }
        }
    }
}

void ZoneClusterSetTextureTransform(IZones::Cluster* cluster) {
    // For clusters drawn with the light map only, since the offsets stored here describe its
    // chunk.
    ASSERT_MSG(cluster->flags & CLUSTER_FLAG_MULTITEXTURED, "cluster->flags & CLUSTER_FLAG_MULTITEXTURED");
    // The flag can be set without a model, when creating the model failed after the material had
    // been chosen.
    if (!cluster->model)
        return;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    const MathVec3 scale = {1.0f / 3072.0f, -1.0f / 3072.0f, 1.0f}, centre = {0.0f, 1.0f, 0.0f};
    GrTransformScaleAbout(GR_TRANSFORM_TEXTURE, &scale, &centre);
    const MathVec3 offset = {cluster->texOffsetX, cluster->texOffsetY, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
    GrModelStoreTextureTransform(cluster->model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void ZoneClustersAdvance(IZones* zones, float t, float wind) {
    IZones::CZoneMap& map = zones->map;
    // Wrapping at a full turn keeps the phase small, so float precision does not fade as time goes
    // on: a phase of 6.0 advanced by 0.5 becomes about 0.217. It runs even without a device, so
    // the motion carries on from the right place.
    map.swayPhase = fmodf(t * wind + map.swayPhase, 6.2831855f);
    if (!GrDeviceHasDefault())
        return;
    // Zero stands for not looked up yet; the index is kept so that the search by name is not
    // repeated in each frame.
    if (!map.afsIndex)
        map.afsIndex = GrMatConstFind("znAfs");
    const float afs[4] = {16.0f, 0.2f, 0.0f, map.swayPhase};
    GrDeviceSetConstant(nullptr, map.afsIndex, afs);
}

void ZoneClustersRelease(IZones* zones) {
    IZones::CZoneMap& map = zones->map;
    // The clusters stay in their array but become empty. With the table cleared and the atlas
    // null, ZoneClusterBuild returns early until ZoneClustersPrepare has run again.
    for (IZones::Cluster& cluster : map.clusters)
        ZoneClusterFree(&cluster);
    for (IZones::ClusterTexture& c : map.clusterTextures)
        HandleCloseSafe(c.geoset);
    map.clusterTextures.Clear();
    HandleCloseSafe(map.atlas);
    map.atlas = nullptr;
    map.m_propsInvalid = true;
}

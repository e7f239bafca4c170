// Model materials and material sets.
//
// A geometry's two material tables (layered and binary) become, per model
// request, one material set: a renderer material per material (layered ones
// first), cached on the geometry by (key, slot textures, build flags) and
// shared by every model asking for the same set.  The objects every model's
// materials share (solid textures, one-layer materials, the material program)
// are made by the first set build and dropped by MdlTexShutdown.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"

struct ModelGeometry;
struct ModelEffectsHeader;
class CModel;
struct HModel__;
typedef HModel__* HModel;

enum : unsigned {
    MDLMTL_NUM_SLOTS = 6,
    MDLEXP_MAX_MTL_SHADERS = 16,         // layers of a material, effect layers included
    MDLMTL_PURGE_AGE = 1000000,          // model clock units an unused set is kept

    // Keys of a set besides the texture-effect keys.
    MDLMTL_KEY_NORMAL = 0,
    MDLMTL_KEY_BLENDED = 1,
    MDLMTL_KEY_2 = 2,
    MDLMTL_KEY_MIP = (unsigned)-1,       // texture mode 1
    MDLMTL_KEY_COMPLEXITY = (unsigned)-2, // texture mode 2

    // Set flags a set adds to its model's flags word.
    MDLMTL_SET_FLAG_800 = 0x800,
    MDLMTL_SET_FLAG_EFFECT = 0x1000,
    MDLMTL_SET_FLAG_BLENDED = 0x20000000,

    // Capabilities (device metric 19) the shader paths read.
    MDLMTL_CAPS_PROGRAM = 0x200,
    MDLMTL_CAPS_PS_11 = 0x8000,

    // Material flags the program path adds.
    MDLMTL_PROGRAM_MATERIAL_FLAGS = 0x1800000,
};

// Shared solid textures, in creation order.
enum : unsigned {
    MDLTEX_SHARED_TRANSPARENT_BLACK = 0,
    MDLTEX_SHARED_DARK_RED,
    MDLTEX_SHARED_WHITE,
    MDLTEX_SHARED_TRANSLUCENT_RED,
    MDLTEX_SHARED_TRANSLUCENT_GREEN,
    MDLTEX_SHARED_TRANSLUCENT_BLUE,
    MDLTEX_SHARED_RED,
    MDLTEX_SHARED_GREEN,
    MDLTEX_SHARED_TEXTURES,
};

// Shared one-layer materials, in creation order.
enum : unsigned {
    MDLMTL_SHARED_RED = 0,
    MDLMTL_SHARED_GREEN,
    MDLMTL_SHARED_WHITE_POINTS,
    MDLMTL_SHARED_WHITE_LINES,
    MDLMTL_SHARED_NO_EFFECT,             // s_mtlNoEffect
    MDLMTL_SHARED_TRANSLUCENT_RED,
    MDLMTL_SHARED_TRANSLUCENT_GREEN,
    MDLMTL_SHARED_TRANSLUCENT_BLUE,
    MDLMTL_SHARED_WHITE,                 // s_mtlWhite
    MDLMTL_SHARED_MATERIALS,
};

// The built-in shader material data blocks ("ZMAT" files in memory).
enum : unsigned {
    MDLMTL_DATA_OPAQUE = 0,
    MDLMTL_DATA_OPAQUE_X2,
    MDLMTL_DATA_BLEND,
    MDLMTL_DATA_BLEND_X2,
    MDLMTL_DATA_BLEND3_X2,
    MDLMTL_DATA_COUNT,
};

// One material set.  The four per-material arrays are one zero-filled
// allocation.
struct MdlMtls {
    TLink<MdlMtls> geomLink;             // in the geometry's m_lMtls
    TLink<MdlMtls> unusedLink;           // in the list of unused sets
    int32_t key;
    // The model's slot textures when built.  The set holds a handle of each
    // (a reference on the texture), so the texture a slot named can neither
    // go away nor be mistaken for another that later gets its handle value.
    HGrTexture blitTexs[MDLMTL_NUM_SLOTS];
    uint32_t buildFlags;
    uint32_t setFlags;
    uint32_t mtlCount;
    HGrMaterial* mtls;
    uint32_t* constStart;
    uint32_t* constEnd;
    const void** effectEntries;          // per material: its effects-file entry, or null
    const ModelEffectsHeader* effectsHeader;
    TArray<uint32_t> constIndices{64};   // into the geometry's binary-material constants
    uint32_t refCount;
    int32_t releaseTime;
};

// ---- shared objects ----
// Makes the shared textures, materials and program (the first set build
// does it); asserts "!s_texInitialized" when they exist.
void MdlTexInitialize();
bool MdlTexIsInitialized();
// Closes the shared objects (each set to null) and clears the initialized
// state; part of MdlTexShutdown.
void MdlTexReleaseShared();
HGrTexture MdlTexGetSharedTexture(unsigned index);
HGrMaterial MdlTexGetSharedMaterial(unsigned index);
HGrMaterialProgram MdlTexGetProgram();
// Bytes of a built-in shader material data block, made on first use.
const void* MdlMtlGetData(unsigned which, unsigned* bytes);

// ---- material sets ----
// Renderer material flags of a set built for a model with flags word
// modelFlags.
uint32_t MdlMtlBuildFlags(uint32_t modelFlags);
// Makes or finds the set for (geometry, key, slot textures, build flags),
// stores it into *setSlot releasing the set held there, and moves the set
// flags of the old set out of and those of the new set into *modelFlags.
void MdlTexBuildMaterialSet(ModelGeometry* geom, int32_t key, const HGrTexture* blitTexs,
                            unsigned transformTrackCount, MdlMtls** setSlot, uint32_t* modelFlags);
// Drops one reference; an unused set waits in the unused list until the set
// clock has advanced MDLMTL_PURGE_AGE past its release.
void MdlMtlsRelease(ModelGeometry* geom, MdlMtls* mtls);
// Advances the set clock by clockDelta (model clock units) and destroys the
// sets unused for long enough; a negative sum destroys every unused set.
// A sum past the 32-bit range moves the clock and the release times back
// together, so that the sets go on aging.
void MdlMtlsPurge(int32_t clockDelta);
void MdlMtlsPurgeAll();
// Destroys every set of a geometry being destroyed.
void MdlMtlsDestroyGeometry(ModelGeometry* geom);
// Destroys the unused sets of a geometry whose content is replaced (a
// composited model's new combination): their materials were made from the
// old sections and textures, and a lookup by key, build flags and slot
// textures would otherwise hand them to the new content.
void MdlMtlsDropUnusedOfGeometry(ModelGeometry* geom);
// Sets waiting unused, and the set clock.
unsigned MdlMtlsGetUnusedCount();
int32_t MdlMtlsGetClock();

// ---- model operations ----
bool ModelMaterialsReady(HModel model);
bool MdlMtlsReady(CModel* model);
// Texture mode 0 normal, 1 mip-level tint, 2 complexity colours; 0 for an
// unknown mode.
unsigned MdlTexSetTextureMode(CModel* model, unsigned mode);
// index 0-3; value is four 32-bit words.
void MdlTexSetTextureParam(CModel* model, unsigned index, const uint32_t value[4]);
void MdlTexApplyParamColor(CModel* model);
// The complexity colour of texture mode 2 for a model of parts submodels.
uint32_t MdlTexComplexityColor(unsigned parts);

// ---- material creation ----
// Per layer: textures, texture ops, layer flags, coordinate sources, layer
// values.  Each returns a new material or null.
HGrMaterial MdlTexCreateMaterial(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                 const uint32_t* texFlags, const int* texArray, const int* texValues,
                                 uint32_t materialFlags, unsigned sortOrder);
HGrMaterial MdlTexCreateProgramMaterial(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                        const uint32_t* texFlags, const int* texArray, const int* texValues,
                                        uint32_t materialFlags, unsigned sortOrder, const void* effectEntry,
                                        bool blended);
HGrMaterial MdlTexCreateShaderPasses(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                     const uint32_t* texFlags, const int* texArray, const int* texValues,
                                     uint32_t materialFlags, unsigned sortOrder, const void* effectEntry,
                                     bool blended);
HGrMaterial MdlTexCreateMultiPassMaterial(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                          const uint32_t* texFlags, const int* texArray, const int* texValues,
                                          uint32_t materialFlags, unsigned sortOrder);
HGrMaterial MdlTexCreateBlendedFallback(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                        const uint32_t* texFlags, const int* texArray, const int* texValues,
                                        uint32_t materialFlags, unsigned sortOrder);
unsigned MdlTexBlendSortOrder(unsigned sortOrder, unsigned op);
// A binary material's file, resolved against the model file's folder.
HGrMaterial MdlTexLoadMaterialFile(const wchar_t* modelFileName, const wchar_t* materialFileName,
                                   unsigned textureCount, const HGrTexture* textures, unsigned transformCount,
                                   const int* transforms, uint32_t materialFlags);

// Writes one chunk of a material file made in memory: {id, payload size}
// then the payload, little-endian; texts are padded to 4 bytes, and
// `Point` fills a self-relative offset field once its target is written.
class MdlChunkWriter {
public:
    explicit MdlChunkWriter(uint32_t id) {
        U32(id);
        U32(0);
    }
    size_t Pos() const { return m_bytes.size(); }
    size_t U32(uint32_t value) {
        size_t at = Pos();
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back((uint8_t)(value >> (8 * i)));
        return at;
    }
    size_t U16(uint16_t value) {
        size_t at = Pos();
        m_bytes.push_back((uint8_t)value);
        m_bytes.push_back((uint8_t)(value >> 8));
        return at;
    }
    size_t Bytes(const void* data, size_t count) {
        size_t at = Pos();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + count);
        return at;
    }
    size_t Text(const char* text) {
        size_t at = Bytes(text, strlen(text) + 1);
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        return at;
    }
    // Points the self-relative offset field at target.
    void Point(size_t field, size_t target) { Set(field, (uint32_t)(int32_t)((int64_t)target - (int64_t)field)); }
    void Set(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = (uint8_t)(value >> (8 * i));
    }
    void AppendTo(std::vector<uint8_t>* out) {
        Set(4, (uint32_t)(m_bytes.size() - ZMAT_CHUNK_HEADER_BYTES));
        out->insert(out->end(), m_bytes.begin(), m_bytes.end());
    }

private:
    std::vector<uint8_t> m_bytes;
};

// Model materials and material sets.
//
// A model file carries two material tables.  Layered materials are up to 15
// texture layers each (op, layer flags, coordinate source, texture); they
// become fixed-function, multi-pass or pixel-shader materials here, the
// choice made by the device's capabilities and, for the blended set, by a
// chain of fallbacks each validated by the device.  Binary materials name a
// material file that the renderer loads, given the textures and transform
// slots the model file lists for it.
//
// A material set is one renderer material per material of a geometry
// (layered first), built for a key (0 or a texture-effect key for the
// normal set, 1 for the blended set, 2, and -1 / -2 for texture modes 1 and
// 2), for the model's six slot textures and for build flags derived from
// the model's flags.  Sets are cached on their geometry: a request for the
// same (key, slot textures, build flags) takes one more reference on the
// set already built.  The slot textures count by identity: the set holds a
// handle of each slot texture it was built for, so a texture closed by its
// model can neither vanish under the set nor have its handle value, taken
// over by another texture, match the set.
//
// A set whose last model lets go is appended to the unused list with the
// set clock's value; MdlMtlsPurge advances the clock by the model clock's
// step and destroys the sets unused for MDLMTL_PURGE_AGE units (10 seconds),
// so a model destroyed and made again soon finds its materials.  The set
// leaves the unused list when it is found again.
//
// The shared objects (solid textures, one-layer materials, the material
// program) are made by the first set build and closed by MdlTexShutdown.
// The built-in pixel-shader materials are material files made in memory:
// their shader tokens come from engine/model/mdlshaders.psh through
// tools/psasm.py.
#include "engine/model/mdlmtl.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmodel.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlshaders.h"
#include "engine/model/mdltex.h"
#include "engine/model/mdltexfx.h"
#include "engine/model/zmet/zmet.h"

namespace {

const unsigned MTL_PATH_CHARS = 260;
const unsigned MTL_MAX_LAYERS = MDLEXP_MAX_MTL_SHADERS;

// MdlTexBuildMaterialSet tests this to make the shared objects on the first build.
// MdlTexReleaseShared clears it, so a later build makes them again.
bool s_texInitialized;
HGrTexture s_sharedTex[MDLTEX_SHARED_TEXTURES];
HGrMaterial s_sharedMtl[MDLMTL_SHARED_MATERIALS];
HGrMaterialProgram s_mtlProgram;

// Sets with no references, in the order they were released, so while the clock moves forward the
// oldest is at the head. A set in this list also stays in its geometry's list, which is how a
// lookup can bring it back.
TList<MdlMtls> s_unusedMtls(LINK_OFFSET(MdlMtls, unusedLink));
int32_t s_mtlsClock;

// Each block is built at its first request and then kept. An empty vector means "not built yet",
// and MdlTexReleaseShared leaves the blocks in place.
std::vector<uint8_t> s_mtlData[MDLMTL_DATA_COUNT];

// The length, 12, is also passed by hand to GrMaterialProgramCreate, so the two must change
// together.
const char* const PROGRAM_CONSTANTS[12] = {
    "grConstColor", "mdlGlowExtrude", "grCamera",     "mdlGlowAnim",  "mdlGlowColor", "grZhot",
    "grViewProjT0", "grViewProjT1",   "grViewProjT2", "grViewProjT3", "grOne",        "grHalf",
};

// ---- built-in shader material data ----
//
// Each block is a material file: the header, a "GRMT" chunk and a "DX9S"
// chunk of one sampler per texture, one pixel shader and one technique
// "high" of one pass.  The pass draws with the generated vertex program,
// every coordinate output from the first coordinate set, and the blended
// kinds turn on source-alpha blending.

// Render states of a blended pass: enable, source and destination blend.
const uint32_t STATE_SRCBLEND = 19, STATE_DESTBLEND = 20, STATE_ALPHABLENDENABLE = 27;
const uint32_t MTL_BLEND_SRCALPHA = 5, MTL_BLEND_INVSRCALPHA = 6;
// Register word of a constant: first register | register count << 16.
const uint32_t CONST_C0 = 0 | 1u << 16;

// Writes the block front to back. Each count or pointer field whose target is not yet written goes
// in as 0; its position is kept and later patched by Point or Set. The order of the writes is
// therefore the layout of the file, and moving one line moves a field.
void BuildData(std::vector<uint8_t>* out, const uint8_t grmt[ZMAT_GRMT_PAYLOAD_BYTES], unsigned textures,
               bool blended, const uint32_t* tokens, unsigned tokenCount) {
    const uint8_t header[8] = {'Z', 'M', 'A', 'T', ZMAT_VERSION, 0, 0, 0};
    out->assign(header, header + 8);

    MdlChunkWriter params(ZMAT_CHUNK_GRMT);
    params.Bytes(grmt, ZMAT_GRMT_PAYLOAD_BYTES);
    params.AppendTo(out);

    MdlChunkWriter w(ZMAT_CHUNK_DX9S);
    w.U32(textures);
    size_t samplerTable = w.U32(0);
    w.U32(1);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    // Samplers: texture i each, no sampler states.
    w.Point(samplerTable, w.Pos());
    // Sized for the largest kind, three textures. A kind with more samplers needs a longer array
    // here.
    size_t samplerEntries[3];
    // The entry table must be contiguous, so all its placeholders are written before the first
    // record. The second loop then writes the records and aims each entry at its own.
    for (unsigned i = 0; i < textures; ++i)
        samplerEntries[i] = w.U32(0);
    for (unsigned i = 0; i < textures; ++i) {
        size_t record = w.U32(i);
        w.Point(samplerEntries[i], record);
        w.U32(0);
        // With a state count of 0 nothing is read through this pointer, so it is aimed at the
        // record itself rather than left unset. The states field of an opaque pass is handled the
        // same way below.
        w.Point(w.U32(0), record);
    }

    // The pixel shader and its one constant: c0, the model's colour.
    w.Point(shaderTable, w.Pos());
    size_t shaderEntry = w.U32(0);
    size_t shader = w.U32(0);
    w.Point(shaderEntry, shader);
    size_t shaderSize = w.U32(0);
    w.U32(tokenCount);
    size_t tokensField = w.U32(0);
    w.U32(1);
    size_t registersField = w.U32(0);
    size_t namesField = w.U32(0);
    w.Point(tokensField, w.Bytes(reinterpret_cast<const uint8_t*>(tokens), tokenCount * 4));
    w.Point(registersField, w.U32(CONST_C0));
    w.Point(namesField, w.Pos());
    size_t nameEntry = w.U32(0);
    w.Point(nameEntry, w.Text("grModelColor"));
    // The size leaves out the two words that open the record, the shader's first word and this
    // size word, hence the 8. With the record at 100 and the end at 180 the stored size is 72. It
    // can only be set once the constant's name has been written.
    w.Set(shaderSize, (uint32_t)(w.Pos() - shader - 8));

    // The technique and its pass.
    w.Point(techniqueTable, w.Pos());
    size_t techniqueEntry = w.U32(0);
    size_t technique = w.U32(ZMAT_DATA_CHUNK_TECHNIQUE);
    w.Point(techniqueEntry, technique);
    w.U32(0);
    size_t nameField = w.U32(0);
    w.U32(0);
    w.U32(1);
    size_t passTable = w.U32(0);
    w.U16(0x0101);
    w.U16(0x0101);
    w.Point(nameField, w.Text("high"));
    w.Point(passTable, w.Pos());
    size_t passEntry = w.U32(0);
    size_t pass = w.U32(ZMAT_DATA_CHUNK_PASS);
    w.Point(passEntry, pass);
    w.U32(0);
    // Counts the words of the state block below: two mask words and three values make 5. A state
    // added to the block must raise this count as well.
    w.U32(blended ? 5 : 0);
    size_t statesField = w.U32(0);
    w.U32(textures);
    size_t samplersField = w.U32(0);
    w.U32(0);                                   // pixel shader 0
    w.U32(0xFFFFFFFFu);                         // generated vertex program
    w.U32(textures);
    size_t coordsField = w.U32(0);
    size_t transformsField = w.U32(0);
    w.U32(0);
    w.U32(0);
    if (blended) {
        // The mask has one bit per render state: bits 19, 20 and 27 give 0x08180000. The values
        // after the second mask word follow in rising state number, so a new state's value has to
        // go in at its place in that order.
        w.Point(statesField, w.U32(1u << STATE_SRCBLEND | 1u << STATE_DESTBLEND | 1u << STATE_ALPHABLENDENABLE));
        w.U32(0);
        w.U32(MTL_BLEND_SRCALPHA);                  // state order: 19, 20, 27
        w.U32(MTL_BLEND_INVSRCALPHA);
        w.U32(1);
    } else {
        w.Point(statesField, pass);
    }
    w.Point(samplersField, w.Pos());
    for (unsigned i = 0; i < textures; ++i)
        w.U32(i);
    w.Point(coordsField, w.Pos());
    for (unsigned i = 0; i < textures; ++i)
        w.U32(0);
    w.Point(transformsField, w.Pos());
    for (unsigned i = 0; i < textures; ++i)
        w.U32(0xFFFFFFFFu);
    w.AppendTo(out);
}

const uint8_t GRMT_TWO_OPAQUE[ZMAT_GRMT_PAYLOAD_BYTES] = {1, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0};
const uint8_t GRMT_TWO_BLEND[ZMAT_GRMT_PAYLOAD_BYTES] = {1, 2, 0, 8, 2, 0, 0, 0, 0, 0, 0, 0,
                                                         0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0};
const uint8_t GRMT_THREE_BLEND[ZMAT_GRMT_PAYLOAD_BYTES] = {1, 3, 0, 8, 2, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0};

// The texture order is the sampler order of the block, and the texture count must equal the count
// the block was built with. The data pointer stays valid after the call because the blocks are
// kept in s_mtlData.
HGrMaterial CreateFromData(unsigned which, unsigned textureCount, const HGrTexture* textures, uint32_t flags) {
    unsigned bytes = 0;
    const void* data = MdlMtlGetData(which, &bytes);
    return GrMaterialCreateFromData(bytes, data, textureCount, textures, 0, nullptr, flags);
}

// ---- helpers ----

// The object behind a slot texture handle (the handle value is the
// address of its record): what a set's cache key compares.
const void* SlotObject(HGrTexture texture) {
    // Two handles duplicated from one texture have different values but the same object, so they
    // compare equal here. An empty slot gives null. The handle must still be open, since its
    // record is read.
    return texture ? reinterpret_cast<const HandleRec*>(texture)->object : nullptr;
}

// Every entry of a set is closed by DestroySet, so a shared material has to enter a set as a
// handle of its own. Storing the shared handle itself would close it for all the other users.
HGrMaterial Duplicate(HGrMaterial material) {
    return material ? static_cast<HGrMaterial>(HandleDuplicate(material)) : nullptr;
}

// The layer's texture: dark red past the texture list, the model's slot
// texture where the layer names a filled slot, else the geometry's own.
HGrTexture LayerTexture(ModelGeometry* geom, const HGrTexture* blitTexs, unsigned texIndex, unsigned slotCode) {
    unsigned index = texIndex & MDLTEX_INDEX_MASK;
    // The index is tested before the slot, so a layer with a bad texture index draws dark red even
    // if its slot is filled. The returned handle is borrowed in every case and the caller must not
    // close it.
    if (index >= geom->m_texFileCount)
        return s_sharedTex[MDLTEX_SHARED_DARK_RED];
    unsigned slot = slotCode & MDLTEX_SLOT_MASK;
    if (slot < MDLMTL_NUM_SLOTS && blitTexs[slot])
        return blitTexs[slot];
    HGrTexture texture = geom->m_baseTexs ? geom->m_baseTexs[index] : nullptr;
    if (!texture) {
        // The textures are loaded before the sets are built; a missing one
        // draws as the dark-red texture rather than as nothing.
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTex: texture %u of '%S' was not loaded", index,
                    geom->m_name);
        return s_sharedTex[MDLTEX_SHARED_DARK_RED];
    }
    return texture;
}

// Model slot textures play no part here, and a missing mip texture gives the dark-red one without
// a log line. The result is borrowed, as in LayerTexture.
HGrTexture MipTexture(ModelGeometry* geom, HGrTexture* mipTexs, unsigned texIndex) {
    unsigned index = texIndex & MDLTEX_INDEX_MASK;
    if (index >= geom->m_texFileCount || !mipTexs || !mipTexs[index])
        return s_sharedTex[MDLTEX_SHARED_DARK_RED];
    return mipTexs[index];
}

// The five per-layer arrays of a material being made.
struct Layers {
    // Only the entries below count hold values; the rest of the arrays is uninitialised. The
    // texture handles are borrowed.
    unsigned count = 0;
    HGrTexture textures[MTL_MAX_LAYERS];
    unsigned ops[MTL_MAX_LAYERS];
    uint32_t flags[MTL_MAX_LAYERS];
    int coords[MTL_MAX_LAYERS];
    int values[MTL_MAX_LAYERS];
};

// Copies the material's layers into out, cut to what the layer table holds. The count also stays
// one below MTL_MAX_LAYERS, because BuildLayeredKey2 appends a layer of its own and would
// otherwise write past the arrays.
void FillLayers(ModelGeometry* geom, const MdlLayeredMtl& mtl, const HGrTexture* blitTexs, HGrTexture* mipTexs,
                bool mip, Layers* out) {
    const MdlLayeredMtls& table = geom->m_layeredMtls;
    const MdlLayer* layers = table.layers + mtl.firstLayer;
    // The load keeps every material's layers inside the layer table and
    // below 16; a set never reads past either.
    unsigned count = mtl.shaderCount < MTL_MAX_LAYERS ? mtl.shaderCount : MTL_MAX_LAYERS - 1;
    // This test comes first because the subtraction below is unsigned and would wrap. With 12
    // layers in the table, a material that starts at 10 and asks for 5 gets 2, and one that starts
    // at 12 gets 0.
    if (mtl.firstLayer > table.layerCount)
        count = 0;
    else if (count > table.layerCount - mtl.firstLayer)
        count = table.layerCount - mtl.firstLayer;
    out->count = count;
    for (unsigned i = 0; i < out->count; ++i) {
        const MdlLayer& l = layers[i];
        out->textures[i] = mip ? MipTexture(geom, mipTexs, l.texIndex)
                               : LayerTexture(geom, blitTexs, l.texIndex, l.slotCode);
        out->ops[i] = l.texOp;
        out->flags[i] = l.flags | (mip ? 0x10000 : 0);
        out->coords[i] = l.texCoordSource;
        out->values[i] = (int)l.value;
    }
}

unsigned VariantOp() {
    return ModelGetMaterialVariant() ? 14 : 13;
}

// Shader ids 1 and 2 are the two-texture shader materials.  Any other
// non-zero id comes from a file this client cannot draw with a shader: the
// material is drawn with fixed function instead.
bool IsShaderId(const ModelGeometry* geom, const MdlLayeredMtl& mtl) {
    // The id only decides whether the shader path is tried. Which of the two ids it was goes no
    // further: MdlTexCreateProgramMaterial chooses by layer count, device capabilities and the
    // material variant.
    if (mtl.pixelShaderId == 1 || mtl.pixelShaderId == 2)
        return true;
    if (mtl.pixelShaderId)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTex: '%S' asks for pixel shader %u",
                    geom->m_name, (unsigned)mtl.pixelShaderId);
    return false;
}

// A material the device cannot draw is closed: the next fallback is tried.
HGrMaterial Validated(HGrMaterial material) {
    // Takes over the handle it is given. Null in gives null out, so a failed creation and a
    // rejected material look alike to the caller, and both lead on to its next choice.
    if (material && !GrDeviceValidateMaterial(nullptr, material)) {
        HandleClose(material);
        return nullptr;
    }
    return material;
}

// One stage of a multi-pass material under construction.
struct Passes {
    // Nothing checks these array bounds. The largest users are MdlTexCreateShaderPasses, with 3
    // passes and 5 stages, and MdlTexCreateMultiPassMaterial, with 1 pass and up to 4 stages. A
    // longer recipe than 4 passes or 8 stages needs larger arrays.
    unsigned passCount = 0;
    unsigned bufferOps[4];
    unsigned stageCounts[4];
    unsigned stages = 0;
    uint32_t words[8];
    HGrTexture textures[8];
    unsigned colorOps[8];
    unsigned alphaOps[8];
    uint32_t flags[8];
    int coords[8];
    int values[8];

    // Opens a pass with no stages. It must come before the first Stage, which counts itself into
    // the pass opened last.
    void Pass(unsigned bufferOp) {
        bufferOps[passCount] = bufferOp;
        stageCounts[passCount++] = 0;
    }
    // Texture, coordinate source and value come from the named layer, while the word, both ops and
    // the flags are the caller's. One layer can thus serve several stages with different settings,
    // as layer 1 does in MdlTexCreateShaderPasses.
    void Stage(const Layers& l, unsigned layer, uint32_t word, unsigned colorOp, unsigned alphaOp, uint32_t f) {
        words[stages] = word;
        textures[stages] = l.textures[layer];
        colorOps[stages] = colorOp;
        alphaOps[stages] = alphaOp;
        flags[stages] = f;
        coords[stages] = l.coords[layer];
        values[stages] = l.values[layer];
        ++stages;
        ++stageCounts[passCount - 1];
    }
    HGrMaterial Create(uint32_t materialFlags, unsigned sortOrder) const {
        return GrMaterialCreateMultiPass(passCount, bufferOps, stageCounts, stages, words, textures, colorOps,
                                         alphaOps, flags, coords, values, materialFlags, sortOrder);
    }
};

// ---- set lifetime ----

void DestroySet(MdlMtls* set) {
    if (set->refCount)
        AssertFail("!refCount", __FILE__, __LINE__);
    // The set owns one handle per material, and duplicates of the slot textures it was built for.
    // Both groups are closed here, before the array that holds the materials is freed.
    for (unsigned i = 0; i < set->mtlCount; ++i)
        HandleCloseSafe(set->mtls ? set->mtls[i] : nullptr);
    for (HGrTexture& t : set->blitTexs)
        if (t)
            HandleClose(t);
    // One call frees all four per-material arrays, because mtls is the start of the block they
    // share. The other three pointers must not be freed on their own.
    free(set->mtls);
    // Both links have to go before the delete, or the geometry's list or the unused list would
    // keep pointing at freed memory.
    set->geomLink.Unlink();
    set->unusedLink.Unlink();
    delete set;
}

// The list in a geometry starts without a link offset and gets it at first use here.
// MdlMtlsDropUnusedOfGeometry and MdlMtlsDestroyGeometry read a missing offset as "no set was ever
// made" and return at once.
TList<MdlMtls>& GeometrySets(ModelGeometry* geom) {
    if (geom->m_lMtls.LinkOffset() == LINK_OFFSET_UNINIT)
        geom->m_lMtls.SetLinkOffset(LINK_OFFSET(MdlMtls, geomLink));
    return geom->m_lMtls;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared objects
// ---------------------------------------------------------------------------

void MdlTexInitialize() {
    // A second call stops here with the first objects intact. Going on would overwrite their
    // handles, and nothing could close them afterwards.
    if (s_texInitialized) {
        AssertFail("!s_texInitialized", __FILE__, __LINE__);
        return;
    }
    // The position in this table is the MDLTEX_SHARED_* index, so the colours must stay in the
    // order of those ids.
    static const uint32_t COLORS[MDLTEX_SHARED_TEXTURES] = {0x00000000, 0xFF300000, 0xFFFFFFFF, 0x60FF0000,
                                                             0x6000FF00, 0x600000FF, 0xFFFF0000, 0xFF00FF00};
    for (unsigned i = 0; i < MDLTEX_SHARED_TEXTURES; ++i)
        s_sharedTex[i] = GrTextureCreateSolid(&COLORS[i]);

    // Rows are in the order of the MDLMTL_SHARED_* ids, and each names its texture by index into
    // s_sharedTex. The textures therefore have to be made first.
    static const struct {
        unsigned texture, op;
        uint32_t layerFlags, materialFlags;
    } MATERIALS[MDLMTL_SHARED_MATERIALS] = {
        {MDLTEX_SHARED_RED, 0, 0, 0x80},
        {MDLTEX_SHARED_GREEN, 0, 0, 0x80},
        {MDLTEX_SHARED_WHITE, 0, 0, 0x80},
        {MDLTEX_SHARED_WHITE, 0, 0x400000, 0x80},
        {MDLTEX_SHARED_WHITE, 0, 0x400062, 0x80},
        {MDLTEX_SHARED_TRANSLUCENT_RED, 7, 0, 0x80},
        {MDLTEX_SHARED_TRANSLUCENT_GREEN, 7, 0, 0x80},
        {MDLTEX_SHARED_TRANSLUCENT_BLUE, 7, 0, 0x80},
        {MDLTEX_SHARED_WHITE, 7, 0x1A, 0},
    };
    for (unsigned i = 0; i < MDLMTL_SHARED_MATERIALS; ++i) {
        const auto& m = MATERIALS[i];
        int coord = 0, value = 0;
        s_sharedMtl[i] = MdlTexCreateMaterial(1, &s_sharedTex[m.texture], &m.op, &m.layerFlags, &coord, &value,
                                              m.materialFlags, 0);
    }
    // The size is given in bytes, four for each token.
    s_mtlProgram = GrMaterialProgramCreate(0, s_mtlProgramTokens_TOKENS * 4, s_mtlProgramTokens, 12,
                                           PROGRAM_CONSTANTS);
    s_texInitialized = true;
}

bool MdlTexIsInitialized() {
    return s_texInitialized;
}

// Each handle is set to null after closing, so the getters return null rather than a closed handle
// until the next MdlTexInitialize. Sets that use a shared material hold duplicates of their own
// and are not touched here.
void MdlTexReleaseShared() {
    for (HGrTexture& t : s_sharedTex) {
        HandleCloseSafe(t);
        t = nullptr;
    }
    for (HGrMaterial& m : s_sharedMtl) {
        HandleCloseSafe(m);
        m = nullptr;
    }
    HandleCloseSafe(s_mtlProgram);
    s_mtlProgram = nullptr;
    s_texInitialized = false;
}

// Hands out the stored handle without duplicating it, so it stays owned here and the caller must
// not close it. The result is null before initialisation and for an index out of range.
// MdlTexGetSharedMaterial works the same way.
HGrTexture MdlTexGetSharedTexture(unsigned index) {
    return index < MDLTEX_SHARED_TEXTURES ? s_sharedTex[index] : nullptr;
}

HGrMaterial MdlTexGetSharedMaterial(unsigned index) {
    return index < MDLMTL_SHARED_MATERIALS ? s_sharedMtl[index] : nullptr;
}

HGrMaterialProgram MdlTexGetProgram() {
    return s_mtlProgram;
}

const void* MdlMtlGetData(unsigned which, unsigned* bytes) {
    if (which >= MDLMTL_DATA_COUNT) {
        *bytes = 0;
        return nullptr;
    }
    std::vector<uint8_t>& data = s_mtlData[which];
    // BuildData writes the header first, so a built block is never empty and this test is enough
    // to build it just once. The range check above leaves a single kind for the default case.
    if (data.empty()) {
        switch (which) {
            case MDLMTL_DATA_OPAQUE:
                BuildData(&data, GRMT_TWO_OPAQUE, 2, false, s_psOpaque, s_psOpaque_TOKENS);
                break;
            case MDLMTL_DATA_OPAQUE_X2:
                BuildData(&data, GRMT_TWO_OPAQUE, 2, false, s_psOpaqueX2, s_psOpaqueX2_TOKENS);
                break;
            case MDLMTL_DATA_BLEND:
                BuildData(&data, GRMT_TWO_BLEND, 2, true, s_psBlend, s_psBlend_TOKENS);
                break;
            case MDLMTL_DATA_BLEND_X2:
                BuildData(&data, GRMT_TWO_BLEND, 2, true, s_psBlendX2, s_psBlendX2_TOKENS);
                break;
            default:
                BuildData(&data, GRMT_THREE_BLEND, 3, true, s_psBlend3X2, s_psBlend3X2_TOKENS);
                break;
        }
    }
    *bytes = (unsigned)data.size();
    return data.data();
}

// ---------------------------------------------------------------------------
// Material creation
// ---------------------------------------------------------------------------

unsigned MdlTexBlendSortOrder(unsigned sortOrder, unsigned op) {
    // Order 11 gives 15 whatever the op. Otherwise the op decides: order 2 with op 7 gives 15, and
    // order 2 with op 0 gives 11.
    return (sortOrder == 11 || op == 1 || op == 2 || op == 7 || op == 8) ? 15 : 11;
}

HGrMaterial MdlTexCreateMaterial(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                 const uint32_t* texFlags, const int* texArray, const int* texValues,
                                 uint32_t materialFlags, unsigned sortOrder) {
    // With the variant off the arrays go through untouched. The layer count is tested here too,
    // because the rewritten flags go into a local array of MTL_MAX_LAYERS entries.
    if (!ModelGetMaterialVariant() || layerCount > MTL_MAX_LAYERS)
        return GrMaterialCreate(layerCount, textures, texOps, texFlags, texArray, texValues, materialFlags,
                                sortOrder);
    // The variant draws layers that blend with the diffuse colour doubled.
    uint32_t flags[MTL_MAX_LAYERS];
    bool changed = false;
    for (unsigned i = 0; i < layerCount; ++i) {
        flags[i] = texFlags[i];
        // Both bits, 0x2 and 0x20, must be set for the change. Flags 0x400062 become 0x400064,
        // while 0x1A has only the first bit and stays. One changed layer is enough to add 0x2000
        // to the material's flags.
        if ((flags[i] & 0x22) == 0x22) {
            flags[i] = (flags[i] & ~0x2u) | 0x4;
            changed = true;
        }
    }
    return GrMaterialCreate(layerCount, textures, texOps, flags, texArray, texValues,
                            materialFlags | (changed ? 0x2000 : 0), sortOrder);
}

HGrMaterial MdlTexCreateShaderPasses(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                     const uint32_t* texFlags, const int* texArray, const int* texValues,
                                     uint32_t materialFlags, unsigned sortOrder, const void* effectEntry,
                                     bool blended) {
    // Builds one pass for two layers, two passes with three stages for three layers, and three
    // passes with five stages for four. Layers past the fourth are ignored. A null result sends
    // the caller on to its next way of making the material.
    if (layerCount < 2)
        return nullptr;
    Layers l;
    l.count = layerCount < 4 ? layerCount : 4;
    for (unsigned i = 0; i < l.count; ++i) {
        l.textures[i] = textures[i];
        l.ops[i] = texOps[i];
        l.flags[i] = texFlags[i];
        l.coords[i] = texArray[i];
        l.values[i] = texValues[i];
    }
    // An effect entry's flag bit 0 makes the detail layers add their colour.
    bool e = effectEntry && (*static_cast<const uint32_t*>(effectEntry) & 1);
    const uint32_t X = 0x80000;
    // The first pass uses op 0 only for an unblended material of sort order 2, and op 7 otherwise.
    // MdlTexCreateProgramMaterial draws the same line with its opaque flag, so the two should stay
    // in step.
    unsigned b0 = (sortOrder == 2 && !blended) ? 0 : 7;
    // Turns the op of a detail layer into the op of the pass that draws it. Op 3 becomes 4 and the
    // others pass through.
    auto op = [&](unsigned n) { return l.ops[n] == 3 ? 4u : l.ops[n]; };
    auto alpha = [&](unsigned n) { return l.ops[n] == 7 ? 21u : 16u; };
    unsigned v = VariantOp();
    Passes p;
    p.Pass(b0);
    if (layerCount == 2) {
        p.Stage(l, 1, 0x603, 14, 14, l.flags[1]);
    } else if (layerCount == 3) {
        p.Stage(l, 1, 0xC03, v, 14, l.flags[1]);
        p.Pass(op(2));
        p.Stage(l, 2, e ? 0x303 : 3, e ? 13 : 0, alpha(2), l.flags[2] | X);
        p.Stage(l, 1, 2, 16, 14, l.flags[1] | X);
    } else {
        // The effect entry's bit changes only the stage of the last layer: layer 3 here, layer 2
        // in the three-layer case. Layer 2 keeps its plain word and op here even when the bit is
        // set.
        p.Stage(l, 1, 0xC03, v, 14, l.flags[1]);
        p.Pass(op(2));
        p.Stage(l, 2, 3, 0, alpha(2), l.flags[2] | X);
        p.Stage(l, 1, 2, 16, 14, l.flags[1] | X);
        p.Pass(op(3));
        p.Stage(l, 3, e ? 0x303 : 3, e ? 13 : 0, alpha(3), l.flags[3] | X);
        p.Stage(l, 1, 2, 16, 14, l.flags[1] | X);
    }
    return Validated(p.Create(materialFlags, sortOrder));
}

HGrMaterial MdlTexCreateProgramMaterial(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                        const uint32_t* texFlags, const int* texArray, const int* texValues,
                                        uint32_t materialFlags, unsigned sortOrder, const void* effectEntry,
                                        bool blended) {
    // With both capabilities two layers use the shared material program. With pixel shaders alone,
    // two layers use a built-in block, as do three when layer 2 has op 14 and the variant is on.
    // All other cases reach the multi-pass builder at the end, including three layers on a device
    // with both capabilities.
    unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    bool opaque = sortOrder == 2 && !blended;
    if ((caps & MDLMTL_CAPS_PS_11) && (caps & MDLMTL_CAPS_PROGRAM)) {
        if (layerCount == 2) {
            unsigned textureCount = 2, frameBlend = opaque ? 0 : 7;
            return GrMaterialCreateProgram(1, &s_mtlProgram, nullptr, &textureCount, textures, texFlags, texArray,
                                           texValues, &frameBlend, materialFlags | MDLMTL_PROGRAM_MATERIAL_FLAGS,
                                           sortOrder);
        }
    } else if (caps & MDLMTL_CAPS_PS_11) {
        bool variant = ModelGetMaterialVariant() != 0;
        if (layerCount == 2) {
            unsigned which = opaque ? (variant ? MDLMTL_DATA_OPAQUE_X2 : MDLMTL_DATA_OPAQUE)
                                    : (variant ? MDLMTL_DATA_BLEND_X2 : MDLMTL_DATA_BLEND);
            // Only the textures and material flags are passed. Layer ops, coordinate sources and
            // sort order are not, since the block brings its own settings.
            return CreateFromData(which, 2, textures, materialFlags);
        }
        if (layerCount == 3 && texOps[2] == 14 && variant)
            return CreateFromData(MDLMTL_DATA_BLEND3_X2, 3, textures, materialFlags);
    }
    return MdlTexCreateShaderPasses(layerCount, textures, texOps, texFlags, texArray, texValues, materialFlags,
                                    sortOrder, effectEntry, blended);
}

HGrMaterial MdlTexCreateMultiPassMaterial(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                          const uint32_t* texFlags, const int* texArray, const int* texValues,
                                          uint32_t materialFlags, unsigned sortOrder) {
    // Makes a single pass of op 7 with one stage per layer. It takes only one to four layers whose
    // first op is 0, 1, 2, 7 or 8 and whose later ops are 13 or 14. Other combinations return
    // null, so BuildLayeredBlended can try its next recipe.
    if (layerCount == 0 || layerCount > 4)
        return nullptr;
    unsigned first = texOps[0];
    if (!(first == 0 || first == 1 || first == 2 || first == 7 || first == 8))
        return nullptr;
    bool g = false;
    for (unsigned i = 0; i < layerCount; ++i) {
        if (i && texOps[i] != 13 && texOps[i] != 14)
            return nullptr;
        if ((texFlags[i] & 0x22) == 0x22)
            g = true;
    }
    Layers l;
    l.count = layerCount;
    for (unsigned i = 0; i < layerCount; ++i) {
        l.textures[i] = textures[i];
        l.ops[i] = texOps[i];
        // These bits are removed from the stage flags. They include 0x2 and 0x20, so the tests for
        // those two bits, above and in the stage loop, must read texFlags and not this copy.
        l.flags[i] = texFlags[i] & ~0x4007Bu;
        l.coords[i] = texArray[i];
        l.values[i] = texValues[i];
    }
    Passes p;
    p.Pass(7);
    // With g false and a first op of 0 the word is 0x221; with g true and a first op of 7 it is
    // 0x603. The variant op is used only when some layer has both 0x2 and 0x20.
    uint32_t word = (g ? 0x601 : 0x201) + (first ? 0x2 : 0x20);
    p.Stage(l, 0, word, g ? VariantOp() : 0, 13, l.flags[0]);
    // Layer 0 has its stage already. A later layer that has all the bits of 0x200022 gets none, so
    // the material can end up with fewer stages than layers.
    for (unsigned i = 1; i < layerCount; ++i)
        if ((texFlags[i] & 0x200022) != 0x200022)
            p.Stage(l, i, 1, texOps[i], 16, l.flags[i]);
    return Validated(p.Create(materialFlags, MdlTexBlendSortOrder(sortOrder, first)));
}

HGrMaterial MdlTexCreateBlendedFallback(unsigned layerCount, const HGrTexture* textures, const unsigned* texOps,
                                        const uint32_t* texFlags, const int* texArray, const int* texValues,
                                        uint32_t materialFlags, unsigned sortOrder) {
    // Accepts a material only if each layer has op 3 and its low three flag bits clear. Flags 0x20
    // become 0x32 and op 3 becomes 4. It calls GrMaterialCreate directly because 0x32 has both
    // bits that MdlTexCreateMaterial rewrites under the variant.
    if (layerCount == 0 || layerCount > MTL_MAX_LAYERS)
        return nullptr;
    unsigned ops[MTL_MAX_LAYERS];
    uint32_t flags[MTL_MAX_LAYERS];
    for (unsigned i = 0; i < layerCount; ++i) {
        if (texOps[i] != 3 || (texFlags[i] & 0x7))
            return nullptr;
        ops[i] = 4;
        flags[i] = texFlags[i] | 0x12;
    }
    return GrMaterialCreate(layerCount, textures, ops, flags, texArray, texValues, materialFlags,
                            sortOrder == 11 ? 15 : 11);
}

HGrMaterial MdlTexLoadMaterialFile(const wchar_t* modelFileName, const wchar_t* materialFileName,
                                   unsigned textureCount, const HGrTexture* textures, unsigned transformCount,
                                   const int* transforms, uint32_t materialFlags) {
    if (!materialFileName)
        return nullptr;
    wchar_t name[MTL_PATH_CHARS];
    MdlTexResolveName(modelFileName, materialFileName, name);
    if (!ModelGetMaterialVariant())
        materialFlags |= 0x4000;
    return GrMaterialCreateFromFile(name, textureCount, textures, transformCount, transforms, materialFlags);
}

// ---------------------------------------------------------------------------
// Layered and binary materials of a set
// ---------------------------------------------------------------------------

namespace {

// What the builders share during one MdlTexBuildMaterialSet call. It owns nothing. mipTexs is
// filled only for MDLMTL_KEY_MIP, and setFlags points into the new set, so it must be assigned
// before the first builder runs.
struct BuildContext {
    ModelGeometry* geom;
    int32_t key;
    const HGrTexture* blitTexs;
    unsigned transformTrackCount;
    uint32_t buildFlags;
    uint32_t* setFlags;
    ModelEffects* effects;
    HGrTexture* mipTexs;
};

// A material no builder could make: the white stand-in, logged.
HGrMaterial StandIn(const BuildContext& c, const char* what, unsigned index) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTex: %s material %u of '%S' could not be made",
                what, index, c.geom->m_name);
    // A duplicate, because the set will close it like any other entry.
    return Duplicate(s_sharedMtl[MDLMTL_SHARED_NO_EFFECT]);
}

// The key is a parameter of its own and is not read from the context, because BuildLayeredBlended
// ends by calling this with 0, which skips the effect lookup although the set's key is 1.
HGrMaterial BuildLayered(const BuildContext& c, const MdlLayeredMtl& mtl, int32_t key) {
    Layers l;
    FillLayers(c.geom, mtl, c.blitTexs, nullptr, false, &l);
    uint32_t f = mtl.flags | c.buildFlags;
    const void* entry = nullptr;
    // Effects apply only with a non-zero key, a sort order other than 11 and a first layer whose
    // op is not 3. The layer count is passed by address, so the code after the lookup works from l
    // and not from the material's own table entry.
    if (key && mtl.sortOrder != 11 && l.count && l.ops[0] != 3) {
        if (!MdlTexFindLayerEffect(c.effects, key, &l.count, l.textures, l.ops, l.flags, l.coords, l.values,
                                   c.transformTrackCount, c.setFlags, &entry)) {
            LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "no effect found for 0x%x", (unsigned)key);
            // This is a real material, not null, so the caller neither replaces it nor logs that
            // it could not be made.
            return Duplicate(s_sharedMtl[MDLMTL_SHARED_NO_EFFECT]);
        }
    }
    if (IsShaderId(c.geom, mtl)) {
        if (HGrMaterial m = MdlTexCreateProgramMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f,
                                                        mtl.sortOrder, entry, false))
            return m;
    }
    return MdlTexCreateMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f, mtl.sortOrder);
}

HGrMaterial BuildLayeredBlended(const BuildContext& c, const MdlLayeredMtl& mtl) {
    Layers l;
    FillLayers(c.geom, mtl, c.blitTexs, nullptr, false, &l);
    uint32_t f = mtl.flags | c.buildFlags;
    // The recipes run from here in a fixed order and the first one that yields a material wins:
    // shader, single pass, the two-layer recipe, the op 3 fallback. If all fail, the ordinary
    // material is built, so the surface is drawn unblended rather than left out.
    if (IsShaderId(c.geom, mtl))
        if (HGrMaterial m = MdlTexCreateProgramMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f,
                                                        15, nullptr, true))
            return m;
    if (HGrMaterial m = MdlTexCreateMultiPassMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f,
                                                      mtl.sortOrder))
        return m;
    // The recipe above refuses this pair, because op 5 is not allowed on a later layer. Here layer
    // 1 becomes the first stage and layer 0 the second. The mask 0xFFFFFF84 clears the bits of
    // 0x7B, so flags 0x400062 become 0x400000.
    if (l.count == 2 && l.ops[0] == 0 && l.ops[1] == 5 && (l.flags[1] & 0x22) == 0x22) {
        Passes p;
        p.Pass(7);
        p.Stage(l, 1, 0xC03, VariantOp(), 0, l.flags[1] & 0xFFFFFF84);
        p.Stage(l, 0, 9, 19, 0, l.flags[0] & 0xFFFFFF84);
        if (HGrMaterial m = Validated(p.Create(f, MdlTexBlendSortOrder(mtl.sortOrder, 0))))
            return m;
    }
    if (HGrMaterial m = MdlTexCreateBlendedFallback(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f,
                                                    mtl.sortOrder))
        return m;
    return BuildLayered(c, mtl, 0);
}

HGrMaterial BuildLayeredKey2(const BuildContext& c, const MdlLayeredMtl& mtl) {
    Layers l;
    FillLayers(c.geom, mtl, c.blitTexs, nullptr, false, &l);
    // The material's own flags are left out here, unlike in the other builders that work from its
    // layers and the build flags.
    uint32_t f = c.buildFlags | 0x10;
    // n is at most MTL_MAX_LAYERS - 1 through the cap in FillLayers, so the appended layer fits.
    // From here on the count includes it: a two-layer material reaches the shader builder with
    // three.
    unsigned n = l.count;
    l.textures[n] = s_sharedTex[MDLTEX_SHARED_TRANSPARENT_BLACK];
    l.ops[n] = 1;
    l.flags[n] = 0;
    l.coords[n] = -1;
    l.values[n] = 0;
    l.count = n + 1;
    if (IsShaderId(c.geom, mtl))
        if (HGrMaterial m = MdlTexCreateProgramMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f,
                                                        mtl.sortOrder, nullptr, false))
            return m;
    // A material whose first layer has op 0 is drawn as one white layer that keeps that layer's
    // flags and coordinates. A material without layers goes on below with just the appended black
    // layer.
    if (n && l.ops[0] == 0) {
        HGrTexture white = s_sharedTex[MDLTEX_SHARED_WHITE];
        return MdlTexCreateMaterial(1, &white, &l.ops[0], &l.flags[0], &l.coords[0], &l.values[0], f, 0);
    }
    return MdlTexCreateMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, f, 0);
}

// The null slot textures are not read, since the mip flag makes FillLayers take each texture from
// MipTexture. The build flags are not added here.
HGrMaterial BuildLayeredMip(const BuildContext& c, const MdlLayeredMtl& mtl) {
    Layers l;
    FillLayers(c.geom, mtl, nullptr, c.mipTexs, true, &l);
    return MdlTexCreateMaterial(l.count, l.textures, l.ops, l.flags, l.coords, l.values, mtl.flags, mtl.sortOrder);
}

const wchar_t* MaterialFileName(ModelGeometry* geom, const MdlBinaryMtl& mtl) {
    return mtl.mtlFileIndex < geom->m_mtlFileCount ? geom->m_mtlFiles[mtl.mtlFileIndex] : nullptr;
}

HGrMaterial BuildBinary(const BuildContext& c, const MdlBinaryMtl& mtl, int32_t key, bool mip, uint32_t flags,
                        const void** entryOut) {
    ModelGeometry* geom = c.geom;
    const MdlBinaryMtls& t = geom->m_binaryMtls;
    HGrTexture textures[256];
    unsigned count = 0;
    // Stops at the end of the model's texture table, so a range that runs past it yields fewer
    // textures. The transform loop below is limited in the same way.
    for (unsigned i = 0; i < mtl.texCount && mtl.firstTex + i < t.texCount; ++i) {
        const MdlBinaryTex& tex = t.texs[mtl.firstTex + i];
        textures[count++] = mip ? MipTexture(geom, c.mipTexs, tex.texIndex)
                                : LayerTexture(geom, c.blitTexs, tex.texIndex, tex.slotCode);
    }
    int transforms[256];
    unsigned transformCount = 0;
    for (unsigned i = 0; i < mtl.transformCount && mtl.firstTransform + i < t.transformCount; ++i)
        transforms[transformCount++] = (int)t.transforms[mtl.firstTransform + i].slot;
    // A texture-effect key replaces the material by the one the effects
    // table names for it.
    if (key && !mip && c.effects && c.effects->header)
        return MdlTexBuildBinaryEffect(c.effects, geom, mtl, key, count, textures, transformCount, transforms, flags,
                                       c.setFlags, entryOut);
    // Reached with key 0, for the mip set, or when the effects table has no header. entryOut is
    // not written on this path and keeps the null the caller put there.
    return MdlTexLoadMaterialFile(geom->m_name, MaterialFileName(geom, mtl), count, textures, transformCount,
                                  transforms, flags);
}

// The material's animated constants: all of them, or with an effect entry
// the entry's animated constants, counted from the material's first.
void AddConstants(MdlMtls* set, const ModelGeometry* geom, const MdlBinaryMtl& mtl, unsigned index, bool all,
                  const void* entry) {
    // Each binary material gets the range [constStart, constEnd) of constIndices. With three
    // constants the first material gets 0 to 3; a second one that adds none gets 3 to 3, which is
    // empty. The ranges hold only if materials are added one at a time.
    set->constStart[index] = set->constIndices.Count();
    if (all && !entry) {
        for (uint32_t k = mtl.firstConst; k < mtl.endConst; ++k)
            set->constIndices.Add(k);
    } else if (all) {
        const uint8_t* e = static_cast<const uint8_t*>(entry);
        uint32_t n = ModelEffectsWord(e + MODEL_EFFECTS_ENTRY_CONST_COUNT);
        const uint8_t* kinds = ModelEffectsRel(e + MODEL_EFFECTS_ENTRY_CONST_KINDS);
        const uint8_t* values = ModelEffectsRel(e + MODEL_EFFECTS_ENTRY_CONST_VALUES);
        for (uint32_t i = 0; i < n; ++i) {
            // Kinds and values are parallel arrays of 4-byte words, so the same i is used for
            // both. For an animated constant the value word is an index counted from the
            // material's first constant.
            if (ModelEffectsWord(kinds + 4 * i) != MODEL_EFFECTS_CONST_ANIMATED)
                continue;
            // The sum is taken in 64 bits so that a huge index cannot wrap round and pass the
            // check. A first constant of 4 plus 0xFFFFFFFF would be 3 in 32 bits.
            uint64_t k = (uint64_t)mtl.firstConst + ModelEffectsWord(values + 4 * i);
            if (k >= geom->m_binaryMtls.constCount) {
                // Past the model's constants: nothing to animate.
                LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                            "MdlTex: effect names animated constant %u of '%S', which has %u",
                            (unsigned)k, geom->m_name, geom->m_binaryMtls.constCount);
                continue;
            }
            set->constIndices.Add((uint32_t)k);
        }
    }
    set->constEnd[index] = set->constIndices.Count();
}

}  // namespace

// ---------------------------------------------------------------------------
// Material sets
// ---------------------------------------------------------------------------

uint32_t MdlMtlBuildFlags(uint32_t modelFlags) {
    // The result is part of what a cached set is matched by, so models whose flags map alike share
    // sets. Model flags 0xC0 give 0x1102 while the hold-sync count is 0, and 0x1100 while it is
    // not.
    uint32_t b = 0;
    if (!(modelFlags & 0x20) && !MdlTexGetHoldSyncCount())
        b |= 0x2;
    if (modelFlags & 0x40)
        b |= 0x1000;
    if (modelFlags & 0x80)
        b |= 0x100;
    if (modelFlags & 0x100)
        b |= 0x800;
    return b;
}

// Gives the model's slot a set for the key, found or newly built, and updates the model's flags to
// match. Both ways take the new reference first and then call install, which lets go of the old
// set.
void MdlTexBuildMaterialSet(ModelGeometry* geom, int32_t key, const HGrTexture* blitTexs,
                            unsigned transformTrackCount, MdlMtls** setSlot, uint32_t* modelFlags) {
    if (!blitTexs || !geom || !setSlot || !modelFlags) {
        AssertFail("blitTexs", __FILE__, __LINE__);
        return;
    }
    if (!s_texInitialized)
        MdlTexInitialize();
    uint32_t b = MdlMtlBuildFlags(*modelFlags);
    TList<MdlMtls>& sets = GeometrySets(geom);

    // The new set must already hold its reference when this runs. If the slot already has the same
    // set, its count goes from 1 to 2 and back to 1, so it never touches the unused list. The old
    // set's flags are removed before the new ones are added, so bits common to both survive.
    auto install = [&](MdlMtls* set) {
        if (MdlMtls* old = *setSlot) {
            *modelFlags &= ~old->setFlags;
            MdlMtlsRelease(geom, old);
        }
        *setSlot = set;
        *modelFlags |= set->setFlags;
    };

    for (MdlMtls* set = sets.Head(); set; set = sets.Next(set)) {
        if (set->key != key || set->buildFlags != b)
            continue;
        bool same = true;
        for (unsigned i = 0; i < MDLMTL_NUM_SLOTS && same; ++i)
            same = SlotObject(set->blitTexs[i]) == SlotObject(blitTexs[i]);
        if (!same)
            continue;
        // A set with no references is in the unused list. It has to leave before it is used again,
        // or the next purge could destroy it under its model.
        if (set->refCount == 0)
            set->unusedLink.Unlink();
        ++set->refCount;
        install(set);
        return;
    }

    BuildContext c;
    c.geom = geom;
    c.key = key;
    c.blitTexs = blitTexs;
    c.transformTrackCount = transformTrackCount;
    c.buildFlags = b;
    c.effects = (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_DISK_FILE) ? &s_effectsByPath : &s_effectsById;
    c.mipTexs = nullptr;

    MdlMtls* set = new MdlMtls();
    const unsigned layered = geom->m_layeredMtls.mtlCount, binary = geom->m_binaryMtls.mtlCount;
    set->mtlCount = layered + binary;
    set->key = key;
    set->buildFlags = b;
    set->refCount = 1;
    set->effectsHeader = c.effects->header;
    for (unsigned i = 0; i < MDLMTL_NUM_SLOTS; ++i)
        set->blitTexs[i] = blitTexs[i] ? static_cast<HGrTexture>(HandleDuplicate(blitTexs[i])) : nullptr;
    // The four per-material arrays in one zero-filled block.
    size_t n = set->mtlCount ? set->mtlCount : 1;
    // n is at least 1, so a null result means out of memory and not an empty request. The set
    // fields filled from this block must match the sizes added up here.
    uint8_t* block = static_cast<uint8_t*>(calloc(n, sizeof(HGrMaterial) + 2 * sizeof(uint32_t) + sizeof(void*)));
    if (!block) {
        AssertFail("newMtls", __FILE__, __LINE__);
        abort();
    }
    // Handles and pointers come first and the 32-bit arrays last, which keeps all of them aligned.
    // With n = 3 and 8-byte handles and pointers the arrays start at 0, 24, 48 and 60, and the
    // block is 72 bytes long.
    set->mtls = reinterpret_cast<HGrMaterial*>(block);
    set->effectEntries = reinterpret_cast<const void**>(block + n * sizeof(HGrMaterial));
    set->constStart = reinterpret_cast<uint32_t*>(block + n * (sizeof(HGrMaterial) + sizeof(void*)));
    set->constEnd = set->constStart + n;
    c.setFlags = &set->setFlags;

    if (key == (int32_t)MDLMTL_KEY_MIP)
        c.mipTexs = MdlTexGetMipTextures(geom);
    if (key == MDLMTL_KEY_BLENDED)
        set->setFlags |= MDLMTL_SET_FLAG_BLENDED;

    // Layered materials take the first entries. Their constant ranges are not written and stay 0
    // to 0 from the zero fill, which means no animated constants.
    for (unsigned i = 0; i < layered; ++i) {
        const MdlLayeredMtl& mtl = geom->m_layeredMtls.mtls[i];
        HGrMaterial m;
        switch (key) {
            case (int32_t)MDLMTL_KEY_MIP: m = BuildLayeredMip(c, mtl); break;
            case (int32_t)MDLMTL_KEY_COMPLEXITY: m = Duplicate(s_sharedMtl[MDLMTL_SHARED_WHITE]); break;
            case MDLMTL_KEY_BLENDED: m = BuildLayeredBlended(c, mtl); break;
            case MDLMTL_KEY_2: m = BuildLayeredKey2(c, mtl); break;
            default: m = BuildLayered(c, mtl, key); break;
        }
        // A material the renderer would not make leaves no hole in the set.
        set->mtls[i] = m ? m : StandIn(c, "layered", i);
    }
    for (unsigned i = 0; i < binary; ++i) {
        const MdlBinaryMtl& mtl = geom->m_binaryMtls.mtls[i];
        // Binary entries follow the layered ones. A geoset's mtlIndex counts through both groups
        // in this order, so the offset must be used for each of the set's arrays.
        unsigned at = layered + i;
        HGrMaterial m;
        // Stays false for the complexity, blended and key 2 sets. AddConstants then records an
        // empty range, so no constants are animated in those sets.
        bool all = false;
        const void* entry = nullptr;
        switch (key) {
            case (int32_t)MDLMTL_KEY_MIP:
                m = BuildBinary(c, mtl, key, true, mtl.flags, &entry);
                all = true;
                break;
            case (int32_t)MDLMTL_KEY_COMPLEXITY: m = Duplicate(s_sharedMtl[MDLMTL_SHARED_WHITE]); break;
            case MDLMTL_KEY_BLENDED:
            case MDLMTL_KEY_2: m = BuildBinary(c, mtl, key, false, mtl.flags | b, &entry); break;
            default:
                m = BuildBinary(c, mtl, key, false, mtl.flags | b, &entry);
                all = true;
                break;
        }
        set->effectEntries[at] = entry;
        AddConstants(set, geom, mtl, at, all, entry);
        set->mtls[at] = m ? m : StandIn(c, "binary", i);
    }

    // The set is linked only when complete. The link is also what MdlMtlsRelease asserts on, so a
    // set that a model holds must be in its geometry's list.
    sets.LinkTail(set);
    install(set);
}

void MdlMtlsRelease(ModelGeometry* geom, MdlMtls* mtls) {
    if (!mtls)
        return;
    if (!mtls->refCount) {
        AssertFail("mtl->refCount", __FILE__, __LINE__);
        return;
    }
    TList<MdlMtls>& sets = GeometrySets(geom);
    if (!mtls->geomLink.IsLinked()) {
        AssertFail("m_lMtls.IsLinked(mtl)", __FILE__, __LINE__);
        return;
    }
    --mtls->refCount;
    // Long-held sets stay at the front, where the lookup starts.
    sets.Unlink(mtls);
    sets.LinkTail(mtls);
    if (!mtls->refCount) {
        // The set is not destroyed here: it stays in the geometry's list and a lookup can take it
        // up again. The release time must come from the same clock that MdlMtlsPurge compares
        // with.
        mtls->releaseTime = s_mtlsClock;
        s_unusedMtls.LinkTail(mtls);
    }
}

void MdlMtlsPurge(int32_t clockDelta) {
    // Added in 64 bits so that neither end overflows. A sum below zero means the clock went back
    // past its start; the stored release times would then lie ahead of it, so the unused sets are
    // dropped and the clock starts at 0.
    int64_t sum = (int64_t)s_mtlsClock + clockDelta;
    if (sum < 0) {
        s_mtlsClock = 0;
        MdlMtlsPurgeAll();
        return;
    }
    if (sum > INT32_MAX) {
        // The model clock runs on past the set clock's range (after about 6
        // hours): move the set clock and the release times back together,
        // so that the unused sets keep their ages instead of never aging.
        int64_t shift = sum - MDLMTL_PURGE_AGE;
        // After the shift the clock stands at MDLMTL_PURGE_AGE, and a set released r units ago has
        // that value minus r. A set older than the purge age gets a negative time and is destroyed
        // by the loop below.
        for (MdlMtls* set = s_unusedMtls.Head(); set; set = s_unusedMtls.Next(set)) {
            int64_t release = (int64_t)set->releaseTime - shift;
            set->releaseTime = release < INT32_MIN ? INT32_MIN : (int32_t)release;
        }
        sum -= shift;
    }
    s_mtlsClock = (int32_t)sum;
    // DestroySet unlinks the head, which moves the loop on. It stops at the first set that is too
    // young, because the sets behind it were released later. The age is worked out in 64 bits
    // since a shifted release time can be far below zero.
    while (MdlMtls* set = s_unusedMtls.Head()) {
        if ((int64_t)s_mtlsClock - set->releaseTime < MDLMTL_PURGE_AGE)
            break;
        DestroySet(set);
    }
}

void MdlMtlsPurgeAll() {
    while (MdlMtls* set = s_unusedMtls.Head())
        DestroySet(set);
}

void MdlMtlsDropUnusedOfGeometry(ModelGeometry* geom) {
    if (geom->m_lMtls.LinkOffset() == LINK_OFFSET_UNINIT)
        return;
    MdlMtls* set = geom->m_lMtls.Head();
    while (set) {
        // Taken before the set may be deleted, as its link goes with it.
        MdlMtls* next = geom->m_lMtls.Next(set);
        if (!set->refCount)
            DestroySet(set);
        set = next;
    }
}

void MdlMtlsDestroyGeometry(ModelGeometry* geom) {
    if (geom->m_lMtls.LinkOffset() == LINK_OFFSET_UNINIT)
        return;
    // Takes the geometry's unused sets as well, since they are in this list too. The count is
    // cleared only to satisfy the assertion in DestroySet. A model that still points at one of
    // these sets must not use or release it afterwards.
    while (MdlMtls* set = geom->m_lMtls.Head()) {
        // A set still held by a model outlives nothing: its geometry goes.
        set->refCount = 0;
        DestroySet(set);
    }
}

unsigned MdlMtlsGetUnusedCount() {
    return s_unusedMtls.Count();
}

int32_t MdlMtlsGetClock() {
    return s_mtlsClock;
}

// ---------------------------------------------------------------------------
// Model operations
// ---------------------------------------------------------------------------

bool ModelMaterialsReady(HModel model) {
    CModel* m = ModelResolve(model);
    return m && MdlMtlsReady(m);
}

bool MdlMtlsReady(CModel* m) {
    // While the hold-sync count is not 0 the model counts as ready without a look at its set, even
    // when it has none.
    if (MdlTexGetHoldSyncCount())
        return true;
    ModelGeometry* geom = m->m_geom;
    MdlMtls* set = m->m_mtls;
    if (!geom || !set)
        return false;
    // Looks only at the materials the geosets use; one that no geoset names cannot hold the model
    // back. An index outside the set is asserted on and reported as not ready.
    for (unsigned i = 0; i < geom->m_geosetCount; ++i) {
        unsigned index = geom->m_geosets[i].head.mtlIndex;
        if (index >= set->mtlCount || !set->mtls[index]) {
            AssertFail("mtls[mtlIndex]", __FILE__, __LINE__);
            return false;
        }
        if (!GrMaterialIsLoaded(set->mtls[index]))
            return false;
    }
    return true;
}

// Runs from white through green and yellow to red in steps of 51, so each stretch of five ends
// exactly at 0 or 255. 0 parts give 0xFFFFFFFF, 3 give 0xFF66FF66, 8 give 0xFF99FF00, 13 give
// 0xFFFF6600, and 15 or more give 0xFFFF0000.
uint32_t MdlTexComplexityColor(unsigned parts) {
    unsigned n = parts < 15 ? parts : 15;
    unsigned r, g, b;
    if (n <= 5) {
        r = b = 255 - 51 * n;
        g = 255;
    } else if (n <= 10) {
        r = 51 * (n - 5);
        g = 255;
        b = 0;
    } else {
        r = 255;
        g = 255 - 51 * (n - 10);
        b = 0;
    }
    return 0xFF000000u | r << 16 | g << 8 | b;
}

namespace {

// Colours the geoset submodels and the cloth submodels (after the geosets
// and clouds).
void ColorSubmodels(CModel* model, uint32_t color) {
    ModelGeometry* geom = model->m_geom;
    if (!model->m_grModel || !geom)
        return;
    for (unsigned i = 0; i < geom->m_geosetCount; ++i)
        GrModelSetSubmodelColor(model->m_grModel, i, &color);
    // Submodels are numbered geosets, clouds, cloths. With 4 geosets and 2 clouds the cloths start
    // at 6, and submodels 4 and 5 keep their colour.
    unsigned first = geom->m_geosetCount + geom->m_sClouds.cloudCount;
    for (unsigned i = 0; i < geom->m_cloths.count; ++i)
        GrModelSetSubmodelColor(model->m_grModel, first + i, &color);
}

}  // namespace

unsigned MdlTexSetTextureMode(CModel* model, unsigned mode) {
    ModelGeometry* geom = model->m_geom;
    unsigned transforms = model->m_skel ? model->m_skel->m_texAnimCount : 0;
    if (mode == 0 || mode == 1) {
        int32_t key = (int32_t)MDLMTL_KEY_MIP;
        // In mode 0 the key is the first four bytes of the model's texture effects, copied as raw
        // bits. Mode 1 keeps the mip key set above.
        if (mode == 0)
            memcpy(&key, model->m_texEffects, sizeof key);
        MdlTexBuildMaterialSet(geom, key, model->m_blitTex, transforms, &model->m_mtls, &model->m_state);
    } else if (mode == 2) {
        MdlTexBuildMaterialSet(geom, (int32_t)MDLMTL_KEY_COMPLEXITY, model->m_blitTex, transforms, &model->m_mtls,
                               &model->m_state);
        unsigned parts = geom->m_geosetCount + geom->m_sClouds.cloudCount + geom->m_cloths.count +
                         geom->m_lightningCount + geom->m_streakEmitterCount;
        // Each entry of this set is the same white material, so the colour given to the submodels
        // is what shows the part count. Lightning and streak emitters raise the count but are not
        // coloured themselves.
        ColorSubmodels(model, MdlTexComplexityColor(parts));
        model->m_state |= MDLMTL_SET_FLAG_EFFECT;
    } else {
        // An unknown mode leaves the model's set, mode and materials as they were.
        return 0;
    }
    model->m_texMode = mode;
    ModelApplyMaterials(model);
    return 1;
}

void MdlTexSetTextureParam(CModel* model, unsigned index, const uint32_t value[4]) {
    if (index > 3) {
        AssertFail("No valid case for switch variable 'param'", __FILE__, __LINE__);
        return;
    }
    // The four words are stored before the ready test, so a value given early is kept although
    // nothing is drawn with it yet. For a ready model parameter 0 recolours at once, 3 only marks
    // the colours as dirty, and 1 and 2 are just stored.
    memcpy(model->m_texParams[index], value, 4 * sizeof(uint32_t));
    if (!(model->m_state & MODEL_STATE_READY))
        return;
    if (index == 0 && (model->m_state & MDLMTL_SET_FLAG_EFFECT))
        MdlTexApplyParamColor(model);
    else if (index == 3)
        model->m_state |= MODEL_STATE_COLORS_DIRTY;
}

void MdlTexApplyParamColor(CModel* model) {
    float rgb[3];
    // The words are stored as integers but hold floats, so their bits are copied rather than
    // converted. The fourth word is not used.
    memcpy(rgb, model->m_texParams[0], sizeof rgb);
    uint32_t color = 0xFF000000u;
    for (unsigned i = 0; i < 3; ++i) {
        // Scaled, clamped and then cut off, not rounded: 0.5 gives 127. The shift puts the first
        // value at bit 16, the next at 8 and the last at 0, so (1, 0.5, 0) becomes 0xFFFF7F00.
        float v = rgb[i] * 255.0f;
        unsigned c = v <= 0.0f ? 0u : v >= 255.0f ? 255u : (unsigned)v;
        color |= c << (16 - 8 * i);
    }
    ColorSubmodels(model, color);
}

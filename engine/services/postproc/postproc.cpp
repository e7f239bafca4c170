// Post-processing passes.
//
// Targets: 0 is the back buffer; 1 and 2 are quarter-size and 3 (and 4,
// which nothing requests) full-size XRGB render-target textures without
// mip levels.  They follow the back-buffer size and the device's reset
// count by themselves: PostProcTargetsEnsure resizes them when the size
// changed and re-validates them (selects each once and flushes) when the
// device was reset.  A target that cannot be made marks the set failed
// until the resources are created again, and every frame is then drawn
// without post-processing.
//
// Passes: each pass draws one model, a full-screen quad or a 40 x 40 grid,
// whose material is one of the ten material files below, into its
// destination target.  The models sit in slots and are rebuilt only when
// the material data, the geometry or the source textures change.  A pass
// sets the named constants its programs read (device constants, which keep
// their value until set again), selects its destination and renders the
// model.  Switching the destination flushes the queued work first.
//
// The material files are built here from the shader tokens of
// postprocshaders.psh: a "GRMT" chunk (texture count, sort code) and a
// "DX9S" chunk holding one sampler record per texture, a ps_1_1 and a
// vs_1_1 program with their named constants, and one technique "high" of
// one pass.  Their bytes live as long as the process, since the renderer
// reads material data in place.
#include "engine/services/postproc/postproc.h"

#include <string.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/services/postproc/postprocshaders.h"

// Runs full-screen passes that read one or two render targets and draw into another.
// PostProcBeginFrame comes first in a frame and tells whether the targets can be used; a pass
// function then sets its constants through this table of names, turns target numbers into
// textures, takes a cached model from its slot and draws it. The active target, the constant
// indices, the geometry and the slots are shared by all the passes, so a pass must set its
// constants before it draws, and switches of target must go through the functions that record the
// active one.
const char* const POSTPROC_CONSTANT_NAMES[POSTPROC_CONSTANTS] = {
    "BloomAmount", "BlurParams",       "DistortAFT",  "MotionBlur",            "Levels",
    "PostProcSaturation", "ScreenDimsInv", "PostProcTintColor", "PostProcTintColorComp", "TransferAmount",
};

namespace {

// These values index both POSTPROC_CONSTANT_NAMES and s_constants, so the order must match the
// name table exactly. C_LEVELS, for example, is 4 and names[4] is "Levels". An entry inserted in
// just one of the lists would send values to the wrong constant.
enum : unsigned {
    C_BLOOM_AMOUNT,
    C_BLUR_PARAMS,
    C_DISTORT_AFT,
    C_MOTION_BLUR,
    C_LEVELS,
    C_SATURATION,
    C_SCREEN_DIMS_INV,
    C_TINT_COLOR,
    C_TINT_COLOR_COMP,
    C_TRANSFER_AMOUNT,
};

// Marks a constant whose index has not been looked up yet. Zero cannot serve for this, since it
// may be a real index.
const unsigned NO_CONSTANT = 0xFFFFFFFFu;

// Material flags of every pass material; their meaning is the renderer's.
const uint32_t PASS_MATERIAL_FLAGS = 0x3E0;

// Render modes of GrDeviceRenderModels.
const unsigned POSTPROC_RENDER_SCENE = 0;
const unsigned RENDER_PASS = 1;

// Grid of the distortion composite.
const unsigned GRID_SIDE = 40;

// ---- material files ----

// Direct3D 9 sampler states and values used by the passes.
enum : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    ADDRESS_CLAMP = 3,
    FILTER_POINT = 1,
    FILTER_LINEAR = 2,
};

// Sampler-state blocks: a mask of states, then one value per set bit.
const uint32_t SAMPLER_NONE[] = {0};
// The values follow in rising order of state number, whatever order the mask is written in. Here
// bits 1, 2, 5, 6 and 7 give the mask 0xE6, followed by five values: the two address modes, then
// the mag, min and mip filters.
const uint32_t SAMPLER_LINEAR_CLAMPED[] = {1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER |
                                               1u << SAMP_MINFILTER | 1u << SAMP_MIPFILTER,
                                           ADDRESS_CLAMP, ADDRESS_CLAMP, FILTER_LINEAR, FILTER_LINEAR, FILTER_POINT};
// The mask 0x86 leaves out the mag and min filters, so this block sets neither of them and carries
// three values.
const uint32_t SAMPLER_NEAREST_CLAMPED[] = {1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MIPFILTER,
                                            ADDRESS_CLAMP, ADDRESS_CLAMP, FILTER_POINT};
// Unlike SAMPLER_LINEAR_CLAMPED, this leaves the mip filter unset.
const uint32_t SAMPLER_SMOOTH[] = {1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER |
                                       1u << SAMP_MINFILTER,
                                   ADDRESS_CLAMP, ADDRESS_CLAMP, FILTER_LINEAR, FILTER_LINEAR};
const uint32_t SAMPLER_LINEAR[] = {1u << SAMP_MAGFILTER | 1u << SAMP_MINFILTER, FILTER_LINEAR, FILTER_LINEAR};

// Motion blur blends its output over the target: source blend 5 (source
// alpha), destination blend 6 (inverse source alpha), alpha blending on
// (render states 19, 20 and 27).
const uint32_t STATES_BLEND[] = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};

// Refers to a static array without owning it. The count includes the mask words, so SAMPLER_LINEAR
// has a count of 3 for its two states.
struct Block {
    const uint32_t* words;
    unsigned count;
};
// Needs a real array: given a pointer, sizeof would yield the size of the pointer and a wrong
// count.
#define BLOCK(a) Block{a, (unsigned)(sizeof(a) / sizeof(a[0]))}

// A vertex program here has base 8, so the names "ScreenDimsInv" and "DistortAFT" of the
// distortion program land in registers 8 and 9. The order of the names must therefore follow the
// registers the tokens use.
struct Program {
    const uint32_t* tokens;
    unsigned count;
    const char* names[5];     // named constants, from register `base` up
    unsigned base;
};

// Everything that differs between the pass materials; BuildMaterial turns one of these into the
// bytes the renderer reads. The number of textures must match the number of textures the pass
// hands to MaterialModel.
struct MaterialDesc {
    unsigned textures;        // 1 or 2
    unsigned sortCode;
    Block samplers[2];
    Program pixel;
    Program vertex;
    unsigned stages;          // sampler stages; each of one texture's samples
    uint32_t renderFlags;
    Block states;             // empty: the pass sets no render state
};

const Block NO_STATES = {nullptr, 0};

// Expands to two initialisers, the token array and its length, so each shader needs a companion
// constant ending in _TOKENS.
#define PS(name) name, name##_TOKENS
#define VS(name) name, name##_TOKENS

// The table is indexed by the POSTPROC_MTL_ values, so its rows must stay in their order. There is
// no range check here; PostProcMaterialData makes it before calling.
const MaterialDesc& Desc(unsigned material) {
    static const MaterialDesc s_desc[POSTPROC_MTLS] = {
        // composite: bloom
        {2, 1, {BLOCK(SAMPLER_NEAREST_CLAMPED), BLOCK(SAMPLER_LINEAR_CLAMPED)},
         {PS(s_psBloom), {"BloomAmount"}, 0}, {VS(s_vsScreen), {"ScreenDimsInv"}, 8}, 2, 0, NO_STATES},
        // composite: bloom and saturation
        {2, 1, {BLOCK(SAMPLER_NEAREST_CLAMPED), BLOCK(SAMPLER_LINEAR_CLAMPED)},
         {PS(s_psSaturation), {"BloomAmount", "PostProcSaturation"}, 0},
         {VS(s_vsScreen), {"ScreenDimsInv"}, 8}, 2, 0, NO_STATES},
        // composite: add-smooth bloom
        {2, 1, {BLOCK(SAMPLER_SMOOTH), BLOCK(SAMPLER_SMOOTH)}, {PS(s_psBloomAdd), {"BloomAmount"}, 0},
         {VS(s_vsScreen), {"ScreenDimsInv"}, 8}, 2, 0, NO_STATES},
        // composite: bloom, saturation and tint
        {2, 1, {BLOCK(SAMPLER_NONE), BLOCK(SAMPLER_LINEAR)},
         {PS(s_psTint), {"BloomAmount", "PostProcSaturation", "PostProcTintColor", "PostProcTintColorComp"}, 0},
         {VS(s_vsScreen), {"ScreenDimsInv"}, 8}, 2, 0, NO_STATES},
        // composite: distortion (on the grid)
        {2, 1, {BLOCK(SAMPLER_LINEAR), BLOCK(SAMPLER_LINEAR)},
         {PS(s_psTint), {"BloomAmount", "PostProcSaturation", "PostProcTintColor", "PostProcTintColorComp"}, 0},
         {VS(s_vsDistort), {"ScreenDimsInv", "DistortAFT"}, 8}, 2, 0, NO_STATES},
        // blurs
        {1, 1, {BLOCK(SAMPLER_LINEAR_CLAMPED)}, {PS(s_psBlur), {}, 0}, {VS(s_vsBlurH), {"BlurParams"}, 8}, 4, 0x20,
         NO_STATES},
        {1, 1, {BLOCK(SAMPLER_LINEAR_CLAMPED)}, {PS(s_psBlur), {}, 0}, {VS(s_vsBlurV), {"BlurParams"}, 8}, 4, 0x20,
         NO_STATES},
        // copy
        {1, 1, {BLOCK(SAMPLER_NEAREST_CLAMPED)}, {PS(s_psCopy), {}, 0}, {VS(s_vsScreen), {"ScreenDimsInv"}, 8}, 1,
         0, NO_STATES},
        // downsample
        {1, 1, {BLOCK(SAMPLER_LINEAR_CLAMPED)}, {PS(s_psDownsample), {}, 0},
         {VS(s_vsDownsample), {"ScreenDimsInv"}, 8}, 4, 0, NO_STATES},
        // motion blur
        {1, 8, {BLOCK(SAMPLER_LINEAR_CLAMPED)}, {PS(s_psMotionBlur), {"MotionBlur"}, 0},
         {VS(s_vsMotionBlur), {"ScreenDimsInv", "MotionBlur"}, 8}, 1, 0, BLOCK(STATES_BLEND)},
    };
    return s_desc[material];
}

// Names left out of an initialiser are null and end the list. The bound of 5 is tested first, so a
// full list needs no terminator.
unsigned NameCount(const Program& p) {
    unsigned n = 0;
    while (n < 5 && p.names[n])
        ++n;
    return n;
}

void WriteShader(GrMatWriter& w, size_t entry, const Program& p) {
    GrMatWriteShader(w, entry, p.tokens, p.count, p.names, NameCount(p), p.base);
}

// Writes the file front to back. Where a field must refer to data that comes later, a zero is
// written and its position kept, and Point fills it in once that data's position is known. The
// order of the writes is the file layout, so no write can be moved on its own.
void BuildMaterial(const MaterialDesc& d, TArray<uint8_t>* out) {
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(4);

    // GRMT: texture array range 0, the texture count, no texture
    // transforms, the sort code; twelve bytes 0; the texture-use masks.
    size_t grmt = w.Tag("GRMT");
    w.U32(0);
    w.U8(0);
    w.U8((uint8_t)d.textures);
    w.U8(0);
    w.U8((uint8_t)d.sortCode);
    for (int i = 0; i < 3; ++i)
        w.U32(0);
    // One bit per texture: 1 texture gives 1, 2 textures give 3. Both texture-use masks get the
    // same value.
    uint32_t used = (1u << d.textures) - 1;
    w.U32(used);
    w.U32(used);
    w.Close(grmt);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(d.textures);
    size_t samplerTable = w.U32(0);
    w.U32(2);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    // Samplers: one record per texture.
    w.Point(samplerTable, w.Pos());
    // The whole table of references is reserved before the first record is written, which keeps
    // its entries adjacent. Entry i can then be reached at samplerEntries + 4 * i.
    size_t samplerEntries = w.Pos();
    for (unsigned i = 0; i < d.textures; ++i)
        w.U32(0);
    for (unsigned i = 0; i < d.textures; ++i) {
        const Block& b = d.samplers[i];
        // A block whose mask is 0, such as SAMPLER_NONE, is written with a count of 0 and no
        // words, although its array holds one.
        bool any = b.words[0] != 0;
        w.Point(samplerEntries + 4 * i, w.U32(i));
        w.U32(any ? b.count : 0);
        size_t wordsField = w.U32(0);
        w.Point(wordsField, w.Pos());
        if (any)
            for (unsigned k = 0; k < b.count; ++k)
                w.U32(b.words[k]);
    }

    // Shaders: the pixel program, then the vertex program.
    w.Point(shaderTable, w.Pos());
    // Two adjacent entries, the pixel program's first and the vertex program's four bytes later.
    // The pass below names its programs by these positions, 0 and 1, so swapping the two
    // WriteShader calls would exchange the programs.
    size_t shaderEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    WriteShader(w, shaderEntries, d.pixel);
    WriteShader(w, shaderEntries + 4, d.vertex);

    // The technique "high" and its one pass.
    size_t passEntry;
    size_t technique = GrMatWriteTechnique(w, techniqueTable, "high", 1, &passEntry);
    size_t pass = w.Tag("PASS");
    w.Point(passEntry, pass);
    w.U32(0);
    w.U32(d.states.count);
    size_t statesField = w.U32(0);
    w.U32(d.stages);
    size_t stagesField = w.U32(0);
    w.U32(0);                      // pixel program: shader 0
    w.U32(1);                      // vertex program: shader 1
    w.U32(0);                      // no texture-coordinate table
    size_t coordFlags = w.U32(0);
    size_t coordTransforms = w.U32(0);
    w.U32(0);                      // pass flags
    w.U32(d.renderFlags);
    w.Point(statesField, w.Pos());
    for (unsigned i = 0; i < d.states.count; ++i)
        w.U32(d.states.words[i]);
    // Neither coordinate field gets data of its own: both point to the place where the stage list
    // starts. They still need a position, so they are filled in rather than left at 0.
    w.Point(coordFlags, w.Pos());
    w.Point(coordTransforms, w.Pos());
    // Stage i takes sampler i only if there are as many stages as textures. A composite with 2 and
    // 2 writes 0, 1; a blur with 4 stages and 1 texture writes 0, 0, 0, 0 and so samples the same
    // texture four times.
    w.Point(stagesField, w.Pos());
    for (unsigned i = 0; i < d.stages; ++i)
        w.U32(i < d.textures && d.stages == d.textures ? i : 0);
    // The chunks are nested and closed from the inside out, so that each enclosing chunk also
    // covers the ones within it.
    w.Close(pass);
    w.Close(technique);
    w.Close(chunk);
}

// ---- state ----

struct Targets {
    HGrTexture texture[POSTPROC_TARGETS] = {};
    // Bit n asks for target n, so 0x0E asks for targets 1, 2 and 3.
    unsigned requestMask = 0;
    Coord2u dims = {0, 0};           // the back-buffer size they were made for
    // False until the first PostProcTargetsEnsure and again after a release, which forces the next
    // call to build the targets even if the size is the same as before.
    bool haveDims = false;
    unsigned resetCount = 0;
    bool failed = false;

    // Both sides are divided by four and rounded down: a back buffer of 1366 x 768 gives 341 x
    // 192. Other numbers, even out of range, yield the back-buffer size.
    Coord2u GetDims(unsigned target) const {
        if (target == 1 || target == 2)
            return Coord2u{dims.x >> 2, dims.y >> 2};
        return dims;
    }
};

// A cached model along with the inputs it was made from. PostProcPassModel compares these by
// pointer, handle and number, and does not look at the contents of the data.
struct Slot {
    HGrModel model = nullptr;
    const void* data = nullptr;
    unsigned geometry = 0;
    HGrTexture textures[2] = {};
};

Targets s_renderTargets;
// Null stands for the back buffer. SelectTarget skips the device call when this already matches,
// so it must change whenever the device's target does.
HGrTexture s_activeRenderTarget;
HGrGeoset s_geoset[2];
unsigned s_geosetIndices[2];
Slot s_slots[POSTPROC_SLOTS];
// Each entry needs its explicit NO_CONSTANT. An entry missing from this list would become 0 and be
// taken for an index already found.
unsigned s_constants[POSTPROC_CONSTANTS] = {NO_CONSTANT, NO_CONSTANT, NO_CONSTANT, NO_CONSTANT, NO_CONSTANT,
                                            NO_CONSTANT, NO_CONSTANT, NO_CONSTANT, NO_CONSTANT, NO_CONSTANT};

// Looks the index up on first use if PostProcCreateResources has not done so, and reuses it from
// then on. All four components are written, so callers pass 0 for those they do not need.
void SetConstant(unsigned constant, float x, float y, float z, float w) {
    if (s_constants[constant] == NO_CONSTANT)
        s_constants[constant] = GrMatConstFind(POSTPROC_CONSTANT_NAMES[constant]);
    const float v[4] = {x, y, z, w};
    GrDeviceSetConstant(nullptr, s_constants[constant], v);
}

// The texel size of a target.
void TexelSize(unsigned target, float* x, float* y) {
    // Out-of-range targets fall back to the back buffer, and a side of 0 gives 0 instead of a
    // division by zero. For a quarter target of 160 x 120 the result is 0.00625 and about 0.00833.
    Coord2u d = s_renderTargets.GetDims(target < POSTPROC_TARGETS ? target : 0);
    *x = d.x ? 1.0f / (float)d.x : 0.0f;
    *y = d.y ? 1.0f / (float)d.y : 0.0f;
}

// Null has two meanings here: target 0, which has no texture, and a target that does not exist.
// SelectTarget tells them apart by looking at the number as well.
HGrTexture TargetTexture(unsigned target) {
    return target && target < POSTPROC_TARGETS ? s_renderTargets.texture[target] : nullptr;
}

// Selects a target (flushing first) unless it is the active one.
void SelectTarget(unsigned target, bool depth) {
    HGrTexture texture = TargetTexture(target);
    if (target && !texture) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Post-processing: target %u does not exist", target);
        return;
    }
    if (texture == s_activeRenderTarget)
        return;
    // Work queued for the old target has to be drawn before the switch, or it would end up in the
    // new one.
    GrDeviceFlush(nullptr);
    // The back buffer is selected with depth whatever the caller asks for; a texture gets it just
    // on request.
    GrDeviceSetRenderTarget(nullptr, texture, depth || !texture);
    s_activeRenderTarget = texture;
}

// Selects each existing target once, flushing before and after; stops at
// the first failed flush; ends on the back buffer.
bool Revalidate() {
    static const unsigned ORDER[] = {3, 4, 1, 2};
    bool ok = true;
    for (unsigned target : ORDER) {
        HGrTexture texture = s_renderTargets.texture[target];
        // Targets that were not requested have no texture and are passed over, so an empty set
        // succeeds without a flush.
        if (!texture)
            continue;
        if (!GrDeviceFlush(nullptr)) {
            ok = false;
            break;
        }
        GrDeviceSetRenderTarget(nullptr, texture, false);
        if (!GrDeviceFlush(nullptr)) {
            ok = false;
            break;
        }
    }
    // Reached after a failure as well, so the device and s_activeRenderTarget agree on the back
    // buffer whatever the result.
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    s_activeRenderTarget = nullptr;
    return ok;
}

// Clears the request mask too, so a caller that wants to keep it must save it first. The failed
// flag is left as it is.
void TargetsRelease() {
    for (HGrTexture& t : s_renderTargets.texture) {
        HandleCloseSafe(t);
        t = nullptr;
    }
    s_activeRenderTarget = nullptr;
    s_renderTargets.requestMask = 0;
    s_renderTargets.haveDims = false;
    s_renderTargets.dims = Coord2u{0, 0};
}

void ModelsRelease() {
    for (Slot& slot : s_slots) {
        HandleCloseSafe(slot.model);
        // Resets the whole key, not just the model, so that nothing of the closed model's inputs
        // remains to be compared.
        slot = Slot();
    }
    for (unsigned g = 0; g < 2; ++g) {
        HandleCloseSafe(s_geoset[g]);
        s_geoset[g] = nullptr;
        s_geosetIndices[g] = 0;
    }
}

// Builds a geoset on first use and keeps it until ModelsRelease. If creation fails the entry stays
// null, and the next call tries again.
HGrGeoset Geometry(unsigned geometry) {
    if (s_geoset[geometry])
        return s_geoset[geometry];
    if (geometry == POSTPROC_QUAD) {
        // The unit square in the plane z = 0. Its two triangles share the edge between vertices 1
        // and 2.
        float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        s_geoset[geometry] = GrGeosetCreate(4, GR_FVF_POSITION, positions, 6, indices, 0);
        s_geosetIndices[geometry] = s_geoset[geometry] ? 6 : 0;
    } else {
        TArray<float> positions;
        TArray<uint16_t> indices;
        for (unsigned row = 0; row < GRID_SIDE; ++row)
            for (unsigned col = 0; col < GRID_SIDE; ++col) {
                // Dividing by 39, not 40, puts the last column at exactly 1, so the grid covers
                // the same unit square as the quad. The rows work the same way.
                positions.Add((float)col / (float)(GRID_SIDE - 1));
                positions.Add((float)row / (float)(GRID_SIDE - 1));
                positions.Add(0.0f);
            }
        for (unsigned row = 0; row + 1 < GRID_SIDE; ++row)
            for (unsigned col = 0; col + 1 < GRID_SIDE; ++col) {
                // The top-left vertex of the cell. Row 1, column 2 gives k = 42 and the indices
                // 42, 43, 82, 82, 43, 83, the same pattern as the quad's. The largest index is
                // 1599, well within 16 bits.
                uint16_t k = (uint16_t)(row * GRID_SIDE + col);
                const uint16_t cell[6] = {k, (uint16_t)(k + 1), (uint16_t)(k + GRID_SIDE),
                                          (uint16_t)(k + GRID_SIDE), (uint16_t)(k + 1), (uint16_t)(k + GRID_SIDE + 1)};
                for (uint16_t i : cell)
                    indices.Add(i);
            }
        s_geoset[geometry] = GrGeosetCreate(GRID_SIDE * GRID_SIDE, GR_FVF_POSITION, positions.Ptr(),
                                            indices.Count(), indices.Ptr(), 0);
        s_geosetIndices[geometry] = s_geoset[geometry] ? indices.Count() : 0;
    }
    return s_geoset[geometry];
}

// Draws a slot's model into the destination and flushes.
void RunModel(HGrModel model, unsigned dest) {
    if (!model)
        return;
    SelectTarget(dest, dest == 0);
    GrDeviceRenderModels(nullptr, 1, &model, RENDER_PASS);
    // Leaves nothing of this pass queued when the next one changes the constants, since several
    // passes share names such as "ScreenDimsInv" and "BlurParams".
    GrDeviceFlush(nullptr);
}

HGrModel MaterialModel(unsigned slot, unsigned material, unsigned texCount, const HGrTexture* textures,
                       unsigned geometry) {
    unsigned bytes = 0;
    const uint8_t* data = PostProcMaterialData(material, &bytes);
    return PostProcPassModel(slot, bytes, data, texCount, textures, geometry);
}

// The common end of the single-texture passes.
void PostProcRunPass(unsigned slot, unsigned material, unsigned source, unsigned dest) {
    HGrTexture texture = TargetTexture(source);
    if (!texture) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Post-processing: pass source %u has no texture",
                    source);
        return;
    }
    RunModel(MaterialModel(slot, material, 1, &texture, POSTPROC_QUAD), dest);
}

// Both sources must exist before the slot is touched. The textures go in the order scene, blurred,
// which fixes them as textures 0 and 1 of the material.
void RunComposite(unsigned slot, unsigned material, unsigned scene, unsigned blurred, unsigned dest,
                  unsigned geometry) {
    HGrTexture textures[2] = {TargetTexture(scene), TargetTexture(blurred)};
    if (!textures[0] || !textures[1]) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Post-processing: composite sources %u, %u", scene,
                    blurred);
        return;
    }
    RunModel(MaterialModel(slot, material, 2, textures, geometry), dest);
}

void SetBloom(float bloom) {
    // Maps 0..1 to 0.008..0.988, so 0.5 becomes 0.498. The input is not clamped.
    float b = bloom * 0.98f + 0.008f;
    SetConstant(C_BLOOM_AMOUNT, b, b, b, b);
}

void SetSaturation(float saturation) {
    float s = saturation * 0.98f + 0.008f;
    SetConstant(C_SATURATION, s, s, s, s);
}

// The amount travels in the fourth component of both constants. A colour of (1, 0.5, 0) has the
// complement (0, 0.5, 1).
void SetTint(float amount, const float colour[3]) {
    SetConstant(C_TINT_COLOR, colour[0], colour[1], colour[2], amount);
    SetConstant(C_TINT_COLOR_COMP, 1 - colour[0], 1 - colour[1], 1 - colour[2], amount);
}

} // namespace

// ---- material data ----

const uint8_t* PostProcMaterialData(unsigned material, unsigned* bytes) {
    // Each file is built on first request and not changed afterwards. Its address therefore stays
    // the same, and PostProcPassModel can use it to recognise the material.
    static TArray<uint8_t> s_files[POSTPROC_MTLS];
    if (material >= POSTPROC_MTLS) {
        AssertFail("material < POSTPROC_MTLS", __FILE__, __LINE__);
        *bytes = 0;
        return nullptr;
    }
    TArray<uint8_t>& file = s_files[material];
    if (!file.Count())
        BuildMaterial(Desc(material), &file);
    *bytes = file.Count();
    return file.Ptr();
}

// ---- resources ----

void PostProcCreateResources(unsigned requestMask) {
    Geometry(POSTPROC_QUAD);
    s_renderTargets.requestMask |= requestMask;
    // Must come before PostProcTargetsEnsure, which returns at once while the set is marked
    // failed.
    s_renderTargets.failed = false;
    PostProcTargetsEnsure();
    for (unsigned i = 0; i < POSTPROC_CONSTANTS; ++i)
        s_constants[i] = GrMatConstFind(POSTPROC_CONSTANT_NAMES[i]);
}

void PostProcReleaseResources() {
    ModelsRelease();
    TargetsRelease();
}

// Returns true if the requested targets can be used this frame. With size and reset count
// unchanged it costs three queries; after a reset alone it tries to re-validate; a new size, or a
// re-validation that failed, goes on to the building step below.
bool PostProcTargetsEnsure() {
    Targets& t = s_renderTargets;
    if (t.failed)
        return false;
    Coord2u dims = {GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT)};
    unsigned resetCount = GrDeviceGetResetCount(nullptr);
    // A back buffer without area never has targets, however often it is
    // asked for.
    if (!dims.x || !dims.y) {
        // This is not a failure: the size is recorded and the failed flag stays clear, so the
        // targets are built once the back buffer has an area again.
        t.dims = dims;
        t.haveDims = true;
        t.resetCount = resetCount;
        return false;
    }
    if (t.haveDims && dims.x == t.dims.x && dims.y == t.dims.y) {
        if (resetCount == t.resetCount)
            return true;
        if (Revalidate()) {
            // Read again rather than taken from above, so that a reset counted during the
            // re-validation does not trigger another one in the next frame.
            t.resetCount = GrDeviceGetResetCount(nullptr);
            return true;
        }
    }
    t.dims = dims;
    t.haveDims = true;
    t.resetCount = resetCount;

    const Coord2u quarter = {dims.x >> 2, dims.y >> 2};
    for (unsigned target = 1; target < POSTPROC_TARGETS; ++target) {
        if (!(t.requestMask & (1u << target)))
            continue;
        Coord2u size = target <= 2 ? quarter : dims;
        // A back-buffer side below 4 gives a quarter side of 0 (3 >> 2 = 0). A quarter target that
        // has no texture yet then stays null, and the check below fails the set.
        if (!size.x || !size.y)
            continue;
        // Resizing keeps the handle, so the models in the slots that read this texture still match
        // their keys and need no rebuilding.
        if (t.texture[target])
            GrTextureSetRenderTargetSize(t.texture[target], size, GR_FORMAT_XRGB_8888);
        else
            t.texture[target] = GrTextureCreateRenderTarget(size, false);
    }
    bool made = true;
    for (unsigned target = 1; target < POSTPROC_TARGETS; ++target)
        if ((t.requestMask & (1u << target)) && !t.texture[target])
            made = false;
    if (made && Revalidate()) {
        GrDeviceApplySettings(nullptr);
        t.resetCount = GrDeviceGetResetCount(nullptr);
        return true;
    }
    LogMsg(LOG_SEVERITY_WARNING, "Post-processing: render targets of %u x %u could not be made", dims.x, dims.y);
    // Saved around the release, which clears it, so that a later PostProcCreateResources still
    // knows the targets asked for earlier.
    unsigned mask = t.requestMask;
    TargetsRelease();
    t.requestMask = mask;
    t.failed = true;
    return false;
}

bool PostProcBeginFrame() {
    // A target left active by the previous frame is reported, and the back buffer is then selected
    // so that the frame can go on.
    if (s_activeRenderTarget) {
        AssertFail("!s_activeRenderTarget", __FILE__, __LINE__);
        PostProcEndTarget();
    }
    return PostProcTargetsEnsure();
}

void PostProcEndTarget() {
    if (!s_activeRenderTarget)
        return;
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    s_activeRenderTarget = nullptr;
}

HGrTexture PostProcGetRenderTarget(unsigned target) {
    return TargetTexture(target);
}

// The size comes from the last PostProcTargetsEnsure and does not show whether the target exists;
// it is 0 x 0 before the first call and after a release.
Coord2u PostProcGetTargetDims(unsigned target) {
    return s_renderTargets.GetDims(target);
}

void PostProcClearTarget(unsigned target, unsigned clearFlags, uint32_t colour) {
    // A texture target is asked for with depth just when depth is to be cleared.
    SelectTarget(target, (clearFlags & DDI_CLEAR_DEPTH) || target == 0);
    GrDeviceClear(nullptr, clearFlags, &colour);
}

void PostProcRenderScene(unsigned target, unsigned count, const HGrModel* models) {
    // The target is selected even if there are no models, so later drawing by the caller goes
    // there too. The models stay queued until the next flush.
    SelectTarget(target, true);
    if (count)
        GrDeviceRenderModels(nullptr, count, models, POSTPROC_RENDER_SCENE);
}

// ---- passes ----

void PostProcCopy(unsigned source, unsigned dest) {
    // The back buffer has no texture to sample, so it is copied by the device instead of drawn.
    // That path does not scale: with 800 x 600, target 1 is 200 x 150 and is rejected, while
    // target 3 matches.
    if (source == 0) {
        HGrTexture texture = TargetTexture(dest);
        if (!texture)
            return;
        Coord2u a = s_renderTargets.GetDims(source), b = s_renderTargets.GetDims(dest);
        if (a.x != b.x || a.y != b.y) {
            AssertFail("s_renderTargets.GetDims(source) == s_renderTargets.GetDims(dest)", __FILE__, __LINE__);
            return;
        }
        // Drawing that is still queued must reach the back buffer before it is copied.
        GrDeviceFlush(nullptr);
        GrDeviceCopyToTexture(nullptr, texture);
        return;
    }
    float x, y;
    TexelSize(source, &x, &y);
    SetConstant(C_SCREEN_DIMS_INV, x, y, 0, 0);
    PostProcRunPass(POSTPROC_SLOT_COPY, POSTPROC_MTL_COPY, source, dest);
}

void PostProcDownsample(unsigned source, unsigned dest) {
    float x, y;
    // The texel size is that of the source being sampled, not of the smaller destination.
    TexelSize(source, &x, &y);
    SetConstant(C_SCREEN_DIMS_INV, x, y, 0, 0);
    PostProcRunPass(POSTPROC_SLOT_DOWNSAMPLE, POSTPROC_MTL_DOWNSAMPLE, source, dest);
}

void PostProcBlurPassH(unsigned source, unsigned dest, float scale) {
    float x, y;
    TexelSize(source, &x, &y);
    // Both blur directions write the same constant, so each pass sets it anew for its own source
    // and scale.
    SetConstant(C_BLUR_PARAMS, x, y, 0, scale);
    PostProcRunPass(POSTPROC_SLOT_BLUR_H, POSTPROC_MTL_BLUR_H, source, dest);
}

void PostProcBlurPassV(unsigned source, unsigned dest, float scale) {
    float x, y;
    TexelSize(source, &x, &y);
    SetConstant(C_BLUR_PARAMS, x, y, 0, scale);
    PostProcRunPass(POSTPROC_SLOT_BLUR_V, POSTPROC_MTL_BLUR_V, source, dest);
}

void PostProcMotionBlurPass(unsigned source, unsigned dest, float m0, float m1) {
    // For m1 = 1 the first two values are 0 and 1; for m1 = 1.5 they are 0.25 and 0.5. The first
    // plus half the second is 0.5 for every m1.
    SetConstant(C_MOTION_BLUR, (m1 - 1) / 2, 2 - m1, 0, m0);
    PostProcRunPass(POSTPROC_SLOT_MOTION_BLUR, POSTPROC_MTL_MOTION_BLUR, source, dest);
}

void PostProcCompositeBloom(unsigned scene, unsigned blurred, unsigned dest, float bloom) {
    SetBloom(bloom);
    // The composites drawn on the quad share one slot. Changing from one to another replaces the
    // material on the existing model, because the geometry stays the same.
    RunComposite(POSTPROC_SLOT_COMPOSITE, POSTPROC_MTL_BLOOM, scene, blurred, dest, POSTPROC_QUAD);
}

void PostProcCompositeBloomAdd(unsigned scene, unsigned blurred, unsigned dest, float bloom) {
    SetBloom(bloom);
    RunComposite(POSTPROC_SLOT_COMPOSITE, POSTPROC_MTL_BLOOM_ADD, scene, blurred, dest, POSTPROC_QUAD);
}

void PostProcCompositeSaturation(unsigned scene, unsigned blurred, unsigned dest, float bloom, float saturation) {
    SetBloom(bloom);
    SetSaturation(saturation);
    RunComposite(POSTPROC_SLOT_COMPOSITE, POSTPROC_MTL_SATURATION, scene, blurred, dest, POSTPROC_QUAD);
}

void PostProcCompositeTint(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount,
                           float saturation, const float colour[3]) {
    SetBloom(bloom);
    SetSaturation(saturation);
    SetTint(amount, colour);
    RunComposite(POSTPROC_SLOT_COMPOSITE, POSTPROC_MTL_TINT, scene, blurred, dest, POSTPROC_QUAD);
}

void PostProcCompositeDistort(unsigned scene, unsigned blurred, unsigned dest, float bloom, float amount,
                              float saturation, const float colour[3], float waveAmount, float frequency,
                              float phase) {
    SetBloom(bloom);
    SetSaturation(saturation);
    SetTint(amount, colour);
    // The frequency is given in units of pi: 2 is passed on as about 6.283. The phase is passed
    // unchanged.
    SetConstant(C_DISTORT_AFT, waveAmount, frequency * 3.1415927f, phase, 0);
    // The grid has a slot of its own, so alternating with the quad composites does not rebuild the
    // model each time.
    RunComposite(POSTPROC_SLOT_DISTORT, POSTPROC_MTL_DISTORT, scene, blurred, dest, POSTPROC_GRID);
}

// Returns the slot's model for these inputs, doing as little as it can: an exact match returns it
// as it is, the same geometry gets a new material, and anything else gets a new model. The model
// belongs to the slot, so callers must not close it.
HGrModel PostProcPassModel(unsigned slot, unsigned bytes, const void* data, unsigned texCount,
                           const HGrTexture* textures, unsigned geometry) {
    if (slot >= POSTPROC_SLOTS || geometry > POSTPROC_GRID) {
        AssertFail("slot < POSTPROC_SLOTS", __FILE__, __LINE__);
        return nullptr;
    }
    HGrGeoset geoset = Geometry(geometry);
    if (!texCount) {
        AssertFail("texCount", __FILE__, __LINE__);
        return nullptr;
    }
    if (!geoset)
        return nullptr;
    Slot& s = s_slots[slot];
    // With one texture the second key is null, so textures[1] is not read and a change from two
    // textures to one is noticed.
    HGrTexture second = texCount > 1 ? textures[1] : nullptr;
    if (s.model && s.data == data && s.geometry == geometry && s.textures[0] == textures[0] &&
        s.textures[1] == second)
        return s.model;

    HGrMaterial material = GrMaterialCreateFromData(bytes, data, texCount, textures, 0, nullptr, PASS_MATERIAL_FLAGS);
    // The slot has not been touched yet, so the old model and its key still belong together and
    // the next call tries again.
    if (!material) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Post-processing: the material of slot %u was refused",
                    slot);
        return nullptr;
    }
    if (s.model && s.geometry == geometry) {
        GrModelSetAllMaterials(s.model, material);
    } else {
        HandleCloseSafe(s.model);
        const void* geometries[1] = {geoset};
        s.model = GrModelCreate(1, geometries, &material, nullptr, nullptr);
        if (s.model) {
            // Identity placement; the caller's camera stays as it was.
            for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION}) {
                GrTransformPush(stack);
                GrTransformLoadIdentity(stack);
            }
            // The transform is stored while all three stacks hold the identity, so this must
            // happen between the pushes and the pops.
            GrModelStoreWorldTransform(s.model, 0);
            GrModelBindTransform(s.model);
            for (unsigned stack : {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION})
                GrTransformPop(stack, 1);
        }
    }
    // The slot keeps no handle to the material; this one is closed on both the replace path and
    // the create path.
    HandleClose(material);
    if (!s.model) {
        // An empty key makes the next call start from scratch instead of matching a model that
        // does not exist.
        s = Slot();
        return nullptr;
    }
    s.data = data;
    s.geometry = geometry;
    s.textures[0] = textures[0];
    s.textures[1] = second;
    return s.model;
}

// ---- diagnostics ----

bool PostProcTargetsFailed() {
    return s_renderTargets.failed;
}

// Gives 6 for the quad and 39 * 39 * 6 = 9126 for the grid, or 0 if the geometry has not been
// built.
unsigned PostProcGeometryIndexCount(unsigned geometry) {
    return geometry <= POSTPROC_GRID ? s_geosetIndices[geometry] : 0;
}

unsigned PostProcConstantIndex(unsigned constant) {
    return constant < POSTPROC_CONSTANTS ? s_constants[constant] : NO_CONSTANT;
}

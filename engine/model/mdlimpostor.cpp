// Impostors.
//
// A model whose skeleton asks for one gets an impostor: beyond its draw
// distance it is drawn as one textured quad showing a picture of the model
// taken from the nearest of eight directions around it.  The pictures are
// rendered on demand, inside a draw, into 32 x 32 or 64 x 64 rectangles of
// fourteen shared 256 x 256 render-target sheets, and shared by every model
// of the same geometry, skeleton, facing octant and variant (a target set).
// Model and quad cross-fade over 1.5 s of model clock.
//
// Every half second of model clock the housekeeping moves sheets between
// the free and the full list and, when no small rectangle fits any more,
// gives the rectangles of angles nobody looked at in the last frame to the
// angles that were wanted and have none.  A device reset loses the sheets'
// contents: every picture is drawn again.
//
// Clock comparisons use wrap-safe differences: the model clock is a 32-bit
// count that may wrap.
#include "engine/model/mdlimpostor.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexsheet.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlimpostorps.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"

namespace {

// This is the horizontal part of the eye distance. Project places its eye at distance *
// EYE_FACTOR, and the DIR_X / DIR_Y pairs have the same length, so the measured frustum and the
// rendered views agree.
const float EYE_FACTOR = 0.9659258f;            // cos 15 degrees
const float EYE_HEIGHT = 205.4f;                // above the model origin (z grows downward)
const float AIM_HEIGHT = 76.0f;
const float TEXEL_TO_UV = 1.0f / 256.0f;
// About one and a half texels of a 256-texel sheet (0.006 * 256 = 1.536), taken off each side of a
// picture's rectangle when a quad shows it.
const float UV_INSET = 0.006f;
const uint32_t PICTURE_SEQUENCE = 0x8985FC36u;
const unsigned PICTURE_EFFECT = 2;
// The two creation flag sets differ only in bit 0x40, which the variant pictures add.
const unsigned CREATE_PICTURE = 0x36, CREATE_PICTURE_VARIANT = 0x76;
const unsigned CAPS_RENDER_TARGETS = 0x100000, CAPS_PIXEL_SHADERS = 0x8000;
const unsigned USER_VALUE_IMPOSTOR = 0xC0000000u;
const unsigned QUAD_FVF = 0x101;                // position and one coordinate set

// Eye offsets of the eight angles, at -22.5 - 45k degrees.
const float DIR_X[MODEL_IMPOSTOR_ANGLES] = {0.89239901f,  0.36964399f,  -0.36964399f, -0.89239901f,
                                            -0.89239901f, -0.36964399f, 0.36964399f,  0.89239901f};
// Each (DIR_X, DIR_Y) pair has length 0.9659 and not 1: 0.8924² + 0.3696² = 0.933 = EYE_FACTOR².
// Multiplying by the plain draw distance therefore already gives the shortened horizontal
// distance; applying EYE_FACTOR again would move the eyes too close.
const float DIR_Y[MODEL_IMPOSTOR_ANGLES] = {-0.36964399f, -0.89239901f, -0.89239901f, -0.36964399f,
                                            0.36964399f,  0.89239901f,  0.89239901f,  0.36964399f};

// READY means that the angle owns a rectangle on a sheet. It is set before the picture is
// rendered, and the picture's material may still be null, so code that shows a picture has to test
// mtl as well.
enum : unsigned {
    IMP_STATUS_NOT_AVAILABLE = 0,
    IMP_STATUS_READY = 1,
};

// LARGE, SMALL and OTHER split the TARGETS count by cell size, KIND0 and KIND1 split the same
// count by material kind. CountPicture changes one of each group together with the total.
enum : unsigned {
    IMP_COUNTER_TARGETS,
    IMP_COUNTER_LARGE,
    IMP_COUNTER_SMALL,
    IMP_COUNTER_OTHER,
    IMP_COUNTER_KIND0,
    IMP_COUNTER_KIND1,
    IMP_COUNTERS,
};

// One of the eight views of a set. It owns mtl and renderTarget. lastClock and uses belong
// together: uses counts the tests made at model clock lastClock and means nothing for another
// clock.
struct AngleTarget {
    MathVec3 eye;
    uint32_t lastClock;
    unsigned uses;
    unsigned cellWidth, cellHeight;
    HGrMaterial mtl;
    HGrTexture renderTarget;
    unsigned status;
    float uv[4];                                // left, top, right, bottom
    int32_t peak;
};

// Pictures shared by impostors with equal geom, skel, octant and variant. position and forward are
// those of the impostor that created the set, and the pictures are taken at that placement
// whichever impostor needs them. rect and depth describe one frustum that serves all eight angles.
struct TargetSet {
    ModelGeometry* geom;
    ModelSkeleton* skel;
    unsigned octant;
    unsigned variant;
    uint32_t hash;
    unsigned count;                             // references; 0: on the free list
    unsigned index;
    unsigned numAngles;
    unsigned mtlKind;
    MathVec3 position, forward;
    float rect[4];
    float depth;
    AngleTarget targets[MODEL_IMPOSTOR_ANGLES];
};

// One placed model's quad and fade state. transition runs from 0 (model alone) to
// IMPOSTOR_TRANSITION_FULL (quad alone); -1 means that it was not tested yet. quadMtl must follow
// each material change of the quad, because releasing a picture finds the quads that show it by
// this pointer.
struct Impostor {
    HGrModel quad;
    HGrMaterial quadMtl;                        // what the quad shows (not a reference)
    unsigned quadAlpha;
    unsigned numAngles;
    unsigned targetId;
    MathVec3 position;
    uint32_t lastClock;
    int32_t transition;
    float tilt[2][4];
    unsigned index;
    bool live;
};

// The records are held by unique_ptr, so Impostor and TargetSet pointers stay valid while the
// vectors grow. Released records stay in their arrays and only their ids go to the free lists,
// ready to be handed out again.
struct System {
    std::vector<std::unique_ptr<Impostor>> impostors;
    std::vector<unsigned> freeImpostors;
    std::vector<std::unique_ptr<TargetSet>> sets;
    std::vector<unsigned> freeSets;
    std::unordered_multimap<uint32_t, unsigned> setsByHash;
    std::vector<HGrTextureSheet> freeSheets, fullSheets;
    bool enabled = false;
    // Set when a rectangle is allocated and cleared by the housekeeping; while it is false the
    // housekeeping has no sheets to sort.
    bool changed = false;
    uint32_t lastUpdate = 0;
    unsigned lastResetCount = 0;
    unsigned renderedSinceUpdate = 0;
    unsigned renderedTotal = 0;

    System() {
        // Record 0 of each array is reserved: ids start at 1.
        impostors.emplace_back(new Impostor());
        sets.emplace_back(new TargetSet());
    }
};

System& Sys() {
    static System s_system;
    return s_system;
}

// The blank material of quads that show no picture. It also acts as a switch: MakeQuad makes
// nothing while it is null.
HGrMaterial s_dummyMtl;
unsigned s_perfCounts[IMP_COUNTERS];
// Scratch list for RenderPicture, emptied before and after use so that it keeps no handle of a
// picture model that was closed.
TArray<HGrModel> s_modelArray;
TArray<uint8_t> s_pictureMtlData;

// ---- helpers ----

bool ClockAfter(uint32_t clock, uint32_t since, uint32_t units) {
    // The unsigned difference survives a wrap: clock 5 and since 0xFFFFFFFB give 10. The
    // comparison is strict, so exactly `units` elapsed is not yet enough.
    return (int32_t)(clock - since) > (int32_t)units;
}

void FlatForward(const MathVec3* forward, MathVec3* out) {
    float x = forward ? forward->x : 0, y = forward ? forward->y : 0;
    float len = sqrtf(x * x + y * y);
    // Written as !(len > 0) so that NaN is caught along with zero length. A null, vertical or
    // non-finite direction becomes (0, 1, 0), and callers can rely on a unit vector in the ground
    // plane.
    if (!(len > 0) || !isfinite(len)) {
        *out = {0, 1, 0};
        return;
    }
    *out = {x / len, y / len, 0};
}

Impostor* GetImpostor(unsigned id) {
    System& s = Sys();
    // Id 0, an id past the array and a released id all assert and give null. Callers for which 0
    // is a normal "no impostor" test for it before they call.
    if (!id || id >= s.impostors.size() || !s.impostors[id]->live) {
        AssertFail("impostorId", __FILE__, __LINE__);
        return nullptr;
    }
    return s.impostors[id].get();
}

TargetSet* GetSet(unsigned id) {
    System& s = Sys();
    // A set with no references is on the free list, and its fields may be stale, so it is treated
    // like an id that does not exist.
    if (!id || id >= s.sets.size() || !s.sets[id]->count) {
        AssertFail(!id ? "targetId" : "targetId < m_targetSetRef.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    return s.sets[id].get();
}

bool RenderTargetsSupported() {
    // The device is tested first, since the caps are asked of the default device.
    return GrDeviceHasDefault() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_RENDER_TARGETS);
}

// Builds two rotations about the y axis from the way the up vector leans: tilt[0] from its part
// across the facing direction f, tilt[1] from its part along it. ImpostorPlace blends the two by
// viewing direction. An upright model (up = (0, 0, -1)) gives (0, 0, 0, -1) for both.
void Tilt(Impostor* imp, const MathVec3* up, const MathVec3& f) {
    const MathVec3 u = up ? *up : MathVec3{0, 0, -1};
    float e = f.y * u.x - u.y * f.x;
    float g = u.x * f.x + f.y * u.y;
    // x * fabsf(x) squares the lean but keeps its sign, so a lean of -0.5 becomes -0.25.
    float fv = e * fabsf(e), h = g * fabsf(g);
    float l = -1, m = -1;
    // With z growing downward, up.z > 0 means that the model hangs upside down. The -1 then moves
    // to the other component of each pair. In both cases one component is -1, so the lengths below
    // are at least 1 and the divisions can't meet zero.
    if (u.z > 0) {
        l = h;
        m = fv;
        fv = -1;
        h = -1;
    }
    float n0 = sqrtf(m * m + fv * fv), n1 = sqrtf(h * h + l * l);
    imp->tilt[0][0] = 0;
    imp->tilt[0][1] = fv / n0;
    imp->tilt[0][2] = 0;
    imp->tilt[0][3] = m / n0;
    imp->tilt[1][0] = 0;
    imp->tilt[1][1] = h / n1;
    imp->tilt[1][2] = 0;
    imp->tilt[1][3] = l / n1;
}

// ---- the picture material ----
//
// A material file made in memory: "GRMT" (one texture, one transform), a
// "GRSN" layer for devices without shader materials, and a "DX9S" chunk of
// one clamped, linearly filtered sampler, the picture's pixel and vertex
// programs (mdlimpostor.psh: texture transform 0 and the renderer's haze)
// and one technique "medium" whose pass blends by the source alpha, drops
// texels of no alpha and loads texture transform 0 for coordinate set 0.

// Render and sampler states by number.
const uint32_t RS_ALPHATESTENABLE = 15, RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHAREF = 24, RS_ALPHAFUNC = 25,
               RS_ALPHABLENDENABLE = 27;
const uint32_t BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6, CMP_GREATER = 5;
const uint32_t SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7;
const uint32_t ADDRESS_CLAMP = 3, FILTER_LINEAR = 2;
// Pass flag: the pass loads its coordinate transforms; coordinate output:
// set 0 through a 2-D transform.
const uint32_t PASS_TEXTURE_TRANSFORM = 0x800, COORD_SET0_TRANSFORMED = 0x8000;

// The picture material's file, written once: "ZMAT", "GRMT", "GRSN" and a
// "DX9S" chunk of one sampler, the two programs and one technique.
void BuildPictureMaterial(TArray<uint8_t>* out) {
    // A table's address is not known when its field is written. Such fields are written as 0,
    // their position is kept, and Point fills them in once the target has been written. The order
    // of the calls is therefore the layout of the file.
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_VERSION);

    size_t params = w.Tag("GRMT");
    w.U32(0);
    static const uint8_t kGrmt[8] = {0x01, 0x01, 0x01, 0x0B, 0x80, 0x01, 0x00, 0x00};
    for (uint8_t b : kGrmt)
        w.U8(b);
    for (int i = 0; i < 4; ++i)
        w.U32(1);
    w.Close(params);

    // One layer: op 0 (the texture), texture 0, transform 0, no flags, no
    // texture layer.
    size_t layers = w.Tag("GRSN");
    w.U32(0);
    w.U32(1);
    // All five pointer fields have to lie side by side, so they are reserved first and the values
    // they point to follow after them.
    size_t fields[5];
    for (size_t& f : fields)
        f = w.U32(0);
    const uint32_t values[5] = {0, 0, 0, 0, 0xFFFFFFFFu};
    for (int i = 0; i < 5; ++i)
        w.Point(fields[i], w.U32(values[i]));
    w.Close(layers);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    // Three pairs of count and table pointer: one sampler, two programs, one technique. A count
    // has to change with the number of entries written into its table below.
    w.U32(1);
    size_t samplerTable = w.U32(0);
    w.U32(2);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    size_t samplerEntry = w.U32(0);
    size_t sampler = w.U32(0);
    w.Point(samplerEntry, sampler);
    // Six words follow: the state mask and its five values.
    w.U32(6);
    size_t blockField = w.U32(0);
    // The mask names the states and the values follow in rising state number without names: 1 and
    // 2 clamp, 5, 6 and 7 linear. A new state needs its bit here, its value at the matching place
    // and a larger word count.
    w.Point(blockField, w.U32(1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER |
                              1u << SAMP_MINFILTER | 1u << SAMP_MIPFILTER));
    w.U32(ADDRESS_CLAMP);
    w.U32(ADDRESS_CLAMP);
    w.U32(FILTER_LINEAR);
    w.U32(FILTER_LINEAR);
    w.U32(FILTER_LINEAR);

    // The pixel program, then the vertex program, each with the built-in
    // constants it reads bound by name.
    w.Point(shaderTable, w.Pos());
    // Two entries of 4 bytes, the pixel program at shaderEntries and the vertex program at
    // shaderEntries + 4. The pass refers to them by index 0 and 1, so their order has to match
    // there.
    size_t shaderEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    static const GrMatBinding s_pixelConstants[] = {{"grModelColor", 0, 1}, {"grHazeColor", 1, 1}};
    // The second and third numbers describe ranges that follow one another without gaps: 0-3, 4-6,
    // 7-9, 10-11, 12 and 13. They have to agree with the constants that the vertex program reads.
    static const GrMatBinding s_vertexConstants[] = {
        {"grWorldViewProj", 0, 4}, {"grWorld", 4, 3},       {"grWorldView", 7, 3},
        {"grTexTrans0", 10, 2},    {"grHazeHeight", 12, 1}, {"grHazeParams", 13, 1}};
    GrMatWriteShaderBindings(w, shaderEntries, s_psImpostor, s_psImpostor_TOKENS, s_pixelConstants,
                             sizeof(s_pixelConstants) / sizeof(s_pixelConstants[0]));
    GrMatWriteShaderBindings(w, shaderEntries + 4, s_vsImpostor, s_vsImpostor_TOKENS, s_vertexConstants,
                             sizeof(s_vertexConstants) / sizeof(s_vertexConstants[0]));

    size_t passEntry;
    GrMatWriteTechnique(w, techniqueTable, "medium", 1, &passEntry);
    size_t pass = w.Tag("PASS");
    w.Point(passEntry, pass);
    w.U32(0);
    w.U32(8);                                   // two masks and six values
    size_t statesField = w.U32(0);
    w.U32(1);
    size_t samplersField = w.U32(0);
    w.U32(0);                                   // pixel program 0
    w.U32(1);                                   // vertex program 1
    w.U32(1);
    size_t coordsField = w.U32(0);
    size_t transformsField = w.U32(0);
    w.U32(0);
    w.U32(PASS_TEXTURE_TRANSFORM);
    w.Point(statesField, w.U32(1u << RS_ALPHATESTENABLE | 1u << RS_SRCBLEND | 1u << RS_DESTBLEND |
                               1u << RS_ALPHAREF | 1u << RS_ALPHAFUNC | 1u << RS_ALPHABLENDENABLE));
    // The second mask is empty because all six states have numbers below 32 and fit into the first
    // one.
    w.U32(0);
    w.U32(1);                                   // in state order: 15, 19, 20, 24, 25, 27
    w.U32(BLEND_SRCALPHA);
    w.U32(BLEND_INVSRCALPHA);
    // Reference 0 with the "greater" test drops texels whose alpha is exactly 0, which is what
    // RenderPicture clears the rectangle to. The surroundings of the model thus leave no trace on
    // the screen.
    w.U32(0);
    w.U32(CMP_GREATER);
    w.U32(1);
    w.Point(samplersField, w.U32(0));
    w.Point(coordsField, w.U32(COORD_SET0_TRANSFORMED));
    w.Point(transformsField, w.U32(0));          // texture transform 0 of the material
    w.Close(chunk);
}

const TArray<uint8_t>& PictureMaterialData() {
    // Built at the first call and kept from then on. The bytes don't depend on a device, so
    // ModelImpostorsReset leaves them alone and each picture material is made from the same data.
    if (!s_pictureMtlData.Count())
        BuildPictureMaterial(&s_pictureMtlData);
    return s_pictureMtlData;
}

// ---- sheets ----

bool AnySheetFits(unsigned w, unsigned h) {
    // Looks through the free list alone. A sheet that regained room but still stands on the full
    // list is not seen until SheetsFullToFree has run.
    for (HGrTextureSheet sheet : Sys().freeSheets)
        if (GrTextureSheetCanFit(sheet, Coord2u{w, h}))
            return true;
    return false;
}

void SheetsFullToFree() {
    System& s = Sys();
    for (size_t i = 0; i < s.fullSheets.size();) {
        // Erasing moves the next sheet into place i, so i advances only when nothing was erased.
        if (!GrTextureSheetIsFull(s.fullSheets[i])) {
            s.freeSheets.push_back(s.fullSheets[i]);
            s.fullSheets.erase(s.fullSheets.begin() + i);
        } else {
            ++i;
        }
    }
}

void SheetsFreeToFull() {
    System& s = Sys();
    for (size_t i = 0; i < s.freeSheets.size();) {
        if (GrTextureSheetIsFull(s.freeSheets[i])) {
            s.fullSheets.push_back(s.freeSheets[i]);
            s.freeSheets.erase(s.freeSheets.begin() + i);
        } else {
            ++i;
        }
    }
}

// Fills the empty free list with up to `count` sheets and makes the blank material once. A sheet
// that can't be created is skipped, so fewer may result. Without render-target support nothing
// changes and the system stays disabled.
void CreateSheets(unsigned count, unsigned width, unsigned height) {
    System& s = Sys();
    if (!s.freeSheets.empty()) {
        AssertFail("!m_freeSheetCount", __FILE__, __LINE__);
        return;
    }
    if (!RenderTargetsSupported())
        return;
    s.enabled = true;
    std::vector<HGrTexture> textures;
    for (unsigned i = 0; i < count; ++i) {
        HGrTextureSheet sheet = GrTextureSheetCreate(Coord2u{width, height});
        if (!sheet)
            continue;
        s.freeSheets.push_back(sheet);
        // Each texture got here is a reference of its own, needed for the preload call and closed
        // right after it.
        if (HGrTexture texture = GrTextureSheetGetTexture(sheet))
            textures.push_back(texture);
    }
    if (!textures.empty())
        GrDevicePreloadTextures(nullptr, (unsigned)textures.size(), textures.data());
    for (HGrTexture texture : textures)
        HandleClose(texture);
    if (!s_dummyMtl) {
        const uint32_t white = 0xFFFFFFFFu;
        HGrTexture solid = GrTextureCreateSolid(&white);
        const unsigned op = 0;
        const uint32_t texFlags = 0;
        const int texArray = 0, texTransform = -1;
        s_dummyMtl = GrMaterialCreate(1, &solid, &op, &texFlags, &texArray, &texTransform, 0, 0);
        HandleCloseSafe(solid);
    }
}

// ---- the quad ----

void MakeQuad(Impostor* imp, const TargetSet* set) {
    // Does nothing for an impostor that has its quad already, or before the blank material exists.
    // Creation, testing, placing and restoring can therefore all call it without checking first.
    if (imp->quad || !s_dummyMtl)
        return;
    const float* cyl = set->skel->boundingCylinders[0];
    float distance = set->skel->m_drawDistance;
    // rect lies on the frustum plane at `depth`, while the quad stands at the model's own
    // horizontal distance, so it is scaled down to that plane. With distance 1000 and depth 1050 a
    // side of 105 becomes 965.9 / 1050 * 105 = 96.6 units.
    float scale = set->depth != 0 ? distance * EYE_FACTOR / set->depth : 0;
    float x0 = set->rect[0] * scale, x1 = set->rect[2] * scale;
    // Heights are negated because z grows downward: cylinder bounds of 0 and 80 centre the quad at
    // z = -40. Only the height of rect is used here, not its vertical position.
    float centre = -(cyl[1] + cyl[2]) / 2;
    float half = (set->rect[3] * scale - set->rect[1] * scale) / 2;
    float top = centre + half, bottom = centre - half;
    // Position x, y, z and then u, v. The quad lies in the plane y = 0, and u falls from 1 to 0 as
    // x goes from x0 to x1.
    float vertices[4][5] = {{x0, 0, bottom, 1, 1}, {x1, 0, bottom, 0, 1}, {x0, 0, top, 1, 0}, {x1, 0, top, 0, 0}};
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreate(4, QUAD_FVF, vertices, 6, indices, 0);
    if (!geoset) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Impostor: no geometry for the quad");
        return;
    }
    const void* geometries[1] = {geoset};
    HGrMaterial material = s_dummyMtl;
    imp->quad = GrModelCreate(1, geometries, &material, nullptr, nullptr);
    HandleClose(geoset);
    if (!imp->quad) {
        AssertFail("grImpostor", __FILE__, __LINE__);
        return;
    }
    imp->quadMtl = s_dummyMtl;
    // Records a new quad as fully opaque, so ImpostorAlpha sends a colour only when the wanted
    // alpha differs from 255.
    imp->quadAlpha = 255;
    GrModelSetFlags(imp->quad, 3);
    GrModelSetUserValue(imp->quad, ExtractArchiveFileId(set->skel->m_name, nullptr) | USER_VALUE_IMPOSTOR);
}

// ---- target sets ----

uint32_t KeyHash(const ModelGeometry* geom, const ModelSkeleton* skel) {
    // Hashes the low 32 bits of both pointers, in fixed byte order. Different pairs may collide,
    // and the octant and variant are left out, so AcquireSet has to compare the whole key for each
    // hit.
    uint8_t bytes[8];
    uint32_t g = (uint32_t)(uintptr_t)geom, k = (uint32_t)(uintptr_t)skel;
    for (int i = 0; i < 4; ++i) {
        bytes[i] = (uint8_t)(g >> (8 * i));
        bytes[4 + i] = (uint8_t)(k >> (8 * i));
    }
    return HashMix(bytes, 8);
}

// Finds the frustum that just holds the model's bounding cylinder at draw distance. One view along
// the x axis stands for all eight angles; its rect and depth are used for rendering the pictures
// and for sizing the quad.
void Project(TargetSet* set) {
    const float* cyl = set->skel->boundingCylinders[0];
    float r = cyl[0], a = cyl[1], b = cyl[2];
    float distance = set->skel->m_drawDistance;
    // The box around the cylinder: bit 0 of the corner number picks the side in x, bit 1 in y and
    // bit 2 the height bound.
    MathVec3 corners[8];
    for (unsigned i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? -a : -b};
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 eye = {distance * EYE_FACTOR, 0, -EYE_HEIGHT}, target = {0, 0, -AIM_HEIGHT}, up = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_WORLD, &eye, &target, &up);
    GrTransformPoints(GR_TRANSFORM_WORLD, 0, 8, corners);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The frustum plane is put at the farthest corner.
    float d = corners[0].z;
    for (const MathVec3& c : corners)
        d = std::max(d, c.z);
    float rect[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const MathVec3& c : corners) {
        // Perspective projection onto the plane at depth d. A corner at x = 50 and z = 900 with d
        // = 1000 lands at 50 * 1000 / 900 = 55.6. A corner level with the eye (z = 0) counts as 0
        // to avoid the division.
        float x = c.z != 0 ? c.x * d / c.z : 0, y = c.z != 0 ? c.y * d / c.z : 0;
        rect[0] = std::min(rect[0], x);
        rect[1] = std::min(rect[1], y);
        rect[2] = std::max(rect[2], x);
        rect[3] = std::max(rect[3], y);
    }
    memcpy(set->rect, rect, sizeof(rect));
    set->depth = d;
}

// Picks the picture size in texels. Radius 40 and height 80 gives 32 x 32; radius 50 and height
// 120 gives 64 x 64; radius 100 and height 40 gives 64 x 32; radius 20 and height 100 gives 32 x
// 64. The height is taken as an absolute value, so the two bounds may come in either order.
void CellSize(const ModelSkeleton* skel, unsigned* w, unsigned* h) {
    const float* cyl = skel->boundingCylinders[0];
    float r = cyl[0], height = fabsf(cyl[1] - cyl[2]);
    if (r <= 45 && height <= 90) {
        *w = *h = 32;
        return;
    }
    *w = *h = 64;
    if (r > 2 * height)
        *h = 32;
    else if (height > 4 * r)
        *w = 32;
}

// Returns the id of a set and adds one reference, which the caller gives back with ReleaseSet. A
// matching set is shared; otherwise a record is reused or added. No sheet space is taken and
// nothing is rendered here: that waits until ImpostorTest wants an angle.
unsigned AcquireSet(unsigned impostorId, ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position,
                    const MathVec3& forward, unsigned variant) {
    System& s = Sys();
    if (!impostorId || impostorId >= s.impostors.size()) {
        AssertFail(!impostorId ? "impostorId" : "impostorId < m_impostors.Count()", __FILE__, __LINE__);
        return 0;
    }
    unsigned octant = ImpostorOctant(forward.x, forward.y);
    uint32_t hash = KeyHash(geom, skel);
    auto range = s.setsByHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        TargetSet* existing = s.sets[it->second].get();
        if (existing->geom == geom && existing->skel == skel && existing->variant == variant &&
            existing->octant == octant) {
            ++existing->count;
            return existing->index;
        }
    }

    unsigned index;
    if (!s.freeSets.empty()) {
        index = s.freeSets.back();
        s.freeSets.pop_back();
    } else {
        index = (unsigned)s.sets.size();
        s.sets.emplace_back(new TargetSet());
    }
    TargetSet* set = s.sets[index].get();
    *set = TargetSet();
    set->geom = geom;
    set->skel = skel;
    set->octant = octant;
    set->variant = variant;
    set->hash = hash;
    set->count = 1;
    set->index = index;
    set->numAngles = s.impostors[impostorId]->numAngles;
    // Kind 0 is for geometry with layered materials, kind 1 for geometry without. RenderPicture
    // uses it to choose between two passes and one.
    set->mtlKind = geom->m_layeredMtls.mtlCount ? 0 : 1;
    set->position = *position;
    set->forward = forward;
    Project(set);
    unsigned w, h;
    CellSize(skel, &w, &h);
    float distance = skel->m_drawDistance;
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        AngleTarget& t = set->targets[k];
        // Subtracting EYE_HEIGHT raises the eye, because z grows downward.
        t.eye = {position->x + distance * DIR_X[k], position->y + distance * DIR_Y[k], position->z - EYE_HEIGHT};
        t.cellWidth = w;
        t.cellHeight = h;
        t.status = IMP_STATUS_NOT_AVAILABLE;
    }
    s.setsByHash.emplace(hash, index);
    return index;
}

void CountPicture(const TargetSet* set, const AngleTarget& t, int delta) {
    // The counters are unsigned; adding a delta of -1 wraps round to a subtraction of 1. This is
    // why ReleaseRect refuses to run when the total is already 0.
    s_perfCounts[IMP_COUNTER_TARGETS] += delta;
    unsigned size = t.cellWidth == 64 && t.cellHeight == 64   ? IMP_COUNTER_LARGE
                    : t.cellWidth == 32 && t.cellHeight == 32 ? IMP_COUNTER_SMALL
                                                              : IMP_COUNTER_OTHER;
    s_perfCounts[size] += delta;
    s_perfCounts[set->mtlKind ? IMP_COUNTER_KIND1 : IMP_COUNTER_KIND0] += delta;
}

// Takes a rectangle from the first free sheet that has room, and returns false if none has. On
// success the angle is READY but its rectangle holds no picture yet, so callers follow up with
// RenderPicture at once.
bool AllocRect(TargetSet* set, unsigned angle) {
    AngleTarget& t = set->targets[angle];
    if (t.status != IMP_STATUS_NOT_AVAILABLE) {
        AssertFail("status == IMP_STATUS_NOT_AVAILABLE", __FILE__, __LINE__);
        return false;
    }
    for (HGrTextureSheet sheet : Sys().freeSheets) {
        Rect2u rect;
        HGrTexture texture = GrTextureSheetAllocTexture(sheet, Coord2u{t.cellWidth, t.cellHeight}, &rect);
        if (!texture)
            continue;
        if (t.renderTarget) {
            AssertFail("!impostor->renderTarget", __FILE__, __LINE__);
            HandleClose(t.renderTarget);
        }
        // Texels to sheet coordinates: a rectangle from 32 to 64 becomes 0.125 to 0.25.
        t.uv[0] = rect.x0 * TEXEL_TO_UV;
        t.uv[1] = rect.y0 * TEXEL_TO_UV;
        t.uv[2] = rect.x1 * TEXEL_TO_UV;
        t.uv[3] = rect.y1 * TEXEL_TO_UV;
        t.renderTarget = texture;
        t.status = IMP_STATUS_READY;
        CountPicture(set, t, 1);
        Sys().changed = true;
        return true;
    }
    return false;
}

// Gives an angle's rectangle and material back and makes the angle available for a new allocation.
// It does not sort the sheet lists: callers run SheetsFullToFree afterwards, or the room on a full
// sheet stays out of reach.
void ReleaseRect(TargetSet* set, unsigned angle) {
    AngleTarget& t = set->targets[angle];
    if (!t.renderTarget || !s_perfCounts[IMP_COUNTER_TARGETS]) {
        AssertFail(!t.renderTarget ? "m_targetSetRef[targetId]->targets[angle].renderTarget"
                                   : "s_perfCounts[IMP_COUNTER_TARGETS]",
                   __FILE__, __LINE__);
        return;
    }
    // Quads that show this picture go back to the blank material first.
    for (auto& imp : Sys().impostors)
        if (imp->live && imp->targetId == set->index && imp->quad && imp->quadMtl != s_dummyMtl && t.mtl &&
            imp->quadMtl == t.mtl && s_dummyMtl) {
            GrModelSetAllMaterials(imp->quad, s_dummyMtl);
            imp->quadMtl = s_dummyMtl;
        }
    HandleCloseSafe(t.mtl);
    HandleCloseSafe(t.renderTarget);
    t.mtl = nullptr;
    t.renderTarget = nullptr;
    t.status = IMP_STATUS_NOT_AVAILABLE;
    t.uses = 0;
    CountPicture(set, t, -1);
}

// Draws the set's model into the angle's rectangle, then makes the material through which quads
// show it. The angle must own a rectangle and have no material. If the model can't be created, the
// angle is left without a material and ImpostorTest answers 0 for it.
void RenderPicture(TargetSet* set, unsigned angle) {
    AngleTarget& t = set->targets[angle];
    if (!set->index || t.status == IMP_STATUS_NOT_AVAILABLE || !t.renderTarget) {
        AssertFail(!set->index ? "targetId != 0" : "status != IMP_STATUS_NOT_AVAILABLE", __FILE__, __LINE__);
        return;
    }

    // The model as it stands in the picture: the set's own placement,
    // playing its picture sequence.
    HModel model = MdlCreatePictureModel(set->geom, set->skel, &set->position,
                                         set->variant ? CREATE_PICTURE_VARIANT : CREATE_PICTURE);
    if (!model)
        return;
    const MathVec3 up = {0, 0, -1};
    ModelSetPositionUp(model, &set->position, &set->forward, &up);
    ModelPlaySequence(model, PICTURE_SEQUENCE, 0x2);

    // Pushed so that the caller's camera comes back at the end: this may run in the middle of a
    // scene's draw. Both stacks have to be popped on each path from here on.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    const GrRect rect = {set->rect[0], set->rect[1], set->rect[2], set->rect[3]};
    GrTransformFrustum(GR_TRANSFORM_PROJECTION, &rect, set->depth);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 target = {set->position.x, set->position.y, set->position.z - AIM_HEIGHT};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &t.eye, &target, &up);

    s_modelArray.Truncate(0);
    ModelDraw(model, 0, &s_modelArray, 0);
    if (!s_modelArray.Count())
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Impostor: model '%S' gave nothing to draw",
                    set->skel->m_name);
    else
        GrModelBindTransforms(s_modelArray.Count(), s_modelArray.Ptr());

    // The target changes only between sub-frames: what the caller queued
    // so far goes out first.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, t.renderTarget, true);
    // Fog and haze are switched off for the picture. The picture material applies the haze when
    // the quad is drawn, so haze in the picture itself would count twice.
    GrDevicePushFog(nullptr);
    const unsigned noColor = 0;
    GrDeviceSetFog(nullptr, &noColor, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    unsigned debugMode = GrDeviceGetDebugMode(nullptr);
    if (debugMode != 1)
        GrDeviceSetDebugMode(nullptr, 0);
    // The viewport confines the work to this angle's rectangle. It has to be set before the clear
    // and the draw, because the sheet also holds pictures of other angles.
    GrDeviceSetViewport(nullptr, GrViewport{t.uv[0], t.uv[1], t.uv[2], t.uv[3]});
    const unsigned clear = 0;
    GrDeviceClear(nullptr, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);

    bool shaders = (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_PIXEL_SHADERS) != 0;
    if (s_modelArray.Count()) {
        // Kind 1 takes the effect before its only pass. Kind 0 is drawn plain first and a second
        // time with the effect; the flush between them sends the first pass out before the model
        // changes.
        if (shaders && set->mtlKind == 1)
            ModelAddEffect(model, PICTURE_EFFECT);
        GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Ptr(), 0);
        GrDeviceFlush(nullptr);
        if (shaders && set->mtlKind == 0) {
            ModelAddEffect(model, PICTURE_EFFECT);
            GrDeviceRenderModels(nullptr, s_modelArray.Count(), s_modelArray.Ptr(), 0);
            GrDeviceFlush(nullptr);
        }
    }

    // The queued picture has to be finished before the target goes back to the normal one, and
    // before the model is closed below.
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
    GrDeviceSetViewport(nullptr, GrViewport{0, 0, 1, 1});
    GrDevicePopFog(nullptr);
    GrDeviceSetDebugMode(nullptr, debugMode);
    ++Sys().renderedSinceUpdate;
    ++Sys().renderedTotal;
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    s_modelArray.Truncate(0);
    HandleClose(model);

    // A material left over from an earlier rendering must be closed by the caller first, as
    // ImpostorUpdate does after a device reset.
    if (t.mtl) {
        AssertFail("!m_targetSetRef[targetId]->targets[angle].mtl", __FILE__, __LINE__);
        return;
    }
    const TArray<uint8_t>& data = PictureMaterialData();
    const int transform = 0;
    t.mtl = GrMaterialCreateFromData(data.Count(), data.Ptr(), 1, &t.renderTarget, 1, &transform, 0);
    if (!t.mtl)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Impostor: the picture material was refused");
}

// Drops one reference. With the last one the set gives back its rectangles, leaves the hash table
// and goes to the free list; the record itself stays, so pointers to it remain valid but its
// content may be replaced by the next AcquireSet.
void ReleaseSet(unsigned targetId) {
    System& s = Sys();
    TargetSet* set = GetSet(targetId);
    if (!set || --set->count)
        return;
    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k)
        if (set->targets[k].renderTarget)
            ReleaseRect(set, k);
    SheetsFullToFree();
    auto range = s.setsByHash.equal_range(set->hash);
    // Other sets may have the same hash, so just the entry with this id is erased. The loop ends
    // there because the erased iterator can't be advanced.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == targetId) {
            s.setsByHash.erase(it);
            break;
        }
    s.freeSets.push_back(targetId);
}

// ---- housekeeping ----

struct Entry {
    // One angle of one set, with the number of times it was wanted at the current clock as its
    // score.
    TargetSet* set;
    unsigned angle;
    unsigned score;
};

// Moves rectangles from angles nobody wanted to angles that were wanted and have none. `clock` has
// to equal the clock of the latest draws: an angle with another lastClock scores 0 even if it was
// in view a moment ago.
void Reallocate(uint32_t clock) {
    System& s = Sys();
    std::vector<Entry> entries;
    // Record 0 is the reserved one and has no angles. Released sets do take part, with score 0.
    for (size_t i = 1; i < s.sets.size(); ++i) {
        TargetSet* set = s.sets[i].get();
        if (set->numAngles != MODEL_IMPOSTOR_ANGLES) {
            AssertFail("(*imp)->numAngles == MODEL_IMPOSTOR_ANGLES", __FILE__, __LINE__);
            continue;
        }
        for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
            const AngleTarget& t = set->targets[k];
            unsigned score = set->count && t.lastClock == clock ? t.uses : 0;
            entries.push_back({set, k, score});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.score > b.score; });
    // The index of the last entry that would have a picture if the present number of pictures went
    // to the best scores: with 100 pictures this is 99. Entries behind it are the candidates for
    // giving theirs up.
    int live = (int)s_perfCounts[IMP_COUNTER_TARGETS] - 1;
    int pos = (int)entries.size() - 1;
    // Unwanted angles at the tail lose their rectangles first. If this clears everything behind
    // `live`, the work is done, and the room gained is taken by ImpostorTest as angles are wanted.
    while (pos > live && pos >= 0 && entries[pos].score == 0) {
        if (entries[pos].set->targets[entries[pos].angle].renderTarget)
            ReleaseRect(entries[pos].set, entries[pos].angle);
        --pos;
    }
    SheetsFullToFree();
    if (pos == live || live < 1)
        return;
    for (int serve = 0; serve < live; ++serve) {
        Entry& e = entries[serve];
        AngleTarget& t = e.set->targets[e.angle];
        if (!e.score || t.renderTarget)
            continue;
        bool done = false;
        // One victim may not be enough: a freed 32 x 32 cell has no room for a 64 x 64 picture.
        // Victims are taken from the lowest score upward until the allocation succeeds, or until
        // the tail is used up.
        while (!done) {
            if (pos <= live)
                return;
            Entry& victim = entries[pos--];
            if (!victim.set->targets[victim.angle].renderTarget)
                continue;
            ReleaseRect(victim.set, victim.angle);
            SheetsFullToFree();
            if (AllocRect(e.set, e.angle)) {
                RenderPicture(e.set, e.angle);
                SheetsFreeToFull();
                done = true;
            }
        }
    }
}

} // namespace

// ---- public functions ----

unsigned ImpostorOctant(float x, float y) {
    // Maps a direction to one of eight 45-degree sectors, numbered so that a sector's eye offset
    // lies opposite to it. A view direction of (2, 1) is not steep with x and y positive and gives
    // 3; DIR 3 is (-0.892, -0.370), an eye looking the same way. (1, 0) gives 4, (0, 1) gives 2
    // and (0, 0) gives 5.
    bool steep = fabsf(x) <= fabsf(y);
    if (y > 0)
        return x >= 0 ? (steep ? 2 : 3) : (steep ? 1 : 0);
    return x >= 0 ? (steep ? 5 : 4) : (steep ? 6 : 7);
}

// Returns the new id, or 0 when the model can't have an impostor. It works before any sheets
// exist: the quad is then made later by ModelImpostorsRestoreSheets or by the first test.
unsigned ImpostorCreate(ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position,
                        const MathVec3* forward, const MathVec3* up, unsigned numAngles, unsigned variant) {
    if (!geom || !skel || !position) {
        AssertFail("geom && skel && position", __FILE__, __LINE__);
        return 0;
    }
    if (numAngles != MODEL_IMPOSTOR_ANGLES) {
        AssertFail("(*imp)->numAngles == MODEL_IMPOSTOR_ANGLES", __FILE__, __LINE__);
        return 0;
    }
    // The draw distance and size come from the file: without a positive
    // distance and radius there is no view to take a picture from, and the
    // model is drawn itself at any distance.
    const float* cyl = skel->boundingCylinders[0];
    // The conditions have the form !(x > 0) so that NaN from a file is refused as well.
    if (!(skel->m_drawDistance > 0) || !isfinite(skel->m_drawDistance) || !(cyl[0] > 0) || !isfinite(cyl[0]) ||
        !isfinite(cyl[1]) || !isfinite(cyl[2])) {
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                    "Impostor: '%S' has no usable draw distance or size; it is drawn as itself", skel->m_name);
        return 0;
    }
    System& s = Sys();
    MathVec3 flat;
    FlatForward(forward, &flat);
    unsigned index;
    if (!s.freeImpostors.empty()) {
        index = s.freeImpostors.back();
        s.freeImpostors.pop_back();
    } else {
        index = (unsigned)s.impostors.size();
        s.impostors.emplace_back(new Impostor());
    }
    if (!index) {
        AssertFail("newIndex", __FILE__, __LINE__);
        return 0;
    }
    Impostor* imp = s.impostors[index].get();
    *imp = Impostor();
    imp->numAngles = numAngles;
    imp->position = *position;
    // With transition at -1 the first ImpostorTest sets both fields from the real clock and
    // distance, so a model that appears far away starts as a quad without a fade.
    imp->lastClock = 0xFFFFFFFFu;
    imp->transition = -1;
    imp->index = index;
    imp->live = true;
    Tilt(imp, up, flat);
    // AcquireSet copies numAngles from the impostor record, so the record has to be filled in
    // before this call. The variant is reduced to 0 or 1 to keep equal variants in one set.
    imp->targetId = AcquireSet(index, geom, skel, position, flat, variant ? 1 : 0);
    if (s.enabled && s_dummyMtl)
        MakeQuad(imp, s.sets[imp->targetId].get());
    return index;
}

// The position is always updated. The set and the tilt change only when the facing moves into
// another octant, since the pictures depend on the facing and not on the place.
void ImpostorMove(unsigned impostorId, const MathVec3* position, const MathVec3* forward) {
    if (!impostorId)
        return;
    Impostor* imp = GetImpostor(impostorId);
    TargetSet* set = imp ? GetSet(imp->targetId) : nullptr;
    if (!set || !position)
        return;
    imp->position = *position;
    MathVec3 flat;
    FlatForward(forward, &flat);
    if (ImpostorOctant(flat.x, flat.y) == set->octant)
        return;
    // Copied before ReleaseSet: if this was the last reference, AcquireSet may take the same
    // record and overwrite it.
    ModelGeometry* geom = set->geom;
    ModelSkeleton* skel = set->skel;
    unsigned variant = set->variant;
    // The quad may show a picture of the set it leaves.
    if (imp->quad && s_dummyMtl && imp->quadMtl != s_dummyMtl) {
        GrModelSetAllMaterials(imp->quad, s_dummyMtl);
        imp->quadMtl = s_dummyMtl;
    }
    ReleaseSet(imp->targetId);
    imp->targetId = AcquireSet(impostorId, geom, skel, position, flat, variant);
    const MathVec3 up = {0, 0, -1};
    Tilt(imp, &up, flat);
}

void ImpostorRelease(unsigned impostorId) {
    if (!impostorId)
        return;
    Impostor* imp = GetImpostor(impostorId);
    if (!imp)
        return;
    // The set goes first, while the quad still exists and the impostor is live, because
    // ReleaseRect may have to put the blank material back on this quad.
    if (imp->targetId)
        ReleaseSet(imp->targetId);
    HandleCloseSafe(imp->quad);
    imp->quad = nullptr;
    if (imp->index != impostorId) {
        AssertFail("m_impostors[impostorId]->index == impostorId", __FILE__, __LINE__);
        return;
    }
    imp->live = false;
    imp->targetId = 0;
    Sys().freeImpostors.push_back(impostorId);
}

int32_t ImpostorGetTransition(unsigned impostorId) {
    // -1 stands for an impostor not tested yet and also for no impostor.
    Impostor* imp = impostorId ? GetImpostor(impostorId) : nullptr;
    return imp ? imp->transition : -1;
}

// Advances the fade, notes which angle is wanted, and renders its picture if there is room.
// Returns 1 when the quad exists and shows the right picture, 0 otherwise. testRan tells whether
// the test got far enough for the transition to count, and can be true with a result of 0.
int ImpostorTest(unsigned impostorId, const ModelView* view, float drawDistanceSq, uint32_t clock,
                 unsigned drawFlags, bool* testRan) {
    if (testRan)
        *testRan = false;
    Impostor* imp = GetImpostor(impostorId);
    if (!imp || !view)
        return 0;
    // The vector runs from the eye to the model; ImpostorOctant turns that direction into the
    // angle whose eye is on the viewer's side.
    float dx = imp->position.x - view->eye.x, dy = imp->position.y - view->eye.y,
          dz = imp->position.z - view->eye.z;
    float d2 = dx * dx + dy * dy + dz * dz;
    MathVec3 dir;
    const MathVec3 flat = {dx, dy, 0};
    FlatForward(&flat, &dir);
    unsigned angle = ImpostorOctant(dir.x, dir.y);

    TargetSet* set = GetSet(imp->targetId);
    if (!set)
        return 0;
    AngleTarget& t = set->targets[angle];
    bool fits = AnySheetFits(t.cellWidth, t.cellHeight);
    // Beyond the draw distance the fade moves towards the quad only if a picture exists or can be
    // allocated. Otherwise it moves back, so the model doesn't fade out with nothing to replace
    // it.
    bool want = d2 >= drawDistanceSq && (fits || t.status == IMP_STATUS_READY);

    if (imp->transition == -1) {
        imp->lastClock = clock;
        imp->transition = want ? (int32_t)IMPOSTOR_TRANSITION_FULL : 0;
    }
    // Draws with MODEL_DRAW_NO_DETAIL neither advance the fade nor count as a use, so an extra
    // draw can't influence the fade or the reallocation.
    if (!(drawFlags & MODEL_DRAW_NO_DETAIL)) {
        // The difference is signed 32-bit to survive a clock wrap, and the sum is 64-bit so that a
        // long pause can't overflow before it is clamped. Turning back halfway through a fade
        // takes half the fade time.
        int64_t delta = (int32_t)(clock - imp->lastClock);
        int64_t next = imp->transition + (want ? delta : -delta);
        imp->lastClock = clock;
        imp->transition = (int32_t)std::min<int64_t>(std::max<int64_t>(next, 0), IMPOSTOR_TRANSITION_FULL);
    }
    if ((drawFlags & MODEL_DRAW_NO_IMPOSTOR_FADE) && d2 < drawDistanceSq)
        return 0;

    if (!(drawFlags & MODEL_DRAW_NO_DETAIL) && (d2 >= drawDistanceSq || imp->transition != 0)) {
        // The first test at a new clock restarts the count and further ones add to it. Three
        // impostors of one set seen from the same angle give uses = 3, the score that Reallocate
        // sorts by.
        if (t.lastClock == clock) {
            ++t.uses;
        } else {
            t.lastClock = clock;
            t.peak = 0;
            t.uses = 1;
        }
        t.peak = std::max(t.peak, imp->transition);
    }
    if (testRan)
        *testRan = true;
    if (t.status == IMP_STATUS_NOT_AVAILABLE && !fits)
        return 0;

    MakeQuad(imp, set);
    if (!imp->quad)
        return 0;
    if (t.status == IMP_STATUS_NOT_AVAILABLE && AllocRect(set, angle))
        RenderPicture(set, angle);
    // A picture whose material the renderer refused shows nothing.
    if (!t.mtl)
        return 0;
    // The texture transform was stored together with this material, so nothing is left to do.
    // Anyone who changes the quad's material elsewhere must also change quadMtl, or this shortcut
    // leaves the wrong picture.
    if (imp->quadMtl == t.mtl)
        return 1;
    GrModelSetMaterial(imp->quad, 0, t.mtl);
    imp->quadMtl = t.mtl;
    // The inset keeps linear filtering at the picture's edge from mixing in texels of the
    // neighbouring rectangle.
    float l = t.uv[0] + UV_INSET, top = t.uv[1] + UV_INSET, r = t.uv[2] - UV_INSET, b = t.uv[3] - UV_INSET;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
    // Maps the quad's 0..1 coordinates into the rectangle with v reversed. For a rectangle from
    // 0.125 to 0.25 in v, the inset edges are 0.131 and 0.244, so v = 0 becomes 0.869 and v = 1
    // becomes 0.756.
    const MathVec3 offset = {l, 1 - top, 0}, scale = {r - l, -(b - top), 1};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
    GrTransformScale(GR_TRANSFORM_TEXTURE, &scale);
    GrModelStoreTextureTransform(imp->quad, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    return 1;
}

// Sets the quad's world transform from the view's billboard rows, the impostor's position, its
// tilt and the scale. dir must be a unit vector in the ground plane. The current world transform
// is overwritten and not pushed.
void ImpostorPlace(unsigned impostorId, const float billboard[3][4], const float dir[2], float scale) {
    Impostor* imp = GetImpostor(impostorId);
    if (!imp)
        return;
    float rows[3][4];
    memcpy(rows, billboard, sizeof(rows));
    rows[0][3] = imp->position.x;
    rows[1][3] = imp->position.y;
    rows[2][3] = imp->position.z;
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    float first[4];
    memcpy(first, imp->tilt[0], sizeof(first));
    // tilt[0] describes the lean across the view, which appears mirrored from the opposite side,
    // so its angle is reversed for views towards +y.
    if (dir[1] > 0)
        first[1] = -first[1];
    float q[4], tilt[3][4];
    // The square of dir[1] is the blend weight: 0 for a view along x, 1 for a view along y and 0.5
    // at 45 degrees.
    MdlNlerp(imp->tilt[1], first, dir[1] * dir[1], q);
    const float none[3] = {0, 0, 0};
    MdlQuatRows(q, none, tilt);
    GrTransformMultiplyBasis(GR_TRANSFORM_WORLD, tilt[0], tilt[1], tilt[2]);
    if (scale != 1.0f)
        GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    TargetSet* set = GetSet(imp->targetId);
    if (set)
        MakeQuad(imp, set);
    if (imp->quad)
        GrModelStoreWorldTransform(imp->quad, 0);
}

// Splits the opacity between quad and model. With opacity 200 and a fade half done the quad gets
// 100 and the model's share is 100; both always add up to the opacity. ImpostorTest has to run
// first, since the initial transition of -1 is no valid share. Returns true once the quad has
// taken over completely.
bool ImpostorAlpha(unsigned impostorId, uint32_t opacity, uint32_t* modelShare) {
    Impostor* imp = GetImpostor(impostorId);
    if (!imp)
        return false;
    float share = (float)imp->transition / (float)IMPOSTOR_TRANSITION_FULL * (float)opacity;
    uint8_t q = (uint8_t)(uint32_t)share;
    if (modelShare)
        *modelShare = (uint32_t)((float)opacity - (float)q);
    if (q != imp->quadAlpha && imp->quad) {
        imp->quadAlpha = q;
        // White with the share in the top byte, so the quad's alpha changes and its colours don't.
        const uint32_t colour = 0x00FFFFFFu | (uint32_t)q << 24;
        GrModelSetSubmodelColor(imp->quad, 0, &colour);
    }
    return imp->transition >= (int32_t)IMPOSTOR_TRANSITION_FULL;
}

// Returns true when the quad stands in for the model and false when the model itself has to be
// drawn. During a cross-fade the quad is added to the list and the result is still false, so both
// appear. With a null list it only reports whether the quad is ready.
bool ImpostorDraw(CModel* m, TArray<HGrModel>* list, unsigned drawFlags) {
    if (!s_modelView.Count())
        return false;
    const ModelView& view = s_modelView[s_modelView.Count() - 1];
    float dir[2] = {m->m_position.x - view.eye.x, m->m_position.y - view.eye.y};
    float len = sqrtf(dir[0] * dir[0] + dir[1] * dir[1]);
    if (len > 0) {
        dir[0] /= len;
        dir[1] /= len;
    } else {
        // An eye directly above or below gives no ground direction; (0, 1) matches the substitute
        // that FlatForward uses in ImpostorTest.
        dir[0] = 0;
        dir[1] = 1;
    }
    bool ran = false;
    int ready = ImpostorTest(m->m_impostor, &view, m->m_drawDistanceSq, ModelGetClock(), drawFlags, &ran);
    // Drawn itself, the model takes back its whole opacity (it may hold
    // its share of an earlier cross-fade).
    if ((ran && ImpostorGetTransition(m->m_impostor) == 0) || ready != 1 ||
        (!(m->m_state2 & MODEL_STATE2_MTLS_READY) && !MdlMtlsReady(m))) {
        if (m->m_alpha != m->m_targetOpacity)
            MdlSetFade(m, m->m_targetOpacity, MODEL_FADE_ALPHA);
        return false;
    }
    if (!list)
        return true;
    Impostor* imp = GetImpostor(m->m_impostor);
    if (!imp || !imp->quad) {
        AssertFail("impostor", __FILE__, __LINE__);
        return false;
    }
    list->Add(imp->quad);
    ImpostorPlace(m->m_impostor, view.billboard, dir, m->m_scale);
    if (drawFlags & MODEL_DRAW_NO_IMPOSTOR_FADE) {
        // Without the cross-fade the quad shows at the model's own opacity.
        uint32_t share = 0;
        // ImpostorAlpha reads the transition from the record, so it is set to full for this one
        // call and then put back. The running fade of the normal draws is not disturbed.
        int32_t transition = imp->transition;
        imp->transition = IMPOSTOR_TRANSITION_FULL;
        ImpostorAlpha(m->m_impostor, m->m_targetOpacity, &share);
        imp->transition = transition;
        return true;
    }
    uint32_t share = 0;
    if (ImpostorAlpha(m->m_impostor, m->m_targetOpacity, &share))
        return true;
    // The model keeps what the quad doesn't take. A later draw without the quad restores the full
    // opacity in the branch above.
    MdlSetFade(m, share, MODEL_FADE_ALPHA);
    return false;
}

// Call it with the model clock that the draws used, because Reallocate compares it with each
// angle's lastClock. The device reset check runs at each call, the sheet housekeeping once per
// IMPOSTOR_UPDATE_PERIOD.
void ImpostorUpdate(uint32_t clock) {
    System& s = Sys();
    if (GrDeviceHasDefault()) {
        unsigned resets = GrDeviceGetResetCount(nullptr);
        if (resets != s.lastResetCount) {
            s.lastResetCount = resets;
            if (!RenderTargetsSupported()) {
                ModelImpostorsReset();
            } else {
                if (s.freeSheets.empty() && s.fullSheets.empty() && s.enabled)
                    CreateSheets(IMPOSTOR_SHEET_COUNT, IMPOSTOR_SHEET_SIZE, IMPOSTOR_SHEET_SIZE);
                for (size_t i = 1; i < s.sets.size(); ++i) {
                    TargetSet* set = s.sets[i].get();
                    if (!set->count)
                        continue;
                    for (unsigned k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
                        // READY angles keep their rectangle and are drawn into it again. The old
                        // material has to go first, since RenderPicture doesn't replace an
                        // existing one.
                        AngleTarget& t = set->targets[k];
                        if (t.status != IMP_STATUS_READY)
                            continue;
                        // Quads keep their own reference until the new
                        // material replaces it.
                        for (auto& imp : s.impostors)
                            if (imp->live && imp->targetId == set->index && imp->quad && imp->quadMtl == t.mtl &&
                                s_dummyMtl) {
                                GrModelSetAllMaterials(imp->quad, s_dummyMtl);
                                imp->quadMtl = s_dummyMtl;
                            }
                        HandleCloseSafe(t.mtl);
                        t.mtl = nullptr;
                        RenderPicture(set, k);
                    }
                }
            }
        }
    }

    if (!ClockAfter(clock, s.lastUpdate, IMPOSTOR_UPDATE_PERIOD))
        return;
    s.lastUpdate = clock;
    s.renderedSinceUpdate = 0;
    if (!s.changed)
        return;
    SheetsFreeToFull();
    SheetsFullToFree();
    // While even one smallest cell still fits, no picture is taken away. Reallocation starts only
    // when the sheets are full down to 32 x 32.
    if (AnySheetFits(32, 32)) {
        s.changed = false;
        return;
    }
    Reallocate(clock);
    s.changed = false;
}

bool ImpostorGetInfo(unsigned impostorId, ImpostorInfo* info) {
    System& s = Sys();
    // Unlike GetImpostor this doesn't assert, so a caller may ask about an id that is no longer in
    // use.
    if (!info || !impostorId || impostorId >= s.impostors.size() || !s.impostors[impostorId]->live)
        return false;
    const Impostor* imp = s.impostors[impostorId].get();
    const TargetSet* set = s.sets[imp->targetId].get();
    *info = ImpostorInfo();
    info->targetId = imp->targetId;
    info->octant = set->octant;
    info->cellWidth = set->targets[0].cellWidth;
    info->cellHeight = set->targets[0].cellHeight;
    for (const AngleTarget& t : set->targets)
        info->readyAngles += t.status == IMP_STATUS_READY;
    info->transition = imp->transition;
    info->quad = imp->quad;
    info->quadAlpha = imp->quadAlpha;
    return true;
}

unsigned ImpostorGetPictureCount() {
    return s_perfCounts[IMP_COUNTER_TARGETS];
}

unsigned ImpostorGetRenderCount() {
    // Counts renderings, including repeated ones after a reset, and is not cleared by
    // ModelImpostorsReset.
    return Sys().renderedTotal;
}

void ModelImpostorsRestore() {
    ModelImpostorsRestoreSheets(IMPOSTOR_SHEET_COUNT);
}

void ModelImpostorsRestoreSheets(unsigned count) {
    CreateSheets(count, IMPOSTOR_SHEET_SIZE, IMPOSTOR_SHEET_SIZE);
    // Records the current reset count, so the next ImpostorUpdate doesn't take earlier resets for
    // a new one and redraw everything.
    if (GrDeviceHasDefault())
        Sys().lastResetCount = GrDeviceGetResetCount(nullptr);
    // Impostors made before the sheets get their quads now.
    System& s = Sys();
    if (s.enabled && s_dummyMtl)
        for (auto& imp : s.impostors)
            if (imp->live && imp->targetId)
                MakeQuad(imp.get(), s.sets[imp->targetId].get());
}

// Gives up all device objects but keeps the impostors, sets and ids. Models can go on using their
// ids: without sheets ImpostorTest returns 0 and they are drawn as themselves, until
// ModelImpostorsRestore makes sheets and quads again.
void ModelImpostorsReset() {
    System& s = Sys();
    for (auto& imp : s.impostors) {
        HandleCloseSafe(imp->quad);
        imp->quad = nullptr;
        imp->quadMtl = nullptr;
    }
    for (size_t i = 1; i < s.sets.size(); ++i) {
        TargetSet* set = s.sets[i].get();
        for (AngleTarget& t : set->targets) {
            HandleCloseSafe(t.mtl);
            HandleCloseSafe(t.renderTarget);
            t.mtl = nullptr;
            t.renderTarget = nullptr;
            t.status = IMP_STATUS_NOT_AVAILABLE;
            t.uses = 0;
        }
    }
    for (HGrTextureSheet sheet : s.freeSheets)
        HandleClose(sheet);
    for (HGrTextureSheet sheet : s.fullSheets)
        HandleClose(sheet);
    s.freeSheets.clear();
    s.fullSheets.clear();
    HandleCloseSafe(s_dummyMtl);
    s_dummyMtl = nullptr;
    // The rectangles were closed directly above and not through ReleaseRect, so the counters are
    // cleared here in one go.
    memset(s_perfCounts, 0, sizeof(s_perfCounts));
    s.enabled = false;
    s.changed = false;
}

const uint8_t* ImpostorPictureMaterialData(unsigned* bytes) {
    // The data is built once and not changed afterwards, so the returned pointer stays valid; the
    // caller must not free it.
    const TArray<uint8_t>& data = PictureMaterialData();
    *bytes = data.Count();
    return data.Ptr();
}

bool ModelImpostorsEnabled() {
    return Sys().enabled;
}

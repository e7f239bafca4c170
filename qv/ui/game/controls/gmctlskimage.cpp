// Skill icon control.
//
// Class resources.  The first frame of the procedure (frame message 5)
// makes what every icon shares: a user of the icon cache, the grey fallback
// texture of the desaturated material, the frame-border atlas, the empty
// icon with its two materials, and twelve quads, one per border cell.  The
// last frame's end (message 6) releases them.  The cache itself is
// counted separately (SkillImageAddRef / SkillImageRelease): the Game frame
// holds it for the session, so icons stay loaded between windows.
//
// Per control.  The control holds one cache reference for its skill's icon
// file while it shows the skill; it takes a texture handle only while it
// builds its material.  Material and model are built lazily, at the first
// content update of layer 5 (or a model request), and are dropped, not
// rebuilt, when the skill or the desaturation changes.  Until the icon's
// file is in the archive a loading indicator (child 7) covers it; the
// renderer fills the texture in when the file arrives.
//
// Materials.  Two material files made in memory from the program's own
// description: a ps_1_1 technique (gmctlskimage.psh) and, for devices
// without pixel shaders, a fixed-function layer description ("GRSN") that
// lays the border over the model-coloured icon; the desaturated one moves
// the icon towards the grey of the third texture there (3/4 of the way),
// the nearest a texture stage comes to the luminance mix of its program.
//
// Overlays.  Children 0-14 (gmctlskimageeffect.cpp) are made and destroyed
// by the control messages; which state overlay shows and whether the idle
// overlay (child 11) exists is decided in one place, after every change of
// children 1, 4, 9, 12 and of the requirement overlay's failure flag.
//
// Requirements.  With style 0x2000 the control checks the skill's target
// requirement (for the controlled character and the current target) and
// its weapon requirement (the agent's equipped item) and marks the icon
// when one fails; it follows the UI messages that can change either.
#include "qv/ui/game/controls/gmctlskimage.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framelayout.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskillcapture.h"
#include "qv/ui/game/controls/gmctlskimageeffect.h"
#include "qv/ui/game/controls/gmctlskimageps.h"
#include "qv/ui/game/controls/gmctltexcache.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/uigame.h"

namespace {

// Cells of 56 in an atlas of 256 give four columns, and the table below uses three rows, which
// makes the twelve geosets. The two vertex format codes go with the vertex arrays further down:
// SKILL_IMAGE_FVF with seven floats a vertex, SKILL_IMAGE_QUAD_FVF with five. Format and array
// must change together.
enum : unsigned {
    SKILL_IMAGE_GEOSETS = 12,
    SKILL_IMAGE_GEOSET_PLAIN = 8,
    SKILL_IMAGE_FRAMES_FILE = 265492,
    SKILL_IMAGE_EMPTY_FILE = 265559,
    SKILL_IMAGE_FRAMES_TEXTURE_FLAGS = 0x10,
    SKILL_IMAGE_MATERIAL_FLAGS = 994,
    SKILL_IMAGE_MODEL_FLAGS = 6,
    SKILL_IMAGE_FVF = 0x301,
    SKILL_IMAGE_QUAD_FVF = 0x101,
    SKILL_IMAGE_CELL = 56,
    SKILL_IMAGE_ATLAS = 256,
    SKILL_IMAGE_TRIM_LIMIT = 100,
    SKILL_IMAGE_CAPS_METRIC = 19,
    SKILL_IMAGE_CAPS_CONVERT_OFF = 0x8000,
    SKILL_IMAGE_CAPS_CONVERT_BLOCK = 0x200,
    SKILL_IMAGE_CONVERT_FORMAT = 15,        // DXT1
    SKILL_IMAGE_CONVERT_SIZE = 64,
    SKILL_IMAGE_KEY_STYLE = 0x100,
    SKILL_IMAGE_CHILD_STYLE = 0x80,
    // The content layer as a mask bit, used both to test the layer mask of a content update and to
    // invalidate that layer.
    SKILL_IMAGE_LAYER_BIT = 1u << GM_CTL_SKILL_IMAGE_CONTENT_LAYER,
};

// Grey 0x40 with alpha 0xC0, about 0.75. In the layer description that alpha is the blend weight:
// a white icon texel of 255 becomes about 0.75 x 64 + 0.25 x 255 = 111.
const uint32_t SKILL_IMAGE_FALLBACK_COLOR = 0xC0404040u;

// UI messages that can change a requirement.
enum : unsigned {
    // These ids are all at or above 0x10000000, which is the range the frame procedure tests
    // before it compares a message with the list.
    SKILL_IMAGE_UI_VIEW_FLAGS = 0x10000009,
    SKILL_IMAGE_UI_VIEW_STATE = 0x1000000A,
    SKILL_IMAGE_UI_TARGET = 0x10000020,
    SKILL_IMAGE_UI_INVENTORY_A = 0x100000ED,
    SKILL_IMAGE_UI_INVENTORY_B = 0x100000F0,
};

// Border cells of the atlas, by geoset.
const unsigned SKILL_IMAGE_CELLS[SKILL_IMAGE_GEOSETS][2] = {
    {0, 56},  {56, 56},  {112, 56}, {168, 56}, {0, 112},  {56, 112},
    {112, 0}, {168, 0},  {0, 0},    {56, 0},   {112, 112}, {168, 112},
};

// Value-initialised at creation, so a new control has no skill, no agent and no handles. The model
// is built from the material, so code that changes the look drops both.
struct SkillImageState {
    unsigned m_frameId;
    bool desaturated;
    HGrMaterial material;
    HGrModel model;
    uint32_t skillId;
    // Nonzero only while this control holds a cache reference for that file. SkillImageSetSkill
    // and the destroy message rely on it to release once per reference taken.
    uint32_t m_skillIconFileId;
    // What the owner asked for, not what is visible: the idle child exists only if this is set and
    // no state overlay or failed requirement stands in its way.
    bool idleOverlay;
    // 0 means no agent, and then neither requirement is checked.
    uint32_t agentId;
};

// The cache lives as long as its count is above zero. Code in this file tests the pointer before
// using it, since there may be none.
UiTextureCache* s_iconTextureCache;
unsigned s_iconTextureCacheReferenceCount;
HGrTexture sm_desaturationFallbackTexture;
HGrTexture sm_framesTexture;
// Remembers that the class took a cache reference for the empty icon, so that the class end gives
// back just what was taken.
bool s_emptyIconHeld;
// Shared by the controls without a skill. Each control takes a duplicate handle, so it can close
// its own without ending the shared one.
HGrMaterial sm_emptySkillMaterial;
HGrMaterial sm_emptySkillDesaturatedMaterial;
HGrGeoset sm_iconGeosets[SKILL_IMAGE_GEOSETS];
// The two material files are built on first use and then kept; an empty array means not built yet.
// They do not depend on a skill, since the textures are supplied when the material is created.
TArray<uint8_t> s_plainMaterialFile;
TArray<uint8_t> s_desaturatedMaterialFile;

// ---- material files ----

enum : uint32_t {
    // The render state, blend, sampler state, address and filter numbers are those of Direct3D 9.
    // The state numbers also serve as bit positions in the masks written below.
    SKILL_IMAGE_RS_SRCBLEND = 19,
    SKILL_IMAGE_RS_DESTBLEND = 20,
    SKILL_IMAGE_RS_ALPHABLENDENABLE = 27,
    SKILL_IMAGE_BLEND_SRCALPHA = 5,
    SKILL_IMAGE_BLEND_INVSRCALPHA = 6,
    SKILL_IMAGE_SAMP_ADDRESSU = 1,
    SKILL_IMAGE_SAMP_ADDRESSV = 2,
    SKILL_IMAGE_SAMP_MAGFILTER = 5,
    SKILL_IMAGE_SAMP_MINFILTER = 6,
    SKILL_IMAGE_ADDRESS_CLAMP = 3,
    SKILL_IMAGE_FILTER_LINEAR = 2,
    SKILL_IMAGE_GRMT_TRANSLUCENT = 0x80,
    SKILL_IMAGE_SORT_CODE = 4,
    // Layer ops and file layer flags of the fixed-function description.
    SKILL_IMAGE_OP_LOAD = 0,                // the icon, written as it is
    // A later layer laid over the result so far by its texture's alpha:
    // file code 6, which reads as layer op 7 (code 7 is op 8, the reverse
    // blend that weights the result so far by the texture's alpha).
    SKILL_IMAGE_OP_BLEND = 6,
    SKILL_IMAGE_FILE_CLAMP = 0xC0,          // clamp u and v
};

// "ZMAT": GRMT, GRSN (layers: the icon as it is, for
// the desaturated file the grey fallback blended over it by its alpha,
// then the border by its alpha) and DX9S (one sampler per texture, the
// pixel program, one technique of one pass blending by source alpha; the
// vertex program is generated).
void SkillImageBuildMaterial(bool desaturated, TArray<uint8_t>* out) {
    // The desaturated variant adds the grey texture as number 2; icon and border keep the numbers
    // 0 and 1 in both.
    const unsigned textures = desaturated ? 3 : 2;
    GrMatWriter w(out);
    w.Tag("ZMAT");
    w.U32(ZMAT_VERSION);

    size_t grmt = w.Tag("GRMT");
    w.U32(0);
    w.U8(2);                                    // two coordinate sets
    w.U8((uint8_t)textures);
    w.U8(0);
    w.U8(SKILL_IMAGE_SORT_CODE);
    w.U16(SKILL_IMAGE_GRMT_TRANSLUCENT);
    w.U16(0);
    // Four equal masks with one bit per texture: 3 for the plain file, 7 for the desaturated one.
    for (int i = 0; i < 4; ++i)
        w.U32((1u << textures) - 1);
    w.Close(grmt);

    // Layer i: op, coordinate set, transform, file flags, texture.
    const uint32_t plainLayers[2][5] = {
        {SKILL_IMAGE_OP_LOAD, 0, 0xFFFFFFFFu, SKILL_IMAGE_FILE_CLAMP, 0},
        {SKILL_IMAGE_OP_BLEND, 1, 0xFFFFFFFFu, SKILL_IMAGE_FILE_CLAMP, 1},
    };
    // The grey (texture 2) is laid over the icon before the border (texture 1). The other way
    // round, the border would be greyed as well.
    const uint32_t greyLayers[3][5] = {
        {SKILL_IMAGE_OP_LOAD, 0, 0xFFFFFFFFu, SKILL_IMAGE_FILE_CLAMP, 0},
        {SKILL_IMAGE_OP_BLEND, 0, 0xFFFFFFFFu, SKILL_IMAGE_FILE_CLAMP, 2},
        {SKILL_IMAGE_OP_BLEND, 1, 0xFFFFFFFFu, SKILL_IMAGE_FILE_CLAMP, 1},
    };
    const unsigned layerCount = textures;
    size_t grsn = w.Tag("GRSN");
    w.U32(0);
    w.U32(layerCount);
    size_t fields[5];
    // Five offsets are reserved, one for each column of the layer tables.
    for (size_t& f : fields)
        f = w.U32(0);
    // The tables are written column by column, not layer by layer: first all ops, then all
    // coordinate sets and so on. For the desaturated file the op array is 0, 6, 6 and the texture
    // array 0, 2, 1.
    for (unsigned field = 0; field < 5; ++field) {
        w.Point(fields[field], w.Pos());
        for (unsigned layer = 0; layer < layerCount; ++layer)
            w.U32(desaturated ? greyLayers[layer][field] : plainLayers[layer][field]);
    }
    w.Close(grsn);

    size_t chunk = w.Tag("DX9S");
    w.U32(0);
    w.U32(2);                                   // samplers: icon, border
    size_t samplerTable = w.U32(0);
    w.U32(1);
    size_t shaderTable = w.U32(0);
    w.U32(1);
    size_t techniqueTable = w.U32(0);

    w.Point(samplerTable, w.Pos());
    // Two offset slots, one per sampler; the loop points each at its own block.
    size_t samplerEntries = w.Pos();
    w.U32(0);
    w.U32(0);
    for (unsigned i = 0; i < 2; ++i) {
        w.Point(samplerEntries + 4 * i, w.U32(i));
        // Five words follow in the block: one mask and four values.
        w.U32(5);
        size_t block = w.U32(0);
        // Bits 1, 2, 5 and 6 give the mask 0x66. The values after it stand in ascending bit order:
        // address u, address v, magnify, minify. A state added to the mask needs its value at the
        // matching place.
        w.Point(block, w.U32(1u << SKILL_IMAGE_SAMP_ADDRESSU | 1u << SKILL_IMAGE_SAMP_ADDRESSV |
                             1u << SKILL_IMAGE_SAMP_MAGFILTER | 1u << SKILL_IMAGE_SAMP_MINFILTER));
        w.U32(SKILL_IMAGE_ADDRESS_CLAMP);
        w.U32(SKILL_IMAGE_ADDRESS_CLAMP);
        w.U32(SKILL_IMAGE_FILTER_LINEAR);
        w.U32(SKILL_IMAGE_FILTER_LINEAR);
    }

    w.Point(shaderTable, w.Pos());
    size_t shaderEntry = w.U32(0);
    // The model colour is the single constant bound for the pixel program, and both variants use
    // the same binding.
    static const GrMatBinding s_pixelConstants[] = {{"grModelColor", 0, 1}};
    if (desaturated)
        GrMatWriteShaderBindings(w, shaderEntry, s_psSkillIconDesaturated, s_psSkillIconDesaturated_TOKENS,
                                 s_pixelConstants, 1);
    else
        GrMatWriteShaderBindings(w, shaderEntry, s_psSkillIcon, s_psSkillIcon_TOKENS, s_pixelConstants, 1);

    // GrMatWriteTechnique hands back where the offset of the pass belongs; it is filled in as soon
    // as the PASS tag has been written.
    size_t passEntry;
    GrMatWriteTechnique(w, techniqueTable, "medium", 1, &passEntry);
    size_t pass = w.Tag("PASS");
    w.Point(passEntry, pass);
    w.U32(0);
    w.U32(5);                                   // two masks and three values
    size_t statesField = w.U32(0);
    w.U32(2);
    size_t samplersField = w.U32(0);
    w.U32(0);                                   // pixel program 0
    w.U32(1);                                   // no vertex program: generated
    w.U32(2);
    size_t coordsField = w.U32(0);
    size_t transformsField = w.U32(0);
    w.U32(0);
    w.U32(0);
    // States 19, 20 and 27 all fit the first mask word, so the second is 0. Their values follow in
    // ascending state order: source blend 5, destination blend 6, blending enabled 1.
    w.Point(statesField, w.U32(1u << SKILL_IMAGE_RS_SRCBLEND | 1u << SKILL_IMAGE_RS_DESTBLEND |
                               1u << SKILL_IMAGE_RS_ALPHABLENDENABLE));
    w.U32(0);
    w.U32(SKILL_IMAGE_BLEND_SRCALPHA);
    w.U32(SKILL_IMAGE_BLEND_INVSRCALPHA);
    w.U32(1);
    // The pass uses samplers 0 and 1, in the order in which they were written above.
    w.Point(samplersField, w.U32(0));
    w.U32(1);
    w.Point(coordsField, w.U32(0));             // set 0 for the icon, set 1 for the border
    w.U32(1);
    // The same value as in the transform column of the layer tables, once for each of the two
    // coordinate sets.
    w.Point(transformsField, w.U32(0xFFFFFFFFu));
    w.U32(0xFFFFFFFFu);
    w.Close(chunk);
}

// Returns a reference to the class-wide array, building it when it is still empty. Callers must
// not keep a changed copy in step with it; the array is the one source for both material creation
// and the public getter.
const TArray<uint8_t>& SkillImageMaterialFile(bool desaturated) {
    TArray<uint8_t>& file = desaturated ? s_desaturatedMaterialFile : s_plainMaterialFile;
    if (!file.Count())
        SkillImageBuildMaterial(desaturated, &file);
    return file;
}

// The array order must match the texture numbers in the file: icon 0, border 1, grey 2. The plain
// material passes a count of 2, which leaves the grey out. The icon may be null when there is no
// cache to take it from.
HGrMaterial SkillImageCreateMaterial(HGrTexture icon, bool desaturated) {
    const TArray<uint8_t>& file = SkillImageMaterialFile(desaturated);
    const HGrTexture textures[3] = {icon, sm_framesTexture, sm_desaturationFallbackTexture};
    return GrMaterialCreateFromData(file.Count(), file.Ptr(), desaturated ? 3 : 2, textures, 0, nullptr,
                                    SKILL_IMAGE_MATERIAL_FLAGS);
}

// ---- geosets ----

HGrGeoset SkillImageBuildGeoset(unsigned index) {
    const float x = (float)SKILL_IMAGE_CELLS[index][0], y = (float)SKILL_IMAGE_CELLS[index][1];
    const float atlas = (float)SKILL_IMAGE_ATLAS, cell = (float)SKILL_IMAGE_CELL, half = 1.0f / 512.0f;
    // Moving in by half a texel of the 256 atlas keeps linear filtering from picking up the
    // neighbouring cell. For cell 1 at x = 56, u runs from 56/256 + 1/512 = 0.2207 to 112/256 -
    // 1/512 = 0.4355.
    const float u0 = x / atlas + half, u1 = (x + cell) / atlas - half;
    const float vBottom = (y + cell) / atlas - half, vTop = y / atlas + half;
    // The icon is cropped by a sixteenth on each side. Of a 64 x 64 icon this leaves 56 x 56
    // texels, the size of a border cell.
    const float lo = 1.0f / 16.0f, hi = 15.0f / 16.0f;
    // Position, icon (u, v), border (u, v); corners (0,0), (1,0), (0,1), (1,1).
    float vertices[4][7] = {
        {0.0f, 0.0f, 0.0f, lo, hi, u0, vBottom},
        {1.0f, 0.0f, 0.0f, hi, hi, u1, vBottom},
        {0.0f, 1.0f, 0.0f, lo, lo, u0, vTop},
        {1.0f, 1.0f, 0.0f, hi, lo, u1, vTop},
    };
    // Two triangles that share the edge between corners 1 and 2, both wound the same way.
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    return GrGeosetCreate(4, SKILL_IMAGE_FVF, vertices, 6, indices, 0);
}

// ---- skill rules ----

bool SkillImageHasSkill(uint32_t skillId) {
    return skillId != 0 && skillId < SKILLS;
}

// Combo byte: game data byte 0 (byte 48 of the record); weapon mask: game
// data word 9; target-requirement bits: the low five bits of the first
// further flag word.
unsigned SkillImageComboByte(const ConstSkill* s) {
    return s->dataBytes[0];
}

uint32_t SkillImageWeaponMask(const ConstSkill* s) {
    return s->data3;
}

uint32_t SkillImageTargetBits(const ConstSkill* s) {
    return s->flagWords[0] & 0x1F;
}

// ---- overlay children ----

struct SkillImageChildDesc {
    FRAMEPROC proc;
    int layer;
    unsigned style;
};

// The children have the layers 0 to 14, each used once, so their stacking does not depend on the
// order of creation. The key label alone has another style. The default branch serves child 14,
// and would also serve any id without a case of its own.
SkillImageChildDesc SkillImageChild(unsigned child) {
    switch (child) {
        case GM_CTL_SKILL_IMAGE_CHILD_CORNER: return {SkillOverlayCornerProc, 8, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE: return {SkillOverlayAdrenalineProc, 3, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_CAPTURE: return {GmCtlSkillCaptureProc, 14, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_DURATION: return {SkillOverlayDurationProc, 2, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_TINT: return {SkillOverlayTintProc, 11, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5: return {SkillOverlay5Proc, 12, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_KEY: return {SkillOverlayKeyProc, 10, SKILL_IMAGE_KEY_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_LOADING: return {SkillOverlayLoadingProc, 0, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_8: return {SkillOverlay8Proc, 13, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_ANIMATED: return {SkillOverlayAnimatedProc, 6, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_CORNER_B: return {SkillOverlayCornerBProc, 9, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_IDLE: return {SkillOverlayIdleProc, 7, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_RECHARGE: return {SkillOverlayClockProc, 4, SKILL_IMAGE_CHILD_STYLE};
        case GM_CTL_SKILL_IMAGE_CHILD_REQUIREMENTS: return {SkillOverlayRequirementsProc, 1, SKILL_IMAGE_CHILD_STYLE};
        default: return {SkillOverlay14Proc, 5, SKILL_IMAGE_CHILD_STYLE};
    }
}

unsigned SkillImageGetChild(const SkillImageState* s, unsigned child) {
    return FrameGetChild(s->m_frameId, child);
}

// Safe to call repeatedly: an existing child is returned as it is, and createParam is then
// ignored. Callers that must know whether the child is new look it up first. Returns 0 when the
// frame could not be created.
unsigned SkillImageCreateChild(SkillImageState* s, unsigned child, void* createParam = nullptr) {
    if (unsigned existing = SkillImageGetChild(s, child))
        return existing;
    const SkillImageChildDesc desc = SkillImageChild(child);
    const unsigned id = FrameCreate(s->m_frameId, desc.style, child, desc.proc, createParam, nullptr);
    if (!id)
        return 0;
    FrameSetLayer(id, desc.layer);
    FrameSetMouseFlags(id, 0, ~0u);
    return id;
}

// True when the child was there.
bool SkillImageDestroyChild(SkillImageState* s, unsigned child) {
    if (unsigned id = SkillImageGetChild(s, child)) {
        FrameDestroy(id);
        return true;
    }
    return false;
}

// An id of 0 is a child that does not exist and is skipped, so callers need not test.
void SkillImageSetShown(unsigned frameId, bool shown) {
    if (frameId)
        FrameShow(frameId, shown ? 1 : 0);
}

// Which state overlay shows, and whether the idle overlay exists.
void SkillImageUpdateIdleOverlay(SkillImageState* s) {
    const unsigned tint = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_TINT);
    const unsigned clock = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_RECHARGE);
    const unsigned animated = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_ANIMATED);
    const unsigned adrenaline = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE);
    SkillImageSetShown(tint, true);
    SkillImageSetShown(clock, !tint);
    SkillImageSetShown(animated, !tint && !clock);
    const bool adrenalineShown = adrenaline && !tint && !animated;
    SkillImageSetShown(adrenaline, adrenalineShown);
    // Existence is enough for the first three, because one of them is hidden only when a stronger
    // one shows.
    bool state = tint || clock || animated || adrenalineShown;
    if (!state)
        if (unsigned requirements = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_REQUIREMENTS)) {
            // The overlay answers through the pointer. Starting at 0 makes a message that is not
            // answered count as no failure.
            uint32_t failed = 0;
            FrameSendMessage(requirements, SKILL_OVERLAY_MSG_GET_FAILED, 0, (uintptr_t)&failed);
            state = failed != 0;
        }
    // Both calls do nothing when the child is already in the wanted state, so repeating the update
    // is harmless.
    if (s->idleOverlay && !state)
        SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_IDLE);
    else
        SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_IDLE);
}

// ---- requirements ----

void SkillImageGetTargetRequirement(const SkillImageState* s, unsigned* required, bool* failed) {
    *required = SKILL_LINK_NONE;
    *failed = false;
    if (!s->agentId || s->agentId != CharCliGetControlledAgent() || !SkillImageHasSkill(s->skillId))
        return;
    const uint32_t bits = SkillImageTargetBits(ConstSkillGet(s->skillId));
    if (!bits)
        return;
    uint32_t satisfied = 0;
    const unsigned target = AgentViewGetTarget();
    // Without a target, 7 is used, which is neither 2 nor 3. No bit is then satisfied and any
    // target requirement fails.
    const unsigned allegiance = target ? AgentViewGetAllegiance(target) : 7;
    if (allegiance == 2 || allegiance == 3) {
        const unsigned state = AgentViewGetCharStateByte(target);
        const uint32_t flags = AgentViewGetFlags(target);
        // The state holds one value, so at most one of the three low bits is set; the flag bits
        // add to it independently. With required bits 0x2 and state 1, satisfied is 0x2 and the
        // requirement holds.
        if (state == 3)
            satisfied |= 0x1;
        if (state == 1)
            satisfied |= 0x2;
        if (state == 2)
            satisfied |= 0x4;
        if (flags & 0x80)
            satisfied |= 0x8;
        if (flags & 0x800)
            satisfied |= 0x10;
    }
    *required = SkillImageRequiredLink(bits, satisfied, failed);
}

// Unlike the target check, this works for any agent, not just the controlled one, since it looks
// at that agent's own equipment.
void SkillImageGetWeaponRequirement(const SkillImageState* s, unsigned* weaponType, bool* failed) {
    *weaponType = SKILL_WEAPON_TYPE_NONE;
    *failed = false;
    if (!s->agentId || !SkillImageHasSkill(s->skillId))
        return;
    const uint32_t mask = SkillImageWeaponMask(ConstSkillGet(s->skillId));
    if (!mask)
        return;
    *weaponType = SkillImageWeaponType(mask);
    // An observer still gets the weapon type, but the requirement is not tested and so does not
    // count as failed. The same goes for a mask that maps to no type.
    if (*weaponType == SKILL_WEAPON_TYPE_NONE || MissionCliIsObserver())
        return;
    // With no inventory or nothing equipped the item stays 0, its bit is 0, and the requirement
    // fails. An item type without a weapon bit has the same result.
    unsigned item = 0;
    if (const unsigned inventory = GmItemGetAgentInventory(s->agentId)) {
        unsigned shown = 0;
        item = ItemCliGetEquippedItem(inventory, 0, &shown);
    }
    const uint32_t bit = item ? SkillImageWeaponBitOfItemType(ItemCliGetData(item).type) : 0;
    *failed = !(mask & bit);
}

// Collects the provided link and both requirements into one message for the overlay, and creates
// or destroys that overlay to match. Call it whenever skill, agent, target or equipment may have
// changed.
void SkillImageUpdateRequirements(SkillImageState* s, unsigned styles) {
    SkillOverlayRequirements msg = {SkillImageGetProvidedLink(s->skillId), SKILL_LINK_NONE, SKILL_WEAPON_TYPE_NONE,
                                    0};
    unsigned required = SKILL_LINK_NONE, weapon = SKILL_WEAPON_TYPE_NONE;
    bool targetFailed = false, weaponFailed = false;
    SkillImageGetTargetRequirement(s, &required, &targetFailed);
    SkillImageGetWeaponRequirement(s, &weapon, &weaponFailed);
    // With the warning style a requirement is passed on only when it fails, together with the
    // failure flag. Without it the required link is passed on whether met or not, and the weapon
    // is left out.
    if (styles & GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS) {
        msg.required = targetFailed ? required : SKILL_LINK_NONE;
        msg.weaponType = weaponFailed ? weapon : SKILL_WEAPON_TYPE_NONE;
        msg.failed = (targetFailed || weaponFailed) ? 1 : 0;
    } else {
        msg.required = required;
    }
    if (msg.provided == SKILL_LINK_NONE && msg.required == SKILL_LINK_NONE &&
        msg.weaponType == SKILL_WEAPON_TYPE_NONE) {
        // The overlay's failure flag goes with it, and that flag may have been what kept the idle
        // overlay away, so the idle rule runs again.
        if (SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_REQUIREMENTS))
            SkillImageUpdateIdleOverlay(s);
        return;
    }
    const unsigned child = SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_REQUIREMENTS);
    if (!child)
        return;
    // The overlay reports through this word whether the idle rule needs to run; if it stays 0 the
    // update is skipped.
    uint32_t changed = 0;
    FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_REQUIREMENTS, (uintptr_t)&msg, (uintptr_t)&changed);
    if (changed)
        SkillImageUpdateIdleOverlay(s);
}

// ---- material and model ----

void SkillImageDropModel(SkillImageState* s) {
    if (s->model) {
        HandleClose(s->model);
        s->model = nullptr;
    }
}

void SkillImageDropMaterial(SkillImageState* s) {
    if (s->material) {
        HandleClose(s->material);
        s->material = nullptr;
    }
}

// Creates only what is missing, so it can be called before each use. On failure the model stays
// null, and callers must test for that. The material comes first, because the model is created
// from it.
void SkillImageBuild(SkillImageState* s, unsigned styles) {
    if (!s->material) {
        if (SkillImageHasSkill(s->skillId)) {
            // A skill without a held icon file cannot be built; material and model are left null.
            if (!s->m_skillIconFileId) {
                AssertFail("m_skillIconFileId", __FILE__, __LINE__);
                return;
            }
            HGrTexture icon = nullptr;
            if (s_iconTextureCache)
                TextureCacheAcquire(s_iconTextureCache, s->m_skillIconFileId, &icon);
            s->material = SkillImageCreateMaterial(icon, s->desaturated);
            if (icon)
                HandleClose(icon);
        } else {
            HGrMaterial shared = s->desaturated ? sm_emptySkillDesaturatedMaterial : sm_emptySkillMaterial;
            // Duplicated so that SkillImageDropMaterial can close this handle like one the control
            // created itself.
            s->material = shared ? (HGrMaterial)HandleDuplicate(shared) : nullptr;
        }
    }
    if (!s->model && s->material) {
        // Border and elite mark are chosen here, by picking the geoset; the material is the same
        // for all borders.
        const unsigned geoset = SkillImageGetGeoset(s->skillId, styles);
        if (!sm_iconGeosets[geoset])
            return;
        const void* geometry = sm_iconGeosets[geoset];
        s->model = GrModelCreate(1, &geometry, &s->material, nullptr, nullptr);
        if (s->model)
            GrModelSetFlags(s->model, SKILL_IMAGE_MODEL_FLAGS);
    }
}

// Answers a content update: builds what is missing, sizes the model and hands it to the frame for
// the content layer.
void SkillImageDraw(SkillImageState* s, const FrameContentRecord* record, unsigned styles) {
    SkillImageBuild(s, styles);
    if (s->model) {
        // The square spans 0 to 1, so scaling by width and height fills the control. The scaled
        // transform is stored in the model, and the push and pop keep it from affecting later
        // drawing.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        const MathVec3 scale = {record->width, record->height, 1.0f};
        GrTransformScale(GR_TRANSFORM_WORLD, &scale);
        GrModelStoreWorldTransform(s->model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        FrameSetContentModels(s->m_frameId, 1, &s->model, GM_CTL_SKILL_IMAGE_CONTENT_LAYER);
    }
    // The indicator is added while the archive lacks the file. The file id itself is passed as the
    // create parameter, cast to a pointer, not the address of one.
    if (s->m_skillIconFileId && !ArchiveFileExists(nullptr, s->m_skillIconFileId, 0) &&
        !SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_LOADING))
        SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_LOADING, (void*)(uintptr_t)s->m_skillIconFileId);
}

// Swaps the skill and everything that depends on it: model, material, cache reference, loading
// indicator, duration colour and requirements.
void SkillImageSetSkill(SkillImageState* s, unsigned styles, uint32_t skillId) {
    if (skillId >= SKILLS) {
        // Skill ids reach the icons from server records (bars, effects,
        // lists): one past the table shows no skill.
        LogMsg(LOG_SEVERITY_NOTE, "SkillImage: skill %u is not a skill (at most %u), shown as none", skillId,
               (unsigned)SKILLS - 1);
        skillId = 0;
    }
    // Setting the same skill again costs nothing. An id out of range was turned into 0 above, so
    // repeating one of those ends here too.
    if (skillId == s->skillId)
        return;
    s->skillId = skillId;
    SkillImageDropModel(s);
    SkillImageDropMaterial(s);
    // Nothing is built here. The invalidated layer brings a content update, and that creates
    // material and model for the new skill.
    FrameInvalidateLayers(s->m_frameId, SKILL_IMAGE_LAYER_BIT);
    // The indicator was created for the old file; the next draw adds a new one if the new file is
    // missing as well.
    SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_LOADING);
    if (s->m_skillIconFileId) {
        if (s_iconTextureCache)
            TextureCacheRelease(s_iconTextureCache, s->m_skillIconFileId);
        s->m_skillIconFileId = 0;
    }
    if (SkillImageHasSkill(skillId)) {
        // The id is kept only if a reference is taken for it. Without a cache it goes back to 0,
        // so that no release happens later without a matching add.
        s->m_skillIconFileId = UiSkillGetArtFileId(skillId);
        if (s->m_skillIconFileId && s_iconTextureCache)
            TextureCacheAddRef(s_iconTextureCache, s->m_skillIconFileId, nullptr);
        else
            s->m_skillIconFileId = 0;
    }
    // The duration overlay is coloured by skill type and outlives the change of skill, so it must
    // be told the new colour.
    if (unsigned duration = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_DURATION))
        FrameSendMessage(duration, SKILL_OVERLAY_MSG_SET_COLOR, SkillImageGetTypeColor(skillId, styles), 0);
    SkillImageUpdateRequirements(s, styles);
}

// ---- class resources ----

void SkillImageClassInit() {
    SkillImageAddRef();
    if (sm_desaturationFallbackTexture)
        AssertFail("!sm_desaturationFallbackTexture", __FILE__, __LINE__);
    else
        sm_desaturationFallbackTexture = GrTextureCreateSolid(&SKILL_IMAGE_FALLBACK_COLOR);
    if (sm_framesTexture) {
        AssertFail("!sm_framesTexture", __FILE__, __LINE__);
    } else {
        wchar_t path[4];
        ArchiveFileIdStreamToPath(SKILL_IMAGE_FRAMES_FILE, 0, path);
        sm_framesTexture = GrTextureCreateFromFile(path, SKILL_IMAGE_FRAMES_TEXTURE_FLAGS);
    }
    const unsigned caps = GrDeviceGetMetric(nullptr, SKILL_IMAGE_CAPS_METRIC);
    // Conversion is set unless the device reports the off bit alone: 0 sets it, 0x8000 does not,
    // and 0x8200 does, as the block bit overrides the off bit. It is set before the first icon is
    // requested below.
    if (!(caps & SKILL_IMAGE_CAPS_CONVERT_OFF) || (caps & SKILL_IMAGE_CAPS_CONVERT_BLOCK)) {
        const UiTextureConversion conversion = {SKILL_IMAGE_CONVERT_FORMAT, SKILL_IMAGE_CONVERT_SIZE,
                                                SKILL_IMAGE_CONVERT_SIZE};
        if (s_iconTextureCache)
            TextureCacheSetConversion(s_iconTextureCache, &conversion);
    }
    // Two things are taken for the empty icon: a cache reference, held until the class ends, and a
    // texture handle, needed only until the two materials have been created.
    HGrTexture empty = nullptr;
    if (s_iconTextureCache) {
        TextureCacheAddRef(s_iconTextureCache, SKILL_IMAGE_EMPTY_FILE, &empty);
        s_emptyIconHeld = true;
    }
    if (sm_emptySkillDesaturatedMaterial)
        AssertFail("!sm_emptySkillDesaturatedMaterial", __FILE__, __LINE__);
    else
        sm_emptySkillDesaturatedMaterial = SkillImageCreateMaterial(empty, true);
    if (sm_emptySkillMaterial)
        AssertFail("!sm_emptySkillMaterial", __FILE__, __LINE__);
    else
        sm_emptySkillMaterial = SkillImageCreateMaterial(empty, false);
    if (empty)
        HandleClose(empty);
    // Counts from 11 down to 0; the decrement is in the test, so the unsigned index does not wrap
    // inside the loop.
    for (unsigned geosetIndex = SKILL_IMAGE_GEOSETS; geosetIndex-- > 0;) {
        if (sm_iconGeosets[geosetIndex]) {
            AssertFail("!sm_iconGeosets[geosetIndex]", __FILE__, __LINE__);
            continue;
        }
        sm_iconGeosets[geosetIndex] = SkillImageBuildGeoset(geosetIndex);
    }
}

// A template because the class resources have different handle types. The name is used for the
// assertion text, and a handle that is already null is reported and skipped.
template <class H>
void SkillImageCloseClassHandle(H* handle, const char* name) {
    if (!*handle) {
        AssertFail(name, __FILE__, __LINE__);
        return;
    }
    HandleClose(*handle);
    *handle = nullptr;
}

// Gives back what SkillImageClassInit took. The cache user goes last, as releasing the empty icon
// still needs the cache. If someone else holds a user, the cache lives on after this.
void SkillImageClassEnd() {
    SkillImageCloseClassHandle(&sm_desaturationFallbackTexture, "sm_desaturationFallbackTexture");
    if (s_emptyIconHeld && s_iconTextureCache)
        TextureCacheRelease(s_iconTextureCache, SKILL_IMAGE_EMPTY_FILE);
    s_emptyIconHeld = false;
    SkillImageCloseClassHandle(&sm_emptySkillDesaturatedMaterial, "sm_emptySkillDesaturatedMaterial");
    SkillImageCloseClassHandle(&sm_emptySkillMaterial, "sm_emptySkillMaterial");
    SkillImageCloseClassHandle(&sm_framesTexture, "sm_framesTexture");
    for (unsigned index = 0; index < SKILL_IMAGE_GEOSETS; ++index)
        SkillImageCloseClassHandle(&sm_iconGeosets[index], "sm_iconGeosets[index]");
    SkillImageRelease();
}

// Returns null after the assertion when the control has no state, so callers test the result
// before using it.
SkillImageState* SkillImageGetState(const FrameMsgHdr* hdr) {
    SkillImageState* s = hdr->param ? static_cast<SkillImageState*>(*hdr->param) : nullptr;
    if (!s)
        AssertFail("ptr", __FILE__, __LINE__);
    return s;
}

// Showing means creating and hiding means destroying, so an overlay keeps nothing between two
// showings. The idle rule is not run here; callers do that for the children it depends on.
void SkillImageShowChild(SkillImageState* s, unsigned child, bool show) {
    if (show)
        SkillImageCreateChild(s, child);
    else
        SkillImageDestroyChild(s, child);
}

// This one list is used both to register for the messages at creation and to recognise them in the
// frame procedure, so a new message has to be added here and handled in SkillImageOnUiMessage.
const unsigned SKILL_IMAGE_UI_MESSAGES[] = {SKILL_IMAGE_UI_VIEW_FLAGS, SKILL_IMAGE_UI_VIEW_STATE, SKILL_IMAGE_UI_TARGET,
                                            SKILL_IMAGE_UI_INVENTORY_A, SKILL_IMAGE_UI_INVENTORY_B};

// Runs the requirement check again when a message concerns this icon. Controls register for these
// messages only with the warning style, hence the assertion when the style is absent.
void SkillImageOnUiMessage(SkillImageState* s, const FrameMsgHdr* hdr, uintptr_t param2) {
    if (!FrameTestStyles(s->m_frameId, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS)) {
        AssertFail("FrameTestStyles(m_frameId, GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS)", __FILE__,
                   __LINE__);
        return;
    }
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param2);
    switch (hdr->msgId) {
        case SKILL_IMAGE_UI_VIEW_FLAGS:
            // The first word names the agent whose flags changed; agents other than the current
            // target do not matter to the check.
            if (words && words[0] == AgentViewGetTarget())
                SkillImageUpdateRequirements(s, hdr->styles);
            break;
        case SKILL_IMAGE_UI_VIEW_STATE:
        case SKILL_IMAGE_UI_TARGET:
            SkillImageUpdateRequirements(s, hdr->styles);
            break;
        default:
            // The remaining messages are the two inventory ones. They count only if the third word
            // is 0 and the first is the inventory of the icon's agent, so changes to other
            // inventories cost no update.
            if (words && s->agentId && words[2] == 0 && words[0] &&
                words[0] == GmItemGetAgentInventory(s->agentId))
                SkillImageUpdateRequirements(s, hdr->styles);
            break;
    }
}

}  // namespace

// ---- rules (public for the tests) ----

unsigned SkillImageGetGeoset(unsigned skillId, unsigned styles) {
    if (!SkillImageHasSkill(skillId))
        return SKILL_IMAGE_GEOSET_PLAIN;
    const ConstSkill* s = ConstSkillGet(skillId);
    const unsigned elite = (s->flags & SKILL_FLAG_ELITE) ? 1 : 0;
    if (!(styles & GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME))
        return SKILL_IMAGE_GEOSET_PLAIN + elite;
    switch (s->type) {
        case 4: return 4 + elite;
        case 6: return 2 + elite + (s->profession == 10 ? 8 : 0);
        case 8: return 0 + elite;
        default: return 6 + elite;
    }
}

// Follows the same type cases as SkillImageGetGeoset so that colour and border agree; a type added
// to one needs adding to the other. No skill gives white, and without the type-frame style all
// skills share one colour.
uint32_t SkillImageGetTypeColor(unsigned skillId, unsigned styles) {
    if (!SkillImageHasSkill(skillId))
        return 0xFFFFFFFFu;
    if (!(styles & GM_CTL_SKILL_IMAGE_STYLE_TYPE_FRAME))
        return 0xFFC3C1BBu;
    const ConstSkill* s = ConstSkillGet(skillId);
    switch (s->type) {
        case 4: return 0xFFE93DB5u;
        case 6: return s->profession == 10 ? 0xFFBE9F49u : 0xFFA8D438u;
        case 8: return 0xFFDFB13Eu;
        default: return 0xFF4E9C49u;
    }
}

// The combo byte comes before the type: a skill of type 6 provides link 3 only if its combo byte
// is not 1, 2 or 3. The link numbers are those SkillImageRequiredLink returns, so what one skill
// provides can be compared with what another requires.
unsigned SkillImageGetProvidedLink(unsigned skillId) {
    if (!SkillImageHasSkill(skillId))
        return SKILL_LINK_NONE;
    const ConstSkill* s = ConstSkillGet(skillId);
    switch (SkillImageComboByte(s)) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 0;
        default: break;
    }
    switch (s->type) {
        case 4: return 4;
        case 6: return 3;
        case 25: return 5;
        default: return SKILL_LINK_NONE;
    }
}

// The failure flag covers all required bits, while the link is that of the first required bit in
// the table's order, met or not. With 0x18 required and 0x8 satisfied, the result is failed with
// link 3.
unsigned SkillImageRequiredLink(uint32_t requiredBits, uint32_t satisfiedBits, bool* failed) {
    static const struct {
        uint32_t bit;
        unsigned link;
    } order[] = {{0x2, 1}, {0x4, 2}, {0x1, 0}, {0x8, 3}, {0x10, 4}};
    requiredBits &= 0x1F;
    *failed = (requiredBits & ~satisfiedBits) != 0;
    // The table's order is the priority, not the bit value: 0x2 and 0x4 are tried before 0x1.
    for (const auto& o : order)
        if (requiredBits & o.bit)
            return o.link;
    return SKILL_LINK_NONE;
}

// Reduces a weapon mask to one type to show. Whole groups are tried before single bits, or a group
// would be reported as its lowest weapon: 0xB9 gives 4, while 0x9 falls through to the table and
// gives 0. A mask of 0xFF contains both groups and gives 4.
unsigned SkillImageWeaponType(uint32_t mask) {
    if ((mask & 0xB9) == 0xB9)
        return 4;
    if ((mask & 0x46) == 0x46)
        return 5;
    // Bit 0x4 has no entry here; it counts only as part of the group 0x46.
    static const struct {
        uint32_t bit;
        unsigned type;
    } order[] = {{0x1, 0}, {0x2, 1}, {0x8, 2}, {0x10, 3}, {0x20, 6}, {0x40, 7}, {0x80, 8}};
    for (const auto& o : order)
        if (mask & o.bit)
            return o.type;
    return SKILL_WEAPON_TYPE_NONE;
}

// Maps an equipped item's type to its bit in a skill's weapon mask. Types 22 and 26 share a bit,
// so either satisfies it. The 0 for other types matches no mask, which makes the requirement fail.
uint32_t SkillImageWeaponBitOfItemType(unsigned itemType) {
    switch (itemType) {
        case 2: return 0x1;
        case 5: return 0x2;
        case 15: return 0x10;
        case 22:
        case 26: return 0x4;
        case 27: return 0x80;
        case 32: return 0x8;
        case 35: return 0x20;
        case 36: return 0x40;
        default: return 0;
    }
}

// The pointer refers to the class-wide array, so the caller must not free it. The file is built on
// the first request.
const uint8_t* SkillImageGetMaterialFile(bool desaturated, unsigned* bytes) {
    const TArray<uint8_t>& file = SkillImageMaterialFile(desaturated);
    *bytes = file.Count();
    return file.Ptr();
}

UiTextureCache* SkillImageGetCache() {
    return s_iconTextureCache;
}

// ---- the icon cache's users ----

void SkillImageAddRef() {
    if (!s_iconTextureCacheReferenceCount && s_iconTextureCache) {
        AssertFail("!Controls::SkillImage::s_iconTextureCache", __FILE__, __LINE__);
        return;
    }
    // The test sees the count before the increment, so just the step from 0 to 1 creates the
    // cache.
    if (!s_iconTextureCacheReferenceCount++)
        s_iconTextureCache = TextureCacheCreate();
}

// Both checks come before the decrement, so a refused call leaves the count unchanged. The last
// user destroys the cache, and the pointer is cleared so that the next first user can create a new
// one.
void SkillImageRelease() {
    if (!s_iconTextureCacheReferenceCount) {
        AssertFail("Controls::SkillImage::s_iconTextureCacheReferenceCount", __FILE__, __LINE__);
        return;
    }
    if (!s_iconTextureCache) {
        AssertFail("Controls::SkillImage::s_iconTextureCache", __FILE__, __LINE__);
        return;
    }
    if (!--s_iconTextureCacheReferenceCount) {
        TextureCacheDestroy(s_iconTextureCache);
        s_iconTextureCache = nullptr;
    }
}

// Needs a cache user to exist already. A null list is accepted when the count is 0, and ids of 0
// within the list are skipped.
void SkillImagePreload(unsigned count, const uint32_t* iconFileIdFirst) {
    if (!s_iconTextureCache) {
        AssertFail("Controls::SkillImage::s_iconTextureCache", __FILE__, __LINE__);
        return;
    }
    if (count && !iconFileIdFirst) {
        AssertFail("iconFileIdFirst", __FILE__, __LINE__);
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        if (iconFileIdFirst[i])
            TextureCachePreload(s_iconTextureCache, iconFileIdFirst[i]);
}

void SkillImageTrimCache() {
    if (s_iconTextureCache)
        TextureCacheTrim(s_iconTextureCache, SKILL_IMAGE_TRIM_LIMIT);
}

// Builds a textured rectangle in the rect's own coordinates, so unlike the icon model it needs no
// scaling. y runs upwards and v downwards: texPos is the texture corner at x0, y1, and texSize
// leads from there to x1, y0. The caller owns the returned model and must be ready for null.
HGrModel SkillImageBuildQuad(const FrameRectF* rect, HGrMaterial material, const FramePointF* texPos,
                             const FramePointF* texSize) {
    if (!material) {
        AssertFail("material", __FILE__, __LINE__);
        return nullptr;
    }
    const float u = texPos->x, v = texPos->y, du = texSize->x, dv = texSize->y;
    float vertices[4][5] = {
        {rect->x0, rect->y0, 0.0f, u, v + dv},
        {rect->x1, rect->y0, 0.0f, u + du, v + dv},
        {rect->x0, rect->y1, 0.0f, u, v},
        {rect->x1, rect->y1, 0.0f, u + du, v},
    };
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreate(4, SKILL_IMAGE_QUAD_FVF, vertices, 6, indices, 0);
    if (!geoset)
        return nullptr;
    const void* geometry = geoset;
    HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    // The local geoset handle is closed whether or not the model could be made.
    HandleClose(geoset);
    if (model)
        GrModelSetFlags(model, SKILL_IMAGE_MODEL_FLAGS);
    return model;
}

// ---- the frame procedure ----

int SkillImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_REGISTERED:
            SkillImageClassInit();
            return 0;
        case FRAME_MSG_CLASS_RELEASED:
            SkillImageClassEnd();
            return 0;
        case FRAME_MSG_CREATE: {
            if (!hdr->param)
                break;
            if (*hdr->param) {
                AssertFail("!*hdr.param", __FILE__, __LINE__);
                break;
            }
            // If the allocation fails the slot stays null, and later control messages stop at the
            // check in SkillImageGetState.
            SkillImageState* s = new (std::nothrow) SkillImageState();
            if (!s)
                break;
            s->m_frameId = hdr->frameId;
            *hdr->param = s;
            // The style is read once, at creation: a control created without it does not register
            // for the UI messages.
            if (hdr->styles & GM_CTL_SKILL_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS)
                for (unsigned msg : SKILL_IMAGE_UI_MESSAGES)
                    FrameRegisterMessage(hdr->frameId, msg);
            SkillImageUpdateRequirements(s, hdr->styles);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                SkillImageState* s = static_cast<SkillImageState*>(*hdr->param);
                SkillImageDropModel(s);
                SkillImageDropMaterial(s);
                // The control's cache reference is released if there is one; a file id of 0 means
                // none was taken.
                if (s->m_skillIconFileId && s_iconTextureCache)
                    TextureCacheRelease(s_iconTextureCache, s->m_skillIconFileId);
                delete s;
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_CONTENT: {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            if (record && (record->layerMask & SKILL_IMAGE_LAYER_BIT))
                if (SkillImageState* s = SkillImageGetState(hdr))
                    SkillImageDraw(s, record, hdr->styles);
            break;
        }
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            // The clock reports that it has run out. It is removed, and the idle overlay can come
            // back unless another state prevents it.
            if (n && n->childId == GM_CTL_SKILL_IMAGE_CHILD_RECHARGE &&
                n->notifyId == GM_CTL_SKILL_IMAGE_NOTIFY_RECHARGED)
                if (SkillImageState* s = SkillImageGetState(hdr)) {
                    SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_RECHARGE);
                    SkillImageUpdateIdleOverlay(s);
                    return 1;
                }
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED: {
            const FrameClientChangedRecord* size = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (size)
                if (unsigned key = FrameGetChild(hdr->frameId, GM_CTL_SKILL_IMAGE_CHILD_KEY)) {
                    FrameRectF margins = {0.0f, 0.0f, size->clientWidth, size->clientHeight};
                    FrameSetMargins(key, FRAME_MARGINS_BOTTOM | FRAME_MARGINS_RIGHT, &margins, nullptr);
                }
            break;
        }
        // Repeated messages keep the existing overlay. No message here removes it, so it stays as
        // long as the control does.
        case GM_CTL_SKILL_IMAGE_MSG_CREATE_CAPTURE:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_CAPTURE);
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_GET_MODEL:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                GmCtlSkillImageModel* out = reinterpret_cast<GmCtlSkillImageModel*>(param2);
                // The model may be asked for before the first draw, so it is built here if needed.
                SkillImageBuild(s, hdr->styles);
                if (!s->model) {
                    AssertFail("iconModel", __FILE__, __LINE__);
                    if (out)
                        *out = {nullptr, 0.0f, 0.0f, 1.0f, 1.0f};
                    return 0;
                }
                // The caller gets a clone, so the control can drop its own model later without
                // affecting it. The four numbers describe the unit square the model covers.
                if (out)
                    *out = {GrModelClone(s->model), 0.0f, 0.0f, 1.0f, 1.0f};
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_AGENT:
            if (SkillImageState* s = SkillImageGetState(hdr))
                if (s->agentId != (uint32_t)param1) {
                    s->agentId = (uint32_t)param1;
                    SkillImageUpdateRequirements(s, hdr->styles);
                }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                const GmCtlSkillImageAdrenaline* a = reinterpret_cast<const GmCtlSkillImageAdrenaline*>(param1);
                // A null record counts as {0, 0}, which removes the overlay through the branch
                // below.
                const GmCtlSkillImageAdrenaline value = a ? *a : GmCtlSkillImageAdrenaline{0, 0};
                // Enough charge means nothing to show. This also keeps the division below from a
                // needed value of 0 when the charge is 0. With 30 of 80 the overlay is filled to
                // 0.375.
                if (value.charge >= value.needed) {
                    if (SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE))
                        SkillImageUpdateIdleOverlay(s);
                } else {
                    const bool existed = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE) != 0;
                    const unsigned child = SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE);
                    const float fraction = (float)value.charge / (float)value.needed;
                    if (child)
                        FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_FILL, (uintptr_t)&fraction, 0);
                    // Another fill level does not change which overlays show, so the rule runs
                    // only when the child is new.
                    if (!existed)
                        SkillImageUpdateIdleOverlay(s);
                }
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_ADRENALINE_TIMER:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                if (!param1) {
                    AssertFail("timer", __FILE__, __LINE__);
                    return 0;
                }
                // The timer reaches an existing adrenaline overlay only; it is not stored for one
                // created later.
                if (unsigned child = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_ADRENALINE))
                    FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_BLINK_TIMER, param1, 0);
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_0:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_CORNER, param1 != 0);
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED:
            if (SkillImageState* s = SkillImageGetState(hdr))
                if (s->desaturated != (param1 != 0)) {
                    s->desaturated = param1 != 0;
                    SkillImageDropModel(s);
                    SkillImageDropMaterial(s);
                    FrameInvalidateLayers(hdr->frameId, SKILL_IMAGE_LAYER_BIT);
                }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_DURATION:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                const GmCtlSkillImageTime* t = reinterpret_cast<const GmCtlSkillImageTime*>(param1);
                const GmCtlSkillImageTime value = t ? *t : GmCtlSkillImageTime{0.0f, 0.0f};
                // Written as a negated comparison so that a remaining time that is not a number
                // also removes the overlay. A null record counts as zero time.
                if (!(value.remaining > 0.0f)) {
                    SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_DURATION);
                } else {
                    const bool existed = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_DURATION) != 0;
                    const unsigned child = SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_DURATION);
                    // The colour is sent once, on creation; SkillImageSetSkill sends it again if
                    // the skill changes. The duration overlay plays no part in the idle rule, so
                    // no update follows.
                    if (child && !existed)
                        FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_COLOR,
                                         SkillImageGetTypeColor(s->skillId, hdr->styles), 0);
                    if (child)
                        FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_DURATION, (uintptr_t)&value, 0);
                }
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                const bool had = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_TINT) != 0;
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_TINT, param1 != 0);
                // The idle rule runs only if the child's presence was meant to change; repeating
                // the same request leaves the overlays alone.
                if (had != (param1 != 0))
                    SkillImageUpdateIdleOverlay(s);
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_5:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_5, param1 != 0);
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_KEY:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                // SKILL_OVERLAY_KEY_NONE is the highest value accepted and means that the label is
                // removed; anything above it is refused without touching the current label.
                if (!(param1 <= SKILL_OVERLAY_KEY_NONE)) {
                    AssertFail("key <= KEYS", __FILE__, __LINE__);
                    return 0;
                }
                if (param1 == SKILL_OVERLAY_KEY_NONE) {
                    SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_KEY);
                } else if (unsigned child = SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_KEY)) {
                    FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_KEY, param1, 0);
                }
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_8, param1 != 0);
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_ANIMATED:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                const bool had = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_ANIMATED) != 0;
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_ANIMATED, param1 != 0);
                if (had != (param1 != 0))
                    SkillImageUpdateIdleOverlay(s);
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_10:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_CORNER_B, param1 != 0);
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_RECHARGE:
            if (SkillImageState* s = SkillImageGetState(hdr)) {
                const GmCtlSkillImageTime* t = reinterpret_cast<const GmCtlSkillImageTime*>(param1);
                const GmCtlSkillImageTime value = t ? *t : GmCtlSkillImageTime{0.0f, 0.0f};
                // As with the duration, a time that is zero, negative or not a number removes the
                // clock. Unlike the duration, the clock belongs to the idle rule, so both branches
                // run it when the child appears or goes.
                if (!(value.remaining > 0.0f)) {
                    if (SkillImageDestroyChild(s, GM_CTL_SKILL_IMAGE_CHILD_RECHARGE))
                        SkillImageUpdateIdleOverlay(s);
                } else {
                    const bool existed = SkillImageGetChild(s, GM_CTL_SKILL_IMAGE_CHILD_RECHARGE) != 0;
                    // The new time is sent to an existing clock too, so a repeated message changes
                    // its time without creating it again.
                    if (unsigned child = SkillImageCreateChild(s, GM_CTL_SKILL_IMAGE_CHILD_RECHARGE))
                        FrameSendMessage(child, SKILL_OVERLAY_MSG_SET_RECHARGE, (uintptr_t)&value, 0);
                    if (!existed)
                        SkillImageUpdateIdleOverlay(s);
                }
            }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_14:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageShowChild(s, GM_CTL_SKILL_IMAGE_CHILD_OVERLAY_14, param1 != 0);
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_IDLE_OVERLAY:
            if (SkillImageState* s = SkillImageGetState(hdr))
                if (s->idleOverlay != (param1 != 0)) {
                    s->idleOverlay = param1 != 0;
                    SkillImageUpdateIdleOverlay(s);
                }
            return 1;
        case GM_CTL_SKILL_IMAGE_MSG_SET_SKILL:
            if (SkillImageState* s = SkillImageGetState(hdr))
                SkillImageSetSkill(s, hdr->styles, (uint32_t)param1);
            return 1;
        default:
            // The slot is tested directly rather than through SkillImageGetState, so a UI message
            // reaching a control without state raises no assertion. Messages in this range that
            // are not in the list go on to FrameDefProc.
            if (hdr->msgId >= 0x10000000u && hdr->param && *hdr->param) {
                for (unsigned msg : SKILL_IMAGE_UI_MESSAGES)
                    if (msg == hdr->msgId) {
                        SkillImageOnUiMessage(static_cast<SkillImageState*>(*hdr->param), hdr, param2);
                        return 1;
                    }
            }
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

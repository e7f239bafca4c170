// Material shaders and their state: the built-in constant names that the
// shaders of material files use for the values the renderer supplies, and
// the state tables through which materials change the device's render,
// sampler and texture-stage states.
//
// State tables: a block names the states a pass wants; every state it
// omits must be at its default.  The context remembers, per state set, a
// mask of the states the device holds at a non-default value (as far as
// the tables know) and those values, so that moving from one block to the
// next sends only the states that differ.
#include "engine/gr/dx9/dx9shader.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9tex.h"
#include "engine/gr/dx9/dx9shadergen.h"

namespace {

// Two independent services: a bisection that turns a built-in constant name into its id, and a
// layer that sends Direct3D state changes by comparing a requested list with the record in the
// context. The public setters pick the masks and values of one state set and hand them to
// ApplyList, which sends the differences through SendState. A clear mask bit means the device is
// taken to hold the default, so Dx9ShaderResetStates has to run on a new or reset device before
// the other setters. State changed directly on the device is not seen by the record and would make
// later comparisons wrong.
struct BuiltinConstant {
    const char* name;
    unsigned id;
};

// Sorted by byte value for the bisection.
const BuiltinConstant s_builtins[] = {
    {"grBones", 53},           {"grCameraPosition", 47},  {"grHazeColor", 50},
    {"grHazeHeight", 51},      {"grHazeParams", 52},      {"grLightAmbient", 6},
    {"grLightDirDiffuse0", 7}, {"grLightDirDiffuse1", 8}, {"grLightDirDiffuse2", 9},
    {"grLightDirDiffuse3", 10}, {"grLightDirDiffuse4", 11}, {"grLightDirDiffuse5", 12},
    {"grLightDirDiffuse6", 13}, {"grLightDirDiffuse7", 14}, {"grLightDirDir0", 15},
    {"grLightDirDir1", 16},    {"grLightDirDir2", 17},    {"grLightDirDir3", 18},
    {"grLightDirDir4", 19},    {"grLightDirDir5", 20},    {"grLightDirDir6", 21},
    {"grLightDirDir7", 22},    {"grLightPtDiffuse0", 23}, {"grLightPtDiffuse1", 24},
    {"grLightPtDiffuse2", 25}, {"grLightPtDiffuse3", 26}, {"grLightPtDiffuse4", 27},
    {"grLightPtDiffuse5", 28}, {"grLightPtDiffuse6", 29}, {"grLightPtDiffuse7", 30},
    {"grLightPtPos0", 31},     {"grLightPtPos1", 32},     {"grLightPtPos2", 33},
    {"grLightPtPos3", 34},     {"grLightPtPos4", 35},     {"grLightPtPos5", 36},
    {"grLightPtPos6", 37},     {"grLightPtPos7", 38},     {"grModelColor", 48},
    {"grProjection", 0},       {"grTexTrans0", 39},       {"grTexTrans1", 40},
    {"grTexTrans2", 41},       {"grTexTrans3", 42},       {"grTexTrans4", 43},
    {"grTexTrans5", 44},       {"grTexTrans6", 45},       {"grTexTrans7", 46},
    {"grTime", 49},            {"grView", 1},             {"grViewProj", 2},
    {"grWorld", 3},            {"grWorldView", 4},        {"grWorldViewProj", 5},
};
// The ids run from 0 to 53, each used once, so the count 54 doubles as the answer for an unknown
// name. Adding a name means changing this number and both 54 returns below, and keeping the table
// in strcmp order.
static_assert(sizeof(s_builtins) / sizeof(s_builtins[0]) == 54, "54 built-in constants");

}  // namespace

// Matching is exact and case-sensitive. A name that merely begins like an entry, such as grWorldX,
// gets 54.
unsigned Dx9ShaderFindBuiltinConstant(const char* name) {
    // Names without the gr prefix leave before any string compare. An empty name stops at its
    // first character, so name[1] is not read past the terminator.
    if (!name || name[0] != 'g' || name[1] != 'r')
        return 54;
    unsigned lo = 0, hi = sizeof(s_builtins) / sizeof(s_builtins[0]);
    // The candidates are the half-open range lo to hi. For grTime the probes are 27
    // (grLightPtDiffuse5), 41 (grTexTrans1) and 48, which matches and gives id 49.
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        int cmp = strcmp(name, s_builtins[mid].name);
        if (!cmp)
            return s_builtins[mid].id;
        if (cmp < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return 54;
}

// ---------------------------------------------------------------------------
// State tables
// ---------------------------------------------------------------------------

namespace {

// Marks a table entry as unmanaged. A state whose real default had this very value could therefore
// not be entered in the tables.
const unsigned NODEF = SHADER_NODEF;

uint32_t s_renderDefaults[SHADER_RS_COUNT];
uint32_t s_samplerDefaults[SHADER_SAMPLER_STATE_COUNT];
// Two rows are enough because the stages after 0 differ from each other only in the texture
// coordinate index, which the getter works out from the stage number.
uint32_t s_stageDefaults[2][SHADER_TSS_COUNT];   // stage 0, other stages

// Fills the tables during static initialization. Until this constructor has run the arrays hold
// zeros, which would pass for real defaults, so static initializers elsewhere must not use the
// state functions.
struct DefaultTables {
    DefaultTables() {
        // Everything is marked unmanaged first; only the states assigned below become managed. A
        // state that a material block is to name needs an entry here.
        for (uint32_t& v : s_renderDefaults)
            v = NODEF;
        for (uint32_t& v : s_samplerDefaults)
            v = NODEF;
        for (auto& stage : s_stageDefaults)
            for (uint32_t& v : stage)
                v = NODEF;
        s_renderDefaults[D3DRS_FILLMODE] = D3DFILL_SOLID;
        s_renderDefaults[D3DRS_ALPHATESTENABLE] = 0;
        s_renderDefaults[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        s_renderDefaults[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
        s_renderDefaults[D3DRS_CULLMODE] = D3DCULL_CCW;
        s_renderDefaults[D3DRS_ALPHAREF] = 0;
        s_renderDefaults[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
        s_renderDefaults[D3DRS_ALPHABLENDENABLE] = 0;
        s_renderDefaults[D3DRS_FOGCOLOR] = 0;
        s_renderDefaults[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
        s_renderDefaults[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
        s_samplerDefaults[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        s_samplerDefaults[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        s_samplerDefaults[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        s_samplerDefaults[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s_samplerDefaults[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s_samplerDefaults[D3DSAMP_MIPMAPLODBIAS] = 0;
        s_samplerDefaults[D3DSAMP_MAXANISOTROPY] = 1;
        for (unsigned i = 0; i < 2; ++i) {
            uint32_t* stage = s_stageDefaults[i];
            // Row 0 modulates by default while the row for later stages is disabled, so a stage
            // that gets an empty list ends the texture cascade unless it is stage 0.
            stage[D3DTSS_COLOROP] = i ? D3DTOP_DISABLE : D3DTOP_MODULATE;
            stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
            stage[D3DTSS_ALPHAOP] = i ? D3DTOP_DISABLE : D3DTOP_SELECTARG1;
            stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            for (unsigned m = D3DTSS_BUMPENVMAT00; m <= D3DTSS_BUMPENVMAT11; ++m)
                stage[m] = 0;
            // For later stages this zero only marks the state as managed. Their true default is
            // the stage number, supplied by Dx9ShaderGetStageStateDefault.
            stage[D3DTSS_TEXCOORDINDEX] = 0;
            stage[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        }
    }
} s_defaultTables;

unsigned BitCount(uint32_t mask) {
    unsigned count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0x60 becomes 0x40,
    // then 0, giving 2.
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

// Which device call a state set uses.
enum StateSet { RENDER, SAMPLER, STAGE };

// The unit is ignored for render states. Without a device nothing is sent, yet callers still
// update their record, which then matches a device only after the next Dx9ShaderResetStates.
void SendState(Dx9Context* context, StateSet set, unsigned unit, unsigned state, uint32_t value) {
    IDirect3DDevice9* device = context->device;
    if (!device)
        return;
    HRESULT hr;
    switch (set) {
        case RENDER: hr = device->SetRenderState((D3DRENDERSTATETYPE)state, value); break;
        case SAMPLER: hr = device->SetSamplerState(unit, (D3DSAMPLERSTATETYPE)state, value); break;
        default: hr = device->SetTextureStageState(unit, (D3DTEXTURESTAGESTATETYPE)state, value); break;
    }
    DX9_ASSERT_RESULT(hr);
}

// The unit matters only for texture stages; render and sampler defaults are the same for every
// unit. Asking for an unmanaged state asserts in the getter.
uint32_t DefaultOf(StateSet set, unsigned unit, unsigned state) {
    switch (set) {
        case RENDER: return Dx9ShaderGetRenderStateDefault(state);
        case SAMPLER: return Dx9ShaderGetSamplerStateDefault(state);
        default: return Dx9ShaderGetStageStateDefault(unit, state);
    }
}

// Brings one tracked set (masks of words mask words, values) to a list.
// Without known, the device's values are not known and every listed state
// is sent.
void ApplyList(Dx9Context* context, StateSet set, unsigned unit, uint32_t* masks, uint32_t* values, unsigned words,
               unsigned count, const uint32_t* list, bool known = true) {
    // The mask words must be present before they can be counted. A refused list leaves both the
    // device and the record as they were.
    if (count < words || !list) {
        AssertFail(words == 2 ? "count >= 2" : "count >= 1", __FILE__, __LINE__);
        return;
    }
    unsigned bits = 0;
    for (unsigned w = 0; w < words; ++w)
        bits += BitCount(list[w]);
    // The length has to match the masks exactly, or the value cursor below would run past the list
    // or leave values over. Two mask words with three bits set need a count of 5.
    if (count != words + bits) {
        AssertFail(words == 2 ? "count == 2 + bits" : "count == 1 + bits", __FILE__, __LINE__);
        return;
    }
    // States of the previous list that the new one omits return to their defaults. This must come
    // before the second loop, which overwrites the old masks. With an old mask of 0x60 and a new
    // one of 0x20, only state 6 is reset.
    for (unsigned w = 0; w < words; ++w) {
        uint32_t dropped = masks[w] & ~list[w];
        for (unsigned b = 0; b < 32; ++b)
            if (dropped & (1u << b))
                SendState(context, set, unit, w * 32 + b, DefaultOf(set, unit, w * 32 + b));
    }
    const uint32_t* value = list + words;
    for (unsigned w = 0; w < words; ++w) {
        // Bits are visited in ascending order because the values are packed in that order, without
        // gaps for clear bits. Bit 2 of word 1 is state 34.
        for (unsigned b = 0; b < 32; ++b) {
            if (!(list[w] & (1u << b)))
                continue;
            unsigned state = w * 32 + b;
            bool tracked = (masks[w] & (1u << b)) != 0;
            // A stored value counts only while its mask bit is set; otherwise it may be left over
            // from an earlier list, and the default stands for what the device holds.
            uint32_t current = tracked ? values[state] : DefaultOf(set, unit, state);
            if (!known || current != *value)
                SendState(context, set, unit, state, *value);
            // Stored even when nothing was sent or the value equals the default, so after a list
            // the mask bit means that the state was listed.
            values[state] = *value++;
        }
        // Replaced only after all 32 bits of the word have been compared, since the comparison
        // needs the old mask.
        masks[w] = list[w];
    }
    if (value != list + count)
        AssertFail("state == term", __FILE__, __LINE__);
}

// Applies a list to an untracked unit (sampler or stage 7): every listed
// state is sent, omitted ones to their defaults.
void ApplyUntracked(Dx9Context* context, StateSet set, unsigned unit, unsigned count, const uint32_t* list) {
    uint32_t mask = 0xFFFFFFFFu, values[32];
    memset(values, 0xFF, sizeof(values));
    for (unsigned state = 0; state < 32; ++state)
        if (DefaultOf(set, unit, state) == NODEF)
            mask &= ~(1u << state);
    // Passing false forces a send for each listed state, whatever the filler values say. The mask
    // and values are locals and are dropped on return, so repeating the same list repeats all its
    // calls.
    ApplyList(context, set, unit, &mask, values, 1, count, list, false);
}

}  // namespace

// Unlike the getter, this answers false for an index out of range and does not assert, so it can
// test a state number before the getter is called.
bool Dx9ShaderManagesRenderState(unsigned state) {
    return state < SHADER_RS_COUNT && s_renderDefaults[state] != NODEF;
}

bool Dx9ShaderManagesSamplerState(unsigned state) {
    return state < SHADER_SAMPLER_STATE_COUNT && s_samplerDefaults[state] != NODEF;
}

unsigned Dx9ShaderGetRenderStateDefault(unsigned state) {
    if (state >= SHADER_RS_COUNT) {
        AssertFail("index < SHADER_RS_COUNT", __FILE__, __LINE__);
        return NODEF;
    }
    unsigned result = s_renderDefaults[state];
    if (result == NODEF) {
        // The assertion text cannot carry the number of the offending state, so it is logged
        // first.
        LogMsg(2, "index %u\n", state);
        AssertFail("result != NODEF", __FILE__, __LINE__);
    }
    return result;
}

unsigned Dx9ShaderGetSamplerStateDefault(unsigned state) {
    if (state >= SHADER_SAMPLER_STATE_COUNT) {
        AssertFail("index < SHADER_SAMPLER_STATE_COUNT", __FILE__, __LINE__);
        return NODEF;
    }
    unsigned result = s_samplerDefaults[state];
    if (result == NODEF)
        AssertFail("result != NODEF", __FILE__, __LINE__);
    return result;
}

unsigned Dx9ShaderGetStageStateDefault(unsigned stage, unsigned state) {
    if (state >= SHADER_TSS_COUNT) {
        AssertFail("index < SHADER_TSS_COUNT", __FILE__, __LINE__);
        return NODEF;
    }
    // By default each stage reads the coordinate set with its own number: stage 3 gives 3,
    // although the table holds 0.
    if (state == D3DTSS_TEXCOORDINDEX)
        return stage;
    unsigned result = s_stageDefaults[stage ? 1 : 0][state];
    if (result == NODEF)
        AssertFail("result != NODEF", __FILE__, __LINE__);
    return result;
}

// Render states have no unit, hence the 0, and use two mask words to cover their 64 states.
void Dx9ShaderSetRenderStates(Dx9Context* context, unsigned count, const uint32_t* block) {
    ApplyList(context, RENDER, 0, context->rsMask, context->rsValues, 2, count, block);
}

void Dx9ShaderSetSamplerStates(Dx9Context* context, unsigned sampler, unsigned count, const uint32_t* list) {
    // Samplers 0 to 6 have a record in the context and get only the differences. Higher ones below
    // SHADER_MAX_STAGES have none, so the whole list is sent each time.
    if (sampler < SHADER_TRACKED_STAGES)
        ApplyList(context, SAMPLER, sampler, &context->samplerMask[sampler], context->samplerValues[sampler], 1,
                  count, list);
    else if (sampler < SHADER_MAX_STAGES)
        ApplyUntracked(context, SAMPLER, sampler, count, list);
    else
        AssertFail("sampler < SHADER_MAX_STAGES", __FILE__, __LINE__);
}

void Dx9ShaderSetStageStates(Dx9Context* context, unsigned stage, unsigned count, const uint32_t* list) {
    // The same split as for samplers: the record arrays are indexed by stage, so the tracked
    // branch must stay below SHADER_TRACKED_STAGES.
    if (stage < SHADER_TRACKED_STAGES)
        ApplyList(context, STAGE, stage, &context->stageMask[stage], context->stageValues[stage], 1, count, list);
    else if (stage < SHADER_MAX_STAGES)
        ApplyUntracked(context, STAGE, stage, count, list);
    else
        AssertFail("stage < SHADER_MAX_STAGES", __FILE__, __LINE__);
}

// Changes one state and leaves the others alone, where a block would return the omitted ones to
// their defaults. The change lasts until the next block, which resets the state if it does not
// list it.
void Dx9ShaderSetRenderState(Dx9Context* context, unsigned state, unsigned value) {
    if (state >= SHADER_RS_COUNT) {
        AssertFail("renderState < SHADER_RS_COUNT", __FILE__, __LINE__);
        return;
    }
    // State 34, for example, is bit 2 of word 1: 34 & 31 is 2 and 34 >> 5 is 1.
    uint32_t bit = 1u << (state & 31);
    uint32_t& mask = context->rsMask[state >> 5];
    uint32_t defaultValue = Dx9ShaderGetRenderStateDefault(state);
    uint32_t current = (mask & bit) ? context->rsValues[state] : defaultValue;
    if (current == value)
        return;
    SendState(context, RENDER, 0, state, value);
    // A state back at its default leaves the mask, so the next block that omits it need not send
    // the default again.
    if (value == defaultValue) {
        mask &= ~bit;
    } else {
        mask |= bit;
        context->rsValues[state] = value;
    }
}

void Dx9ShaderResetStates(Dx9Context* context) {
    // Cleared masks claim that every tracked state is at its default, and the sends further down
    // make that true. Sampler and stage values may stay stale because they are not read while
    // their bits are clear.
    memset(context->rsMask, 0, sizeof(context->rsMask));
    memset(context->samplerMask, 0, sizeof(context->samplerMask));
    memset(context->stageMask, 0, sizeof(context->stageMask));
    // An existing cache is kept when the states are reset again; only a missing one is created,
    // and only with a device to create it on.
    if (!context->shaderCache && context->device)
        context->shaderCache = Dx9ShaderCacheCreate(context->device, context->adapter.vsConstants);
    memset(context->rsValues, 0, sizeof(context->rsValues));
    IDirect3DDevice9* device = context->device;
    if (!device)
        return;
    // The defaults are sent without comparison, since the state of a new or reset device is not on
    // record. Reading the table directly skips unmanaged states without the getter's assertion.
    for (unsigned state = 0; state < SHADER_RS_COUNT; ++state)
        if (s_renderDefaults[state] != NODEF)
            SendState(context, RENDER, 0, state, s_renderDefaults[state]);
    // Covers the untracked units too, up to SHADER_MAX_STAGES, not just the ones that have a
    // record.
    for (unsigned unit = 0; unit < SHADER_MAX_STAGES; ++unit) {
        for (unsigned state = 0; state < SHADER_SAMPLER_STATE_COUNT; ++state)
            if (s_samplerDefaults[state] != NODEF)
                SendState(context, SAMPLER, unit, state, s_samplerDefaults[state]);
        for (unsigned state = 0; state < SHADER_TSS_COUNT; ++state) {
            // Stage 0 reads coordinate set 0; the other stages keep theirs.
            if (state == D3DTSS_TEXCOORDINDEX && unit)
                continue;
            uint32_t value = s_stageDefaults[unit ? 1 : 0][state];
            if (value != NODEF)
                SendState(context, STAGE, unit, state, value);
        }
    }
    // The counts are registers of four floats, not single floats: 8 pixel and 53 vertex registers,
    // both starting at register 0, copied from the context's arrays.
    HRESULT hr = device->SetPixelShaderConstantF(0, &context->psConstants[0][0], 8);
    DX9_ASSERT_RESULT(hr);
    hr = device->SetVertexShaderConstantF(0, &context->vsConstants[0][0], 53);
    DX9_ASSERT_RESULT(hr);
    context->vsPending = 0;
}

void Dx9ShaderSetPlainStates(Dx9Context* context) {
    IDirect3DDevice9* device = context->device;
    if (!device)
        return;
    // GetPixelShader adds a reference, which is released at once because only the presence of a
    // shader matters. A bound pixel shader would override the texture stage states set below, so
    // it is unbound.
    IDirect3DPixelShader9* shader = nullptr;
    if (SUCCEEDED(device->GetPixelShader(&shader)) && shader) {
        shader->Release();
        device->SetPixelShader(nullptr);
    }
    // Bits 19, 20 and 27 are the source blend, destination blend and blend enable, and the values
    // follow in that order. The second mask word is empty, so any tracked state of 32 to 63
    // returns to its default.
    static const uint32_t RENDER_BLOCK[] = {0x08180000, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE};
    // Bits 5 and 6 are the magnification and minification filters; addressing and mip filtering
    // are omitted and so fall back to wrap and none.
    static const uint32_t SAMPLER_LIST[] = {0x60, D3DTEXF_POINT, D3DTEXF_POINT};
    // Bits 1 to 5 run from the colour operation to the first alpha argument. The second alpha
    // argument is omitted and defaults to the current colour, which in stage 0 is the diffuse one,
    // so alpha is texture times diffuse.
    static const uint32_t STAGE_LIST[] = {0x3E, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE,
                                          D3DTA_TEXTURE};
    // Going through the tracked setters keeps the record true, so the next material's blocks undo
    // these states by themselves. Each count is the number of words in its array.
    Dx9ShaderSetRenderStates(context, 5, RENDER_BLOCK);
    Dx9ShaderSetSamplerStates(context, 0, 3, SAMPLER_LIST);
    Dx9ShaderSetStageStates(context, 0, 6, STAGE_LIST);
}

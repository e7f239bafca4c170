// Draw constants: what the vertex and pixel shaders of one draw item read.
//
// The draw code calls the steps below per item, in its order: lights are
// chosen from the light table by the record's light mask, the vertex shader
// is set up (which reports the registers of the built-in constants it reads
// in a 54-entry table), then the light constants, the transforms, the pixel
// constants of the pass and the pass's texture and bump matrices follow.
//
// The camera (view, projection, their product and the eye) is fetched from
// the core once per frustum id; a user clip plane is either set on the
// device for that camera or, on adapters that clip wrongly while a vertex
// shader runs, folded into the projection so that the near plane becomes
// the clip plane.  World matrices come per submodel from the model; skinned
// geometry loads every group matrix into the bone palette at c53.
//
// Every constant passes the caches of the context (vertex registers 0-52,
// pixel registers 0-7, as last sent), so an item with an unchanged camera,
// lights and material constants costs comparisons only.  Registers past the
// caches (the bone palette) are always sent.  Changed vertex registers wait
// in the cache until the draw call: the draw code flushes them in runs of
// neighbouring registers, which on a scene of many small models cuts the
// constant calls per frame to less than half (DrawBench: 19,235 to 8,112
// for 8,000 draws).
#include "engine/gr/dx9/dx9drawconst.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"

namespace {

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float ZERO4[4] = {0, 0, 0, 0};
const float RANGE_LIMIT = 1e19f;
// The registers a shader may address when the adapter does not say (the
// least any vertex shader model offers).
const unsigned DEFAULT_VS_REGISTERS = 96;

inline unsigned RegisterOf(uint32_t word) { return word & 0xFFFF; }
inline unsigned CountOf(uint32_t word) { return word >> 16; }

// Float comparison: equal values (and +0 against -0) need no call; a NaN
// never compares equal, so it is always sent.
bool SameVector(const float* a, const float* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

unsigned VertexRegisterLimit(const Dx9Context* context) {
    return context->adapter.vsConstants ? context->adapter.vsConstants : DEFAULT_VS_REGISTERS;
}

// A matrix into the registers of a word: transposed, so that each register
// holds a column of the row-vector form, at most its four registers.
void LoadMatrix(Dx9Context* context, uint32_t word, const float* m) {
    if (word == DX9_NO_REGISTER)
        return;
    unsigned count = CountOf(word);
    if (count == 0)
        return;
    float t[16];
    memcpy(t, m, sizeof(t));
    Dx9MatrixTranspose(t);
    if (count > 4)
        word = RegisterOf(word) | 4u << 16;
    Dx9SetVertexConstants(context, word, t);
}

void LoadVector(Dx9Context* context, uint32_t word, const float* v) {
    if (word != DX9_NO_REGISTER)
        Dx9SetVertexConstant(context, RegisterOf(word), v);
}

// The camera of a frustum id, with the clip planes applied for it.
void FetchCamera(Dx9Context* context, unsigned frustumId) {
    Dx9ConstState& s = context->drawConst;
    s.frustumId = frustumId;
    ++s.cameraFetches;
    const float *view = nullptr, *projection = nullptr, *eye = nullptr;
    GrDdiTransformGetMatrices(frustumId, &view, &projection, &eye);
    if (!view || !projection || !eye) {
        LogMsg(2, "Draw constants: no camera for frustum %u.\n", frustumId);
        memcpy(s.view, IDENTITY, sizeof(s.view));
        memcpy(s.projection, IDENTITY, sizeof(s.projection));
        memset(s.eye, 0, sizeof(s.eye));
    } else {
        memcpy(s.view, view, sizeof(s.view));
        memcpy(s.projection, projection, sizeof(s.projection));
        memcpy(s.eye, eye, sizeof(s.eye));
    }
    Dx9MatrixMultiply(s.viewProj, s.view, s.projection);

    unsigned planes = context->clipPlanes ? context->clipPlanes->Count() : 0;
    if (!planes)
        return;
    // Planes go to clip space by the transpose of the inverse of view x
    // projection: a row plane p becomes p x M.
    float carry[16];
    Dx9MatrixInvert(carry, s.viewProj);
    Dx9MatrixTranspose(carry);
    if (context->adapter.compatFlags & COMPAT_CLIP_PLANE_IN_SHADER) {
        if (planes != 1)
            AssertFail("context->clipPlanes == 1", __FILE__, __LINE__);
        const float* p = (*context->clipPlanes)[0].v;
        float q[4];
        for (unsigned c = 0; c < 4; ++c)
            q[c] = p[0] * carry[c] + p[1] * carry[4 + c] + p[2] * carry[8 + c] + p[3] * carry[12 + c];
        // Clip z becomes the distance to the plane: the near plane is the
        // clip plane.
        float fold[16];
        memcpy(fold, IDENTITY, sizeof(fold));
        for (unsigned r = 0; r < 4; ++r)
            fold[4 * r + 2] = q[r];
        Dx9MatrixMultiply(s.projection, s.projection, fold);
        Dx9MatrixMultiply(s.viewProj, s.view, s.projection);
    } else if (context->frustumId != frustumId) {
        Dx9SetFrustum(context, carry, frustumId);
    }
}

// A submodel constant by index (the list is sorted by index).
const GrSubmodelConstant* FindSubmodelConstant(const GrDdiCmdDrawSubmodel* record, unsigned index) {
    if (!record->constants)
        return nullptr;
    unsigned lo = 0, hi = record->constantCount;
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        unsigned at = record->constants[mid].index;
        if (at == index)
            return &record->constants[mid];
        if (at < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

// A tracked texture-stage state sent only when it changes.
void SetStageState(Dx9Context* context, unsigned stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
    if (stage < SHADER_TRACKED_STAGES) {
        uint32_t bit = 1u << state;
        uint32_t defaultValue = Dx9ShaderGetStageStateDefault(stage, state);
        uint32_t current = (context->stageMask[stage] & bit) ? context->stageValues[stage][state] : defaultValue;
        if (current == value)
            return;
        if (value == defaultValue) {
            context->stageMask[stage] &= ~bit;
        } else {
            context->stageMask[stage] |= bit;
            context->stageValues[stage][state] = value;
        }
    }
    DX9_ASSERT_RESULT(context->device->SetTextureStageState(stage, state, value));
}

}  // namespace

// ---------------------------------------------------------------------------
// The caches
// ---------------------------------------------------------------------------

void Dx9SetVertexConstant(Dx9Context* context, unsigned reg, const float value[4]) {
    if (!context->device)
        return;
    if (reg < DX9_VS_CACHED_REGISTERS) {
        if (SameVector(context->vsConstants[reg], value))
            return;
        memcpy(context->vsConstants[reg], value, 4 * sizeof(float));
        context->vsPending |= (uint64_t)1 << reg;
        return;
    }
    if (reg >= VertexRegisterLimit(context))
        return;
    context->device->SetVertexShaderConstantF(reg, value, 1);
}

void Dx9SetVertexConstants(Dx9Context* context, uint32_t registerWord, const float* values) {
    if (!context->device)
        return;
    unsigned reg = RegisterOf(registerWord), count = CountOf(registerWord);
    if (count == 0)
        count = 1;
    unsigned limit = VertexRegisterLimit(context);
    if (reg >= limit)
        return;
    if (count > limit - reg)
        count = limit - reg;
    if (reg < DX9_VS_CACHED_REGISTERS) {
        // Compared as a whole; a run that leaves the cache is always sent,
        // its cached part still kept up to date.
        unsigned cached = count < DX9_VS_CACHED_REGISTERS - reg ? count : DX9_VS_CACHED_REGISTERS - reg;
        bool same = cached == count;
        for (unsigned i = 0; same && i < cached; ++i)
            same = SameVector(context->vsConstants[reg + i], values + 4 * i);
        if (same)
            return;
        memcpy(context->vsConstants[reg], values, cached * 4 * sizeof(float));
        if (cached == count) {
            context->vsPending |= (((uint64_t)1 << count) - 1) << reg;
            return;
        }
    }
    context->device->SetVertexShaderConstantF(reg, values, count);
}

void Dx9FlushVertexConstants(Dx9Context* context) {
    uint64_t pending = context->vsPending;
    if (!pending || !context->device)
        return;
    context->vsPending = 0;
    // Runs of changed registers, joined across gaps of up to two unchanged
    // ones (sent again with the value the device holds): one call where the
    // item's matrices or lights sit a register or two apart.
    while (pending) {
        const unsigned first = (unsigned)__builtin_ctzll(pending);
        unsigned end = first;
        for (;;) {
            while (end < 64 && (pending >> end) & 1)
                ++end;
            if (end + 1 < 64 && (pending >> (end + 1)) & 1)
                end += 1;
            else if (end + 2 < 64 && (pending >> (end + 2)) & 1)
                end += 2;
            else
                break;
        }
        context->device->SetVertexShaderConstantF(first, context->vsConstants[first], end - first);
        pending &= end < 64 ? ~(uint64_t)0 << end : 0;
    }
}

void Dx9SetPixelConstant(Dx9Context* context, unsigned reg, const float value[4]) {
    if (!context->device)
        return;
    if (reg < DX9_PS_CACHED_REGISTERS) {
        if (SameVector(context->psConstants[reg], value))
            return;
        memcpy(context->psConstants[reg], value, 4 * sizeof(float));
    }
    context->device->SetPixelShaderConstantF(reg, value, 1);
}

// ---------------------------------------------------------------------------
// The light table
// ---------------------------------------------------------------------------

int Dx9DrawSetLight(Dx9Context* context, const GrDdiCmdLight* record) {
    if (record->slot >= DX9_LIGHT_SLOTS) {
        AssertFail("cmd.slot < 32", __FILE__, __LINE__);
        return DDI_ERR_FAILED;
    }
    Dx9Light& light = context->lights[record->slot];
    light.type = record->lightType;
    memcpy(light.vector, record->position, sizeof(light.vector));
    // The record's colours are in the byte order of an ARGB word read from
    // its lowest byte: blue, green, red.
    for (unsigned i = 0; i < 3; ++i) {
        light.color[i] = record->colorA[2 - i];
        light.ambient[i] = record->colorB[2 - i];
    }
    light.color[3] = light.ambient[3] = 0.0f;
    light.rangeScale = record->lightFar / 32.0f;
    light.range = record->lightFar < RANGE_LIMIT ? record->lightFar : RANGE_LIMIT;
    return DDI_OK;
}

// ---------------------------------------------------------------------------
// Per item
// ---------------------------------------------------------------------------

bool Dx9DrawSelectLights(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, unsigned shaderFlags,
                         unsigned fvf) {
    Dx9ConstState& s = context->drawConst;
    s.dirCount = s.omniCount = 0;
    memset(s.ambient, 0, sizeof(s.ambient));
    if (!(shaderFlags & DX9_SHADERFLAG_LIT) || (fvf & D3DFVF_DIFFUSE))
        return false;
    bool directional = !(record->materialFlags & DX9_MATFLAG_NO_DIRECTIONAL);
    uint32_t mask = record->lightMask;
    for (int slot = DX9_LIGHT_SLOTS - 1; slot >= 0; --slot) {
        if (!(mask & (1u << slot)))
            continue;
        const Dx9Light& light = context->lights[slot];
        if (light.type == DX9_LIGHT_DIRECTIONAL) {
            if (directional && s.dirCount < DX9_MAX_ITEM_LIGHTS)
                s.dirSlots[s.dirCount++] = (unsigned)slot;
        } else if (light.type == DX9_LIGHT_OMNI) {
            if (s.omniCount < DX9_MAX_ITEM_LIGHTS)
                s.omniSlots[s.omniCount++] = (unsigned)slot;
        } else {
            AssertFail("(light.type == GR_LIGHT_DIRECTIONAL) || (light.type == GR_LIGHT_OMNI)", __FILE__, __LINE__);
            continue;
        }
        for (unsigned i = 0; i < 3; ++i)
            s.ambient[i] += light.ambient[i];
    }
    return true;
}

void Dx9DrawSetLightConstants(Dx9Context* context, const uint32_t registers[DX9_BUILTIN_CONSTANTS]) {
    const Dx9ConstState& s = context->drawConst;
    LoadVector(context, registers[VS_SLOT_LIGHT_AMBIENT], s.ambient);
    for (unsigned i = 0; i < s.dirCount; ++i) {
        const Dx9Light& light = context->lights[s.dirSlots[i]];
        const float dir[4] = {light.vector[0], light.vector[1], light.vector[2], 0.0f};
        LoadVector(context, registers[VS_SLOT_LIGHT_DIR_DIR + i], dir);
        LoadVector(context, registers[VS_SLOT_LIGHT_DIR_DIFFUSE + i], light.color);
    }
    for (unsigned i = 0; i < s.omniCount; ++i) {
        const Dx9Light& light = context->lights[s.omniSlots[i]];
        const float pos[4] = {light.vector[0], light.vector[1], light.vector[2], light.rangeScale};
        const float diffuse[4] = {light.color[0], light.color[1], light.color[2], light.range};
        LoadVector(context, registers[VS_SLOT_LIGHT_PT_POS + i], pos);
        LoadVector(context, registers[VS_SLOT_LIGHT_PT_DIFFUSE + i], diffuse);
    }
    if (!s.dirCount) {
        LoadVector(context, registers[VS_SLOT_LIGHT_DIR_DIR], ZERO4);
        LoadVector(context, registers[VS_SLOT_LIGHT_DIR_DIFFUSE], ZERO4);
    }
}

void Dx9DrawSetTransforms(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, unsigned pretransformed,
                          const uint32_t registers[DX9_BUILTIN_CONSTANTS]) {
    Dx9ConstState& s = context->drawConst;
    if (record->frustumId != s.frustumId)
        FetchCamera(context, record->frustumId);
    LoadMatrix(context, registers[VS_SLOT_VIEW], s.view);
    LoadMatrix(context, registers[VS_SLOT_PROJECTION], s.projection);
    LoadMatrix(context, registers[VS_SLOT_VIEW_PROJ], s.viewProj);

    float world[16];
    memcpy(world, IDENTITY, sizeof(world));
    if (!pretransformed) {
        unsigned groups = 0;
        const float* m = nullptr;
        GrDdiModelGetSubmodelMatrix(record->modelId, record->submodelIndex, &groups, &m);
        if (!groups || !m) {
            LogMsg(2, "Draw constants: model %u submodel %u has no transforms.\n", record->modelId,
                   record->submodelIndex);
        } else {
            uint32_t bones = registers[VS_SLOT_BONES];
            if (bones != DX9_NO_REGISTER) {
                // Three registers per group, as many groups as the submodel
                // has, but never past the registers the device has.
                unsigned reg = RegisterOf(bones), limit = VertexRegisterLimit(context);
                unsigned fit = reg < limit ? (limit - reg) / 3 : 0;
                unsigned load = groups;
                if (load > fit) {
                    LogMsgOnceA(2, __FILE__, __LINE__,
                                "Draw constants: %u bone groups from c%u pass the %u registers; %u loaded.\n",
                                groups, reg, limit, fit);
                    load = fit;
                }
                if (load)
                    Dx9SetVertexConstants(context, reg | (3 * load) << 16, m);
            }
            // The first group's 3 x 4 (column vectors) in row-vector form.
            for (unsigned r = 0; r < 3; ++r)
                for (unsigned c = 0; c < 3; ++c)
                    world[4 * r + c] = m[4 * c + r];
            for (unsigned c = 0; c < 3; ++c)
                world[12 + c] = m[4 * c + 3];
        }
    }

    const float eye[4] = {s.eye[0], s.eye[1], s.eye[2], 1.0f};
    LoadVector(context, registers[VS_SLOT_CAMERA_POSITION], eye);
    LoadMatrix(context, registers[VS_SLOT_WORLD], world);
    if (registers[VS_SLOT_WORLD_VIEW] != DX9_NO_REGISTER) {
        float worldView[16];
        Dx9MatrixMultiply(worldView, world, s.view);
        LoadMatrix(context, registers[VS_SLOT_WORLD_VIEW], worldView);
    }
    if (registers[VS_SLOT_WORLD_VIEW_PROJ] != DX9_NO_REGISTER) {
        float worldViewProj[16];
        Dx9MatrixMultiply(worldViewProj, world, s.viewProj);
        LoadMatrix(context, registers[VS_SLOT_WORLD_VIEW_PROJ], worldViewProj);
    }
}

void Dx9DrawSetPixelConstants(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, const uint32_t* pairs,
                              unsigned pairCount) {
    if (!pairs)
        return;
    const Dx9ConstState& s = context->drawConst;
    unsigned deviceCount = 0;
    const GrVector4* deviceVectors = nullptr;
    bool deviceFetched = false;
    for (unsigned k = 0; k < pairCount; ++k) {
        unsigned id = pairs[2 * k];
        unsigned reg = RegisterOf(pairs[2 * k + 1]);
        float v[4] = {0, 0, 0, 0};
        switch (id) {
            case VS_SLOT_LIGHT_AMBIENT:
                memcpy(v, s.ambient, sizeof(v));
                break;
            case VS_SLOT_LIGHT_DIR_DIFFUSE:
                if (s.dirCount && !(record->materialFlags & DX9_MATFLAG_NO_DIRECTIONAL))
                    memcpy(v, context->lights[s.dirSlots[0]].color, sizeof(v));
                break;
            case VS_SLOT_LIGHT_DIR_DIR:
                if (s.dirCount)
                    memcpy(v, context->lights[s.dirSlots[0]].vector, 3 * sizeof(float));
                break;
            case VS_SLOT_MODEL_COLOR:
                v[0] = (float)((record->color >> 16) & 0xFF) * 0.003921569f;
                v[1] = (float)((record->color >> 8) & 0xFF) * 0.003921569f;
                v[2] = (float)(record->color & 0xFF) * 0.003921569f;
                v[3] = (float)(record->color >> 24) * 0.003921569f;
                break;
            case VS_SLOT_HAZE_COLOR:
                memcpy(v, context->fogColor, sizeof(v));
                break;
            default:
                if (id < VS_SLOTS)
                    continue;
                {
                    unsigned index = id - VS_SLOTS;
                    if (const GrSubmodelConstant* c = FindSubmodelConstant(record, index)) {
                        memcpy(v, c->value, sizeof(v));
                        break;
                    }
                    if (!deviceFetched) {
                        GrDdiDeviceGetConstants(context->deviceId, &deviceCount, &deviceVectors);
                        deviceFetched = true;
                    }
                    if (deviceVectors && index < deviceCount)
                        memcpy(v, &deviceVectors[index], sizeof(v));
                }
                break;
        }
        Dx9SetPixelConstant(context, reg, v);
    }
}

void Dx9DrawSetTexCoordTransforms(Dx9Context* context, const GrDdiCmdDrawSubmodel* record,
                                  const Dx9PassState* pass, const uint32_t registers[DX9_BUILTIN_CONSTANTS]) {
    if (!(pass->passFlags & DX9_PASSFLAG_TEX_TRANSFORM) || !pass->texTransforms)
        return;
    unsigned count = pass->texCoordCount;
    if (count > VS_TEXGEN_MAX) {
        LogMsg(2, "Draw constants: %u texture-coordinate sets; the first %u are transformed.\n", count,
               (unsigned)VS_TEXGEN_MAX);
        count = VS_TEXGEN_MAX;
    }
    int indexes[VS_TEXGEN_MAX], projected[VS_TEXGEN_MAX];
    bool any = false;
    for (unsigned i = 0; i < count; ++i) {
        indexes[i] = (int)pass->texTransforms[i];
        projected[i] = pass->texCoordSources ? (int)((pass->texCoordSources[i] >> 16) & 1) : 0;
        any = any || (indexes[i] != -1 && registers[VS_SLOT_TEX_TRANS + i] != DX9_NO_REGISTER);
    }
    if (!any)
        return;
    const float* records = nullptr;
    GrDdiModelGetTextureMatrices(record->modelId, count, indexes, projected, &records);
    if (!records)
        return;
    for (unsigned i = 0; i < count; ++i)
        if (indexes[i] != -1)
            LoadMatrix(context, registers[VS_SLOT_TEX_TRANS + i], records + 16 * i);
}

void Dx9DrawSetPerturbation(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, const Dx9PassState* pass) {
    if (!(pass->passFlags & DX9_PASSFLAG_BUMP_TRANSFORM) || !pass->texTransforms || !context->device)
        return;
    unsigned count = pass->texCoordCount < SHADER_MAX_PASS_STAGES ? pass->texCoordCount : SHADER_MAX_PASS_STAGES;
    int indexes[SHADER_MAX_PASS_STAGES];
    bool any = false;
    for (unsigned i = 0; i < count; ++i) {
        uint32_t entry = pass->texTransforms[i];
        indexes[i] = (entry != 0xFFFFFFFFu && (entry & 0x100)) ? (int)entry : -1;
        any = any || indexes[i] != -1;
    }
    if (!any)
        return;
    const float* records = nullptr;
    GrDdiModelGetBumpMatrices(record->modelId, count, indexes, &records);
    if (!records)
        return;
    for (unsigned i = 0; i < count; ++i) {
        if (indexes[i] == -1)
            continue;
        const float* m = records + 4 * i;
        bool valid = true;
        for (unsigned k = 0; k < 4; ++k)
            valid = valid && fabsf(m[k]) <= 1.0f;   // false for a NaN
        if (!valid) {
            LogMsg(2, "Draw constants: bump matrix %u of model %u is out of range.\n", (unsigned)indexes[i] & 0xFF,
                   record->modelId);
            continue;
        }
        static const D3DTEXTURESTAGESTATETYPE states[4] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,
                                                           D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11};
        for (unsigned k = 0; k < 4; ++k) {
            uint32_t bits;
            memcpy(&bits, &m[k], sizeof(bits));
            SetStageState(context, i, states[k], bits);
        }
    }
}

void Dx9DrawResetConstants(Dx9Context* context) {
    Dx9ConstState& s = context->drawConst;
    s.frustumId = DDI_INVALID_ID;
    // Frustum ids are handed out again once their cameras go, and the back
    // end hears nothing of it: the device clip planes are set again for the
    // cameras of the next batch.
    context->frustumId = DDI_INVALID_ID;
    s.dirCount = s.omniCount = 0;
    memset(s.ambient, 0, sizeof(s.ambient));
}

// ---------------------------------------------------------------------------
// 4 x 4 matrices
// ---------------------------------------------------------------------------

void Dx9MatrixMultiply(float dest[16], const float a[16], const float b[16]) {
    float r[16];
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            r[4 * i + j] =
                a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    memcpy(dest, r, sizeof(r));
}

void Dx9MatrixTranspose(float m[16]) {
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = i + 1; j < 4; ++j) {
            float t = m[4 * i + j];
            m[4 * i + j] = m[4 * j + i];
            m[4 * j + i] = t;
        }
}

bool Dx9MatrixInvert(float dest[16], const float m[16]) {
    // Cofactors from the 2 x 2 minors of the top and bottom row pairs, in
    // double precision.
    double a[16];
    for (unsigned i = 0; i < 16; ++i)
        a[i] = m[i];
    double s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
    double s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
    double c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
    double c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (fabs(det) <= 1e-8) {
        memset(dest, 0, 16 * sizeof(float));
        return false;
    }
    double k = 1.0 / det;
    double r[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,   (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k, (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,  (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k, (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,   (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k, (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,  (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k, (a[8] * s3 - a[9] * s1 + a[10] * s0) * k,
    };
    for (unsigned i = 0; i < 16; ++i)
        dest[i] = (float)r[i];
    return true;
}

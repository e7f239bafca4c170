// Direct3D 9 back end: draw batches.
//
// The core sends every frame's models as draw-batch records: a header, then
// per submodel an optional shader record (25), an optional material record
// (22) and one draw record (23 dynamic geometry, 24 geoset).  Light records
// (29) before the batch fill the light table by slot.
//
// A batch becomes a list of draw items.  The buffer ranges of each item are
// made first (dx9buffer.cpp writes dynamic geometry and converts geosets);
// inside one reorder group the items are chained by vertex buffer, so that
// items sharing a buffer follow each other, while depth-sorted groups (one
// record per group) keep their order.  The walk then draws runs: the items
// that follow each other with the same shader record are drawn with pass 0,
// then again with pass 1, and so on, so that each pass's state is set once
// per run.  Per item the steps are, in order: textures, lights, vertex
// shader, light constants, colour-write mask, texture factor, model colour,
// fog and antialiasing, depth states, haze, transforms, pixel constants,
// time, texture-coordinate and bump matrices, stream, the changed vertex
// registers (dx9drawconst.cpp keeps them until then) and draw call.
//
// Everything sent is compared first with the cached draw state, which starts
// as the state of a fresh device and is reset with the device.  A driver
// error on a draw call stops the batch and asks for a reset at frame end;
// until then batches draw nothing.
#include "engine/gr/dx9/dx9draw.h"

#include <string.h>

#include "base/os/win32/exe/exetime.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9drawconst.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9tex.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grperf.h"

namespace {

// Shader flags read here (the shader record's word).
enum : uint32_t {
    SHADER_NO_DEPTH_WRITE = 0x100,
    SHADER_NO_DEPTH_TEST = 0x80,
    SHADER_FACTOR_ZERO = 0x40000,
    SHADER_FACTOR_COLOR = 0x20000,
    SHADER_TRANSLUCENT_DEPTH = 0x400000,    // a translucent shader that still writes depth
    SHADER_NO_DEPTH_WRITE_ANY = 0x3800000,
    SHADER_TRANSLUCENT = 0x4000000,
    SHADER_DEPTH_BIAS = 0x40000000,         // later passes drawn slightly nearer
};

// Material flags of a draw record.
enum : uint32_t {
    MATERIAL_DEPTH_EQUAL = 0x4,
    MATERIAL_DEPTH_LESSEQUAL = 0x40,
    MATERIAL_NO_FOG = 0x100,
    MATERIAL_NO_ANTIALIAS = 0x200,
};

// Pass flags.
enum : uint32_t {
    PASS_NO_COLOR = 0x4,
    PASS_ALPHA_ONLY = 0x8,
    PASS_DEPTH_LESSEQUAL = 0x10,
    PASS_NO_DEPTH_TEST = 0x20,
    PASS_NO_DEPTH_WRITE = 0x40,
    PASS_BUMP = 0x400,
    PASS_TEX_TRANSFORM = 0x800,
};

// Built-in constants the executor fills itself.
enum : unsigned {
    BUILTIN_MODEL_COLOR = 48,
    BUILTIN_TIME = 49,
    BUILTIN_HAZE_COLOR = 50,
    BUILTIN_HAZE_HEIGHT = 51,
    BUILTIN_HAZE_PARAMS = 52,
};

const unsigned NO_REGISTER = 0xFFFFFFFFu;
const unsigned CHAINS = 4;

// The items of the batch being drawn; refilled for every batch.
TArray<Dx9DrawItem> s_items(256);

struct Chain {
    const void* buffer;     // the vertex buffer its items share
    int first;
    int last;
};

void LogState(const char* what, unsigned state, HRESULT hr, int line) {
    LogMsgOnceA(2, __FILE__, line, "%s(%u) failed: 0x%08x\n", what, state, (unsigned)hr);
}

// A render state whose failure is worth a line in the log.
void SetLoggedState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, DWORD value, int line) {
    HRESULT hr = device->SetRenderState(state, value);
    if (FAILED(hr))
        LogState("SetRenderState", state, hr, line);
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void ColorVector(uint32_t argb, float out[4]) {
    const float scale = 0.003921569f;
    out[0] = (float)((argb >> 16) & 0xFF) * scale;
    out[1] = (float)((argb >> 8) & 0xFF) * scale;
    out[2] = (float)(argb & 0xFF) * scale;
    out[3] = (float)(argb >> 24) * scale;
}

// ---- item list ----

void AppendChains(Chain (&chains)[CHAINS], int* first, int* last) {
    for (Chain& chain : chains) {
        if (chain.first < 0)
            continue;
        if (*last < 0)
            *first = chain.first;
        else
            s_items[(unsigned)*last].next = chain.first;
        *last = chain.last;
        chain.first = chain.last = -1;
        chain.buffer = nullptr;
    }
}

// Builds the item list of a batch; returns the first item, -1 when empty.
int BuildItems(Dx9Context* context, const GrDdiCmdDrawBatch* batch) {
    s_items.Truncate(0);
    Chain chains[CHAINS];
    for (Chain& chain : chains)
        chain = {nullptr, -1, -1};
    int first = -1, last = -1;
    unsigned reorderGroup = 0;
    const GrDdiCmdDrawShader* shader = nullptr;
    const GrDdiCmdDrawMaterial* material = nullptr;

    const uint8_t* at = reinterpret_cast<const uint8_t*>(batch) + batch->hdr.size;
    const uint8_t* term = reinterpret_cast<const uint8_t*>(batch) + batch->batchBytes;
    while (at < term) {
        const GrDdiCommand* cmd = reinterpret_cast<const GrDdiCommand*>(at);
        if ((size_t)(term - at) < sizeof(GrDdiCommand) || cmd->size < sizeof(GrDdiCommand) ||
            cmd->size > (size_t)(term - at)) {
            AssertFail("cmd.size <= batch bytes left", __FILE__, __LINE__);
            break;
        }
        const uint8_t* next = at + cmd->size;
        switch (cmd->type) {
            case DDI_CMD_DRAW_SHADER:
                if (next == term || cmd->size < sizeof(GrDdiCmdDrawShader)) {
                    AssertFail("curr != term", __FILE__, __LINE__);
                    break;
                }
                shader = reinterpret_cast<const GrDdiCmdDrawShader*>(cmd);
                break;
            case DDI_CMD_DRAW_MATERIAL:
                if (next == term || cmd->size < sizeof(GrDdiCmdDrawMaterial)) {
                    AssertFail("curr != term", __FILE__, __LINE__);
                    break;
                }
                material = reinterpret_cast<const GrDdiCmdDrawMaterial*>(cmd);
                break;
            case DDI_CMD_DRAW_GEOMETRY:
            case DDI_CMD_DRAW_GEOSET: {
                if (cmd->size < sizeof(GrDdiCmdDrawSubmodel)) {
                    AssertFail("cmd.size >= sizeof(GrDdiCmdDrawSubmodel)", __FILE__, __LINE__);
                    break;
                }
                const GrDdiCmdDrawSubmodel* draw = reinterpret_cast<const GrDdiCmdDrawSubmodel*>(cmd);
                if (draw->reorderGroup != reorderGroup) {
                    AppendChains(chains, &first, &last);
                    reorderGroup = draw->reorderGroup;
                }
                Dx9DrawItem* item = s_items.GrowZero(1);
                if (!item)
                    break;
                int index = (int)s_items.Count() - 1;
                item->draw = draw;
                item->material = material;
                item->shader = shader;
                item->next = -1;
                if (cmd->type == DDI_CMD_DRAW_GEOSET)
                    Dx9BufferPrepareGeoset(context, shader ? shader->shaderFlags : 0, draw, &item->pretransformed,
                                           &item->fvf, &item->vertexRange, &item->indexRange, &item->vertexCount);
                else
                    Dx9BufferPrepareGeometry(context, draw, &item->pretransformed, &item->fvf, &item->vertexRange,
                                             &item->indexRange, &item->vertexCount);
                const void* buffer = item->vertexRange ? Dx9BufferOf(item->vertexRange) : nullptr;
                unsigned c = 0;
                while (c < CHAINS - 1 && chains[c].first >= 0 && chains[c].buffer != buffer)
                    ++c;
                Chain& chain = chains[c];
                if (chain.first < 0) {
                    chain.first = index;
                    chain.buffer = buffer;
                } else {
                    s_items[(unsigned)chain.last].next = index;
                }
                chain.last = index;
                break;
            }
            default:
                AssertFail("No valid case for switch variable 'cmd.type'", __FILE__, __LINE__);
                break;
        }
        at = next;
    }
    AppendChains(chains, &first, &last);
    return first;
}

// ---- per item ----

// What the walk knows about the pass being drawn.
struct PassContext {
    Dx9PassState state;
    bool lastPass;
    bool fresh;             // a run or pass has just started
    unsigned materials;     // material set-ups of pass 0
    unsigned materialPasses;
    unsigned drawCalls;
};

void BindTextures(Dx9Context* context, const Dx9DrawItem& item, PassContext* pc) {
    Dx9DrawState& ds = context->drawState;
    unsigned pass = ds.pass;
    if (!pc->fresh && item.material == ds.material && ds.materialPass == pass)
        return;
    ds.material = item.material;
    ds.materialPass = pass;
    unsigned count = 0;
    const unsigned* textures = nullptr;
    if (item.material)
        GrDdiMaterialGetTextures(item.material->materialId, &count, &textures);
    unsigned samplers = pc->state.samplerCount;
    if (samplers > SHADER_MAX_STAGES)
        samplers = SHADER_MAX_STAGES;
    unsigned ids[SHADER_MAX_STAGES];
    for (unsigned s = 0; s < samplers; ++s) {
        uint32_t layer = pc->state.texLayers ? pc->state.texLayers[s] : 0xFFFFFFFFu;
        // A layer past the material's textures binds nothing.
        ids[s] = (textures && layer < count) ? textures[layer] : DDI_INVALID_ID;
    }
    Dx9TextureBind(context, samplers, ids, item.material ? item.material->nearestDepth : 0.0f);
    ++pc->materialPasses;
    if (!pass)
        ++pc->materials;
}

void SetColorWrite(Dx9Context* context, uint32_t passFlags) {
    uint32_t mask = (passFlags & PASS_NO_COLOR) ? 0 : (passFlags & PASS_ALPHA_ONLY) ? D3DCOLORWRITEENABLE_ALPHA : 15;
    if (context->drawState.colorWrite == mask)
        return;
    context->device->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
    context->drawState.colorWrite = mask;
}

void SetTextureFactor(Dx9Context* context, const Dx9DrawItem& item, uint32_t shaderFlags) {
    Dx9DrawState& ds = context->drawState;
    uint32_t factor = ds.textureFactor;
    if (shaderFlags & SHADER_FACTOR_ZERO) {
        if (factor != 0)
            factor = 0;
    } else if (shaderFlags & SHADER_FACTOR_COLOR) {
        factor = item.draw->color;
    }
    if (factor == ds.textureFactor)
        return;
    context->device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    ds.textureFactor = factor;
}

void SetFogAndAntialias(Dx9Context* context, const Dx9DrawItem& item) {
    Dx9DrawState& ds = context->drawState;
    uint32_t flags = item.draw->materialFlags;
    if (!context->fogEnabled)
        flags |= MATERIAL_NO_FOG;
    uint32_t changed = (flags ^ ds.materialFlags) & (MATERIAL_NO_FOG | MATERIAL_NO_ANTIALIAS);
    if (changed & MATERIAL_NO_FOG)
        SetLoggedState(context->device, D3DRS_FOGENABLE, (flags & MATERIAL_NO_FOG) ? FALSE : TRUE, __LINE__);
    if ((changed & MATERIAL_NO_ANTIALIAS) && context->msType != D3DMULTISAMPLE_NONE)
        SetLoggedState(context->device, D3DRS_MULTISAMPLEANTIALIAS, (flags & MATERIAL_NO_ANTIALIAS) ? FALSE : TRUE,
                       __LINE__);
    ds.materialFlags = flags;
}

void SetDepthStates(Dx9Context* context, const Dx9DrawItem& item, uint32_t shaderFlags, uint32_t passFlags) {
    Dx9DrawState& ds = context->drawState;
    IDirect3DDevice9* device = context->device;
    uint32_t materialFlags = item.draw->materialFlags;
    unsigned pass = ds.pass;

    unsigned zFunc;
    if (context->depthDisabled)
        zFunc = D3DCMP_ALWAYS;
    else if (materialFlags & MATERIAL_DEPTH_EQUAL)
        zFunc = D3DCMP_EQUAL;
    else if (!pass || (passFlags & PASS_DEPTH_LESSEQUAL) || (materialFlags & MATERIAL_DEPTH_LESSEQUAL))
        zFunc = D3DCMP_LESSEQUAL;
    else
        zFunc = D3DCMP_EQUAL;
    if (zFunc != ds.zFunc) {
        SetLoggedState(device, D3DRS_ZFUNC, zFunc, __LINE__);
        ds.zFunc = zFunc;
    }

    unsigned zWrite = 1;
    if (context->depthDisabled)
        zWrite = 0;
    else if ((shaderFlags & SHADER_NO_DEPTH_WRITE_ANY) ||
             ((shaderFlags & SHADER_TRANSLUCENT) &&
              (!(shaderFlags & SHADER_TRANSLUCENT_DEPTH) || (materialFlags & DX9_SORT_FLAGS))))
        zWrite = 0;
    if ((shaderFlags & SHADER_NO_DEPTH_WRITE) || (passFlags & PASS_NO_DEPTH_WRITE))
        zWrite = 0;
    if (zWrite != ds.zWrite) {
        SetLoggedState(device, D3DRS_ZWRITEENABLE, zWrite, __LINE__);
        ds.zWrite = zWrite;
    }

    unsigned zEnable = !((shaderFlags & SHADER_NO_DEPTH_TEST) || (passFlags & PASS_NO_DEPTH_TEST));
    if (zEnable != ds.zEnable) {
        SetLoggedState(device, D3DRS_ZENABLE, zEnable ? D3DZB_TRUE : D3DZB_FALSE, __LINE__);
        ds.zEnable = zEnable;
    }

    uint32_t bias = 0;
    if (pass && (shaderFlags & SHADER_DEPTH_BIAS))
        bias = FloatBits(-(float)pass / 65535.0f);
    if (bias != ds.depthBias) {
        SetLoggedState(device, D3DRS_DEPTHBIAS, bias, __LINE__);
        ds.depthBias = bias;
    }
}

void SetBuiltin(Dx9Context* context, unsigned id, const float value[4]) {
    uint32_t word = context->drawState.builtins[id];
    if (word != NO_REGISTER)
        Dx9SetVertexConstant(context, word & 0xFFFF, value);
}

// Draws one item with the current pass; false on a driver error.
bool DrawItem(Dx9Context* context, const Dx9DrawItem& item, PassContext* pc) {
    Dx9DrawState& ds = context->drawState;
    IDirect3DDevice9* device = context->device;
    uint32_t shaderFlags = ds.shader->shaderFlags;
    uint32_t passFlags = pc->state.passFlags;

    BindTextures(context, item, pc);
    pc->fresh = false;

    bool lit = Dx9DrawSelectLights(context, item.draw, shaderFlags, item.fvf);
    const Dx9ConstState& lights = context->drawConst;
    if (!Dx9ShaderSetupVertex(context, ds.shader->shaderId, item.draw->materialFlags, ds.pass, item.fvf,
                              lights.dirCount, lights.omniCount, item.draw->constants, item.draw->constantCount,
                              ds.builtins))
        return true;
    if (lit)
        Dx9DrawSetLightConstants(context, ds.builtins);

    SetColorWrite(context, passFlags);
    SetTextureFactor(context, item, shaderFlags);

    if (ds.builtins[BUILTIN_MODEL_COLOR] != NO_REGISTER) {
        float color[4];
        ColorVector(item.draw->color, color);
        SetBuiltin(context, BUILTIN_MODEL_COLOR, color);
    }

    SetFogAndAntialias(context, item);
    SetDepthStates(context, item, shaderFlags, passFlags);

    // Programs of material files work out the haze from these two vectors
    // as the generated programs do (max(min(a, b), c)); when this draw has
    // no fog, or fog without height haze, they read values under which the
    // missing part drops out instead of what an earlier frame left.
    static const float NO_FOG[4] = {0.0f, 0.0f, 0.0f, 1.0f};             // a = 1
    static const float NO_HEIGHT_HAZE[4] = {0.0f, 1e20f, 0.0f, 1e20f};  // b and c never decide
    bool fogged = context->fogEnabled && !(item.draw->materialFlags & MATERIAL_NO_FOG);
    SetBuiltin(context, BUILTIN_HAZE_COLOR, context->fogColor);
    SetBuiltin(context, BUILTIN_HAZE_HEIGHT, fogged && context->hazeEnabled ? context->hazeParams : NO_HEIGHT_HAZE);
    SetBuiltin(context, BUILTIN_HAZE_PARAMS, fogged ? context->fogParams : NO_FOG);

    Dx9DrawSetTransforms(context, item.draw, item.pretransformed, ds.builtins);
    if (pc->state.psConstants)
        Dx9DrawSetPixelConstants(context, item.draw, pc->state.psConstants, pc->state.psConstantWords / 2);

    if (ds.builtins[BUILTIN_TIME] != NO_REGISTER) {
        // Seconds within an eight-hour period, small enough for a float.
        uint64_t ticks = ExeTimeGetFileTime() % 288000000000ull;
        float seconds = (float)((double)ticks / 10000000.0);
        const float time[4] = {seconds, seconds, seconds, seconds};
        SetBuiltin(context, BUILTIN_TIME, time);
    }

    if (passFlags & PASS_TEX_TRANSFORM)
        Dx9DrawSetTexCoordTransforms(context, item.draw, &pc->state, ds.builtins);
    if (passFlags & PASS_BUMP)
        Dx9DrawSetPerturbation(context, item.draw, &pc->state);

    if (!Dx9BufferSelectVertices(context, &ds, item.vertexRange))
        return true;
    unsigned firstVertex = 0, vertexTotal = 0;
    Dx9BufferGetRange(item.vertexRange, &firstVertex, &vertexTotal);
    Dx9FlushVertexConstants(context);
    HRESULT hr;
    if (!item.indexRange) {
        hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, firstVertex, item.vertexCount / 3);
    } else {
        if (!Dx9BufferSelectIndices(context, &ds, item.indexRange))
            return true;
        unsigned firstIndex = 0, indexCount = 0;
        Dx9BufferGetRange(item.indexRange, &firstIndex, &indexCount);
        hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)firstVertex, 0, item.vertexCount, firstIndex,
                                          indexCount / 3);
    }
    ++pc->drawCalls;
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        LogMsgOnceA(2, __FILE__, __LINE__, "Draw call failed with a driver error: 0x%08x\n", (unsigned)hr);
        context->resetPending = 1;
        return false;
    }
    return true;
}

// Selects the pass of the current shader; false when it cannot be drawn.
bool BeginPass(Dx9Context* context, PassContext* pc) {
    Dx9DrawState& ds = context->drawState;
    memset(&pc->state, 0, sizeof(pc->state));
    pc->lastPass = true;
    pc->fresh = true;
    if (!ds.shader)
        return false;
    return Dx9ShaderBeginPass(context, ds.shader->shaderId, ds.pass, &pc->state, &pc->lastPass) != 0;
}

// Puts the device back between batches: no stream, indices, textures or
// shaders, and nothing remembered of the batch.
void EndBatch(Dx9Context* context) {
    Dx9DrawState& ds = context->drawState;
    IDirect3DDevice9* device = context->device;
    HRESULT hr = device->SetStreamSource(0, nullptr, 0, 0);
    if (FAILED(hr))
        LogState("SetStreamSource", 0, hr, __LINE__);
    hr = device->SetIndices(nullptr);
    if (FAILED(hr))
        LogState("SetIndices", 0, hr, __LINE__);
    ds.vertexBuffer = nullptr;
    ds.stride = 0;
    ds.indexBuffer = nullptr;
    context->drawInBatch = 0;
    Dx9TextureUnbindAll(context);
    hr = device->SetPixelShader(nullptr);
    if (FAILED(hr))
        LogState("SetPixelShader", 0, hr, __LINE__);
    hr = device->SetVertexShader(nullptr);
    if (FAILED(hr))
        LogState("SetVertexShader", 0, hr, __LINE__);
    ds.vertexShader = nullptr;
    ds.material = nullptr;
    ds.materialPass = 0;
    ds.shader = nullptr;
    ds.pass = 0;
    Dx9DrawResetConstants(context);
}

}  // namespace

void Dx9DrawResetState(Dx9Context* context) {
    Dx9DrawState& ds = context->drawState;
    memset(&ds, 0, sizeof(ds));
    ds.zFunc = D3DCMP_LESSEQUAL;
    ds.zWrite = 1;
    ds.zEnable = 1;
    ds.colorWrite = 0xFFFFFFFFu;
    ds.textureFactor = 0xFFFFFFFFu;
    // A fresh device has fog off and antialiasing on.
    ds.materialFlags = MATERIAL_NO_FOG;
    for (uint32_t& word : ds.builtins)
        word = NO_REGISTER;
    Dx9DrawResetConstants(context);
}

void Dx9DrawForgetVertexFormat(Dx9Context* context) { context->drawState.fvf = 0; }

int Dx9DrawBatch(Dx9Context* context, const GrDdiCmdDrawBatch* record) {
    if (!context || !context->device) {
        AssertFail("context->device", __FILE__, __LINE__);
        return DDI_ERR_NO_DEVICE;
    }
    if (!context->inScene) {
        int result = Dx9BeginScene(context);
        if (result)
            return result;
    }
    if (context->devLost)
        return DDI_ERR_DEVICE_LOST;
    IDirect3DDevice9* device = context->device;

    if (record->ambientColor != context->drawAmbient) {
        SetLoggedState(device, D3DRS_AMBIENT, record->ambientColor, __LINE__);
        context->drawAmbient = record->ambientColor;
    }

    int index = BuildItems(context, record);
    if (index < 0)
        return DDI_OK;
    if (context->resetPending)
        return DDI_ERR_DRIVER;

    Dx9DrawState& ds = context->drawState;
    PassContext pc = {};
    context->drawInBatch = 1;
    ds.shader = nullptr;
    ds.pass = 0;
    int runFirst = -1;
    bool failed = false;
    while (!context->devLost) {
        const Dx9DrawItem* item = index >= 0 ? &s_items[(unsigned)index] : nullptr;
        if (!item || !ds.shader || item->shader != ds.shader) {
            if (ds.shader && !pc.lastPass) {
                // The run again with the next pass.
                ++ds.pass;
                index = runFirst;
                if (!BeginPass(context, &pc)) {
                    // Its items are not drawn again with an earlier pass.
                    const GrDdiCmdDrawShader* shader = ds.shader;
                    while (index >= 0 && s_items[(unsigned)index].shader == shader)
                        index = s_items[(unsigned)index].next;
                    ds.shader = nullptr;
                }
                continue;
            }
            if (!item)
                break;
            ds.shader = item->shader;
            ds.pass = 0;
            runFirst = index;
            if (!BeginPass(context, &pc)) {
                ds.shader = nullptr;
                index = item->next;
                continue;
            }
        }
        if (item->vertexRange && !DrawItem(context, *item, &pc)) {
            failed = true;
            break;
        }
        index = item->next;
    }

    EndBatch(context);
    GrPerfAddCounter(GR_COUNTER_DRAW_CALLS, pc.drawCalls);
    GrPerfAddCounter(GR_COUNTER_MATERIALS, pc.materials);
    GrPerfAddCounter(GR_COUNTER_MATERIAL_PASSES, pc.materialPasses);
    return (failed || context->resetPending) ? DDI_ERR_DRIVER : DDI_OK;
}

// Back-end material shaders: the shader array of a device context, the
// choice between a material file's precompiled techniques and the
// fixed-function stages, the per-pass entry points of the draw code, the
// vertex shader set-up with its material constants, and the validate
// command.
//
// A precompiled shader reads the file's "DX9S" chunk in place (the core
// keeps the bytes unchanged while the shader id lives); each pass keeps
// only what it hands to the device: its render-state block, its sampler
// lists (rewritten for anisotropic filtering), the sampler-to-texture map,
// the coordinate outputs and the ids of its programs in the shader cache.
#include "engine/gr/dx9/dx9shader.h"

#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9fvf.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grid.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmodel.h"

namespace {

// One value for every "none" in this code: a slot code the program does not read, a failed cache
// record, a coordinate without a transform.
const uint32_t SHADERMAT_NONE = 0xFFFFFFFFu;

// Material flags of a draw record read here.
const uint32_t MATFLAG_NO_FOG = 0x100;
// Becomes bit 0x8 of the vertex flags in Dx9ShaderSetupVertex, which the key's shift by 8 turns
// into VS_LIGHT_WRAP.
const uint32_t MATFLAG_WRAP_LIGHTING = 0x800;

// Pass-record fields (offsets from the record's id).
enum : unsigned {
    // Counted in words, with the block's two mask words included. Zero means there is no block,
    // and PASS_STATES is then not followed.
    PASS_STATE_COUNT = 8,
    PASS_STATES = 12,
    PASS_SAMPLER_COUNT = 16,
    PASS_SAMPLERS = 20,
    PASS_PIXEL_SHADER = 24,
    PASS_VERTEX_SHADER = 28,
    PASS_TEXCOORD_COUNT = 32,
    PASS_TEXCOORD_FLAGS = 36,
    PASS_TEXCOORD_TRANSFORMS = 40,
    PASS_VERTEX_FLAGS = 44,
    PASS_FLAGS = 48,
};

// Technique-record fields.
enum : unsigned {
    TECH_NAME = 8,
    TECH_PASS_COUNT = 16,
    TECH_PASSES = 20,
    // The two minimum versions are 16-bit fields side by side, so they are read with ZmatU16 and
    // compared with the low half of the adapter's version words.
    TECH_MIN_PS = 24,
    TECH_MIN_VS = 26,
};

// Pass flags of a file pass.
const uint32_t PASSFLAG_CULL_CCW = 0x1;
const uint32_t PASSFLAG_CULL_CW = 0x2;
const uint32_t PASSFLAG_FOG_BLACK = 0x80;
const uint32_t PASSFLAG_FOG_GREY = 0x100;
// Covers 0x80, 0x100 and 0x200. No bit set selects the context's fog colour; 0x200 without the
// other two selects white in BeginPass.
const uint32_t PASSFLAG_FOG_MASK = 0x380;

// The target of the self-relative offset stored at p.
const uint8_t* Follow(const uint8_t* p) { return p + ZmatS32(p); }

uint32_t U32(const uint8_t* p) { return ZmatU32(p); }

// Counts the set bits of a mask.
unsigned Bits(uint32_t mask) {
    // Each round clears the lowest set bit, so the loop runs once per set bit: 0b1011 goes to
    // 0b1010, 0b1000, 0 and gives 3.
    unsigned count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

// Every state a technique's passes and samplers name must be one the
// tables manage: a state they do not manage would stay on the device after
// the pass, as nothing brings it back.
bool StatesManaged(const uint8_t* chunk) {
    // Walks all techniques, not just the one the device will run, so one unmanaged state anywhere
    // rejects the whole chunk and the shader falls back to the fixed-function stages. The offsets
    // are followed without bounds checks here, so the chunk must have passed
    // ZmatValidateShaderChunk first.
    uint32_t techniqueCount = U32(chunk + 24);
    const uint8_t* techniques = Follow(chunk + 28);
    const uint8_t* samplerTable = Follow(chunk + 12);
    for (uint32_t t = 0; t < techniqueCount; ++t) {
        // The table holds self-relative offsets, each counted from its own entry: entry 2 lies at
        // techniques + 8, and a value of 100 there leads to techniques + 108.
        const uint8_t* technique = Follow(techniques + 4 * t);
        uint32_t passCount = U32(technique + TECH_PASS_COUNT);
        const uint8_t* passes = passCount ? Follow(technique + TECH_PASSES) : nullptr;
        for (uint32_t p = 0; p < passCount; ++p) {
            const uint8_t* pass = Follow(passes + 4 * p);
            if (U32(pass + PASS_STATE_COUNT)) {
                const uint8_t* block = Follow(pass + PASS_STATES);
                // The block opens with two mask words covering states 0 to 63. Bit 3 of the second
                // word is state 1 * 32 + 3 = 35.
                for (unsigned w = 0; w < 2; ++w)
                    for (uint32_t mask = U32(block + 4 * w); mask; mask &= mask - 1) {
                        unsigned state = w * 32 + __builtin_ctz(mask);
                        if (!Dx9ShaderManagesRenderState(state)) {
                            LogMsg(2, "Shader pass sets render state %u, which is not managed.\n", state);
                            return false;
                        }
                    }
            }
            uint32_t samplers = U32(pass + PASS_SAMPLER_COUNT);
            const uint8_t* list = samplers ? Follow(pass + PASS_SAMPLERS) : nullptr;
            for (uint32_t i = 0; i < samplers; ++i) {
                // The pass lists indices into the chunk's shared sampler table, not offsets, so
                // two passes can use the same sampler record.
                const uint8_t* sampler = Follow(samplerTable + 4 * U32(list + 4 * i));
                // A length of zero means the sampler lists no states, and its block offset must
                // not be followed.
                if (!U32(sampler + 4))
                    continue;
                for (uint32_t mask = U32(Follow(sampler + 8)); mask; mask &= mask - 1) {
                    unsigned state = __builtin_ctz(mask);
                    if (!Dx9ShaderManagesSamplerState(state)) {
                        LogMsg(2, "Shader sampler sets sampler state %u, which is not managed.\n", state);
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// The anisotropy level of the current mode: 0 when anisotropic filtering
// is not asked for or the device has none.
unsigned AnisotropyLevel(Dx9Context* context) {
    // Stays 0, and so turns the filtering off, if the metric query fails.
    unsigned high = 0;
    if (!Dx9GetMetric(context, GR_METRIC_QUALITY_HIGH, &high) || high != 1)
        return 0;
    // The capability bits the device reports as its caps metric.
    unsigned caps = context->adapter.caps;
    // Tested from the highest level down, so a device that reports several of the bits gets the
    // largest. With none of the three set the result is 0, and BuildPass then leaves the file's
    // filters as they are.
    if (caps & DX9_CAP_ANISOTROPY_16)
        return 16;
    if (caps & DX9_CAP_ANISOTROPY_8)
        return 8;
    if (caps & DX9_CAP_ANISOTROPY_4)
        return 4;
    return 0;
}

// Writes a render-state block to out with state set to value, listed or
// not; returns the new length.  out holds 2 + SHADER_RS_COUNT words.
unsigned MergeState(const uint32_t* block, unsigned state, uint32_t value, uint32_t* out) {
    // A block is two mask words followed by one value per set bit, in ascending state order. The
    // input block and out must be different arrays: an inserted value moves the later ones up by a
    // word, which would overwrite input not yet read.
    out[0] = block[0];
    out[1] = block[1];
    out[state >> 5] |= 1u << (state & 31);
    unsigned in = 2, at = 2;
    for (unsigned s = 0; s < SHADER_RS_COUNT; ++s) {
        bool listed = (block[s >> 5] >> (s & 31)) & 1;
        // The old value of a listed state is skipped by stepping the input on; an unlisted state
        // takes nothing from the input. With state 7 listed as A and state 22 merged as 1, the
        // words {1<<7, 0, A} become {1<<7 | 1<<22, 0, A, 1} and the length is 4. If 22 was listed
        // already, its value is replaced and the length stays the same.
        if (s == state) {
            out[at++] = value;
            if (listed)
                ++in;
        } else if (listed) {
            out[at++] = block[in++];
        }
    }
    return at;
}

// Registers a shader record of the chunk with the cache; the record is
// copied to an aligned buffer first when it does not start on a word.
unsigned AddRecord(Dx9ShaderCache* cache, const uint8_t* record) {
    if (!((uintptr_t)record & 3))
        return Dx9ShaderCacheAdd(cache, reinterpret_cast<const Dx9ShaderRecord*>(record));
    // The record's size field counts the bytes after its first 8, so those are added back to get
    // the whole record.
    size_t bytes = 8 + (size_t)U32(record + 4);
    uint32_t* copy = static_cast<uint32_t*>(malloc(bytes + 3));
    if (!copy)
        return SHADERMAT_NONE;
    // A plain copy keeps the record valid, as its offsets are relative to their own position and
    // all targets lie inside the copied bytes. The copy is freed as soon as the call returns, so
    // the cache must not hold on to the pointer it is given.
    memcpy(copy, record, bytes);
    unsigned id = Dx9ShaderCacheAdd(cache, reinterpret_cast<const Dx9ShaderRecord*>(copy));
    free(copy);
    return id;
}

}  // namespace

// ---------------------------------------------------------------------------
// The shader array
// ---------------------------------------------------------------------------

Dx9Shader::Dx9Shader(Dx9Context* context, unsigned shaderId)
    : m_context(context), m_shaderId(shaderId), m_prev(nullptr), m_next(nullptr), m_registered(false) {}

// Only a registered shader is unlinked. A precompiled shader that Dx9ShaderGet rejects is deleted
// before it ever enters the array or the list.
Dx9Shader::~Dx9Shader() {
    if (m_registered)
        Dx9ShaderUnregister(m_context, this);
}

// Deletes the object itself, so neither the caller nor this method may touch it afterwards. The
// destructor takes it out of the array and the list; the check before it reports a slot that holds
// a different shader.
void Dx9Shader::Destroy() {
    Dx9Context* context = m_context;
    if (m_registered && !(m_shaderId < context->shaderArrayCount && context->shaderArray[m_shaderId] == this))
        AssertFail("m_context->shaderArray[m_shaderId] == this", __FILE__, __LINE__);
    delete this;
}

void Dx9ShaderRegister(Dx9Context* context, Dx9Shader* shader) {
    unsigned id = shader->m_shaderId;
    if (id >= context->shaderArrayCount) {
        // Grows to twice the old size or to just past the id, whichever is larger, with a minimum
        // of 16. From 16 entries, id 17 gives 32 and id 40 gives 41.
        unsigned count = id + 1 > 2 * context->shaderArrayCount ? id + 1 : 2 * context->shaderArrayCount;
        if (count < 16)
            count = 16;
        Dx9Shader** grown = static_cast<Dx9Shader**>(realloc(context->shaderArray, count * sizeof(Dx9Shader*)));
        if (!grown) {
            LogMsg(2, "Out of memory for the shader array (%u entries).\n", count);
            abort();
        }
        // realloc leaves the new tail undefined, while lookups read a null entry as "not built
        // yet", so the tail must be cleared before the array is used.
        memset(grown + context->shaderArrayCount, 0, (count - context->shaderArrayCount) * sizeof(Dx9Shader*));
        context->shaderArray = grown;
        context->shaderArrayCount = count;
    }
    context->shaderArray[id] = shader;
    // New shaders go in at the head of a doubly linked list. The array serves lookup by id; the
    // list lets Dx9ShaderDestroyAll reach the shaders without scanning empty slots.
    shader->m_prev = nullptr;
    shader->m_next = context->shaderList;
    if (context->shaderList)
        context->shaderList->m_prev = shader;
    context->shaderList = shader;
    shader->m_registered = true;
}

void Dx9ShaderUnregister(Dx9Context* context, Dx9Shader* shader) {
    unsigned id = shader->m_shaderId;
    // The slot is cleared only if it still points to this shader, so another one stored under the
    // same id keeps its entry.
    if (id < context->shaderArrayCount && context->shaderArray[id] == shader)
        context->shaderArray[id] = nullptr;
    // A shader without a predecessor moves the list head only when it is the head.
    if (shader->m_prev)
        shader->m_prev->m_next = shader->m_next;
    else if (context->shaderList == shader)
        context->shaderList = shader->m_next;
    if (shader->m_next)
        shader->m_next->m_prev = shader->m_prev;
    shader->m_prev = shader->m_next = nullptr;
    shader->m_registered = false;
}

Dx9Shader* Dx9ShaderGet(Dx9Context* context, unsigned shaderId) {
    // A shader is built on its first request and then kept until it is released, so any entry
    // point that comes through here may trigger the full build.
    if (shaderId < context->shaderArrayCount && context->shaderArray[shaderId])
        return context->shaderArray[shaderId];
    // After the quality changed the cache comes back with the next state
    // reset; a shader asked for before that still finds one.
    if (!context->shaderCache && context->device)
        context->shaderCache = Dx9ShaderCacheCreate(context->device, context->adapter.vsConstants);
    Dx9Shader* shader = nullptr;
    if (GrDdiMaterialIsBinary(shaderId)) {
        Dx9ShaderBinary* binary = new Dx9ShaderBinary(context, shaderId);
        // The constructor has no return value, so a pass count of zero is how it reports failure:
        // no usable chunk, no technique the device can run, or a pass that could not be built. The
        // fixed-function shader then takes the id, and no new attempt is made until that shader is
        // released.
        if (binary->GetPassCount())
            shader = binary;
        else
            delete binary;
    }
    if (!shader)
        shader = new Dx9ShaderStage(context, shaderId);
    Dx9ShaderRegister(context, shader);
    return shader;
}

int Dx9ShaderBeginPass(Dx9Context* context, unsigned shaderId, unsigned pass, Dx9PassState* state, bool* lastPass) {
    Dx9Shader* shader = Dx9ShaderGet(context, shaderId);
    unsigned count = shader->GetPassCount();
    if (lastPass)
        *lastPass = false;
    if (!count)
        return 0;
    // Set before the pass itself is tried, so it is meaningful even when BeginPass returns 0. With
    // two passes it is false for pass 0 and true for pass 1.
    if (lastPass)
        *lastPass = pass + 1 == count;
    // Cleared first, so a pass that fails early leaves null pointers and zero counts rather than
    // values from the previous pass.
    if (state)
        memset(state, 0, sizeof(*state));
    return shader->BeginPass(pass, state);
}

unsigned Dx9ShaderGetPassCount(Dx9Context* context, unsigned shaderId) {
    return Dx9ShaderGet(context, shaderId)->GetPassCount();
}

void Dx9ShaderRelease(Dx9Context* context, unsigned shaderId) {
    // Looks in the array directly instead of calling Dx9ShaderGet, which would build a shader just
    // to destroy it. An id that was never built is ignored.
    if (shaderId < context->shaderArrayCount && context->shaderArray[shaderId])
        context->shaderArray[shaderId]->Destroy();
}

void Dx9ShaderDestroyAll(Dx9Context* context) {
    // Each Destroy unlinks its shader and moves the list head on, which is what ends the loop. The
    // shaders must go before the cache, because precompiled ones hand their program ids back to it
    // in FreePasses.
    while (Dx9Shader* shader = context->shaderList)
        shader->Destroy();
    free(context->shaderArray);
    context->shaderArray = nullptr;
    context->shaderArrayCount = 0;
    Dx9ShaderCacheDestroy(context->shaderCache);
    // The null pointer is what makes Dx9ShaderGet create a new cache on the next request.
    context->shaderCache = nullptr;
    // The vertex shader set last went with the cache.
    context->drawState.vertexShader = nullptr;
}

int Dx9ShaderValidate(Dx9Context* context, const GrDdiCmdValidateMaterial* record) {
    // Builds the shader if it has not been used yet, so validating a material also loads it.
    return Dx9ShaderGet(context, record->materialId)->IsValid() ? DDI_OK : DDI_ERR_UNAVAILABLE;
}

// ---------------------------------------------------------------------------
// Vertex shader set-up
// ---------------------------------------------------------------------------

bool Dx9ShaderSetupVertex(Dx9Context* context, unsigned shaderId, uint32_t materialFlags, unsigned pass,
                          unsigned fvf, unsigned lightsA, unsigned lightsB, const GrSubmodelConstant* constants,
                          unsigned constantCount, uint32_t* builtins, unsigned boneGroups) {
    // Cleared before anything can fail, so after any return an entry is either the register word
    // of a value the program reads or SHADERMAT_NONE. The caller uses this to upload only what is
    // needed.
    for (unsigned i = 0; i < DX9_BUILTIN_CONSTANTS; ++i)
        builtins[i] = SHADERMAT_NONE;
    Dx9Shader* shader = Dx9ShaderGet(context, shaderId);
    Dx9PassVertexInfo info;
    if (!shader->GetPassVertexInfo(pass, &info) || !context->shaderCache) {
        LogMsg(2, "Shader %u has no pass %u to draw with.\n", shaderId, pass);
        return false;
    }
    uint32_t vertexFlags = info.vertexFlags;
    if (materialFlags & MATFLAG_WRAP_LIGHTING)
        vertexFlags |= 0x8;
    // The values are the haze modes of the lighting word: 2 no fog, 1 height haze, 0 fog by depth.
    // The material's no-fog flag and disabled fog both win over haze.
    unsigned fog = (!context->fogEnabled || (materialFlags & MATFLAG_NO_FOG)) ? 2 : context->hazeEnabled ? 1 : 0;
    // Three bits per light kind: seven lights at most (eight would read
    // as none).
    unsigned a = lightsA < 7 ? lightsA : 7;
    unsigned b = lightsB < 7 ? lightsB : 7;
    // Packs the lighting word: directional lights in bits 0-2, point lights in bits 3-5, haze mode
    // in bits 6-7 and the vertex flags from bit 8 up. Three directional lights, two point lights,
    // height haze and vertex flags 0x8 give 0x3 | 0x10 | 0x40 | 0x800 = 0x853. The layout must
    // match the VS_LIGHT and VS_HAZE masks.
    unsigned key = ((((vertexFlags << 2) | fog) << 3 | b) << 3) | a;
    // Zero bone groups from the caller means the context's own limit.
    unsigned groups = boneGroups ? boneGroups : context->boneLimit;
    const TArray<uint32_t>* list = nullptr;
    // A negative id marks a pass without a vertex program of its own, for which the cache
    // generates one from the key.
    unsigned programId = info.vertexShaderId < 0 ? DX9_GENERATED_SHADER : (unsigned)info.vertexShaderId;
    IDirect3DVertexShader9* vertexShader =
        Dx9ShaderCacheGetVertexShader(context->shaderCache, &list, programId, key, fvf, info.texCoordCount,
                                      info.texCoordSources, groups);
    if (!vertexShader) {
        LogMsg(2, "Shader %u pass %u: no vertex shader for key 0x%x, format 0x%x.\n", shaderId, pass, key, fvf);
        return false;
    }
    IDirect3DDevice9* device = context->device;
    // The last shader set is remembered to avoid repeated device calls. Whatever destroys shaders
    // or sets one elsewhere must keep this field in step; Dx9ShaderDestroyAll clears it for that
    // reason.
    if (context->drawState.vertexShader != vertexShader) {
        HRESULT hr = device->SetVertexShader(vertexShader);
        DX9_ASSERT_RESULT(hr);
        context->drawState.vertexShader = vertexShader;
    }
    if (context->drawState.fvf != fvf) {
        Dx9FvfSet(context, fvf);
        context->drawState.fvf = fvf;
    }
    if (!list)
        return true;

    unsigned deviceCount = 0;
    const GrVector4* deviceConstants = nullptr;
    GrDdiDeviceGetConstants(context->deviceId, &deviceCount, &deviceConstants);
    const uint32_t* words = list->Ptr();
    // The list is made of (code, register word) pairs; the bound i + 1 keeps the second word of a
    // pair inside the list.
    for (unsigned i = 0; i + 1 < list->Count(); i += 2) {
        uint32_t code = words[i], regWord = words[i + 1];
        // Codes below VS_SLOTS are values the draw code supplies, so only their register is noted
        // here. Higher codes are material constants, uploaded in this loop: code 57 is constant 57
        // - 54 = 3.
        if (code < VS_SLOTS) {
            builtins[code] = regWord;
            continue;
        }
        unsigned index = code - VS_SLOTS;
        const float* value = nullptr;
        unsigned lo = 0, hi = constantCount;
        // Binary search over the half-open range [lo, hi). The constants must be sorted by
        // ascending index, or entries that are present will be missed.
        while (lo < hi) {
            unsigned mid = (lo + hi) / 2;
            if (constants[mid].index == index) {
                value = constants[mid].value;
                break;
            }
            if (constants[mid].index < index)
                lo = mid + 1;
            else
                hi = mid;
        }
        // The submodel's own value comes first; the device-wide constant of the same index is used
        // only when the submodel has none.
        if (!value && index < deviceCount && deviceConstants)
            value = &deviceConstants[index].x;
        if (value)
            Dx9SetVertexConstant(context, regWord & 0xFFFF, value);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Precompiled shaders
// ---------------------------------------------------------------------------

struct Dx9ShaderBinary::Pass {
    // The final Direct3D cull value, after the material's shader flags have been weighed against
    // the file's pass flags.
    uint32_t cullMode;
    unsigned pixelShaderId;
    // Cache id of the pass's own vertex program, or -1 for a generated one.
    int vertexShaderId;
    uint32_t vertexFlags;
    uint32_t passFlags;
    unsigned samplerCount;
    // Per sampler, the material texture it reads, or DX9_NO_LAYER when it binds none.
    uint32_t samplerLayers[ZMAT_PASS_SAMPLERS_MAX];
    unsigned texCoordCount;
    uint32_t texCoordFlags[ZMAT_PASS_TEXCOORDS_MAX];
    // Per coordinate output, the material's transform index with bit 0x100 carried over from the
    // file, or SHADERMAT_NONE.
    uint32_t texTransforms[ZMAT_PASS_TEXCOORDS_MAX];
    // Length of states in words, with the two mask words counted.
    unsigned stateCount;
    uint32_t* states;                  // the render-state block, {0, 0} when the pass has none
    // One allocation for all samplers: the sampler count, one word offset per sampler, then for
    // each sampler a state mask followed by its values in ascending state order.
    uint32_t* samplerWords;
};

Dx9ShaderBinary::Dx9ShaderBinary(Dx9Context* context, unsigned shaderId)
    : Dx9Shader(context, shaderId), m_data(nullptr), m_technique(DX9_NO_TECHNIQUE), m_passCount(0), m_passes(nullptr) {
    uint32_t shaderFlags = 0;
    unsigned transformCount = 0;
    const int* transforms = nullptr;
    const uint8_t* chunk = static_cast<const uint8_t*>(
        GrDdiMaterialGetShader(shaderId, ZMAT_CHUNK_DX9S, &shaderFlags, &transformCount, &transforms));
    // Every early return in this constructor leaves m_passCount at 0, which Dx9ShaderGet reads as
    // "use the fixed-function stages".
    if (!chunk || !context->shaderCache)
        return;
    ZmatChunk view = {chunk, ZMAT_CHUNK_HEADER_BYTES + U32(chunk + 4)};
    // The order matters: StatesManaged follows the chunk's offsets and may only run once the
    // validation has accepted them.
    if (!ZmatValidateShaderChunk(view) || !StatesManaged(chunk)) {
        LogMsg(2, "Invalid shader data for %u.\n", shaderId);
        return;
    }
    // Samplers may only name textures every material of this shader has:
    // the count its parameters ask for.
    unsigned textureCount = 0;
    // With no parameter chunk, or one that is too short, textureCount stays 0 and every sampler of
    // the shader binds no texture.
    if (const uint8_t* params = static_cast<const uint8_t*>(
            GrDdiMaterialGetShader(shaderId, ZMAT_CHUNK_GRMT, nullptr, nullptr, nullptr)))
        if (U32(params + 4) >= ZMAT_GRMT_PAYLOAD_BYTES)
            textureCount = params[9];

    // The technique: the first one the device runs whose quality letter
    // the level allows, else the last one the device runs.
    unsigned level = context->shaderQuality;
    // Direct3D version words carry a shader-type tag in the high half; pixel shader 2.0 is
    // 0xFFFF0200. The mask leaves 0x0200, which compares directly with the file's minimum.
    unsigned psVersion = context->adapter.psVersion & 0xFFFF;
    unsigned vsVersion = context->adapter.vsVersion & 0xFFFF;
    uint32_t techniqueCount = U32(chunk + 24);
    const uint8_t* techniques = Follow(chunk + 28);
    unsigned chosen = DX9_NO_TECHNIQUE, fallback = DX9_NO_TECHNIQUE;
    // Quality level 0 skips the loop, so no precompiled technique is picked at all. The search
    // stops at the first match, so the file's order decides among equals. With techniques h, m, l
    // that all run, level 2 passes over h and picks m.
    for (uint32_t t = 0; level && t < techniqueCount && chosen == DX9_NO_TECHNIQUE; ++t) {
        const uint8_t* technique = Follow(techniques + 4 * t);
        if (ZmatU16(technique + TECH_MIN_PS) > psVersion || ZmatU16(technique + TECH_MIN_VS) > vsVersion)
            continue;
        // Overwritten by each technique the device can run, so it ends as the last of them. It is
        // used when every letter asks for more than the level: with only h and m at level 1, the
        // result is m.
        fallback = t;
        char letter = (char)*Follow(technique + TECH_NAME);
        switch (letter) {
            case 'h': if (level >= 3) chosen = t; break;
            case 'm': if (level >= 2) chosen = t; break;
            case 'l': if (level >= 1) chosen = t; break;
            default:
                LogMsg(2, "Invalid shader technique name for %u.\n", shaderId);
                chosen = t;
                break;
        }
    }
    if (chosen == DX9_NO_TECHNIQUE)
        chosen = fallback;
    if (chosen == DX9_NO_TECHNIQUE)
        return;

    const uint8_t* technique = Follow(techniques + 4 * chosen);
    if (U32(technique) != ZMAT_DATA_CHUNK_TECHNIQUE) {
        AssertFail("technique->id == ZMAT_DATA_CHUNK_TECHNIQUE", __FILE__, __LINE__);
        return;
    }
    uint32_t passCount = U32(technique + TECH_PASS_COUNT);
    if (passCount > SHADER_MAX_PASSES) {
        LogMsg(2, "Shader %u: technique %u has %u passes, more than %u.\n", shaderId, chosen, passCount,
               (unsigned)SHADER_MAX_PASSES);
        LogMsg(2, "Invalid shader data for %u.\n", shaderId);
        return;
    }
    if (!passCount)
        return;
    // Must be set before the passes are built, because BuildPass reads the sampler and shader
    // tables through m_data.
    m_data = chunk;
    m_technique = chosen;
    // Zeroed memory matters for the failure path below: a list that BuildPass never reached is a
    // null pointer, which free accepts.
    m_passes = static_cast<Pass*>(calloc(passCount, sizeof(Pass)));
    if (!m_passes) {
        LogMsg(2, "Out of memory for the passes of shader %u.\n", shaderId);
        abort();
    }
    const uint8_t* passes = Follow(technique + TECH_PASSES);
    for (uint32_t p = 0; p < passCount; ++p) {
        const uint8_t* record = Follow(passes + 4 * p);
        if (U32(record) != ZMAT_DATA_CHUNK_PASS)
            AssertFail("passData->id == ZMAT_DATA_CHUNK_PASS", __FILE__, __LINE__);
        if (U32(record) != ZMAT_DATA_CHUNK_PASS ||
            !BuildPass(record, &m_passes[p], shaderFlags, transformCount, transforms, textureCount)) {
            // The failed pass holds no program; its lists go here.
            free(m_passes[p].states);
            free(m_passes[p].samplerWords);
            FreePasses();
            m_data = nullptr;
            m_technique = DX9_NO_TECHNIQUE;
            return;
        }
        // Raised only after a pass is complete, so FreePasses, which works up to this count, never
        // releases programs of a pass that was not finished.
        m_passCount = p + 1;
    }
    // Reached only when every pass was built.
    GrDdiIdMarkCreated(context->deviceId, DDI_TYPE_MATERIAL, shaderId);
}

Dx9ShaderBinary::~Dx9ShaderBinary() { FreePasses(); }

void Dx9ShaderBinary::FreePasses() {
    Dx9ShaderCache* cache = m_context->shaderCache;
    for (unsigned p = 0; p < m_passCount; ++p) {
        Pass& pass = m_passes[p];
        // Without a cache the ids refer to nothing, so only the memory is freed. Each finished
        // pass holds one reference to its pixel program and, if it has one, to its vertex program.
        if (cache) {
            Dx9ShaderCacheRelease(cache, pass.pixelShaderId);
            if (pass.vertexShaderId >= 0)
                Dx9ShaderCacheRelease(cache, (unsigned)pass.vertexShaderId);
        }
        free(pass.states);
        free(pass.samplerWords);
    }
    free(m_passes);
    m_passes = nullptr;
    m_passCount = 0;
}

bool Dx9ShaderBinary::BuildPass(const uint8_t* record, Pass* pass, uint32_t shaderFlags, unsigned transformCount,
                                const int* transforms, unsigned textureCount) {
    // Lists are built first and programs last, so the only failure that returns false comes at the
    // end. The caller then frees the lists, while this method gives back any program reference it
    // has already taken.
    const uint8_t* chunk = m_data;
    uint32_t passFlags = U32(record + PASS_FLAGS);
    pass->passFlags = passFlags;
    // The material's shader flags override the file's pass flags, and NO_CULL can therefore switch
    // off culling that the file asks for. With neither set, nothing is culled.
    if (shaderFlags & GR_SHADERFLAG_CULL_CCW)
        pass->cullMode = D3DCULL_CCW;
    else if (shaderFlags & GR_SHADERFLAG_CULL_CW)
        pass->cullMode = D3DCULL_CW;
    else if (shaderFlags & GR_SHADERFLAG_NO_CULL)
        pass->cullMode = D3DCULL_NONE;
    else if (passFlags & PASSFLAG_CULL_CCW)
        pass->cullMode = D3DCULL_CCW;
    else if (passFlags & PASSFLAG_CULL_CW)
        pass->cullMode = D3DCULL_CW;
    else
        pass->cullMode = D3DCULL_NONE;
    // Bit 0x10 lands on VS_LIGHT_HALF (0x1000) once Dx9ShaderSetupVertex shifts the vertex flags
    // by 8.
    pass->vertexFlags = U32(record + PASS_VERTEX_FLAGS) | ((shaderFlags & GR_SHADERFLAG_MATERIAL_0x4000) ? 0x10 : 0);

    // Samplers: the texture of each, and its state list.
    const uint8_t* samplerTable = Follow(chunk + 12);
    unsigned samplers = U32(record + PASS_SAMPLER_COUNT);
    const uint8_t* samplerList = samplers ? Follow(record + PASS_SAMPLERS) : nullptr;
    pass->samplerCount = samplers;
    unsigned level = AnisotropyLevel(m_context);
    // Upper bound for the allocation: the header, then each list, at least its mask word, plus
    // room for the three states anisotropic filtering may add. Two samplers of 4 and 0 words with
    // filtering on give 3 + (4 + 3) + (1 + 3) = 14 words.
    unsigned total = 1 + samplers;
    for (unsigned i = 0; i < samplers; ++i) {
        const uint8_t* sampler = Follow(samplerTable + 4 * U32(samplerList + 4 * i));
        int layer = ZmatS32(sampler);
        // A negative layer means the sampler names no texture and is accepted silently. An index
        // past the material's textures also binds none but is logged.
        if (layer >= 0 && (unsigned)layer < textureCount) {
            pass->samplerLayers[i] = (uint32_t)layer;
        } else {
            if (layer >= 0)
                LogMsg(2, "Shader %u: sampler %u names texture %d of %u; it binds none.\n", m_shaderId, i, layer,
                       textureCount);
            pass->samplerLayers[i] = DX9_NO_LAYER;
        }
        uint32_t length = U32(sampler + 4);
        total += (length ? length : 1) + (level ? 3 : 0);
    }
    pass->samplerWords = static_cast<uint32_t*>(malloc(total * sizeof(uint32_t)));
    if (!pass->samplerWords) {
        LogMsg(2, "Out of memory for the sampler states of shader %u.\n", m_shaderId);
        abort();
    }
    uint32_t* words = pass->samplerWords;
    unsigned at = 1 + samplers;
    words[0] = samplers;
    for (unsigned i = 0; i < samplers; ++i) {
        const uint8_t* sampler = Follow(samplerTable + 4 * U32(samplerList + 4 * i));
        uint32_t length = U32(sampler + 4);
        uint32_t values[32] = {};
        uint32_t mask = 0;
        if (length) {
            const uint8_t* block = Follow(sampler + 8);
            mask = U32(block);
            // Spreads the packed values into an array indexed by state number, so that states can
            // be changed or added below. The values start at word 1, after the mask.
            unsigned k = 1;
            for (unsigned s = 0; s < 32; ++s)
                if (mask & (1u << s))
                    values[s] = U32(block + 4 * k++);
        }
        if (level) {
            // Three settings in the file keep a sampler as it is: point minification, a point or
            // absent mip filter, and an anisotropy above the device level in use. A state the file
            // does not list never blocks the change.
            bool pointMin = (mask & (1u << D3DSAMP_MINFILTER)) && values[D3DSAMP_MINFILTER] == D3DTEXF_POINT;
            bool plainMip = (mask & (1u << D3DSAMP_MIPFILTER)) &&
                            (values[D3DSAMP_MIPFILTER] == D3DTEXF_POINT || values[D3DSAMP_MIPFILTER] == D3DTEXF_NONE);
            bool higher = (mask & (1u << D3DSAMP_MAXANISOTROPY)) && values[D3DSAMP_MAXANISOTROPY] > level;
            if (!pointMin && !plainMip && !higher) {
                mask |= 1u << D3DSAMP_MINFILTER | 1u << D3DSAMP_MIPFILTER | 1u << D3DSAMP_MAXANISOTROPY;
                values[D3DSAMP_MINFILTER] = D3DTEXF_ANISOTROPIC;
                values[D3DSAMP_MIPFILTER] = D3DTEXF_LINEAR;
                values[D3DSAMP_MAXANISOTROPY] = level;
            }
        }
        // Offsets count words from the start of samplerWords. With two samplers, the first list
        // starts at 3; if it is 4 words long, the second starts at 7.
        words[1 + i] = at;
        words[at++] = mask;
        for (unsigned s = 0; s < 32; ++s)
            if (mask & (1u << s))
                words[at++] = values[s];
    }

    // Coordinate outputs and their transforms.
    unsigned coords = U32(record + PASS_TEXCOORD_COUNT);
    pass->texCoordCount = coords;
    if (coords) {
        const uint8_t* flags = Follow(record + PASS_TEXCOORD_FLAGS);
        const uint8_t* refs = Follow(record + PASS_TEXCOORD_TRANSFORMS);
        for (unsigned i = 0; i < coords; ++i) {
            pass->texCoordFlags[i] = U32(flags + 4 * i);
            // The low byte indexes the material's transform list and bit 0x100 is passed through.
            // A reference of 0x101 with transforms[1] equal to 5 is stored as 0x105. An index the
            // material does not have becomes "no transform".
            uint32_t ref = U32(refs + 4 * i);
            uint32_t index = ref & 0xFF;
            if (ref == SHADERMAT_NONE || index >= transformCount || !transforms)
                pass->texTransforms[i] = SHADERMAT_NONE;
            else
                pass->texTransforms[i] = (uint32_t)transforms[index] | (ref & 0x100);
        }
    }

    // The render-state block with the pass's cull mode in it, so that
    // replaying the pass does not take the cull mode back to its default
    // and set it again.
    unsigned stateCount = U32(record + PASS_STATE_COUNT);
    uint32_t block[2 + SHADER_RS_COUNT] = {};
    if (stateCount) {
        const uint8_t* file = Follow(record + PASS_STATES);
        for (unsigned i = 0; i < stateCount; ++i)
            block[i] = U32(file + 4 * i);
    }
    uint32_t merged[2 + SHADER_RS_COUNT];
    pass->stateCount = MergeState(block, D3DRS_CULLMODE, pass->cullMode, merged);
    pass->states = static_cast<uint32_t*>(malloc(pass->stateCount * sizeof(uint32_t)));
    if (!pass->states) {
        LogMsg(2, "Out of memory for the render states of shader %u.\n", m_shaderId);
        abort();
    }
    memcpy(pass->states, merged, pass->stateCount * sizeof(uint32_t));

    // Programs.
    uint32_t shaderCount = U32(chunk + 16);
    const uint8_t* shaderTable = Follow(chunk + 20);
    uint32_t pixel = U32(record + PASS_PIXEL_SHADER);
    // The pixel program is mandatory. For the vertex program below, an index outside the table is
    // legal and leaves the id at -1, which selects a generated one.
    if (pixel >= shaderCount) {
        AssertFail("passData->pixelShader < m_data->shaderCount", __FILE__, __LINE__);
        return false;
    }
    pass->pixelShaderId = AddRecord(m_context->shaderCache, Follow(shaderTable + 4 * pixel));
    pass->vertexShaderId = -1;
    if (pass->pixelShaderId == SHADERMAT_NONE) {
        LogMsg(2, "Invalid shader data for %u.\n", m_shaderId);
        return false;
    }
    uint32_t vertex = U32(record + PASS_VERTEX_SHADER);
    if (vertex < shaderCount) {
        unsigned id = AddRecord(m_context->shaderCache, Follow(shaderTable + 4 * vertex));
        if (id == SHADERMAT_NONE) {
            LogMsg(2, "Invalid shader data for %u.\n", m_shaderId);
            // The pixel program was already referenced and the failed pass is not covered by
            // FreePasses, so its reference is returned here.
            Dx9ShaderCacheRelease(m_context->shaderCache, pass->pixelShaderId);
            return false;
        }
        pass->vertexShaderId = (int)id;
    }
    return true;
}

int Dx9ShaderBinary::BeginPass(unsigned index, Dx9PassState* state) {
    // Returns 1 when the pass is ready to draw and 0 when it is not. The device states are set
    // before the pixel shader is looked up, so a 0 for a missing shader can leave them changed.
    if (index >= m_passCount)
        return 0;
    if (m_technique == DX9_NO_TECHNIQUE) {
        AssertFail("m_technique != (unsigned)-1", __FILE__, __LINE__);
        return 0;
    }
    const Pass& pass = m_passes[index];
    if (state) {
        state->samplerCount = pass.samplerCount;
        // These are pointers into the pass, not copies, so the state is valid only while this
        // shader exists.
        state->texLayers = pass.samplerLayers;
        state->texCoordCount = pass.texCoordCount;
        state->texCoordSources = pass.texCoordFlags;
        state->texTransforms = pass.texTransforms;
        state->passFlags = pass.passFlags;
        state->psConstants = nullptr;
        state->psConstantWords = 0;
    }
    // The fog colour goes into the block too: with fog on the pass's
    // colour, with fog off whatever the device holds (it is left alone).
    uint32_t block[2 + SHADER_RS_COUNT];
    const uint32_t* states = pass.states;
    unsigned stateCount = pass.stateCount;
    // D3DRS_FOGCOLOR is 34, so its bit is bit 2 of the second mask word.
    const unsigned fogBit = 1u << (D3DRS_FOGCOLOR & 31);
    if (m_context->fogEnabled) {
        uint32_t color;
        if (!(pass.passFlags & PASSFLAG_FOG_MASK))
            color = m_context->fogColorArgb;
        else if (pass.passFlags & PASSFLAG_FOG_BLACK)
            color = 0x00000000;
        else if (pass.passFlags & PASSFLAG_FOG_GREY)
            color = 0xFF7F7F7F;
        else
            color = 0xFFFFFFFF;
        stateCount = MergeState(pass.states, D3DRS_FOGCOLOR, color, block);
        states = block;
    } else if (m_context->rsMask[D3DRS_FOGCOLOR >> 5] & fogBit) {
        // A state missing from the block would be taken back to its default, so the value already
        // on the device is listed again to keep it unchanged.
        stateCount = MergeState(pass.states, D3DRS_FOGCOLOR, m_context->rsValues[D3DRS_FOGCOLOR], block);
        states = block;
    }
    Dx9ShaderSetRenderStates(m_context, stateCount, states);
    Dx9ShaderSetRenderState(m_context, D3DRS_CULLMODE, pass.cullMode);
    static const uint32_t PROJECTED[] = {1u << D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED};
    // An empty mask with no values: the stage lists nothing of its own, so a projected setting
    // from an earlier pass does not stay.
    static const uint32_t DEFAULTS[] = {0};
    for (unsigned i = 0; i < pass.samplerCount; ++i) {
        // Sampler i is paired with coordinate output i. SHADERMAT_NONE must be ruled out first, as
        // it has all bits set and would pass the 0x100 test.
        bool projected = i < pass.texCoordCount && pass.texCoordFlags[i] != SHADERMAT_NONE && (pass.texCoordFlags[i] & 0x100);
        if (projected)
            Dx9ShaderSetStageStates(m_context, i, 2, PROJECTED);
        else
            Dx9ShaderSetStageStates(m_context, i, 1, DEFAULTS);
    }
    const uint32_t* words = pass.samplerWords;
    for (unsigned i = 0; i < pass.samplerCount; ++i) {
        const uint32_t* list = words + words[1 + i];
        // The length is not stored: it is the mask word plus one value per set bit.
        Dx9ShaderSetSamplerStates(m_context, i, 1 + Bits(list[0]), list);
    }
    Dx9ShaderCache* cache = m_context->shaderCache;
    const TArray<uint32_t>* constants = nullptr;
    IDirect3DPixelShader9* shader = cache ? Dx9ShaderCacheGetPixelShader(cache, pass.pixelShaderId, &constants) : nullptr;
    if (!shader) {
        LogMsg(2, "Shader %u pass %u has no pixel shader on this device.\n", m_shaderId, index);
        return 0;
    }
    if (IDirect3DDevice9* device = m_context->device) {
        IDirect3DPixelShader9* current = nullptr;
        // GetPixelShader adds a reference, which is dropped at once; after that the pointer is
        // only compared, never used to reach the object.
        if (SUCCEEDED(device->GetPixelShader(&current)) && current)
            current->Release();
        if (current != shader) {
            HRESULT hr = device->SetPixelShader(shader);
            DX9_ASSERT_RESULT(hr);
        }
    }
    // Filled in last, so psConstants is non-null only for a pass that succeeded. The words belong
    // to the shader cache.
    if (state && constants) {
        state->psConstants = constants->Ptr();
        state->psConstantWords = constants->Count();
    }
    return 1;
}

bool Dx9ShaderBinary::GetPassVertexInfo(unsigned index, Dx9PassVertexInfo* info) const {
    if (index >= m_passCount)
        return false;
    const Pass& pass = m_passes[index];
    // A negative id goes out unchanged; Dx9ShaderSetupVertex turns it into a request for a
    // generated program.
    info->vertexShaderId = pass.vertexShaderId;
    info->vertexFlags = pass.vertexFlags;
    info->texCoordCount = pass.texCoordCount;
    info->texCoordSources = pass.texCoordFlags;
    return true;
}

const uint32_t* Dx9ShaderBinary::GetSamplerWords(unsigned index) const {
    // The words keep the layout built in BuildPass and stay owned by the pass; an index past the
    // last pass gives null.
    return index < m_passCount ? m_passes[index].samplerWords : nullptr;
}

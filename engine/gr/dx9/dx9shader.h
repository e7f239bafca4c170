// Material shaders and their state on the Direct3D 9 device.
#pragma once
#include <stdint.h>

// The id of a built-in shader constant name (0-53), or 54 for any other
// name: the values the renderer supplies to every shader.
unsigned Dx9ShaderFindBuiltinConstant(const char* name);

struct Dx9Context;
struct GrDdiCmdValidateMaterial;

// Managed state sets.
enum : unsigned {
    SHADER_RS_COUNT = 64,
    SHADER_SAMPLER_STATE_COUNT = 32,
    SHADER_TSS_COUNT = 32,
    SHADER_TRACKED_STAGES = 7,          // samplers and stages whose state is tracked
    SHADER_NODEF = 0xFFFFFFFFu,         // a state the tables do not manage
};

// Defaults of the managed states (SHADER_NODEF asserts).
unsigned Dx9ShaderGetRenderStateDefault(unsigned state);
unsigned Dx9ShaderGetSamplerStateDefault(unsigned state);
unsigned Dx9ShaderGetStageStateDefault(unsigned stage, unsigned state);

// Whether the tables manage a state (a state they do not manage has no
// default to return to, so no block may name it).
bool Dx9ShaderManagesRenderState(unsigned state);
bool Dx9ShaderManagesSamplerState(unsigned state);

// State lists: a render-state block is two mask words (states 0-31, 32-63)
// and one value per set bit in ascending order; a sampler or stage list is
// one mask word and its values.  A state the list omits goes back to its
// default; a state whose device value is already right makes no call.
void Dx9ShaderSetRenderStates(Dx9Context* context, unsigned count, const uint32_t* block);
void Dx9ShaderSetSamplerStates(Dx9Context* context, unsigned sampler, unsigned count, const uint32_t* list);
void Dx9ShaderSetStageStates(Dx9Context* context, unsigned stage, unsigned count, const uint32_t* list);
void Dx9ShaderSetRenderState(Dx9Context* context, unsigned state, unsigned value);
// Every managed state to its default and the cached constants to the
// device, after the device is made or reset; creates the shader cache.
void Dx9ShaderResetStates(Dx9Context* context);
// Alpha blending over a point-sampled modulated texture: the state of what
// is drawn after the frame (the performance display) and around read-back.
void Dx9ShaderSetPlainStates(Dx9Context* context);
// The validate-material command.
int Dx9ShaderValidate(Dx9Context* context, const GrDdiCmdValidateMaterial* record);

// ---------------------------------------------------------------------------
// Fixed-function stages: a material without a usable precompiled technique
// is drawn with texture stages, sampler states and the frame blend.  The
// object asks the core for the material's passes under the device's stage
// limit, translates each pass once into state lists and replays them when
// the draw code begins the pass.
// ---------------------------------------------------------------------------
enum : unsigned {
    SHADER_MAX_PASSES = 8,
    SHADER_MAX_PASS_STAGES = 7,        // texture stages plus the terminator
};

// Pass flags (word 1 of a pass).
enum : uint32_t {
    DX9_PASSFLAG_VS_VARIANT_A = 0x4,
    DX9_PASSFLAG_VS_VARIANT_B = 0x8,
    DX9_PASSFLAG_DEPTH_EQUAL = 0x10,   // a later pass over what pass 0 drew
    DX9_PASSFLAG_BUMP_TRANSFORM = 0x400,
    DX9_PASSFLAG_TEX_TRANSFORM = 0x800,
};

// What BeginPass reports to the draw code.
struct Dx9PassState {
    const uint32_t* psConstants;       // pixel-shader constant list, null: none
    unsigned psConstantWords;          // its length: (constant id, register word) pairs
    unsigned samplerCount;
    const uint32_t* texLayers;         // per sampler: the texture of the material's set, DX9_NO_LAYER: none
    unsigned texCoordCount;
    const uint32_t* texCoordSources;   // per output: the source word
    const uint32_t* texTransforms;     // per output: the transform, 0x100 added for bump stages
    uint32_t passFlags;
};

// What the vertex shader of a pass needs.
struct Dx9PassVertexInfo {
    int vertexShaderId;                // -1: generated
    uint32_t vertexFlags;              // 1 when the pass reads the diffuse colour
    unsigned texCoordCount;
    const uint32_t* texCoordSources;
};

// ---------------------------------------------------------------------------
// Back-end shaders: one object per material shader id (device id type 7),
// made on first use and kept in the context's shader array until the id is
// released, the shader or texture-filter quality changes or the device
// goes.  A material-file shader is drawn with a precompiled technique when
// one runs on this device at this quality; otherwise, and for every other
// material, with fixed-function stages.  Both offer the same operations to
// the draw code.
// ---------------------------------------------------------------------------
class Dx9Shader {
public:
    Dx9Shader(Dx9Context* context, unsigned shaderId);
    virtual ~Dx9Shader();
    Dx9Shader(const Dx9Shader&) = delete;
    Dx9Shader& operator=(const Dx9Shader&) = delete;

    // Takes the object out of the shader array and the list, and frees it.
    virtual void Destroy();
    // Applies the pass's state and reports what the draw code binds; 1, or
    // 0 for a pass the object does not have.
    virtual int BeginPass(unsigned pass, Dx9PassState* state) = 0;
    virtual unsigned GetPassCount() const = 0;
    virtual bool GetPassVertexInfo(unsigned pass, Dx9PassVertexInfo* info) const = 0;
    virtual bool IsValid() const = 0;

    unsigned GetShaderId() const { return m_shaderId; }

protected:
    Dx9Context* m_context;
    unsigned m_shaderId;

private:
    friend void Dx9ShaderRegister(Dx9Context* context, Dx9Shader* shader);
    friend void Dx9ShaderUnregister(Dx9Context* context, Dx9Shader* shader);
    Dx9Shader* m_prev;
    Dx9Shader* m_next;
    bool m_registered;
};

// Entering and leaving the shader array and the list (Dx9ShaderGet and
// Destroy do this).
void Dx9ShaderRegister(Dx9Context* context, Dx9Shader* shader);
void Dx9ShaderUnregister(Dx9Context* context, Dx9Shader* shader);

// The back-end shader of a material shader id, made on first use (never
// null for a context with a device; a precompiled technique first, else
// fixed-function stages).
Dx9Shader* Dx9ShaderGet(Dx9Context* context, unsigned shaderId);
// Begins a pass of a shader: 0 when the shader has no such pass; *lastPass
// is set when it is the shader's last pass.
int Dx9ShaderBeginPass(Dx9Context* context, unsigned shaderId, unsigned pass, Dx9PassState* state, bool* lastPass);
// Number of passes of a shader id (0 when it cannot draw).
unsigned Dx9ShaderGetPassCount(Dx9Context* context, unsigned shaderId);

struct GrSubmodelConstant;
// Sets up the vertex shader of a pass and loads its material constants:
// the program for (pass, material flags, vertex format, directional lights
// a, point lights b, fog), the vertex format, then the material constants
// from the draw record's overrides (sorted by index) or the device's
// constants.  builtins receives the register word of every
// built-in constant the shader reads, 0xFFFFFFFF for the others
// (DX9_BUILTIN_CONSTANTS words).  False,
// with a log line, when the pass has no vertex shader on this device: the
// item is not drawn.  boneGroups: the palette size for skinned formats (0:
// the device's bone limit).
bool Dx9ShaderSetupVertex(Dx9Context* context, unsigned shaderId, uint32_t materialFlags, unsigned pass,
                          unsigned fvf, unsigned lightsA, unsigned lightsB, const GrSubmodelConstant* constants,
                          unsigned constantCount, uint32_t* builtins, unsigned boneGroups = 0);
// Release of a material shader id: its back-end object goes, if any.
void Dx9ShaderRelease(Dx9Context* context, unsigned shaderId);
// Every back-end shader object, then the shader cache (remade by the next
// Dx9ShaderResetStates).
void Dx9ShaderDestroyAll(Dx9Context* context);

// ---------------------------------------------------------------------------
// Precompiled shaders: the techniques of a material file's "DX9S" chunk.
// ---------------------------------------------------------------------------
enum : unsigned {
    DX9_NO_TECHNIQUE = 0xFFFFFFFFu,
    DX9_NO_LAYER = 0xFFFFFFFFu,        // a sampler with no texture of the material
};

class Dx9ShaderBinary : public Dx9Shader {
public:
    // Chooses a technique by the context's shader quality and the device's
    // shader versions, and builds its passes; none: not valid.
    Dx9ShaderBinary(Dx9Context* context, unsigned shaderId);
    ~Dx9ShaderBinary() override;

    int BeginPass(unsigned pass, Dx9PassState* state) override;
    unsigned GetPassCount() const override { return m_passCount; }
    bool GetPassVertexInfo(unsigned pass, Dx9PassVertexInfo* info) const override;
    bool IsValid() const override { return m_technique != DX9_NO_TECHNIQUE; }

    unsigned GetTechnique() const { return m_technique; }
    // The sampler-state words of a pass: the count n, n start indices, then
    // per sampler {mask, values}.
    const uint32_t* GetSamplerWords(unsigned pass) const;

private:
    struct Pass;
    bool BuildPass(const uint8_t* passRecord, Pass* pass, uint32_t shaderFlags, unsigned transformCount,
                   const int* transforms, unsigned textureCount);
    void FreePasses();

    const uint8_t* m_data;             // the chunk, in the core's program data
    unsigned m_technique;
    unsigned m_passCount;
    Pass* m_passes;
};

class Dx9ShaderStage : public Dx9Shader {
public:
    // Builds every pass of the material shader; a material that cannot be
    // drawn on this device ends up with no passes (not valid).
    Dx9ShaderStage(Dx9Context* context, unsigned shaderId);
    ~Dx9ShaderStage() override;

    unsigned GetPassCount() const override { return m_passCount; }
    bool IsValid() const override { return m_passCount != 0; }
    // Applies the pass's stage, sampler and render states; 1, or 0 for a
    // pass the object does not have.
    int BeginPass(unsigned pass, Dx9PassState* state) override;
    bool GetPassVertexInfo(unsigned pass, Dx9PassVertexInfo* info) const override;
    // The words of a pass (its stage count in *stageCount), for inspection.
    const uint32_t* GetPassWords(unsigned pass, unsigned* stageCount, unsigned* wordCount) const;

private:
    bool TranslatePass(const struct GrStage* stages, unsigned count, uint32_t shaderFlags, unsigned pass);
    bool BuildStageLists(const struct GrStage& stage, unsigned index, bool* cutout);
    void AppendRenderBlock(const struct GrStage& terminator, uint32_t shaderFlags, bool cutout);
    void Push(uint32_t word);

    unsigned m_passCount;
    unsigned m_stageCount[SHADER_MAX_PASSES];
    unsigned m_stateOffset[SHADER_MAX_PASSES];
    unsigned m_stateEnd[SHADER_MAX_PASSES];
    uint32_t* m_words;
    unsigned m_wordCount;
    unsigned m_wordCapacity;
};

// Fog colour of a frame op when fog is on: black for additive ops, white
// for multiplying ones, mid grey for the doubling multiply, else the
// context's colour.
uint32_t Dx9ShaderStageFogColor(unsigned frameOp, uint32_t contextColor);

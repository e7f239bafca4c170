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
    unsigned samplerCount;
    const uint32_t* texLayers;         // per sampler: the texture of the material's set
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

class Dx9ShaderStage {
public:
    // Builds every pass of the material shader; a material that cannot be
    // drawn on this device ends up with no passes (not valid).
    Dx9ShaderStage(Dx9Context* context, unsigned shaderId);
    ~Dx9ShaderStage();
    Dx9ShaderStage(const Dx9ShaderStage&) = delete;
    Dx9ShaderStage& operator=(const Dx9ShaderStage&) = delete;

    unsigned GetPassCount() const { return m_passCount; }
    bool IsValid() const { return m_passCount != 0; }
    unsigned GetShaderId() const { return m_shaderId; }
    // Applies the pass's stage, sampler and render states; 1, or 0 for a
    // pass the object does not have.
    int BeginPass(unsigned pass, Dx9PassState* state);
    bool GetPassVertexInfo(unsigned pass, Dx9PassVertexInfo* info) const;
    // The words of a pass (its stage count in *stageCount), for inspection.
    const uint32_t* GetPassWords(unsigned pass, unsigned* stageCount, unsigned* wordCount) const;

private:
    bool TranslatePass(const struct GrStage* stages, unsigned count, uint32_t shaderFlags, unsigned pass);
    bool BuildStageLists(const struct GrStage& stage, unsigned index, bool* cutout);
    void AppendRenderBlock(const struct GrStage& terminator, uint32_t shaderFlags, bool cutout);
    void Push(uint32_t word);

    Dx9Context* m_context;
    unsigned m_shaderId;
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

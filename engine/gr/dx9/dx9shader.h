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

// Draw constants: for every item the draw code draws, the transforms, lights,
// bone palette, pixel-shader constants and texture and bump matrices that
// the selected shaders read.  Every constant goes through the context's
// caches (vertex registers 0-52, pixel registers 0-7), so an unchanged camera,
// unchanged lights and unchanged material constants make no Direct3D calls.
#pragma once
#include <stdint.h>

struct Dx9Context;
struct Dx9PassState;
struct GrDdiCmdDrawSubmodel;
struct GrDdiCmdLight;

enum : unsigned {
    DX9_BUILTIN_CONSTANTS = 54,        // entries of a shader's built-in register table
    DX9_VS_CACHED_REGISTERS = 53,      // vertex registers 0-52 are cached
    DX9_PS_CACHED_REGISTERS = 8,       // pixel registers 0-7 are cached
    // Lights per kind an item passes to its vertex shader: the shader key
    // carries each count in three bits.
    DX9_MAX_ITEM_LIGHTS = 7,
    DX9_LIGHT_DIRECTIONAL = 0,
    DX9_LIGHT_OMNI = 1,
    DX9_NO_REGISTER = 0xFFFFFFFFu,     // a built-in constant the shader does not read
};

// Shader flag of an item lit by the light table (when its vertices carry no
// colour of their own); material flag that keeps directional lights off it.
enum : unsigned {
    DX9_SHADERFLAG_LIT = 0x80000,
    DX9_MATFLAG_NO_DIRECTIONAL = 0x1000,
};

// One light slot as the draw code uses it (filled from the light record).
struct Dx9Light {
    unsigned type;                     // DX9_LIGHT_*
    float vector[3];                   // direction or position
    float color[4];                    // red, green, blue, 0
    float ambient[4];                  // red, green, blue, 0
    float rangeScale;                  // far / 32
    float range;                       // far, at most 1e19
};

// What the constant steps keep between items (part of the context).
struct Dx9ConstState {
    unsigned frustumId;                // DDI_INVALID_ID: none fetched
    unsigned cameraFetches;            // cameras fetched from the core, for inspection
    float view[16];                    // row-vector 4 x 4 matrices
    float projection[16];              // with the clip plane folded in when it is
    float viewProj[16];
    float eye[3];
    // The lights of the current item: slots in the light table.
    unsigned dirCount;
    unsigned omniCount;
    unsigned dirSlots[DX9_MAX_ITEM_LIGHTS];
    unsigned omniSlots[DX9_MAX_ITEM_LIGHTS];
    float ambient[4];                  // sum of the ambient colours of every light of the mask
};

// ---- the caches ----
// A cached vertex register that changes is stored in the cache and marked;
// the marked ones go to the device together at the flush before the next
// draw call (Dx9FlushVertexConstants), a few calls in place of one per
// register or matrix: the world matrix, the combined matrix and the light
// registers of an item otherwise cost a Direct3D call each.
// One vertex register: marked only when it differs from the cached value;
// a register past the cache is sent at once.
void Dx9SetVertexConstant(Dx9Context* context, unsigned reg, const float value[4]);
// The registers of a register word (register in the low 16 bits, count in
// the high 16 bits, 0 counting as 1): compared as a whole and all marked on
// any change; a run that reaches past the cache is sent at once.
void Dx9SetVertexConstants(Dx9Context* context, uint32_t registerWord, const float* values);
// Sends the marked vertex registers, in runs: before every draw call.
void Dx9FlushVertexConstants(Dx9Context* context);
// One pixel register: sent only when it differs (a NaN is always sent);
// registers past the cache are always sent.
void Dx9SetPixelConstant(Dx9Context* context, unsigned reg, const float value[4]);

// ---- the light table ----
// The light command: stores the slot's entry.  0, or 9 for a slot or type
// the table cannot hold.
int Dx9DrawSetLight(Dx9Context* context, const GrDdiCmdLight* record);

// ---- per item, in the draw code's order ----
// Chooses the item's lights: when shaderFlags has DX9_SHADERFLAG_LIT and the
// vertex format has no diffuse colour, the record's light mask from the
// highest slot down, at most DX9_MAX_ITEM_LIGHTS per kind, directional ones
// only without DX9_MATFLAG_NO_DIRECTIONAL, every light's ambient summed;
// otherwise no lights.  The counts go to the vertex shader's set-up.
// True when the item is lit.
bool Dx9DrawSelectLights(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, unsigned shaderFlags,
                         unsigned fvf);
// The light constants of a lit item, registers from the shader's table.
void Dx9DrawSetLightConstants(Dx9Context* context, const uint32_t registers[DX9_BUILTIN_CONSTANTS]);
// Camera (fetched once per frustum id, clip plane applied), world, the bone
// palette and the combined matrices.  pretransformed: the vertices are
// already in the world.
void Dx9DrawSetTransforms(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, unsigned pretransformed,
                          const uint32_t registers[DX9_BUILTIN_CONSTANTS]);
// The pass's pixel-shader constant list: pairCount (constant id, register
// word) pairs.
void Dx9DrawSetPixelConstants(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, const uint32_t* pairs,
                              unsigned pairCount);
// Texture-coordinate matrices (pass flag 0x800) and bump perturbation
// (pass flag 0x400) of the pass.
void Dx9DrawSetTexCoordTransforms(Dx9Context* context, const GrDdiCmdDrawSubmodel* record,
                                  const Dx9PassState* pass, const uint32_t registers[DX9_BUILTIN_CONSTANTS]);
void Dx9DrawSetPerturbation(Dx9Context* context, const GrDdiCmdDrawSubmodel* record, const Dx9PassState* pass);

// Forgets the camera and the item's lights: at device creation and reset
// (with the draw state) and after every batch.
void Dx9DrawResetConstants(Dx9Context* context);

// ---- 4 x 4 row-vector matrices ----
// dest = a x b (dest may alias either).
void Dx9MatrixMultiply(float dest[16], const float a[16], const float b[16]);
void Dx9MatrixTranspose(float m[16]);
// General inverse by cofactors; false, with the zero matrix, when the
// determinant's magnitude is at most 1e-8 (a negative determinant, as a
// mirrored view has, is not singular).
bool Dx9MatrixInvert(float dest[16], const float m[16]);

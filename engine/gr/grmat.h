// Materials: how a surface is drawn.
//
// A material (HGrMaterial, key 'grmt') is a de-duplicated triple of three
// shared parts: a texture set (the textures it samples, device id type 0),
// a shader (its passes and stages with derived shader flags, device id type
// 7) and the material record itself (the caller's flags and the sort
// order).  Equal descriptions share one object at every level.  Material
// programs (HGrMaterialProgram, key 'grmp') carry shader tokens for program
// materials; the Direct3D 9 back end draws none of them.
//
// Material files ("ZMAT", grmatfile.h) are opened by name and loaded
// through the file front without waiting; a material over a file resolves
// its "GRMT" parameters on first use.
#pragma once
#include <stdint.h>
#include "engine/gr/grdev.h"
#include "engine/gr/grstage.h"

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;
struct HGrMaterialProgram__;
typedef HGrMaterialProgram__* HGrMaterialProgram;

// Sort orders.  0 asks for resolution at creation; 1-3 and 12-14 are the
// opaque groups, 11 the default for translucent materials.
enum : unsigned {
    GR_SORT_DEFAULT = 0,
    GR_SORT_OPAQUE = 2,
    GR_SORT_TRANSLUCENT = 11,
    GR_SORT_STENCIL_INCREMENT = 12,
    GR_SORT_STENCIL_DECREMENT = 13,
    GR_SORT_STENCIL_TEST = 14,
    GR_SORTS = 17,
};

// Shader flags (derived from the description; the caller's material flags
// set those of mask GR_SHADERFLAG_CALLER_MASK).
enum : uint32_t {
    GR_SHADERFLAG_MATERIAL_0x1 = 0x2,
    GR_SHADERFLAG_CULL_CCW = 0x4,
    GR_SHADERFLAG_CULL_CW = 0x8,
    GR_SHADERFLAG_NO_CULL = 0x10,
    GR_SHADERFLAG_VS_VARIANT_A = 0x20,
    GR_SHADERFLAG_VS_VARIANT_B = 0x40,
    GR_SHADERFLAG_DEPTH_TEST_OFF = 0x80,
    GR_SHADERFLAG_DEPTH_WRITE_OFF = 0x100,
    GR_SHADERFLAG_MATERIAL_0x400 = 0x800,
    GR_SHADERFLAG_MATERIAL_0x4000 = 0x1000,
    GR_SHADERFLAG_SORT_FIRST = 0x2000,
    GR_SHADERFLAG_BUMP = 0x4000,
    GR_SHADERFLAG_MATERIAL_0x8000 = 0x8000,
    GR_SHADERFLAG_MATERIAL_0x10000 = 0x10000,
    GR_SHADERFLAG_CONSTANT_COLOR = 0x20000,
    GR_SHADERFLAG_DXTL = 0x40000,
    GR_SHADERFLAG_LIT = 0x80000,
    GR_SHADERFLAG_TEXGEN = 0x100000,
    GR_SHADERFLAG_TEXGEN_EX = 0x200000,
    GR_SHADERFLAG_BLEND_CUSTOM = 0x400000,
    GR_SHADERFLAG_STENCIL_INCREMENT = 0x800000,
    GR_SHADERFLAG_STENCIL_DECREMENT = 0x1000000,
    GR_SHADERFLAG_STENCIL_TEST = 0x2000000,
    GR_SHADERFLAG_TRANSLUCENT = 0x4000000,
    GR_SHADERFLAG_BLEND_ONLY = 0x8000000,
    GR_SHADERFLAG_PROGRAM = 0x10000000,
    GR_SHADERFLAG_PROGRAM_ALT = 0x20000000,
    GR_SHADERFLAG_WIREFRAME = 0x40000000,
    GR_SHADERFLAG_CALLER_MASK = 0x3381B9FE,
};

// Layer flags (per layer of GrMaterialCreate, per stage of the records).
enum : uint32_t {
    GR_TEXFLAG_OP_ARG_MASK = 0x7,     // at most one: combine once more with the argument
    GR_TEXFLAG_MODULATE_2X_ARG = 0x4,
    GR_TEXFLAG_ARG_COLOR_CONSTANT = 0x8,
    GR_TEXFLAG_ARG_ALPHA_CONSTANT = 0x10,
    GR_TEXFLAG_ARG_COLOR_DIFFUSE = 0x20,
    GR_TEXFLAG_ARG_ALPHA_DIFFUSE = 0x40,
    GR_TEXFLAG_ARG_COLOR_MASK = 0x28,
    GR_TEXFLAG_ARG_ALPHA_MASK = 0x50,
    GR_TEXFLAG_TRANSFORM = 0x800,
    GR_TEXFLAG_TEXCOORD_3D = 0x1000,
    GR_TEXFLAG_ALPHA_CUTOUT = 0x40000,
    GR_TEXFLAG_CARRY = 0x80000,
    GR_TEXFLAG_DXTL = 0x100000,
    GR_TEXFLAG_TEXTURE_IDENTITY = 0x200000,
    GR_TEXFLAG_WIREFRAME = 0x400000,
    GR_TEXFLAG_BUMP_OP = 0x800000,
    DDI_TEXFLAG_PROCEDURAL_3D = 0x1000000,
};

// Material flags given to the create functions.
enum : uint32_t {
    GR_MATERIAL_WAIT_TEXTURES = 0x2,
    GR_MATERIAL_DISABLE_CULLING = 0x80,
    GR_MATERIAL_STENCIL_INCREMENT = 0x100000,
    GR_MATERIAL_STENCIL_DECREMENT = 0x200000,
    GR_MATERIAL_STENCIL_TEST = 0x400000,
    GR_MATERIAL_FILE_INVALID_FLAGS = 0x718418,
};

// ---- public functions ----

HGrMaterial GrMaterialCreate(unsigned layerCount, const HGrTexture* textures, const unsigned* texOp,
                             const uint32_t* texFlags, const int* texArray, const int* texTransform,
                             uint32_t materialFlags, unsigned sortOrder);
HGrMaterial GrMaterialCreateMultiPass(unsigned passCount, const unsigned* bufferOp, const unsigned* stageCount,
                                      unsigned stageTotalCount, const uint32_t* argFlags,
                                      const HGrTexture* textures, const unsigned* texColorOp,
                                      const unsigned* texAlphaOp, const uint32_t* texFlags, const int* texArray,
                                      const int* texTransform, uint32_t materialFlags, unsigned sortOrder);
HGrMaterial GrMaterialCreateProgram(unsigned passCount, const HGrMaterialProgram* pixelProgram,
                                    const HGrMaterialProgram* altProgram, const unsigned* textureCount,
                                    const HGrTexture* textures, const uint32_t* texFlags, const int* texArray,
                                    const int* texTransform, const unsigned* frameBlend, uint32_t materialFlags,
                                    unsigned sortOrder);
HGrMaterial GrMaterialCreateFromFile(const wchar_t* filename, unsigned textureCount, const HGrTexture* textures,
                                     unsigned texTransformCount, const int* texTransform, uint32_t materialFlags);
HGrMaterial GrMaterialCreateFromData(unsigned bytes, const void* data, unsigned textureCount,
                                     const HGrTexture* textures, unsigned texTransformCount, const int* texTransform,
                                     uint32_t materialFlags);
HGrMaterialProgram GrMaterialProgramCreate(unsigned isVertex, unsigned size, const void* data,
                                           unsigned constantCount, const char* const* constantNames);
unsigned GrMaterialIsLoaded(HGrMaterial material);
// Closing a handle (HandleClose) drops its reference.

// A printable name of a path for messages, held by the caller (MemFree):
// an archive pseudo-path gives its file id as "%#08x", any other path a
// copy of itself.
wchar_t* FileNameFromPath(const wchar_t* path);

// ---- renderer internals ----

class GrMaterial;

// The object of a material handle (type-checked); asserts "materialPtr"
// and gives null when it names none.
GrMaterial* IGrMaterialResolve(HGrMaterial material);
// Material references for holders inside the renderer.
void IGrMaterialAddRef(GrMaterial* material);
void IGrMaterialRelease(GrMaterial* material);

// GrMaterialCreate without a handle: the material with one added reference.
GrMaterial* IGrMaterialCreate(unsigned layerCount, const HGrTexture* textures, const unsigned* texOp,
                              const uint32_t* texFlags, const int* texArray, const int* texTransform,
                              uint32_t materialFlags, unsigned sortOrder);
// Each resolves a material-file material first.
void IGrMaterialGetInfo(GrMaterial* material, unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
                        uint32_t* materialFlags, unsigned* sortOrder);
unsigned IGrMaterialGetTexArrayRange(GrMaterial* material);
unsigned IGrMaterialGetTexTransformRange(GrMaterial* material);
bool IGrMaterialIsValid(GrMaterial* material);
unsigned IGrMaterialIsLoaded(GrMaterial* material);
// The material's device id (its shader's, type 7).
unsigned IGrMaterialGetShaderId(GrMaterial* material);
// Hands the set's texture ids and the shader's texture-use mask of the
// shader quality level to the device's used-texture record.
void IGrMaterialMarkTexturesUsed(GrMaterial* material, unsigned deviceId, unsigned shaderQuality, int depth);
// Frame step of GrDeviceEndFrame: advances pending material-file loads
// without blocking.
void IGrMaterialFileLoadPending();

// ---- device callbacks ----

void GrDdiMaterialGetTextures(unsigned textureSetId, unsigned* count, const unsigned** textureIds);
// The records of one pass (stageCount: the limits of 8 passes, as for
// GrStageBuildPass) and the shader flags; a pass that cannot be built gives
// the default pass (the diffuse colour, frame op 0) with limit 2 and 0.
uint32_t GrDdiMaterialGetPass(unsigned shaderId, unsigned pass, unsigned* stageCount, GrStage* stages,
                              uint32_t* shaderFlags, unsigned* lastPass);
// The chunk chunkId of a material-file shader's data (its id first), or
// null; the back end validates "DX9S" with ZmatValidateShaderChunk.
const void* GrDdiMaterialGetShader(unsigned shaderId, uint32_t chunkId, uint32_t* shaderFlags,
                                   unsigned* texTransformCount, const int** texTransform);
unsigned GrDdiMaterialIsBinary(unsigned shaderId);
void GrDdiPixelProgramGetData(unsigned programId, unsigned* bytes, const void** data, unsigned* constantCount,
                              const char* const** constantNames);
void GrDdiVertexProgramGetData(unsigned programId, unsigned* bytes, const void** data, unsigned* constantCount,
                               const char* const** constantNames);

// Vertex shaders of the back end: the vs_1_1 generator and the shader
// cache.  The generator writes a program for a key (lighting word, vertex
// format word, texture-coordinate generation entries) as Direct3D shader
// tokens, with the list of the named constants it reads; the cache keeps
// material programs and generated variants per device context.
#pragma once
#include <d3d9.h>
#include <stdint.h>

#include "base/rtl/array.h"

// ---- lighting word ----
enum : unsigned {
    VS_LIGHT_DIR_MASK = 0x7,            // directional lights
    VS_LIGHT_POINT_SHIFT = 3,
    VS_LIGHT_POINT_MASK = 0x38,         // point lights
    VS_HAZE_SHIFT = 6,
    VS_HAZE_MASK = 0xC0,                // 0 fog by depth, 1 height haze, 2 none
    VS_LIGHT_DIFFUSE = 0x100,
    VS_LIGHT_DUAL = 0x200,
    VS_LIGHT_EYE_NORMAL = 0x400,
    VS_LIGHT_WRAP = 0x800,
    VS_LIGHT_HALF = 0x1000,
};

// ---- vertex format word: a Direct3D code with the back end's own bits ----
enum : unsigned {
    VS_FVF_POSITION_MASK = 0x400E,
    VS_FVF_SKINNED = 0x6,               // position with one blend value
    VS_FVF_NORMAL = 0x10,
    VS_FVF_DIFFUSE = 0x40,
    VS_FVF_TANGENT = 0x10000,
    VS_FVF_BINORMAL = 0x20000,
    VS_FVF_PACKED_FRAME = 0x40000,
};

// ---- texture-coordinate generation word ----
enum : unsigned {
    VS_TEXGEN_ZERO = 0xFFFFFFFF,
    VS_TEXGEN_SOURCE_MASK = 0xF,        // 0-7 input set, or a vector below
    VS_TEXGEN_EYE = 8,
    VS_TEXGEN_HALF_ANGLE = 9,
    VS_TEXGEN_LIGHT = 10,
    VS_TEXGEN_NORMAL = 11,
    VS_TEXGEN_POSITION = 12,
    VS_TEXGEN_DEPTH = 13,
    VS_TEXGEN_SPACE_SHIFT = 4,
    VS_SPACE_OBJECT = 0,
    VS_SPACE_TANGENT = 1,
    VS_SPACE_VIEW = 2,
    VS_SPACE_WORLD = 3,
    VS_TEXGEN_XYZW = 0x100,
    VS_TEXGEN_XYZ = 0x200,
    VS_TEXGEN_SCALE_BIAS = 0x400,
    VS_TEXGEN_REFLECT = 0x2000,
    VS_TEXGEN_TRANSFORM_2D = 0x8000,
    VS_TEXGEN_TRANSFORM = 0x10000,
    VS_TEXGEN_TO_COLOR = 0x20000,
    VS_TEXGEN_COLOR_SWIZZLE = 0x40000,
    VS_TEXGEN_MAX = 7,
};

// ---- constant slots: codes of the values the draw code supplies ----
enum : unsigned {
    VS_SLOT_PROJECTION = 0,
    VS_SLOT_VIEW = 1,
    VS_SLOT_VIEW_PROJ = 2,
    VS_SLOT_WORLD = 3,
    VS_SLOT_WORLD_VIEW = 4,
    VS_SLOT_WORLD_VIEW_PROJ = 5,
    VS_SLOT_LIGHT_AMBIENT = 6,
    VS_SLOT_LIGHT_DIR_DIFFUSE = 7,      // + light
    VS_SLOT_LIGHT_DIR_DIR = 15,         // + light
    VS_SLOT_LIGHT_PT_DIFFUSE = 23,      // + light
    VS_SLOT_LIGHT_PT_POS = 31,          // + light
    VS_SLOT_TEX_TRANS = 39,             // + entry
    VS_SLOT_CAMERA_POSITION = 47,
    VS_SLOT_MODEL_COLOR = 48,
    VS_SLOT_TIME = 49,
    VS_SLOT_HAZE_COLOR = 50,
    VS_SLOT_HAZE_HEIGHT = 51,
    VS_SLOT_HAZE_PARAMS = 52,
    VS_SLOT_BONES = 53,
    VS_SLOTS = 54,                      // material constant n has code 54 + n
    SHADER_MAX_VS_CONST = 53,           // the bone palette's first register
};

// A constant-list entry's register word.
inline uint32_t Dx9ConstRegWord(unsigned reg, unsigned count) { return reg | count << 16; }

// ---- the generator ----
// Appends the program of a key to tokens (which the caller clears) and its
// slot entries, as (code, register word) pairs, to constants.  False when
// the key cannot be expressed: a source that names no vector, or constant
// registers that would reach the bone palette at c53 (the palette is read
// relative to a0 and must never overlap the program's own constants).
bool Dx9ShaderGenerateTokens(TArray<uint32_t>* tokens, TArray<uint32_t>* constants, unsigned lighting,
                             unsigned fvf, unsigned texGenCount, const unsigned* texGen, unsigned boneGroups);

struct Dx9ShaderCache;
// The same, into the cache's token buffer.
bool Dx9ShaderGenerate(Dx9ShaderCache* cache, TArray<uint32_t>* constants, unsigned lighting, unsigned fvf,
                       unsigned texGenCount, const unsigned* texGen, unsigned boneGroups);

// ---- vs_1_1 structure ----
// What a vs_1_1 program may use on Windows: 12 temporaries, 128 instruction
// slots (m4x4 counts 4, m4x3 and m3x3 count 3), constant registers below the
// adapter's count, declared inputs only.  relativeExtent is the largest
// offset added to a0.x by relative reads (0 when unknown: then only the
// base register is checked).  False, with a log line naming the fault, for
// a program that a Windows runtime would refuse.
struct Dx9Vs11Stats {
    unsigned slots;
    unsigned temps;          // highest temporary + 1
    unsigned maxConst;       // highest constant register read or defined + 1
};
bool Dx9ShaderCheckVs11(const uint32_t* tokens, unsigned count, unsigned constRegisters, unsigned relativeExtent,
                        Dx9Vs11Stats* stats);

// ---- the cache ----
struct Dx9ShaderCache;

// Shader record of a material file, as the cache reads it: the token stream,
// the constant register table and the constant names lie inside the
// size + 8 bytes of the record, reached by self-relative offsets.
struct Dx9ShaderRecord {
    uint32_t reserved;
    uint32_t size;           // bytes after the first 8
    uint32_t tokenCount;
    int32_t tokens;          // self-relative
    uint32_t constantCount;
    int32_t registers;       // self-relative: u32[constantCount]
    int32_t names;           // self-relative: s32[constantCount] self-relative names
};
static_assert(sizeof(Dx9ShaderRecord) == 28, "shader record header");

// constRegisters: the adapter's vertex-shader constant count.
Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device, unsigned constRegisters);
void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache);
// The id of an equal record (one more reference), or of a new one.  0xFFFFFFFF
// for a record whose offsets leave it.
unsigned Dx9ShaderCacheAdd(Dx9ShaderCache* cache, const Dx9ShaderRecord* shader);
void Dx9ShaderCacheRelease(Dx9ShaderCache* cache, unsigned id);
IDirect3DPixelShader9* Dx9ShaderCacheGetPixelShader(Dx9ShaderCache* cache, unsigned pixelShaderId,
                                                    const TArray<uint32_t>** constants);
// The vertex shader of a key and its constant list; null when none can be
// made (the variant stays without a shader).  vertexShaderId 0xFFFFFFFF asks
// for a generated program.
enum : unsigned { DX9_GENERATED_SHADER = 0xFFFFFFFF };
IDirect3DVertexShader9* Dx9ShaderCacheGetVertexShader(Dx9ShaderCache* cache, const TArray<uint32_t>** constants,
                                                      unsigned vertexShaderId, unsigned lighting, unsigned fvf,
                                                      unsigned texGenCount, const unsigned* texGen,
                                                      unsigned boneGroups);
// The fog step of the program's own vertex programs: the token
// DX9_FOG_STEP_TOKEN, the word 2 and a destination register, standing where
// the program wants the vertex's fog factor (1 = no fog) written.  The cache
// replaces it before Direct3D sees the program (no such opcode exists) with
// vs_1_1 instructions: the fog formula of generated programs for haze mode
// 0 or 1 (its constants bound above the program's own registers), 1.0 for
// mode 2.  A program whose position input, temporaries or constant
// registers leave no room gets 1.0 and a log line.  False when the stream
// is damaged (a step cut short) or even 1.0 has no register.
enum : uint32_t { DX9_FOG_STEP_TOKEN = 0x0000F000, DX9_FOG_STEP_WORD = 2 };
bool Dx9ShaderHasFogStep(const uint32_t* tokens, unsigned count);
bool Dx9ShaderResolveFogStep(const uint32_t* tokens, unsigned count, unsigned hazeMode, unsigned constRegisters,
                             TArray<uint32_t>* constants, TArray<uint32_t>* out);
// Figures for tests: variants, live shader records, the lighting word the
// last generated variant was built with.
unsigned Dx9ShaderCacheVariantCount(const Dx9ShaderCache* cache);
unsigned Dx9ShaderCacheRecordCount(const Dx9ShaderCache* cache);
unsigned Dx9ShaderCacheLastLighting(const Dx9ShaderCache* cache);

// The water's record and its pure pieces (textures, surface, technique
// choice, reflection size, built-in material data), shared with tests.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/map/water/water.h"

enum : unsigned {
    WATER_NOISE_LAYERS = 32,
    WATER_TECHNIQUES = 5,
    WATER_TECHNIQUE_NONE = 5,
    WATER_VERTICES = 385,
    WATER_INDICES = 2142,
    WATER_CAP_PROGRAMS = 0x200,          // device metric 19 bits
    WATER_CAP_SHADERS = 0x8000,
    WATER_CAP_MULTIPASS = 0x80000,
    WATER_CAP_PIXEL = 0x800000,
};

struct IWater {
    unsigned waterAbsorption, waterFresnel, waterPattern, waterSpecularColor;   // constant indices
    uint32_t techniqueEnabled[WATER_TECHNIQUES];
    uint8_t colorKey[4];                  // blue, green, red, alpha
    float size;
    HGrMaterial m_material[WATER_NOISE_LAYERS];
    HGrModel m_model;
    TArray<wchar_t> noiseNames;           // double-NUL list
    TArray<wchar_t> texture0, texture1;   // terminated; empty for none
    HGrMaterialProgram pixelA, pixelB;
    uint32_t m_reflectQuality;
    float height;
    uint32_t m_technique;
    HGrTexture textureColor, m_textureFresnel, m_textureNoise[WATER_NOISE_LAYERS], m_texturePattern,
        m_texturePerturbation, textureReflection;
    unsigned reflectionWidth, reflectionHeight;
    HGrTexture m_textureSpecular;
    uint32_t visible;
    HGrMaterialProgram vertexA, vertexB;
    uint32_t waitingForTarget;            // the back buffer is under 2 x 2
};

// The technique the values ask for (1-4).
unsigned WaterWishedTechnique(const float values[9]);
// Reflection target size for a back buffer and quality (0 low, 1 high);
// 0 x 0 below 2 x 2.
void WaterReflectionSize(unsigned backWidth, unsigned backHeight, unsigned quality, unsigned* width,
                         unsigned* height);
// One level of the procedural textures, w x h texels (fresnel A 8 bytes,
// perturbation VU 88 byte pairs, specular L 8 bytes), level k of the chain.
void WaterFresnelLevel(unsigned w, unsigned h, uint8_t* out);
void WaterPerturbationLevel(unsigned w, unsigned h, unsigned k, int8_t* out);
void WaterSpecularLevel(unsigned w, unsigned h, uint8_t* out);
// The surface: 385 vertices (position + normal, 6 floats each) and 2142
// indices for the radius.
void WaterSurfaceBuild(float size, float* vertices, uint16_t* indices);
// Built-in material data of techniques 3 and 4 (textures: perturbation,
// reflection, fresnel, pattern and, for 4, specular; transform slots 2, 1,
// 0 and, for 4, 3).
const uint8_t* WaterMaterialData(unsigned technique, unsigned* bytes);
// Which techniques use which texture.
bool WaterTechniqueUsesReflection(unsigned technique);

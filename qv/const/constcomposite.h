// Composite texture tables: the blits that paint a composite character's
// components into its textures, per profession, sex and blit id.
#pragma once
#include <stdint.h>

#include "engine/model/mdlapi.h"    // MODEL_NUM_TEX_BLITIDS

enum : unsigned {
    COMPOSITE_COMPONENTS = 8,
    COMPOSITE_COMPONENT_TYPES = 20,
};

// A destination rectangle of a component in the blit texture.
struct ConstCompositeBlit {
    uint16_t x, y, width, height;
};

struct ConstCompositeDims {
    uint32_t width, height;
};

// The first blit record of a component and its count (in *count).
const ConstCompositeBlit* ConstCompositeGetBlits(unsigned profession, unsigned sex, unsigned blitId,
                                                 unsigned component, unsigned* count);
unsigned ConstCompositeGetComponent(unsigned type);
const ConstCompositeDims* ConstCompositeGetDims(unsigned blitId);
// Pixel format in the image library's numbering (23 = none).
unsigned ConstCompositeGetFormat(unsigned blitId);

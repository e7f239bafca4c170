// Image scaling: one ARGB 8888 image resampled to other dimensions with a
// cubic filter of caller-chosen sharpness, the image tiling at its edges.
#pragma once
#include <stdint.h>
#include "engine/gr/img/imgfmt.h"

// Fills the whole destination (packed rows).  An exact halving of
// power-of-two sides takes ImgScaleHalve, anything else ImgScaleCubic.
void ImgScale(uint32_t* dest, const Coord2u& destDims, const uint32_t* source, const Coord2u& sourceDims,
              float sharpness);
void ImgScaleCubic(uint32_t* dest, const Coord2u& destDims, const uint32_t* source, const Coord2u& sourceDims,
                   float sharpness);
void ImgScaleHalve(uint32_t* dest, const Coord2u& destDims, const uint32_t* source, const Coord2u& sourceDims,
                   float sharpness);

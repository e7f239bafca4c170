// Texel sampling: one alpha value read straight out of a DXT5 image.
#pragma once
#include <stdint.h>
#include "engine/gr/img/imgfmt.h"

struct Coord2f {
    float x, y;
};

// The alpha (0 to 255) of the top level's texel at uv (each 0 ... 1); 255
// after a failed check of the arguments.
unsigned ImgSampleDxt5Alpha(const void* bits, unsigned format, const Coord2u& dims, const Coord2f& uv);

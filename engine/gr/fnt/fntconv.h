// Converters: coverage bands to page texels through a colour ramp.
//
// A converter is specialised per texel size (1, 2 or 4 bytes) and text
// effect, and does one ramp lookup per texel: the plain one maps coverage
// to the normal table; bold smears coverage one column right; inverse
// reads 255 - coverage; outline, soft outline and the two shadows pick one
// of the tables blended over black by the coverage around the texel.
// They register themselves at start-up, keyed by (effects << 2) ^ bytes.
#pragma once
#include <stdint.h>
#include "engine/gr/img/imgfmt.h"

// dest: first texel; destPitch: texels per destination row.
typedef void (*FontConvertProc)(void* dest, unsigned destPitch, const uint8_t* band, unsigned width,
                                unsigned height, const uint32_t* ramp);

// destLevels / bandLevels: level tables; levels whose pointer is null are
// skipped.  False when no converter (not even the plain one) exists.
bool FontConvert(void* const* destLevels, const Coord2u& origin, unsigned destWidth, uint8_t* const* bandLevels,
                 const Coord2u& bandDims, unsigned levelCount, unsigned effects, const uint32_t* ramp,
                 unsigned bytesPerTexel);
// The registered converter of exactly (bytes, effects), or null.
FontConvertProc FontConverterFind(unsigned bytesPerTexel, unsigned effects);

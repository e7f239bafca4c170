// Path plane inputs and the plane writer: during a bloat, the walls,
// anchors and portal definitions of every plane are gathered from the
// terrain's walkable outline, the collision layer and the props, and each
// plane's trapezoid map is built and written into sub-chunk 8.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/map/mapdata.h"

// Appends the payload of sub-chunk 8 (the u32 plane count, then every
// plane's sub-chunks) to buffer and fills planeProps with one prop index
// per plane (entry 0 for plane 0); false when a plane cannot be built.
bool PathWritePlanes(unsigned contentLevel, MapBloatState* state, uint32_t mapFlags, unsigned startCount,
                     const MathVec2* starts, ITerrain* terrain, IProps* props, ICollision* collision,
                     MsProgress* progress, TArray<uint8_t>* buffer, TArray<uint16_t>* planeProps);

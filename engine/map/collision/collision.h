// Collision outlines (layer 14).
// Not built yet: every call below is an interim that logs once that it is
// not built and fails; a create makes no object and data cannot be read.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

ICollision* CollisionCreate();
ICollision* CollisionLoad(unsigned size, const uint8_t* data, int parse);
void CollisionDestroy(ICollision* collision);

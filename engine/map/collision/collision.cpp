// Collision outlines (layer 14).
// Interims until the layer is built (see collision.h).
#include "engine/map/collision/collision.h"
#include "engine/map/services/msinterim.h"

ICollision* CollisionCreate() {
    MS_NOT_BUILT("CollisionCreate");
    return nullptr;
}

ICollision* CollisionLoad(unsigned, const uint8_t*, int) {
    MS_NOT_BUILT("CollisionLoad");
    return nullptr;
}

void CollisionDestroy(ICollision*) {}

// Collision outlines (layer 14): polylines of points that feed the path
// build of a bloat; the client keeps none at run time.
//
// Layer data (Bloated): magic 0xFA9A8550, version 0, u16 outline count, u16
// total point count, then per outline a count byte n and n points of 9
// bytes (i32 x, i32 y, flags byte; bits 0 and 1 make the edge to the next
// point one of the two portal kinds).
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/map/mapdata.h"
#include "engine/map/props/props.h"

struct CollisionPoint {
    float x, y;
    uint8_t flags;
};

struct CollisionOutline {
    uint32_t index;
    uint32_t count;
    CollisionPoint* first;      // in the object's point array
    uint32_t one;
};

struct ICollision {
    TArray<CollisionOutline*> outlines{64};
    TArray<CollisionPoint> points{21};
};

ICollision* CollisionCreate();
// parse 0: an empty object, nothing read (the client's load); parse 1: the
// data read (the bloat's, for the path build); null when they cannot be.
ICollision* CollisionLoad(unsigned size, const uint8_t* data, int parse);
void CollisionDestroy(ICollision* collision);
// Appends the outlines to the path build's collision points and portal
// segments (point pairs); a null object appends nothing.
void CollisionGetOutlines(ICollision* collision, TArray<PropCollisionPoint>* collisionPoints,
                          TArray<PropPortalPoint>* portalPoints);

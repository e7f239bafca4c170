// Collision outlines (see collision.h).
#include "engine/map/collision/collision.h"

#include <string.h>

namespace {

// Turns a little-endian byte block into outlines over one shared point array, then flattens those
// outlines into the path build's arrays. Loading either yields a complete object or destroys the
// partial one and returns null. Each outline borrows its points from the object, so the outlines
// are usable only until the object is destroyed.
const uint32_t COLLISION_MAGIC = 0xFA9A8550;
const unsigned COLLISION_HEAD_BYTES = 9;
const unsigned COLLISION_POINT_BYTES = 9;
const uint16_t COLLISION_FIRST_PAIR_ID = 0x8000;

uint32_t CollisionU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

ICollision* CollisionCreate() {
    return new ICollision();
}

ICollision* CollisionLoad(unsigned size, const uint8_t* data, int parse) {
    if (!parse)
        return CollisionCreate();
    // The size test comes before the header reads, so a short block is rejected without touching
    // its bytes.
    if (!data || size < COLLISION_HEAD_BYTES || CollisionU32(data) != COLLISION_MAGIC || data[4] != 0)
        return nullptr;
    const unsigned outlineCount = (unsigned)data[5] | (unsigned)data[6] << 8;
    const unsigned pointCount = (unsigned)data[7] | (unsigned)data[8] << 8;
    ICollision* collision = CollisionCreate();
    collision->outlines.Reserve(outlineCount);
    // Sized once, before any outline stores a pointer into it; growing the array later could move
    // the points and leave those pointers dangling.
    bool ok = collision->points.SetCount(pointCount);
    const uint8_t* cursor = data + COLLISION_HEAD_BYTES;
    const uint8_t* end = data + size;
    unsigned used = 0;
    for (unsigned i = 0; ok && i < outlineCount; ++i) {
        if (cursor >= end) {
            ok = false;
            break;
        }
        const unsigned n = *cursor++;
        // Subtracting keeps used at or below pointCount: with 5 points and 3 used, n = 3 fails
        // because only 2 remain. The byte test likewise wants 18 bytes left for n = 2.
        if (n > pointCount - used || (size_t)(end - cursor) < (size_t)n * COLLISION_POINT_BYTES) {
            ok = false;
            break;
        }
        CollisionPoint* first = collision->points.Ptr() + used;
        for (unsigned k = 0; k < n; ++k, cursor += COLLISION_POINT_BYTES) {
            // The signed cast keeps negative coordinates: FF FF FF FF becomes -1, not 4294967295.
            first[k].x = (float)(int32_t)CollisionU32(cursor);
            first[k].y = (float)(int32_t)CollisionU32(cursor + 4);
            first[k].flags = cursor[8];
        }
        collision->outlines.Add(new CollisionOutline{i, n, first, 1});
        used += n;
    }
    if (!ok) {
        CollisionDestroy(collision);
        return nullptr;
    }
    return collision;
}

void CollisionDestroy(ICollision* collision) {
    if (!collision)
        return;
    // Outlines are allocated one by one, but their points belong to the object's array and must
    // not be freed here.
    for (CollisionOutline* outline : collision->outlines)
        delete outline;
    delete collision;
}

void CollisionGetOutlines(ICollision* collision, TArray<PropCollisionPoint>* collisionPoints,
                          TArray<PropPortalPoint>* portalPoints) {
    if (!collision)
        return;
    uint16_t pairId = COLLISION_FIRST_PAIR_ID;
    bool previousFlagged = false;
    for (const CollisionOutline* outline : collision->outlines) {
        for (unsigned k = 0; k < outline->count; ++k) {
            const CollisionPoint& point = outline->first[k];
            PropCollisionPoint out;
            memset(&out, 0, sizeof(out));
            out.x = point.x;
            out.y = point.y;
            const PropPortalPoint at = {point.x, point.y};
            // Closing comes before opening, so a point can do both: A and B flagged, then C plain,
            // gives A, B, B, C.
            if (previousFlagged)
                portalPoints->Add(at);      // closes the previous point's portal
            previousFlagged = false;
            if (point.flags & 0x3) {
                // Both bits may be set, which merges to 0x1C.
                if (point.flags & 0x1)
                    out.flags |= 0x0C;
                if (point.flags & 0x2)
                    out.flags |= 0x14;
                out.portal = pairId++;
                portalPoints->Add(at);
                previousFlagged = true;
            }
            if (k + 1 == outline->count)
                out.flags |= 0x02;
            collisionPoints->Add(out);
        }
    }
    // A flagged last point has no next point to pair with: its portal
    // would be half a segment, so it is left out.
    if (previousFlagged)
        portalPoints->Truncate(portalPoints->Count() - 1);
}

// Chunk level of detail: the level of a chunk from its flat distance to the
// eye, and the boxes its far mesh is made of from the corner errors and the
// chunk's error field.  One bias, shared by every terrain, scales both.
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// Reciprocal of the last bias set. It multiplies the distance in TerrainChunkEvalLevel and divides
// the error in TerrainLodError.
float s_lodFactor = 1.0f;

// Distance up to which a chunk is near, by texture quality.
const float kNearDistance[5] = {1535.69287109375f, 1535.69287109375f, 3071.69287109375f, 3071.69287109375f,
                                3071.69287109375f};

// The box walk's stack: at most 3 boxes left at each of 4 levels above the
// tiles, plus the children just pushed.
uint16_t s_walkStack[64];

}  // namespace

float TerrainLodFactor() {
    return s_lodFactor;
}

// A bias of 2 gives a factor of about 0.5; anything below 0.1, or NaN, counts as 0.1. The factor
// changes even when terrain is null, but only the terrain passed in is flagged to reschedule.
void TerrainSetLodBias(ITerrain* terrain, float bias) {
    float factor = bias < 0.1f || !(bias == bias) ? 0.1f : bias;
    MathRecipEstimate(&factor);
    s_lodFactor = factor;
    if (terrain && TerrainCheck(terrain))
        terrain->updateMgr.flags |= UPDATE_FLAG_RESCHEDULE;
}

// With a factor of 1 and a distance of 5000 the sum is 5000 + 62.5, divided by 5000: about 1.01.
// The fourth-power term overtakes the linear one near 21,500 units, so far ground coarsens much
// faster.
float TerrainLodError(const MathVec3* point, const MathVec3* eye) {
    const float dx = eye->x - point->x, dy = eye->y - point->y, dz = eye->z - point->z;
    const float s = dx * dx + dy * dy + dz * dz;
    float d = s;
    MathSqrtEstimate(&d);
    float k = 5000.0f * s_lodFactor;
    MathRecipEstimate(&k);
    const float s2 = s * s;
    return (d + 9.9999998e-14f * s2) * k;
}

// Rebuilds boxes[0] by walking the quadtree from the root and compares it with boxes[1], which
// must already hold the previous selection. The children of box b are 4b + 1 to 4b + 4. The walk
// uses the file's single stack, so two calls must not overlap.
void TerrainChunkEvalBoxes(TerrainChunk* chunk, const MathVec3* eye, unsigned* edgeMask, bool* changed) {
    const float x0 = chunk->origin[0], y0 = chunk->origin[1];
    const float w = (float)TERRAIN_CHUNK_UNITS;
    const MathVec3 p00 = {x0, y0, chunk->cornerAltitudes[0]};
    const MathVec3 p10 = {x0 + w, y0, chunk->cornerAltitudes[1]};
    const MathVec3 p01 = {x0, y0 - w, chunk->cornerAltitudes[2]};
    const MathVec3 p11 = {x0 + w, y0 - w, chunk->cornerAltitudes[3]};
    const float e00 = TerrainLodError(&p00, eye), e10 = TerrainLodError(&p10, eye);
    const float e11 = TerrainLodError(&p11, eye), e01 = TerrainLodError(&p01, eye);

    TerrainChunkBox* sel = &chunk->boxes[0];
    const TerrainChunkBox* old = &chunk->boxes[1];
    TerrainChunkBoxReset(sel, sel->m_allocator);
    *edgeMask = 0;
    const TerrainBoxEntry* table = TerrainBoxTable();
    const uint8_t* err = chunk->m_errorField;

    unsigned depth = 0;
    s_walkStack[depth++] = 0;
    while (depth) {
        const unsigned b = s_walkStack[--depth];
        const TerrainBoxEntry& box = table[b];
        const unsigned size = box.size;
        ASSERT_MSG(size >= 2, "boxSize >= 2");
        if (size < 2)
            continue;
        // The box's top-left corner as a fraction of the chunk; the four corner errors are blended
        // at that point.
        const float u = (float)box.pos[0] / 32.0f, v = (float)box.pos[1] / 32.0f;
        const float top = e00 + u * (e10 - e00);
        const float bottom = e01 + u * (e11 - e01);
        float e = top + v * (bottom - top);
        // The conversion's range; errors of distant chunks are clamped to it.
        float scaled = e * 0.6666667f;
        if (!(scaled >= 0.0f))
            scaled = 0.0f;
        if (scaled > 4194303.0f)
            scaled = 4194303.0f;
        const unsigned n = MathFloorToUnsigned(scaled);
        // Largest power of two not above 2n + 1; the added 1 keeps the argument nonzero. An error
        // of 5 scales to 3.33, so n is 3, 2n + 1 is 7 and want is 4.
        unsigned want = 1u << MathHighBitPos(2 * n + 1);
        if (want > size)
            want = size;
        if (want < size) {
            // Goes down first children to the box of size want in b's top-left corner; the loop
            // after it climbs back towards b.
            unsigned q = b;
            while (table[q].size > want)
                q = 4 * q + 1;
            // Doubles want as long as merging loses little: it stops when one of four siblings has
            // an error more than 6 below their parent's. Parent 10 with children 4, 5, 6 and 7
            // merges; a child of 3 stops it.
            while (want < size) {
                const unsigned p = (q - 1) / 4;
                const uint32_t parentError = err[p];
                bool stop = false;
                for (unsigned i = 0; i < 4; ++i) {
                    const uint32_t childError = want >= 2 ? err[q + i] : 0;
                    // The subtraction is unsigned, so a child error above the parent's wraps to a
                    // huge value and stops the merge too.
                    if (parentError - childError > 6u)
                        stop = true;
                }
                if (stop)
                    break;
                q = p;
                want *= 2;
            }
        }
        // A box with an error above 40 is split at least once, however far away the eye is.
        if (want == size && err[b] > 40)
            want = size / 2;
        if (want < size) {
            if (TerrainChunkBoxIsSplit(sel, b))
                continue;
            TerrainChunkBoxSplit(sel, b);
            // A side is marked where the split state differs from the previous selection, since
            // the neighbour there has to meet a changed border.
            if (!TerrainChunkBoxIsSplit(old, b))
                *edgeMask |= box.edgeMask;
            if (size > 2) {
                // Visited top-left, top-right, bottom-left, bottom-right.
                for (unsigned k = 4; k >= 1; --k)
                    s_walkStack[depth++] = (uint16_t)(4 * b + k);
            }
        } else if (TerrainChunkBoxIsSplit(old, b)) {
            *edgeMask |= box.edgeMask;
        }
    }
    *changed = sel->leafCount != old->leafCount || sel->checksum != old->checksum;
}

// Keeps the previous selection in boxes[1], selects anew into boxes[0], then queues this chunk if
// it changed and the neighbours along marked sides.
void TerrainChunkSelectBoxes(TerrainChunk* chunk, const MathVec3* eye, TArray<TerrainCoord>* triangulateList) {
    TerrainChunkBoxCopy(&chunk->boxes[1], &chunk->boxes[0]);
    unsigned edgeMask = 0;
    bool changed = false;
    if (chunk->FlagTest(CHUNK_FLAG_FULL_RES)) {
        const uint32_t checksum = chunk->boxes[0].checksum;
        TerrainChunkBoxSplitAll(&chunk->boxes[0]);
        changed = chunk->boxes[0].checksum != checksum;
        edgeMask = changed ? 15 : 0;
    } else {
        TerrainChunkEvalBoxes(chunk, eye, &edgeMask, &changed);
    }
    ASSERT_MSG(!chunk->m_splitsToBeSent, "!m_splitsToBeSent");
    if (chunk->FlagTest(CHUNK_FLAG_MODELED)) {
        chunk->flags &= ~CHUNK_FLAG_MODELED;
        changed = true;
    }
    if (chunk->FlagTest(CHUNK_FLAG_UNTRIANGULATED))
        edgeMask = 15;
    if (changed) {
        // A chunk waiting for triangulation goes on using its previous boxes, which the mesh
        // queries read. The awaiting flag keeps it from entering the list twice.
        chunk->currentBoxes = &chunk->boxes[1];
        if (!chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
            chunk->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
            triangulateList->Add({chunk->coord[0], chunk->coord[1]});
        }
    } else {
        // The walk's reset cleared the triangle maps with the box map: an
        // unchanged selection keeps the triangles it had (stitched splits
        // included).
        TerrainChunkBoxMoveChain(&chunk->boxes[0], &chunk->boxes[1]);
        memcpy(chunk->boxes[0].triMap, chunk->boxes[1].triMap, TERRAIN_TRI_MAP_BYTES);
    }
    for (unsigned d = 0; d < 4; ++d) {
        if (!(edgeMask & (1u << d)))
            continue;
        TerrainChunk* n = chunk->neighbors[d];
        if (n && ChunkIsBuilt(n) && !n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
            n->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
            triangulateList->Add({n->coord[0], n->coord[1]});
        }
    }
}

// From quality 2 up, change is 1 when the chunk enters or leaves full resolution, 2 when only its
// level moves and 0 otherwise; below quality 2 a level move gives 2.
void TerrainChunkEvalLevel(TerrainChunk* chunk, ITerrain* terrain, const MathVec3* eye, unsigned* change) {
    const float x0 = chunk->origin[0], y0 = chunk->origin[1];
    const float w = (float)TERRAIN_CHUNK_UNITS;
    float dx = 0.0f, dy = 0.0f;
    if (eye->x > x0 + w)
        dx = eye->x - (x0 + w);
    else if (eye->x < x0)
        dx = x0 - eye->x;
    if (eye->y > y0)
        dy = eye->y - y0;
    else if (eye->y < y0 - w)
        dy = (y0 - w) - eye->y;
    // The larger of the two axis distances: an eye 1000 units east and 3000 north of the chunk's
    // square is 3000 away, and one above the square is at 0.
    const float dist = dx > dy ? dx : dy;
    chunk->lodDistance = dist * s_lodFactor;
    unsigned quality = terrain->texMgr.texQuality;
    if (quality > 4)
        quality = 4;
    unsigned level = 0;
    if (chunk->lodDistance != 0.0f) {
        float over = chunk->lodDistance - kNearDistance[quality];
        if (!(over > 0.0f))
            over = 0.0f;
        // From here the excess is in chunks and gets rounded up: half a chunk is level 1, 1.2
        // chunks level 2.
        over /= w;
        // Anything past three chunks is level 3; the clamp keeps the
        // conversion in its range for eyes far outside the map.
        level = over > 3.0f ? 3 : MathCeilToUnsigned(over);
    }
    if (level > 3)
        level = 3;
    const int32_t old = chunk->lodLevel;
    chunk->lodLevel = (int32_t)level;
    const uint32_t levelFlags = CHUNK_FLAG_NEAR | CHUNK_FLAG_NEAR_PENDING | CHUNK_FLAG_FULL_RES;
    // Has to be read before the flags change below, as both results for change depend on it.
    const bool wasFull = chunk->FlagTest(CHUNK_FLAG_FULL_RES);
    if (quality < 2) {
        if (level == 0)
            chunk->flags = (chunk->flags & ~(CHUNK_FLAG_NEAR | CHUNK_FLAG_NEAR_PENDING)) | CHUNK_FLAG_FULL_RES;
        else
            chunk->flags &= ~levelFlags;
        *change = (int32_t)level != old ? 2 : 0;
        return;
    }
    if (level == 0) {
        if (!chunk->FlagTest(CHUNK_FLAG_NEAR))
            chunk->flags |= CHUNK_FLAG_NEAR_PENDING;
        chunk->flags |= CHUNK_FLAG_NEAR | CHUNK_FLAG_FULL_RES;
        *change = wasFull ? 0 : 1;
    } else {
        chunk->flags &= ~levelFlags;
        *change = wasFull ? 1 : ((int32_t)level != old ? 2 : 0);
    }
}

// Line of sight (see sight.h).
#include "engine/map/sight/sight.h"

#include <string.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"

namespace {

// Answers whether a segment is blocked by convex solids, working straight on three byte payloads.
// SightImport reads them, checks the offsets and counts, and then fills the key table and the
// per-placement arrays, so the query code follows offsets with no bounds checks of its own.
// SightQueryLine starts a new counter value, SightWalk picks the nodes the segment touches, and
// SightTestNode lowers the one fraction held in SightQuery. SightSetValue switches conditional
// solids for later queries. Queries write the stamps and the counter, so two must not run at once
// on one ISight.
const uint32_t SIGHT_SIGNATURE = 0x53474854;
const uint32_t SIGHT_VERSION = 2;
const unsigned SIGHT_PLACEMENT_BYTES = 56;
const unsigned SIGHT_NODE_BYTES = 16;
const uint32_t SIGHT_NO_KEY = 0xFFFFFFFF;

// Filled by memcpy from the payload, so the field order is the file's: 4 + 48 + 4 = 56 bytes with
// no padding. The matrix is three rows of four, the translation last in each row.
struct StPlacement {
    uint32_t model;
    float matrix[12];
    uint32_t key;
};
static_assert(sizeof(StPlacement) == SIGHT_PLACEMENT_BYTES, "placements are 56 bytes");

struct SightKeyEntry : THashTableNode<SightKeyEntry, THashKeyVal<uint32_t>> {
    uint32_t placement = 0;
};

unsigned SightKeyHash(uint32_t key) {
    return HashMix(&key, sizeof(key));
}

class SightData : public CRefObject {
public:
    ~SightData() override {
        while (SightKeyEntry* entry = keys.Head()) {
            // The links live inside the entry, so it must leave the table before it is freed.
            keys.Unlink(entry);
            delete entry;
        }
        keys.Destroy();
    }
    uint32_t layerWords[4] = {};
    MapRect rect = {};
    TArray<uint8_t> tree{256};
    TArray<StPlacement> placements{64};
    TArray<uint8_t> models{256};
    THashTable<SightKeyEntry, THashKeyVal<uint32_t>> keys;
};

uint32_t SightU32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

float SightF32(const uint8_t* p) {
    float v;
    memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Stamps and values run parallel to the placements, one element per index: the counter value of
// the last query that tested the placement, and its state value.
struct ISight {
    SightData* data;
    TArray<uint32_t> stamps{64};
    TArray<uint32_t> values{64};
    uint32_t counter;
};

namespace {

ISight* SightNew(const uint32_t layerWords[4], const MapParams* params) {
    SightData* data = new SightData();
    data->AddRef();
    memcpy(data->layerWords, layerWords, sizeof(data->layerWords));
    data->rect = params->rect;
    ISight* sight = new ISight();
    sight->data = data;
    sight->counter = 0;
    return sight;
}

// Whether the solid at offset lies whole inside the model bytes.
bool SightSolidValid(const TArray<uint8_t>& models, uint32_t offset) {
    const size_t size = models.Count();
    if ((size_t)offset + 8 > size)
        return false;
    const uint32_t planes = SightU32(models.Ptr() + offset + 4);
    // The product is taken in 64 bits, since 0x10000000 planes times 16 would wrap to 0 in 32.
    // With 40 bytes of models and offset 0, 32 remain: two planes fit, three do not.
    return (uint64_t)planes * 16 <= size - offset - 8;
}

bool SightModelValid(const TArray<uint8_t>& models, uint32_t offset) {
    const size_t size = models.Count();
    if ((size_t)offset + 4 > size)
        return false;
    const uint32_t solids = SightU32(models.Ptr() + offset);
    if ((uint64_t)solids * 4 > size - offset - 4)
        return false;
    for (uint32_t s = 0; s < solids; ++s)
        if (!SightSolidValid(models, SightU32(models.Ptr() + offset + 4 + 4 * s)))
            return false;
    return true;
}

// Every node reachable from the root lies whole in the tree bytes, lists
// placements that exist, and owns its bytes alone; children lie after
// their parent's record.
bool SightTreeValid(const SightData* data) {
    const size_t size = data->tree.Count();
    if (!size)
        return true;
    std::vector<bool> used(size, false);
    std::vector<uint32_t> pending(1, 0);
    while (!pending.empty()) {
        const uint32_t at = pending.back();
        pending.pop_back();
        if ((size_t)at + SIGHT_NODE_BYTES > size)
            return false;
        const uint8_t* node = data->tree.Ptr() + at;
        const uint32_t count = SightU32(node + 12);
        if ((uint64_t)count * 4 > size - at - SIGHT_NODE_BYTES)
            return false;
        const size_t end = (size_t)at + SIGHT_NODE_BYTES + (size_t)count * 4;
        // Claiming bytes also bounds the walk on bad input: each accepted node takes at least 16
        // unclaimed bytes, and a child shared by two parents is met as a used byte.
        for (size_t i = at; i < end; ++i) {
            if (used[i])
                return false;
            used[i] = true;
        }
        for (uint32_t i = 0; i < count; ++i)
            if (SightU32(node + SIGHT_NODE_BYTES + 4 * i) >= data->placements.Count())
                return false;
        for (int c = 0; c < 2; ++c) {
            const uint32_t child = SightU32(node + 4 * c);
            if (!child)
                continue;
            if (child < end)
                return false;
            pending.push_back(child);
        }
    }
    return true;
}

bool SightReadPayload(const uint8_t** cursor, const uint8_t* end, unsigned tag, TArray<uint8_t>* out) {
    uint32_t length = 0;
    if (!MsChunkRead(MAP_STAGE_BLOAT, cursor, end, tag, &length) || length > (size_t)(end - *cursor))
        return false;
    out->Set(*cursor, length);
    *cursor += length;
    return true;
}

// ---- queries ----

struct SightQuery {
    ISight* sight;
    MathVec3 from, to;      // the whole segment: fractions are along it
    unsigned flags;
    float radius;
    float fraction;
};

float SightDot(const float* n, const MathVec3& p) {
    return n[0] * p.x + n[1] * p.y + n[2] * p.z;
}

// out must not be p itself: out->x is written before p.x is read for the other rows.
void SightTransform(const float* m, const MathVec3& p, MathVec3* out) {
    out->x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    out->y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    out->z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
}

// The fraction along a -> b where the segment first meets the solid, or a
// value of 1 or more for none.
float SightSegmentSolid(const uint8_t* solid, const MathVec3& a, const MathVec3& b, float radius) {
    // Clips the segment by each plane in turn, keeping the latest entry and the earliest exit.
    // From x = 0 to 10 through a solid spanning 4 to 6, the plane at 6 gives leave 6/10 = 0.6, the
    // plane at 4 gives enter 4/10 = 0.4, and 0.4 is returned.
    const uint32_t planeCount = SightU32(solid + 4);
    const uint8_t* plane = solid + 8;
    float enter = -1.0f, leave = 1.0f;
    bool startOutside = false, endOutside = false;
    const MathVec3 move = {b.x - a.x, b.y - a.y, b.z - a.z};
    for (uint32_t i = 0; i < planeCount; ++i, plane += 16) {
        float n[4];
        memcpy(n, plane, 16);
        // Pushes the plane outward by the radius: for {1, 0, 0, -10} and radius 2, d becomes -12
        // and the face moves from x = 10 to 12.
        const float d = n[3] - radius;
        const float ta = SightDot(n, a) + d;
        const float tb = SightDot(n, b) + d;
        if (ta > 0.0f && tb > 0.0f)
            return 1.0f;
        if (ta > 0.0f)
            startOutside = true;
        if (tb > 0.0f)
            endOutside = true;
        if (ta < 0.0f && tb < 0.0f)
            continue;
        // A thick segment moving along or away from a plane is not clipped by it, but the outside
        // flags above have already been noted.
        if (radius > 0.0f && SightDot(n, move) >= 0.0f)
            continue;
        if (ta > tb) {
            const float t = (ta - 1e-8f) / (ta - tb);
            if (t > enter)
                enter = t;
        } else {
            // Equal distances get here only as 0 and 0; the quotient is then infinite and leave
            // stays as it was.
            const float t = (ta + 1e-8f) / (ta - tb);
            if (t < leave)
                leave = t;
        }
    }
    // The start is within every plane. A thick segment counts as blocked at once, a thin one as
    // not blocked, so a line may leave a solid it starts in.
    if (!startOutside)
        return radius > 0.0f ? 0.0f : 1.0f;
    // An end inside needs no exit test. Otherwise the last entry must precede the first exit, or
    // the segment passes beside the solid. The small bias can make enter slightly negative, hence
    // the clamp.
    if (enter > -1.0f && (enter < leave || !endOutside))
        return enter > 0.0f ? enter : 0.0f;
    return 1.0f;
}

void SightTestNode(SightQuery* query, const uint8_t* node) {
    ISight* sight = query->sight;
    const SightData* data = sight->data;
    const uint32_t count = SightU32(node + 12);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = SightU32(node + SIGHT_NODE_BYTES + 4 * i);
        // A placement across a split is listed in several nodes; the stamp keeps it to one test
        // per query. That is enough because the test below uses the whole segment, not the walk's
        // piece.
        if (sight->stamps[index] == sight->counter)
            continue;
        sight->stamps[index] = sight->counter;
        const StPlacement& placement = data->placements[index];
        MathVec3 a, b;
        SightTransform(placement.matrix, query->from, &a);
        SightTransform(placement.matrix, query->to, &b);
        const uint8_t* model = data->models.Ptr() + placement.model;
        const uint32_t solids = SightU32(model);
        const uint32_t value = sight->values[index];
        for (uint32_t s = 0; s < solids; ++s) {
            const uint8_t* solid = data->models.Ptr() + SightU32(model + 4 + 4 * s);
            const uint32_t flags = SightU32(solid);
            if (!(flags & query->flags & 0xC))
                continue;
            // Values start at 0, so solids with 0x1 or 0x2 are out until SightSetValue sends 1 or
            // 2. A solid with both bits never counts.
            if (((flags & 0x1) && value != 1) || ((flags & 0x2) && value != 2))
                continue;
            const float f = SightSegmentSolid(solid, a, b, query->radius);
            if (f < query->fraction)
                query->fraction = f;
        }
    }
}

struct SightWalkItem {
    uint32_t node;
    MathVec3 a, b;
    // Carried along because the node record does not store its split axis.
    unsigned depth;
    bool thick;
};

// The tree walk, kept on a stack of its own (the tree's depth comes from
// the file).  Thin items split the segment at each node it crosses; thick
// ones go to one child only when both ends are beyond the radius on its
// side, and otherwise continue thin in both halves.
void SightWalk(SightQuery* query, bool thick) {
    const SightData* data = query->sight->data;
    std::vector<SightWalkItem> stack;
    stack.push_back({0, query->from, query->to, 0, thick});
    while (!stack.empty()) {
        SightWalkItem item = stack.back();
        stack.pop_back();
        for (;;) {
            const uint8_t* node = data->tree.Ptr() + item.node;
            SightTestNode(query, node);
            const float split = SightF32(node + 8);
            const bool onX = (item.depth & 1) == 0;
            const float da = (onX ? item.a.x : item.a.y) - split;
            const float db = (onX ? item.b.x : item.b.y) - split;
            const float band = item.thick ? query->radius : 0.0f;
            const uint32_t child0 = SightU32(node), child1 = SightU32(node + 4);
            uint32_t next = 0;
            if (da > band && db > band)
                next = child1;
            else if (da <= -band && db <= -band)
                next = child0;
            else {
                // For da = -2 and db = 6, t is 0.25: low keeps the first quarter and high the
                // rest. Equal distances, possible here only for a thick item, give no finite t, so
                // neither piece is cut.
                const float t = da / (da - db);
                SightWalkItem low = {child0, item.a, item.b, item.depth + 1, false};
                SightWalkItem high = {child1, item.a, item.b, item.depth + 1, false};
                // A thick segment that stays within the band does not cross
                // the split: both children see it whole.
                if (t >= 0.0f && t <= 1.0f) {
                    const MathVec3 c = {item.a.x + t * (item.b.x - item.a.x), item.a.y + t * (item.b.y - item.a.y),
                                        item.a.z + t * (item.b.z - item.a.z)};
                    if (da < db) {
                        low.b = c;
                        high.a = c;
                    } else {
                        low.a = c;
                        high.b = c;
                    }
                }
                if (child1)
                    stack.push_back(high);
                if (child0)
                    stack.push_back(low);
                break;
            }
            if (!next)
                break;
            item.node = next;
            item.depth += 1;
        }
    }
}

}  // namespace

ISight* SightCreate(const uint32_t layerWords[4], const MapParams* params) {
    return SightNew(layerWords, params);
}

ISight* SightImport(const uint32_t layerWords[4], const MapParams* params, unsigned size, const uint8_t* data) {
    ASSERT_MSG(data || !size, "bloatData || !bloatDataLength");
    ISight* sight = SightNew(layerWords, params);
    SightData* d = sight->data;
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    bool ok = data && size >= 8 && SightU32(data) == SIGHT_SIGNATURE && SightU32(data + 4) == SIGHT_VERSION;
    cursor += 8;
    TArray<uint8_t> placements;
    ok = ok && SightReadPayload(&cursor, end, 0, &d->tree);
    ok = ok && SightReadPayload(&cursor, end, 1, &placements) && placements.Count() % SIGHT_PLACEMENT_BYTES == 0;
    ok = ok && SightReadPayload(&cursor, end, 2, &d->models);
    if (ok) {
        const unsigned count = placements.Count() / SIGHT_PLACEMENT_BYTES;
        ok = d->placements.SetCount(count);
        for (unsigned i = 0; ok && i < count; ++i) {
            memcpy(&d->placements[i], placements.Ptr() + i * SIGHT_PLACEMENT_BYTES, SIGHT_PLACEMENT_BYTES);
            ok = SightModelValid(d->models, d->placements[i].model);
        }
    }
    // Runs after the placements are in place, because it holds the listed indices against their
    // count.
    ok = ok && SightTreeValid(d);
    uint32_t length = 0;
    ok = ok && MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, MS_CHUNK_END_TAG, &length);
    if (!ok) {
        // Also frees whatever part of the data was read; keys are added only after this point.
        SightDestroy(sight);
        return nullptr;
    }
    for (unsigned i = 0; i < d->placements.Count(); ++i) {
        const uint32_t key = d->placements[i].key;
        if (key == SIGHT_NO_KEY)
            continue;
        SightKeyEntry* entry = new SightKeyEntry();
        entry->SetValue(key);
        entry->placement = i;
        d->keys.Add(entry, SightKeyHash(key));
    }
    sight->stamps.GrowZero(d->placements.Count());
    sight->values.GrowZero(d->placements.Count());
    return sight;
}

void SightDestroy(ISight* sight) {
    if (!sight)
        return;
    sight->data->Release();
    delete sight;
}

bool SightQueryLine(ISight* sight, const MathVec3* from, const MathVec3* to, unsigned flags, float* inOutT,
                    float radius) {
    if (!sight) {
        AssertFail("sight", __FILE__, __LINE__);
        return false;
    }
    // Returns without touching *inOutT, which is why the caller sets it to 1 beforehand.
    if (!sight->data->tree.Count())
        return false;
    SightQuery query = {sight, *from, *to, flags ? flags : 0x8u, radius, 1.0f};
    // Stamps start at 0, so the counter must rise before the walk, or the first query would skip
    // every placement.
    sight->counter += 1;
    SightWalk(&query, radius > 0.0f);
    *inOutT = query.fraction;
    return query.fraction < 1.0f;
}

void SightSetValue(ISight* sight, unsigned key, unsigned value) {
    if (!sight) {
        AssertFail("sight", __FILE__, __LINE__);
        return;
    }
    const uint32_t k = key;
    // An unknown key is ignored. The value belongs to one placement and not to its model, so other
    // placements of the same model keep theirs.
    if (SightKeyEntry* entry = sight->data->keys.Find(SightKeyHash(k), k))
        sight->values[entry->placement] = value;
}

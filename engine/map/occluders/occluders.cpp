// Occluder planes (see occluders.h).
#include "engine/map/occluders/occluders.h"

#include <math.h>
#include <string.h>

#include "base/rtl/log.h"

// Keeps a set of four-point planes, read from layer data or added one by one, and gathers the
// vertices of those near an eye. The plane list owns the planes, while the tree nodes only point
// at them, so nodes can be freed and rebuilt without touching a plane. Adding a plane only sets a
// dirty flag, and the next collect rebuilds the tree from the list before searching it. A collect
// may therefore write to the object.
struct OccluderPlane {
    uint32_t tag;
    TArray<MathVec3> vertices{21};
    MathVec3 center;
};

namespace {

// Slot 0 fills before slot 1, and a child exists only once both are taken. radius[i] is the
// largest distance from the centre of m_planes[i] to any centre stored below child[i].
struct OccluderNode {
    OccluderPlane* m_planes[2] = {nullptr, nullptr};
    float radius[2] = {0.0f, 0.0f};
    OccluderNode* child[2] = {nullptr, nullptr};
};

float DistanceSq(const MathVec3& a, const MathVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Leaves the node itself alone, because the root is embedded in IOccluders and was not allocated
// on its own.
void FreeChildren(OccluderNode* node) {
    for (OccluderNode*& c : node->child) {
        if (c) {
            FreeChildren(c);
            delete c;
            c = nullptr;
        }
    }
}

// Pivots fill a node first; later planes go to the side of the nearer
// pivot (ties to side 1), which keeps the largest centre distance below it.
void Insert(OccluderNode* node, OccluderPlane* p) {
    for (;;) {
        if (!node->m_planes[0]) {
            node->m_planes[0] = p;
            return;
        }
        if (!node->m_planes[1]) {
            node->m_planes[1] = p;
            return;
        }
        const float d0 = DistanceSq(p->center, node->m_planes[0]->center);
        const float d1 = DistanceSq(p->center, node->m_planes[1]->center);
        const unsigned side = d0 < d1 ? 0 : 1;
        const float d = sqrtf(side ? d1 : d0);
        // Updated at every level on the way down, so the radius also covers deeper descendants.
        // With pivots at x = 0 and x = 100, a plane at x = 30 goes to side 0 and raises radius[0]
        // to at least 30.
        if (d > node->radius[side])
            node->radius[side] = d;
        if (!node->child[side])
            node->child[side] = new OccluderNode;
        node = node->child[side];
    }
}

unsigned Query(const OccluderNode* node, const MathVec3& eye, float r, TArray<MathVec3>* out) {
    unsigned found = 0;
    for (unsigned i = 0; i < 2; ++i) {
        const OccluderPlane* p = node->m_planes[i];
        if (!p)
            continue;
        const float d2 = DistanceSq(p->center, eye);
        if (d2 <= r * r) {
            out->Append(p->vertices.Ptr(), p->vertices.Count());
            ++found;
        }
        // By the triangle inequality, a centre within r of the eye needs its pivot within r +
        // radius. With r = 20000 and radius 5000, a pivot 24000 away is not taken itself but its
        // child is searched; at 26000 the child is skipped.
        if (node->child[i] && sqrtf(d2) <= r + node->radius[i])
            found += Query(node->child[i], eye, r, out);
    }
    return found;
}

struct OccluderReader {
    const uint8_t* at;
    const uint8_t* end;
    // On a short read neither dst nor the position changes.
    bool Take(void* dst, size_t n) {
        if ((size_t)(end - at) < n)
            return false;
        memcpy(dst, at, n);
        at += n;
        return true;
    }
};

}  // namespace

struct IOccluders {
    TArray<OccluderPlane*> planes{64};
    OccluderNode tree;
    bool dirty = true;
};

IOccluders* OccludersCreate() {
    return new IOccluders;
}

void OccludersDestroy(IOccluders* occluders) {
    if (!occluders)
        return;
    FreeChildren(&occluders->tree);
    for (OccluderPlane* p : occluders->planes)
        delete p;
    delete occluders;
}

bool OccludersAddPlane(IOccluders* occluders, uint32_t tag, unsigned count, const MathVec3* points) {
    // The renderer's culling takes quads; a plane without points would
    // have no centre.
    if (count != 4)
        return false;
    MathVec3 sum = {0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < count; ++i) {
        // A NaN centre would fail every distance comparison. Checking before the allocation leaves
        // nothing to free on refusal.
        if (!isfinite(points[i].x) || !isfinite(points[i].y) || !isfinite(points[i].z))
            return false;
        sum.x += points[i].x;
        sum.y += points[i].y;
        sum.z += points[i].z;
    }
    OccluderPlane* p = new OccluderPlane;
    p->tag = tag;
    p->vertices.Append(points, count);
    p->center = {sum.x / count, sum.y / count, sum.z / count};
    occluders->planes.Add(p);
    occluders->dirty = true;
    return true;
}

IOccluders* OccludersImport(unsigned size, const uint8_t* data, const wchar_t*) {
    if (!data)
        return nullptr;
    OccluderReader r = {data, data + size};
    uint32_t signature = 0, version = 0;
    if (!r.Take(&signature, 4) || !r.Take(&version, 4) || signature != OCCLUDERS_SIGNATURE ||
        version != OCCLUDERS_VERSION || !MsChunkRead(MAP_STAGE_STRIP, &r.at, r.end, 0, nullptr))
        return nullptr;
    uint16_t count = 0;
    if (!r.Take(&count, 2))
        return nullptr;
    IOccluders* occluders = OccludersCreate();
    for (unsigned i = 0; i < count; ++i) {
        uint8_t n = 0;
        uint32_t tag = 0;
        // Checks the bytes of all n points at once (48 for n = 4), so the copy loop needs no
        // checks.
        if (!r.Take(&n, 1) || !r.Take(&tag, 4) || (size_t)(r.end - r.at) < (size_t)n * 12) {
            OccludersDestroy(occluders);
            return nullptr;
        }
        MathVec3 points[255];
        for (unsigned k = 0; k < n; ++k) {
            memcpy(&points[k].x, r.at, 4);
            memcpy(&points[k].y, r.at + 4, 4);
            memcpy(&points[k].z, r.at + 8, 4);
            r.at += 12;
        }
        // The reader is already past this plane's points, so a refusal does not disturb the next
        // record.
        if (!OccludersAddPlane(occluders, tag, n, points))
            LogMsg(LOG_SEVERITY_WARNING, "Occluders: plane %u (%u vertices) skipped: the culling takes quads", i,
                   (unsigned)n);
    }
    if (!MsChunkRead(MAP_STAGE_STRIP, &r.at, r.end, MS_CHUNK_END_TAG, nullptr)) {
        OccludersDestroy(occluders);
        return nullptr;
    }
    return occluders;
}

unsigned OccluderGetCount(const IOccluders* occluders) {
    return occluders ? occluders->planes.Count() : 0;
}

void OccludersRender(IOccluders*, TArray<HGrModel>*) {}

unsigned OccludersCollectVisible(IOccluders* occluders, const MathVec3* eye, TArray<MathVec3>* vertices) {
    if (!occluders || !eye || !vertices)
        return 0;
    if (occluders->dirty) {
        FreeChildren(&occluders->tree);
        // The children must be freed first, since this assignment overwrites the pointers to them.
        occluders->tree = OccluderNode();
        for (OccluderPlane* p : occluders->planes)
            Insert(&occluders->tree, p);
        occluders->dirty = false;
    }
    return Query(&occluders->tree, *eye, OCCLUDERS_QUERY_RADIUS, vertices);
}

void OccludersLogDevOnly() {
    LogMsgW(0, L"Occlusion plane rendering is only enabled for Dev. build versions.");
}

// Prop collision: the props' collision points in map space for the path
// builder, and the props' ray and segment tests.
//
// During a bloat every prop's model file gives its collision points once
// (a table keyed by file name keeps them for the next prop of the same
// file).  Each prop's points are thinned (nearly collinear points dropped),
// turned, scaled and moved into map space, rounded to whole units in x and
// y, and numbered: a model's walkable planes and portals become global
// plane and portal numbers by running bases, and the plane-to-prop table
// says which prop owns each global plane.  The path builder rebuilds the
// stored path planes from these points and compares checksums, so the
// arithmetic here is fixed to the last bit: float products in order, the
// table-driven reciprocal square root, rounding half to even.
//
// What the model files hold is data: a model that is not in the archive
// yet, a point that cannot be rounded, or more planes or portals than the
// 16-bit numbers hold fail the bloat with a log line.
#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grmodel.h"
#include "engine/map/props/props.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlquery.h"

namespace {

uint16_t CollisionReadU16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
float CollisionReadF32(const uint8_t* p) {
    float f;
    memcpy(&f, p, 4);
    return f;
}

// A model point as the model system gives it (16 bytes).
struct ModelPoint {
    uint8_t plane, flags, portal, portalPlane;
    float x, y, z;
};

ModelPoint ModelPointOf(const MdlCollisionRecord& r) {
    ModelPoint p;
    p.plane = r.bytes[0];
    p.flags = r.bytes[1];
    p.portal = r.bytes[2];
    p.portalPlane = r.bytes[3];
    memcpy(&p.x, r.bytes + 4, 4);
    memcpy(&p.y, r.bytes + 8, 4);
    memcpy(&p.z, r.bytes + 12, 4);
    return p;
}

struct CollisionModel : THashTableNode<CollisionModel, CHashKeyStrI> {
    unsigned first = 0, count = 0;
    float radius = 0;
};

const unsigned GLOBAL_NUMBER_MAX = 0xFFFF;

struct CollisionState {
    uint32_t planeBase = 0, portalBase = 0;
    TArray<uint16_t> planeTable{65536};
    TArray<PropCollisionPoint> planePoints{65536}, groundPoints{65536};
    THashTable<CollisionModel, CHashKeyStrI> models;
    TArray<ModelPoint> modelPoints{256};
    TArray<MdlCylinder> entries{16};
    MsProgress* progress = nullptr;
    TArray<ModelPoint> m_tmpPointArray{64};

    ~CollisionState() {
        while (CollisionModel* m = models.Head())
            delete m;
    }
};

bool Thinnable(const ModelPoint& p) {
    return !(p.flags & 0x3);
}

// Thins the model's points into m_tmpPointArray.
void ThinPoints(const ModelPoint* pts, unsigned n, TArray<ModelPoint>* out) {
    unsigned i = 0;
    while (i < n) {
        out->Add(pts[i]);
        while (!Thinnable(pts[i]) && i + 1 < n) {
            ++i;
            out->Add(pts[i]);
        }
        const ModelPoint& k = pts[i];
        unsigned c = i + 1;
        while (c + 1 < n) {
            const ModelPoint& cand = pts[c];
            const ModelPoint& next = pts[c + 1];
            if ((cand.flags & 0x2) || cand.flags != k.flags || cand.plane != k.plane || cand.portal != k.portal)
                break;
            const float dx = next.x - k.x, dy = next.y - k.y;
            float r = dx * dx + dy * dy;
            MathRsqrtEstimate(&r);
            const float cross = (cand.x - k.x) * dy - (cand.y - k.y) * dx;
            if (!(fabsf(cross) * r < 2.0f))
                break;
            ++c;
        }
        i = c;
    }
}

bool RoundCoordinate(float value, float* out) {
    if (!(fabsf(value) <= (float)0x1FFFFF))
        return false;
    *out = (float)MathRoundToInt(value);
    return true;
}

// Transforms the thinned points of one prop (propIndex) into the state.
bool TransformPoints(CollisionState* s, unsigned propIndex, const float position[3], float fx, float fy,
                     float scale) {
    unsigned maxPlane = 0, maxPortal = 0;
    bool havePrevious = false;
    PropCollisionPoint previous = {};
    bool ok = true;
    for (const ModelPoint& p : s->m_tmpPointArray) {
        PropCollisionPoint out;
        if (!RoundCoordinate(scale * (fx * p.y + fy * p.x) + position[0], &out.x) ||
            !RoundCoordinate(scale * (fy * p.y - fx * p.x) + position[1], &out.y)) {
            LogMsg(LOG_SEVERITY_WARNING, "Props: collision point of prop %u lies outside the map's range", propIndex);
            ok = false;
            break;
        }
        out.z = scale * p.z + position[2];
        if (p.plane > maxPlane)
            maxPlane = p.plane;
        if (p.portal > maxPortal)
            maxPortal = p.portal;
        out.plane = p.plane ? p.plane + s->planeBase : 0;
        out.flags = p.flags;
        out.portal = 0;
        out.portalPlane = 0;
        if (p.portal) {
            out.portal = (uint16_t)(p.portal + s->portalBase);
            out.portalPlane = (uint16_t)(p.portalPlane ? p.portalPlane + s->planeBase : 0);
            out.flags |= 0x4;
        }
        if (havePrevious && !(previous.flags & 0x2) && previous.x == out.x && previous.y == out.y &&
            previous.z == out.z && previous.plane == out.plane)
            continue;
        (out.plane ? s->planePoints : s->groundPoints).Add(out);
        previous = out;
        havePrevious = true;
    }
    s->m_tmpPointArray.Truncate(0);
    if (!ok)
        return false;
    if (s->portalBase + maxPortal > GLOBAL_NUMBER_MAX || s->planeBase + maxPlane > GLOBAL_NUMBER_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "Props: prop %u passes %u global planes or portals", propIndex,
               GLOBAL_NUMBER_MAX);
        return false;
    }
    s->portalBase += maxPortal;
    if (maxPlane > 0) {
        const unsigned from = s->planeTable.Count();
        const unsigned to = s->planeBase + maxPlane + 1;
        if (to > from)
            s->planeTable.GrowZero(to - from);
        for (unsigned k = s->planeBase + 1; k < s->planeTable.Count(); ++k)
            s->planeTable[k] = (uint16_t)propIndex;
        s->planeBase += maxPlane;
    }
    return true;
}

// The collision record of a model file, read on first use; null when the
// model is not in the archive yet.
CollisionModel* ModelFor(CollisionState* s, const wchar_t* fileName) {
    if (CollisionModel* m = HashTableFindStrI(&s->models, fileName))
        return m;
    const unsigned fileId = ExtractArchiveFileId(fileName, nullptr);
    if (fileId && !ArchiveFileExists(nullptr, fileId, 0)) {
        // A model not downloaded yet: its points cannot be known, and a
        // bloat without them would store wrong path data.
        LogMsg(LOG_SEVERITY_WARNING, "Prop FileExists: %08x", fileId);
        return nullptr;
    }
    CollisionModel* m = new CollisionModel;
    m->SetString(fileName);
    m->first = s->modelPoints.Count();
    s->models.Add(m);
    if (HFile file = ModelOpenCollisionFile(fileName, nullptr)) {
        s->entries.Truncate(0);
        TArray<MdlCollisionRecord> records(64);
        ModelReadCollisionData(file, nullptr, nullptr, &records, &s->entries);
        HandleClose(file);
        for (const MdlCollisionRecord& r : records)
            s->modelPoints.Add(ModelPointOf(r));
        m->count = records.Count();
        if (s->entries.Count()) {
            m->radius = s->entries[s->entries.Count() - 1].values[0];
            for (const MdlCylinder& e : s->entries)
                if (e.slot == 0) {
                    m->radius = e.values[0];
                    break;
                }
        }
    }
    return m;
}

}  // namespace

bool PropsComputeCollision(unsigned count, unsigned size, uint8_t* data, const wchar_t* deps, MsProgress* progress,
                           TArray<PropCollisionPoint>* collisionPoints, TArray<uint16_t>* planeTable,
                           TArray<MathVec3>* portalPairs) {
    if (count && !deps)
        return false;
    TArray<uint32_t> pack(16);
    PropsPathPack(deps, &pack);
    CollisionState s;
    s.progress = progress;
    const float step = count ? 1.0f / (float)count : 0.0f;
    float fraction = 0.0f;
    uint8_t* at = data;
    uint8_t* end = data + size;
    for (unsigned i = 0; i < count; ++i) {
        if (at > end || (size_t)(end - at) < PROPS_BLOATED_RECORD_BYTES)
            return false;
        const unsigned outline = at[47];
        if ((size_t)(end - at) < PROPS_BLOATED_RECORD_BYTES + (size_t)outline * 8)
            return false;
        const unsigned fileIndex = CollisionReadU16(at);
        if (fileIndex >= pack.Count())
            return false;
        CollisionModel* model = ModelFor(&s, deps + pack[fileIndex]);
        if (!model)
            return false;
        const float position[3] = {CollisionReadF32(at + 2), CollisionReadF32(at + 6), CollisionReadF32(at + 10)};
        const float fx = CollisionReadF32(at + 26), fy = CollisionReadF32(at + 30);
        const float scale = CollisionReadF32(at + 38);
        const uint8_t flags = at[46];
        const uint8_t* points = at + PROPS_BLOATED_RECORD_BYTES;
        for (unsigned k = 0; k < outline; ++k) {
            PropCollisionPoint p = {CollisionReadF32(points + 8 * k), CollisionReadF32(points + 8 * k + 4), 0.0f, 0, 0, 0, 0};
            if (k + 1 == outline)
                p.flags = 0x2;
            s.groundPoints.Add(p);
        }
        const float radius = scale * model->radius;
        memcpy(at + 42, &radius, 4);
        if (model->count && !(flags & PROP_FLAG_NO_COLLIDE)) {
            ASSERT_MSG(!s.m_tmpPointArray.Count(), "!m_tmpPointArray.Count()");
            ThinPoints(s.modelPoints.Ptr() + model->first, model->count, &s.m_tmpPointArray);
            if (!TransformPoints(&s, i, position, fx, fy, scale))
                return false;
        }
        if (progress && progress->m_tasks.Count()) {
            fraction += step;
            const MsProgressRange range = progress->m_tasks.Top();
            progress->current = range.start + (range.end - range.start) * fraction;
            MsProgressReport(progress);
        }
        at += PROPS_BLOATED_RECORD_BYTES + (size_t)outline * 8;
    }
    collisionPoints->Append(s.groundPoints.Ptr(), s.groundPoints.Count());
    collisionPoints->Append(s.planePoints.Ptr(), s.planePoints.Count());
    planeTable->Append(s.planeTable.Ptr(), s.planeTable.Count());
    for (unsigned k = 0; k + 1 < s.groundPoints.Count(); ++k) {
        const PropCollisionPoint& a = s.groundPoints[k];
        if (!(a.flags & 0x4))
            continue;
        const PropCollisionPoint& b = s.groundPoints[k + 1];
        portalPairs->Add({a.x, a.y, a.z});
        portalPairs->Add({b.x, b.y, b.z});
    }
    return true;
}

// ---- ray and segment tests ----

bool PropsIntersectCylinder(IProps* props, unsigned index, const MathVec3* origin, const MathVec3* dir,
                            float* inOutT) {
    ASSERT_MSG(props, "props");
    ASSERT_MSG(inOutT, "dist");
    if (!props || !inOutT)
        return false;
    ASSERT_MSG(index < props->propArray.Count(), "propIndex < props->propArray.Count()");
    if (index >= props->propArray.Count())
        return false;
    if (*inOutT < 0.1f)
        return false;
    const IProps::Prop* prop = props->propArray[index];
    const PropModelData* data = prop->modelData;
    const float top = prop->position.z - prop->scale * data->height;
    const float bottom = prop->position.z - prop->scale * data->base;
    const MathVec3 d = {dir->x * *inOutT, dir->y * *inOutT, dir->z * *inOutT};
    const MathCircle circle = {prop->position.x, prop->position.y, prop->scale * data->radius};
    float t0, t1;
    if (!MathIntersectLineCircle(circle, {origin->x, origin->y}, {d.x, d.y}, &t0, &t1))
        return false;
    const float z0 = origin->z + d.z * t0, z1 = origin->z + d.z * t1;
    if ((z0 <= top && z1 <= top) || (z0 >= bottom && z1 >= bottom))
        return false;
    float h = (d.x * t0) * (d.x * t0) + (d.y * t0) * (d.y * t0);
    MathSqrtEstimate(&h);
    *inOutT = h;
    return true;
}

bool PropsIntersectDrawn(IProps* props, unsigned index, const MathVec3* origin, const MathVec3* dir, float* inOutT) {
    ASSERT_MSG(props, "props");
    ASSERT_MSG(inOutT, "dist");
    if (!props || !inOutT)
        return false;
    ASSERT_MSG(index < props->propArray.Count(), "propIndex < props->propArray.Count()");
    if (index >= props->propArray.Count())
        return false;
    const IProps::Prop* prop = props->propArray[index];
    if (!prop->model || !prop->grCount || prop->frameCounter != props->frameCounter)
        return false;
    ASSERT_MSG(prop->grIndex + prop->grCount <= props->grModels.Count(),
               "prop->grIndex + prop->grCount <= props->grModels.Count()");
    if (prop->grIndex + prop->grCount > props->grModels.Count())
        return false;
    bool hit = false;
    for (unsigned k = 0; k < prop->grCount; ++k)
        if (GrModelIntersectRay(props->grModels[prop->grIndex + k], origin, dir, 0.0f, inOutT, 0))
            hit = true;
    return hit;
}

bool PropsIntersectSegment(IProps* props, const MathVec3* origin, const MathVec3* dir, float* inOutT,
                           unsigned* outIndex, unsigned* outLayer) {
    ASSERT_MSG(props, "props");
    ASSERT_MSG(outIndex, "propIndex");
    ASSERT_MSG(outLayer, "propLayer");
    if (!props || !outIndex || !outLayer)
        return false;
    *outIndex = 0;
    *outLayer = 0;
    bool hit = false;
    for (IProps::Prop* prop : props->mainList) {
        if (!prop->model)
            continue;
        unsigned layer = 0;
        if (ModelIntersectRay(prop->model, origin, dir, 0.0f, inOutT, &layer)) {
            *outIndex = prop->index;
            *outLayer = layer;
            hit = true;
        }
    }
    return hit;
}

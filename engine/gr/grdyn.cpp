// Dynamic geometry: the GrGeometry base, its back-end callbacks and the
// dynaset.
#include "engine/gr/grdyn.h"
#include <string.h>
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtrans.h"

namespace {

// Keeps the vertices and indices of dynamic geometry in system memory and copies them into the
// back end's buffers on request. Client calls arrive with handles, which are resolved to objects;
// back-end callbacks arrive with numeric ids, which are looked up instead, and both paths end at
// the same GrGeometry object. A client fills a dynaset by locking, writing and unlocking, or by
// handing over a whole index array. The back end then asks for format and counts, and passes the
// same values back when it requests the output, so the contents must not change between those
// calls.
const unsigned GRGM_KEY = HandleKey("grgm");

// The resolver proves only that the handle names a geometry, not that it is a dynaset, so callers
// must pass a handle from GrDynasetCreate. A null result passes through the cast as null.
GrDynaset* ResolveDynaset(HGrDynaset dynaset) {
    return static_cast<GrDynaset*>(IGrGeometryResolve(dynaset));
}

GrGeometry* LookupGeometry(unsigned id) {
    return static_cast<GrGeometry*>(GrIdLookup(DDI_TYPE_GEOMETRY, id));
}

}  // namespace

// ---------------------------------------------------------------------------
// The base

GrGeometry::GrGeometry(unsigned transformIndex)
    : GrIdObject(DDI_TYPE_GEOMETRY), m_transformCount(transformIndex + 1), m_groupCount(1) {
    // One group using one transform. The transform count is the highest index plus one, so index 4
    // gives a count of 5 although a single entry is listed.
    GrBoundClear(&m_bound);
    m_groupTransformCount.Add(1);
    m_transformIndex.Add(transformIndex);
}

GrGeometry::GrGeometry(unsigned groupCount, const unsigned* groupTransformCounts, unsigned transformIndexCount,
                       const unsigned* transformIndexes)
    : GrIdObject(DDI_TYPE_GEOMETRY), m_transformCount(1), m_groupCount(groupCount ? groupCount : 1) {
    GrBoundClear(&m_bound);
    // If the array cannot reach the requested size, the group count shrinks to what is held, so
    // loops over m_groupCount stay inside the array.
    if (!m_groupTransformCount.SetCount(m_groupCount))
        m_groupCount = m_groupTransformCount.Count();
    for (unsigned group = 0; group < m_groupTransformCount.Count(); ++group) {
        unsigned count = groupTransformCounts ? groupTransformCounts[group] : 1;
        // Every group must use at least one transform; a zero is reported and raised to 1.
        if (!count) {
            AssertFail("m_groupTransformCount[group]", __FILE__, __LINE__);
            count = 1;
        }
        m_groupTransformCount[group] = count;
    }
    // The list gets at least one entry per group. Entries the caller does not supply stay zero and
    // so refer to transform 0.
    unsigned indexCount = transformIndexCount < m_groupCount ? m_groupCount : transformIndexCount;
    if (m_transformIndex.GrowZero(indexCount) && transformIndexes)
        memcpy(m_transformIndex.Ptr(), transformIndexes, (size_t)transformIndexCount * sizeof(uint32_t));
    // The transform count follows from the largest index in use: indexes {0, 3, 1} give 4, and a
    // list of zeros gives 1.
    unsigned highest = 0;
    for (unsigned i = 0; i < m_transformIndex.Count(); ++i)
        if (m_transformIndex[i] > highest)
            highest = m_transformIndex[i];
    m_transformCount = highest + 1;
}

GrGeometry::~GrGeometry() {}

unsigned GrGeometry::GetUserValue() {
    return 0;
}

// Warns once per geometry, since a batch that is too large would otherwise log again on each draw.
// The 64-bit count is printed as a double with no decimals.
void GrGeometry::LogBatchCut(const char* kind, uint64_t wanted) {
    if (m_batchCutLogged)
        return;
    m_batchCutLogged = true;
    LogMsg(LOG_SEVERITY_WARNING, "%s: %.0f vertices do not fit one batch of %u; the rest is not drawn", kind,
           (double)wanted, (unsigned)GR_BATCH_MAX_VERTICES);
}

unsigned GrGeometry::GetIndexCount() {
    return 0;
}

// Checks twice: the key must match the handle, then the object's own type must be geometry before
// the downcast is allowed. Either failure asserts and returns null, which callers have to test.
GrGeometry* IGrGeometryResolve(const void* handle) {
    GrIdObject* ptr = static_cast<GrIdObject*>(HandleGetObject(handle, GRGM_KEY));
    if (!ptr) {
        AssertFail("ptr", __FILE__, __LINE__);
        return nullptr;
    }
    if (ptr->m_type != DDI_TYPE_GEOMETRY) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_TYPE_GEOMETRY,
               ptr->m_type);
        AssertFail("ptr->m_type == type", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<GrGeometry*>(ptr);
}

// Consumes the reference the caller added beforehand. After this call the caller should work
// through the handle and not rely on its raw pointer.
void* IGrGeometryMakeHandle(GrGeometry* geometry, const char* typeName) {
    ASSERT(PropIsInteractive());
    void* handle = HandleCreate(geometry, typeName, GRGM_KEY);
    geometry->Release();
    return handle;
}

// Each group receives the bound of the whole geometry, so out needs room for m_groupCount entries.
void IGrGeometryGetGroupBounds(const GrGeometry* geometry, GrBound* out) {
    for (unsigned group = 0; group < geometry->m_groupCount; ++group)
        out[group] = geometry->m_bound;
}

// Hands out pointers into the geometry's own arrays, not copies; they hold only while the geometry
// lives and its arrays are not resized.
void IGrGeometryGetGroupTransforms(const GrGeometry* geometry, const uint32_t** counts, const uint32_t** list) {
    *counts = geometry->m_groupTransformCount.Ptr();
    *list = geometry->m_transformIndex.Ptr();
}

// ---------------------------------------------------------------------------
// Back-end callbacks

unsigned GrDdiGeometryGetVertexFvf(unsigned id) {
    GrGeometry* geometry = LookupGeometry(id);
    return geometry ? geometry->GetVertexFvf() : 0;
}

unsigned GrDdiGeometryGetIndexCount(unsigned id) {
    GrGeometry* geometry = LookupGeometry(id);
    return geometry ? geometry->GetIndexCount() : 0;
}

unsigned GrDdiGeometryGetVertexCount(unsigned id) {
    GrGeometry* geometry = LookupGeometry(id);
    return geometry ? geometry->GetVertexCount() : 0;
}

void GrDdiGeometryOutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                                 uint16_t* indices, unsigned geometryId, unsigned frustumId, const GrMatrix* world,
                                 unsigned* pretransformed, unsigned materialFlags) {
    *pretransformed = 0;
    // The output flag is already cleared here, so a failed lookup of either id leaves it defined
    // while the vertex and index buffers remain untouched.
    GrGeometry* geometry = LookupGeometry(geometryId);
    GrFrustum* frustum = static_cast<GrFrustum*>(GrIdLookup(DDI_TYPE_TRANSFORM, frustumId));
    if (!geometry || !frustum)
        return;
    geometry->OutputVertices(vertexCount, vertices, fvf, indexCount, indices, world,
                             GrTransformSnapshotGetView(frustum), pretransformed, materialFlags);
}

// ---------------------------------------------------------------------------
// Dynasets

GrDynaset::GrDynaset(unsigned fvf, unsigned transformIndex)
    : GrGeometry(transformIndex),
      m_indicesLocked(0),
      m_verticesLocked(0),
      m_index(128),
      m_vertex(256),
      m_vertexCount(0),
      m_vertexFvf(fvf),
      m_vertexSize(GrFvfGetVertexSize(fvf)) {}

GrDynaset::~GrDynaset() {}

void GrDynaset::OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                               uint16_t* indices, const GrMatrix* matrices, const GrMatrix*, unsigned* pretransformed,
                               unsigned) {
    // The back end asks the format first, so the two agree.
    ASSERT_MSG(fvf == m_vertexFvf, "vertexFvf == m_vertexFvf");
    // The back end reserved room for the counts it was told; other counts
    // would write past it.
    if (indexCount != m_index.Count()) {
        AssertFail("indexCount == m_index.Count()", __FILE__, __LINE__);
        return;
    }
    if (vertexCount != m_vertexCount) {
        AssertFail("vertexCount == m_vertexCount", __FILE__, __LINE__);
        return;
    }
    // With equal formats the stored bytes are copied unchanged and no matrix is applied. In the
    // other branch the flag becomes 1 only if the stored format has GR_FVF_GROUP and the requested
    // one lacks it, which tells the back end that the matrices are already applied.
    if (fvf == m_vertexFvf) {
        memcpy(vertices, m_vertex.Ptr(), (size_t)m_vertexCount * m_vertexSize);
        *pretransformed = 0;
    } else {
        // Converting from one format to the other ("OutputVertices(): Dynaset
        // converting from %x to %x"): a dropped group applies the matrices.
        ConvertFvf(vertices, 0, fvf, m_vertex.Ptr(), m_vertexFvf, m_vertexCount, matrices, 0);
        *pretransformed = (m_vertexFvf & GR_FVF_GROUP) && !(fvf & GR_FVF_GROUP) ? 1 : 0;
    }
    // A dynaset without indices skips the copy, so indices may be null in that case.
    if (indexCount)
        memcpy(indices, m_index.Ptr(), (size_t)indexCount * sizeof(uint16_t));
}

HGrDynaset GrDynasetCreate(unsigned fvf, unsigned transformIndex) {
    GrDynaset* dynaset = new GrDynaset(fvf, transformIndex);
    // This reference is the one IGrGeometryMakeHandle releases; without it that release would be
    // unbalanced.
    dynaset->AddRef();
    return static_cast<HGrDynaset>(IGrGeometryMakeHandle(dynaset, "HGrDynaset"));
}

void* GrDynasetLockVertices(HGrDynaset dynaset, unsigned count) {
    GrDynaset* ptr = ResolveDynaset(dynaset);
    if (!ptr)
        return nullptr;
    ASSERT_MSG(!ptr->m_verticesLocked, "!m_verticesLocked");
    // The mark is set before the count is checked, so a lock that returns null still has to be
    // paired with an unlock, or the next lock asserts.
    ptr->m_verticesLocked = 1;
    // A count whose bytes do not fit, or storage that cannot be had, leaves
    // the dynaset empty rather than announcing vertices it does not hold.
    if (ptr->m_vertexSize && count > 0xFFFFFFFFu / ptr->m_vertexSize) {
        AssertFail("count <= 0xFFFFFFFF / m_vertexSize", __FILE__, __LINE__);
        ptr->m_vertexCount = 0;
        return nullptr;
    }
    if (!ptr->m_vertex.SetCount(count * ptr->m_vertexSize)) {
        ptr->m_vertexCount = 0;
        return nullptr;
    }
    // Set only once the storage exists, because OutputVertices copies m_vertexCount times
    // m_vertexSize bytes from it.
    ptr->m_vertexCount = count;
    return ptr->m_vertex.Ptr();
}

void GrDynasetUnlockVertices(HGrDynaset dynaset, const MathVec3* min, const MathVec3* max) {
    GrDynaset* ptr = ResolveDynaset(dynaset);
    if (!ptr)
        return;
    ASSERT_MSG(ptr->m_verticesLocked, "m_verticesLocked");
    ptr->m_verticesLocked = 0;
    // The bound is replaced here and not while locked, so the box passed in must cover the
    // vertices just written.
    GrBoundSetBox(&ptr->m_bound, min, max);
}

uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, unsigned count) {
    GrDynaset* ptr = ResolveDynaset(dynaset);
    if (!ptr)
        return nullptr;
    ASSERT_MSG(!ptr->m_indicesLocked, "!m_indicesLocked");
    ptr->m_indicesLocked = 1;
    if (!ptr->m_index.SetCount(count)) {
        // Emptying the array keeps its count in step with the failed request, so stale indices are
        // not output with newer vertices.
        ptr->m_index.Truncate(0);
        return nullptr;
    }
    return ptr->m_index.Ptr();
}

void GrDynasetUnlockIndices(HGrDynaset dynaset) {
    GrDynaset* ptr = ResolveDynaset(dynaset);
    if (!ptr)
        return;
    ASSERT_MSG(ptr->m_indicesLocked, "m_indicesLocked");
    ptr->m_indicesLocked = 0;
}

// Replaces the whole index list in one call, with no lock or unlock around it.
void GrDynasetSetIndices(HGrDynaset dynaset, unsigned count, const uint16_t* indices) {
    GrDynaset* ptr = ResolveDynaset(dynaset);
    if (!ptr)
        return;
    // A zero count empties the list without reading indices, which may then be null.
    if (!count) {
        ptr->m_index.Clear();
        return;
    }
    if (!ptr->m_index.Set(indices, count))
        ptr->m_index.Truncate(0);
}

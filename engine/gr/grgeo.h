// Geosets: the renderer's static geometry.
//
// A geoset is one vertex array in one vertex format and one list of 16-bit
// indices forming triangles, optionally split into vertex groups that
// different model transforms move (skinning).  Its contents never change in
// place: they are shared by reference, and replacing the index list builds
// new contents and releases the geoset's id on every device, so each back
// end rebuilds its buffers.  The back end reads a geoset through two data
// callbacks by id (type 4).
//
// Geoset data comes from model files, so creation checks it: positions that
// are not finite, group indices past the group count and indices past the
// vertices give no geoset and a log line, never an assertion.  Picking transforms the used vertices into
// the space of the ray, rejects with outcodes and back faces, and then tests
// the remaining triangles against a ray, a cone or a cylinder.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbound.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;

// Flags of the creating calls: the geoset takes over the caller's heap
// block (MemAlloc) instead of copying it.
enum : unsigned {
    GR_GEOSET_TAKE_INDICES = 0x1,
    GR_GEOSET_TAKE_VERTICES = 0x2,
};

// A growable array that can take over a heap block.
template <class T>
class TGeoArray : public TArray<T> {
public:
    explicit TGeoArray(unsigned chunk = 16) : TArray<T>(chunk) {}
    // The array becomes block with count elements; false when the block
    // holds fewer.
    bool Adopt(T* block, unsigned count);
};

// The contents: shared, immutable, freed with their last reference.
class GrGeosetData {
public:
    GrGeosetData();
    ~GrGeosetData();
    void AddRef();
    void Release();
    long GetRefCount() const { return m_refCount; }

    volatile long m_refCount;
    TGeoArray<uint16_t> m_index;
    unsigned m_activeGroupCount;
    unsigned m_usedVertexCount;
    TGeoArray<uint8_t> m_vertex;
    TArray<uint32_t> m_groupVertexCount;
    TArray<uint32_t> groupTransformCount;
    TArray<uint32_t> m_groupTransform;
    unsigned m_vertexFvf;
    unsigned m_vertexCount;
    unsigned m_vertexSize;
    unsigned m_transformCount;
};

class GrGeoset : public GrIdObject {
public:
    GrGeoset();
    ~GrGeoset() override;
    GrGeosetData* m_data;
};

// ---- public ----
HGrGeoset GrGeosetCreate(unsigned vertexCount, unsigned fvf, void* vertices, unsigned indexCount, void* indices,
                         unsigned flags);
HGrGeoset GrGeosetCreateGroups(unsigned vertexCount, unsigned fvf, void* vertices, unsigned indexCount,
                               void* indices, unsigned groupCount, const unsigned* groupTransformCounts,
                               unsigned transformListLength, const unsigned* transformList, unsigned flags);
HGrGeoset GrGeosetCreateCopy(HGrGeoset source, unsigned indexCount, void* indices, unsigned flags);
// Replaces the index list and the used vertex count; false (with a log
// line, the geoset unchanged) when an index reaches past the used vertices.
bool GrGeosetSetIndices(HGrGeoset geoset, unsigned indexCount, void* indices, unsigned usedVertexCount,
                        unsigned flags);
// Picking, placed by the current world matrix.  hits receives the three
// positions (geoset space) of every triangle met.
void GrGeosetIntersectRay(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float radius,
                          TArray<MathVec3>* hits);
int GrGeosetIntersectRayNearest(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction, float slope,
                                float* nearest);
int GrGeosetIntersectCylinderNearest(HGrGeoset geoset, const MathVec3* origin, const MathVec3* direction,
                                     float radius, float* nearest);
// a x b; returns out.
MathVec3* MathCross(MathVec3* out, const MathVec3* a, const MathVec3* b);

// ---- for the model renderer ----
// The geoset with one reference held by the caller (no handle); null when
// the data is refused.
GrGeoset* IGrGeosetCreate(unsigned vertexCount, unsigned fvf, void* vertices, unsigned indexCount, void* indices,
                          unsigned flags);
GrGeoset* IGrGeosetResolve(HGrGeoset geoset);
int IGrGeosetIntersect(GrGeoset* geoset, const GrMatrix* groupMatrices, const MathVec3* origin,
                       const MathVec3* direction, float slope, float* nearest);
// Appends the vertices (converted to destFvf) and the indices (offset by
// *vertexBase) to arrays shared by several geosets.  False, with nothing
// written, when the vertices would pass what 16-bit indices reach.
bool IGrGeosetOutputVertices(GrGeoset* geoset, void* dest, unsigned destFvf, uint16_t* destIndices,
                             unsigned* vertexBase, unsigned* indexBase, const GrMatrix* matrices,
                             const GrMatrix* textureMatrix);
void IGrGeosetFillTexCoords(GrGeoset* geoset, void* dest, unsigned destFvf, unsigned stride, const float uv[2],
                            unsigned texCoord);
void IGrGeosetZeroTexCoords(GrGeoset* geoset, void* dest, unsigned destFvf, unsigned stride, unsigned texCoord);
// One bound per group.
void IGrGeosetGetGroupBounds(GrGeoset* geoset, GrBound* out);
void IGrGeosetGetGroupTransforms(GrGeoset* geoset, const uint32_t** counts, const uint32_t** list);
unsigned IGrGeosetGetGroupCount(GrGeoset* geoset);
unsigned IGrGeosetGetIndexCount(GrGeoset* geoset);
unsigned IGrGeosetGetTransformCount(GrGeoset* geoset);
unsigned IGrGeosetGetVertexCount(GrGeoset* geoset);

// ---- back-end callbacks ----
void IGrGeosetGetIndexData(unsigned id, unsigned* indexCount, const uint16_t** indices, unsigned* usedVertexCount);
void IGrGeosetGetVertexData(unsigned id, unsigned* vertexCount, const void** vertices, unsigned* vertexFvf);

template <class T>
bool TGeoArray<T>::Adopt(T* block, unsigned count) {
    size_t alloc = block ? MemSize(block) / sizeof(T) : 0;
    if (alloc < count)
        return false;
    this->Clear();
    this->m_data = block;
    this->m_alloc = alloc > 0xFFFFFFFFu ? 0xFFFFFFFFu : (unsigned)alloc;
    this->m_count = count;
    return true;
}

// Dynamic geometry: the GrGeometry base and the dynaset.
//
// Dynamic geometry holds no finished vertex buffer: each time a model that
// holds it is drawn, the back end asks it for its vertex format and counts,
// reserves that much room in its per-frame dynamic buffers and has the
// geometry write its vertices and 16-bit indices there (OutputVertices).
// Every kind (dynasets, particle clouds, lightning, streaks, cloth) is an id
// object of type DDI_TYPE_GEOMETRY with a bound, its vertex groups and the
// model transform slots they use, and the six virtual operations below, in
// this order.  The back end reaches them through four callbacks by id.
//
// A dynaset is geometry its owner rewrites whenever it likes: lock the
// vertex array for a count, write the vertices in place, unlock it with the
// box of what was written; likewise the index list.  The arrays only grow,
// so once the largest size is reached a lock costs nothing.  Drawing copies
// whatever the arrays hold, so owners finish their lock pairs before the
// frame is drawn.  Interactive thread only.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbound.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmatrix.h"

struct HGrDynaset__;
typedef HGrDynaset__* HGrDynaset;

// Indices are 16 bits: one batch of dynamic geometry holds at most this
// many vertices.  Effects whose particles, bolts or segments would need more
// draw the whole primitives that fit and leave the rest out for the frame.
enum : unsigned { GR_BATCH_MAX_VERTICES = 0xFFFF };

class GrGeometry : public GrIdObject {
public:
    // One group using model transform transformIndex.
    explicit GrGeometry(unsigned transformIndex);
    // groupCount groups (0 counts as 1); groupTransformCounts null: one
    // transform each; transformIndexes null: all 0.  transformIndexCount is
    // raised to groupCount when smaller.
    GrGeometry(unsigned groupCount, const unsigned* groupTransformCounts, unsigned transformIndexCount,
               const unsigned* transformIndexes);
    ~GrGeometry() override;

    virtual unsigned GetUserValue();
    virtual unsigned GetVertexFvf() = 0;
    // Writes exactly the vertices and indices the counts announce and sets
    // *pretransformed to 1 when the vertices already include the world
    // matrix.
    virtual void OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                                uint16_t* indices, const GrMatrix* matrices, const GrMatrix* view,
                                unsigned* pretransformed, unsigned materialFlags) = 0;
    // 0: a non-indexed triangle list.
    virtual unsigned GetIndexCount();
    virtual unsigned GetVertexCount() = 0;

    // Logs, once per object, that a batch of `wanted` vertices was cut.
    void LogBatchCut(const char* kind, uint64_t wanted);

    GrBound m_bound;
    bool m_batchCutLogged = false;
    TArray<uint32_t> m_groupTransformCount;   // per group, each >= 1
    TArray<uint32_t> m_transformIndex;        // in group order
    unsigned m_transformCount;                // highest index + 1
    unsigned m_groupCount;
};

class GrDynaset : public GrGeometry {
public:
    GrDynaset(unsigned fvf, unsigned transformIndex);
    ~GrDynaset() override;

    unsigned GetVertexFvf() override { return m_vertexFvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount, uint16_t* indices,
                        const GrMatrix* matrices, const GrMatrix* view, unsigned* pretransformed,
                        unsigned materialFlags) override;
    unsigned GetIndexCount() override { return m_index.Count(); }
    unsigned GetVertexCount() override { return m_vertexCount; }

    uint32_t m_indicesLocked;
    uint32_t m_verticesLocked;
    TArray<uint16_t> m_index;                 // triangle list
    TArray<uint8_t> m_vertex;
    unsigned m_vertexCount;
    unsigned m_vertexFvf;
    unsigned m_vertexSize;
};

// ---- dynasets ----
HGrDynaset GrDynasetCreate(unsigned fvf, unsigned transformIndex);
// The vertex array with room for count vertices, not cleared.
void* GrDynasetLockVertices(HGrDynaset dynaset, unsigned count);
// The bound becomes the box (cleared when it reaches outside +-1000000).
void GrDynasetUnlockVertices(HGrDynaset dynaset, const MathVec3* min, const MathVec3* max);
uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, unsigned count);
void GrDynasetUnlockIndices(HGrDynaset dynaset);
// Copies count indices; count 0 frees the list.  Does not look at the lock.
void GrDynasetSetIndices(HGrDynaset dynaset, unsigned count, const uint16_t* indices);
// Closing the handle (HandleClose) drops a reference.

// ---- for the model renderer and the effects ----
// The geometry of a handle (key 'grgm', id type 2); null with a log line
// and an assertion otherwise.
GrGeometry* IGrGeometryResolve(const void* handle);
// A handle on new geometry (the handle takes the caller's reference).
void* IGrGeometryMakeHandle(GrGeometry* geometry, const char* typeName);
// The geometry's bound once per group.
void IGrGeometryGetGroupBounds(const GrGeometry* geometry, GrBound* out);
void IGrGeometryGetGroupTransforms(const GrGeometry* geometry, const uint32_t** counts, const uint32_t** list);

// ---- back-end callbacks (by geometry id) ----
unsigned GrDdiGeometryGetVertexFvf(unsigned id);
unsigned GrDdiGeometryGetIndexCount(unsigned id);
unsigned GrDdiGeometryGetVertexCount(unsigned id);
// The frustum id names the transform snapshot bound to the model; its view
// matrix goes to the geometry.
void GrDdiGeometryOutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                                 uint16_t* indices, unsigned geometryId, unsigned frustumId, const GrMatrix* world,
                                 unsigned* pretransformed, unsigned materialFlags);

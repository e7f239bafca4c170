// Mesh reduction: simplification of indexed triangle lists by edge collapse.
//
// A collapse merges one vertex into another existing vertex, so a reduced
// mesh is a new index list over the unchanged vertex array.  The adjacency
// of a mesh (MeshReduceAdjacency) is built once and serves every reduction
// of it.  Callers check every index of file data against the vertex count
// first (MeshReduceIndicesValid); the reductions refuse a list that fails it.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"

struct MeshAdjacency {
    // One entry per index (corner k of triangle t): the triangle sharing
    // side k of t (corner k to corner k + 1) by vertex index, or -1.
    TArray<int32_t> indexAdjacency;
    // The same over the welded mesh, where vertices within the tolerance
    // count as one.
    TArray<int32_t> sharedAdjacency;
    // Per weld cluster of two or more vertices: the member count, then the
    // members, the most recently welded first and the first vertex last.
    TArray<uint16_t> sharedGroups;
};

// True when every index is below vertexCount (logs the first bad one).
bool MeshReduceIndicesValid(unsigned vertexCount, unsigned indexCount, const uint16_t* indices);

// Fills result; returns true when some directed side occurs twice in the
// welded mesh.  An index past the vertex count is logged and leaves every
// adjacency entry -1 and no groups.
bool MeshReduceAdjacency(unsigned vertexSize, unsigned vertexCount, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, float tolerance, MeshAdjacency* result);

// Reduce while the cheapest collapse costs less than maxError and append the
// surviving triangles to out.  Returns the number of collapses made; an
// index past the vertex count is logged and appends nothing.
unsigned MeshReduceToError(unsigned fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                           const uint16_t* indices, unsigned lockCount, const uint16_t* lockList,
                           const MeshAdjacency& adjacency, float maxError, float boundaryWeight, float seamWeight,
                           TArray<uint16_t>* out);

// Make (indexCount / 3 - targetTriangles) / 2 collapses (fewer when only
// impossible ones remain) and append the result, as above.
unsigned MeshReduceToCount(unsigned fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                           const uint16_t* indices, unsigned lockCount, const uint16_t* lockList,
                           const MeshAdjacency& adjacency, unsigned targetTriangles, float boundaryWeight,
                           float seamWeight, TArray<uint16_t>* out);

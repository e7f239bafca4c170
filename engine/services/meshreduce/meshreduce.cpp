// Mesh reduction by edge collapse.
//
// Every vertex carries an area-weighted plane quadric (the squared distances
// to the planes of its triangles) and a texture accumulator (the weighted
// texture coordinates of the same area).  Boundary edges (no triangle
// across them in the welded mesh) and seam edges (a neighbour by position
// that is not one by index) add constraint planes standing on the edge, so
// that collapses hold outlines and texture seams in place.  An edge's cost is
// the quadric and texture error of moving one end onto the other, four times
// that when the move would flip or fold a face or shrink its texture area
// too much; a locked vertex never moves.
//
// Welded copies of one position (the groups of the adjacency) hold the sum
// of their members' quadrics and collapse together: the collapse set of an
// edge is every edge between a copy of one end and a copy of the other, and
// a collapse costs the most of its set.
//
// Records are reserved once and referred to by address; edges and faces
// that lose their last use go to free lists and serve the re-keying of later
// collapses.  Vertices never move and are never created: the output is a new
// index list over the caller's vertex array.
#include "engine/services/meshreduce/meshreduce.h"
#include <math.h>
#include <unordered_map>
#include <vector>
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtrans.h"

namespace {

// Cost of a collapse that must not happen. The queue is ordered by cost, so an infinite edge at
// its head means that no finite one is left, and both reduction loops stop there.
const float kInfinity = INFINITY;

// Sums over weighted texture coordinates: w is the weight, wu and wv the weighted coordinates, and
// wuu the weighted u*u + v*v, both squares in one field. These four are enough to get the weighted
// squared distance from a point to all the summed coordinates without keeping them.
struct UvAccum {
    float w, wu, wv, wuu;
};
// Symmetric plane quadric: x^2, xy, xz, x, y^2, yz, y, z^2, z, 1; weight.
struct Quadric {
    float c[10];
    // Sum of the areas without the constraint scale; QuadricError divides by it to turn the sums
    // into a mean.
    float weight;
};

struct MrVertex;
struct MrEdge;
struct MrFace;
struct MrEdgeUse;
struct MrFaceUse;

// The vertices that stand at one position but have separate indices. A vertex in no group has a
// null shared pointer and is treated as a group of one.
struct MrGroup {
    std::vector<MrVertex*> members;
};

// One end of one triangle side. Merging a vertex rewrites vPtr and moves the record to the other
// vertex's ring; the record itself stays in its side.
struct MrVertexUse {
    MrVertex* vPtr;
    MrEdgeUse* eu;
    MrVertexUse* prev;
    MrVertexUse* next;
};

// index is the place in the caller's array and is what Output writes. ring holds two uses for each
// triangle corner on this vertex, one of the side that starts here and one of the side that ends
// here; an empty ring means that no remaining triangle needs the vertex.
struct MrVertex {
    UvAccum uv;
    unsigned index;
    int locked;
    MathVec3 pos;
    Quadric q;
    MrGroup* shared;
    MrVertexUse* ring;
    float u, v;
};

// One side of one input triangle. vuPtr[0] is the corner where the side starts and vuPtr[1] the
// next corner in winding order; merges change only the vertices behind them, so the winding lasts
// to the output. edge becomes null when the triangle is removed.
struct MrEdgeUse {
    MrEdge* edge;
    MrVertexUse* vuPtr[2];
    MrFaceUse* fu;
    MrEdgeUse* prev;
    MrEdgeUse* next;
};

// What a collapse does to the faces around the removed vertex.
enum : int {
    COLLAPSE_VALID = 0,
    COLLAPSE_STRETCHES = 1,     // texture area shrinks too much
    COLLAPSE_FOLDS = 2,         // a face flips or flattens
};

enum : unsigned {
    EDGE_BOUNDARY = 2,
    EDGE_SEAM = 4,
};

// An undirected pair of vertices, shared through ring by every triangle side that joins them.
// collapseVertex is the end that would disappear, heapPos has meaning only while queued is set,
// and key must match the edge table entry for as long as the record lives.
struct MrEdge {
    bool queued;
    unsigned heapPos;
    float cost;
    unsigned flags;
    MrVertex* collapseVertex;
    unsigned stamp;
    MrEdgeUse* ring;
    uint32_t key;
};

// One input triangle. eu[k] is the side that starts at corner k; face becomes null when a collapse
// removes the triangle, and Output then skips it.
struct MrFaceUse {
    MrFace* face;
    MrEdgeUse* eu[3];
    MrFaceUse* prev;
    MrFaceUse* next;
};

// A set of three corners whatever their order, so two triangles over the same vertices, even with
// opposite winding, share one record and are weighed once in CheckCollapse.
struct MrFace {
    uint64_t key;
    unsigned stamp;
    MrFaceUse* ring;
};

template <class T>
void RingLink(T** head, T* node) {
    node->prev = nullptr;
    node->next = *head;
    if (*head)
        (*head)->prev = node;
    *head = node;
}

template <class T>
void RingUnlink(T** head, T* node) {
    // A node without a predecessor is taken to be the head, so the caller must pass the ring that
    // the node is really in. Both links are cleared so that it can be linked into another ring.
    if (node->prev)
        node->prev->next = node->next;
    else
        *head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

inline MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float SqrtEstimate(float x) {
    MathSqrtEstimate(&x);
    return x;
}

void QuadricAddPlane(Quadric* q, const MathPlane& p, float area, float scale) {
    const float a = p.nx, b = p.ny, c = p.nz, d = p.w;
    const float terms[10] = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
    // Only the ten terms are scaled; the weight takes the plain area. With area 2 and scale 3, a
    // point at distance 1 adds 6 to the sum over a weight of 2, a mean of 3 instead of 1, so a
    // larger scale makes leaving the plane dearer.
    for (unsigned k = 0; k < 10; ++k)
        q->c[k] += terms[k] * area * scale;
    q->weight += area;
}

void QuadricAdd(Quadric* q, const Quadric& r) {
    for (unsigned k = 0; k < 10; ++k)
        q->c[k] += r.c[k];
    q->weight += r.weight;
}

void UvAdd(UvAccum* s, const UvAccum& r) {
    s->w += r.w;
    s->wu += r.wu;
    s->wv += r.wv;
    s->wuu += r.wuu;
}

// Root of the weighted mean squared distance from p to the summed planes. For the plane z = 0 with
// area 2 and a point at z = 3, the sum is 2 * 9 = 18, the mean 9 and the result about 3. Cross
// terms are stored once, hence their factor 2; fabsf covers a sum that rounding took just below 0.
// No weight gives 0.
float QuadricError(const Quadric& q, const MathVec3& p) {
    if (!(q.weight > 0.0f))
        return 0.0f;
    const float* c = q.c;
    float e = c[0] * p.x * p.x + 2.0f * c[1] * p.x * p.y + 2.0f * c[2] * p.x * p.z + 2.0f * c[3] * p.x +
              c[4] * p.y * p.y + 2.0f * c[5] * p.y * p.z + 2.0f * c[6] * p.y + c[7] * p.z * p.z +
              2.0f * c[8] * p.z + c[9];
    return SqrtEstimate(fabsf(e) / q.weight);
}

float UvAccumError(float u, float v, const UvAccum& s) {
    if (!(s.w > 0.0f))
        return 0.0f;
    // The expanded square of the distance from (u, v) to the summed coordinates. With weight 2,
    // all of it at (0, 0), and the point (3, 4), e is 50, the inner root 5, and the result the
    // root of 2 * 5 * 1.414 / 6.283, about 1.5. Rounding can make e slightly negative, so it is
    // held at 0 before the roots.
    float e = s.w * (u * u + v * v) - 2.0f * (u * s.wu + v * s.wv) + s.wuu;
    if (!(e > 0.0f))
        e = 0.0f;
    return SqrtEstimate(s.w * SqrtEstimate(e / s.w) * 1.4142135f / 6.2831855f);
}

// Re-costing scratch, kept between reductions.
std::vector<MrEdge*> s_recost;

// Connectivity and queue for one mesh. Build comes first because it clears the vertices, locks
// included; LockVertices must precede the reduction, since costs read the locks; Output comes
// last. Records point at each other, so the vectors that hold them must not reallocate once Build
// has sized or reserved them.
class CMeshReduce {
public:
    bool Build(unsigned indexCount, const uint16_t* indices, unsigned vertexCount, const void* vertices,
               unsigned fvf, unsigned stride, const MeshAdjacency& adjacency, float boundaryWeight,
               float seamWeight);
    void LockVertices(unsigned count, const uint16_t* list);
    unsigned ReduceToError(float maxError);
    unsigned ReduceByCount(unsigned count);
    void Output(TArray<uint16_t>* out) const;

private:
    MrEdge* FindEdge(MrVertex* a, MrVertex* b, bool create);
    MrFace* FindFace(const MrVertex* a, const MrVertex* b, const MrVertex* c, bool create);
    void KillEdge(MrEdge* e);
    void KillFace(MrFace* f);
    void Corners(const MrFaceUse* fu, MrVertex* c[3]) const;
    bool Pinned(const MrVertex* v) const;
    float TriangleUvArea(const MrVertex* a, const MrVertex* b, const MrVertex* c) const;
    int CheckCollapse(MrVertex* v, MrVertex* t);
    bool IsCollapseValid(MrVertex* v, MrVertex* t) { return CheckCollapse(v, t) == COLLAPSE_VALID; }
    bool CollapseFolds(MrEdge* e);
    void ComputeCost(MrEdge* e);
    void SetCost(MrEdge* e, float cost);
    MrVertex* OtherEnd(const MrEdge* e, const MrVertex* v) const;
    template <class F>
    void ForCollapseSet(MrEdge* e, F&& f);
    bool IsCostCurrent(MrEdge* e);
    void Collapse(MrEdge* e);
    void CollapseEdge(MrEdge* e);
    void MergeVertex(MrVertex* v, MrVertex* t);
    MrVertex* NearestInGroup(MrVertex* m, MrVertex* t);
    void CostAll();

    // Priority queue: binary min-heap by cost.
    void QueueInsert(MrEdge* e);
    void QueueRemove(MrEdge* e);
    MrEdge* QueuePop();
    void SiftUp(unsigned i);
    void SiftDown(unsigned i);
    void Place(unsigned i, MrEdge* e) {
        m_heap[i] = e;
        e->heapPos = i;
    }

    std::vector<MrVertex> m_vertices;
    std::vector<MrVertexUse> m_vertexUses;
    std::vector<MrEdgeUse> m_edgeUses;
    std::vector<MrFaceUse> m_faceUses;
    std::vector<MrEdge> m_edges;
    std::vector<MrFace> m_faces;
    std::vector<MrEdge*> m_freeEdges;
    std::vector<MrFace*> m_freeFaces;
    std::vector<MrGroup> m_groups;
    std::unordered_map<uint32_t, MrEdge*> m_edgeTable;
    std::unordered_map<uint64_t, MrFace*> m_faceTable;
    std::vector<MrEdge*> m_heap;
    // Counter for visit marks on faces and edges. Each walk takes the next value, so old marks
    // need no clearing, and new records start at 0, which the first walk (1) does not match.
    unsigned m_stamp = 0;
    bool m_hasUv = false;
};

bool CMeshReduce::Build(unsigned indexCount, const uint16_t* indices, unsigned vertexCount, const void* vertices,
                        unsigned fvf, unsigned stride, const MeshAdjacency& adjacency, float boundaryWeight,
                        float seamWeight) {
    const unsigned triangles = indexCount / 3;
    // The size of the elements named by the low byte of the format is used as the offset of the
    // first coordinate pair. If the format has no such pair or it would not fit in the stride, the
    // reduction works on positions alone.
    unsigned uvOffset = GrFvfGetVertexSize(fvf & 0xFF);
    m_hasUv = (fvf & GR_FVF_TEXCOORD0) && uvOffset + 2 * sizeof(float) <= stride;

    m_vertices.resize(vertexCount);
    m_vertexUses.resize((size_t)triangles * 6);
    m_edgeUses.resize((size_t)triangles * 3);
    m_faceUses.resize(triangles);
    // Live records never outnumber their uses; one more covers a re-keying
    // that takes a record before the old one is freed.
    m_edges.reserve((size_t)triangles * 3 + 1);
    m_faces.reserve((size_t)triangles + 1);
    m_heap.reserve((size_t)triangles * 3 + 1);
    m_edgeTable.reserve((size_t)triangles * 3);
    m_faceTable.reserve(triangles);

    const uint8_t* base = static_cast<const uint8_t*>(vertices);
    for (unsigned i = 0; i < vertexCount; ++i) {
        MrVertex& v = m_vertices[i];
        memset(&v, 0, sizeof(v));
        v.index = i;
        memcpy(&v.pos, base + (size_t)i * stride, sizeof(v.pos));
        if (m_hasUv) {
            memcpy(&v.u, base + (size_t)i * stride + uvOffset, sizeof(float));
            memcpy(&v.v, base + (size_t)i * stride + uvOffset + sizeof(float), sizeof(float));
        }
    }

    // Welded groups.
    const uint16_t* g = adjacency.sharedGroups.Ptr();
    unsigned gCount = adjacency.sharedGroups.Count();
    unsigned groupTotal = 0;
    // The list is a count followed by that many indices, group after group: 2, 4, 9, 3, 1, 6, 7
    // holds {4, 9} and {1, 6, 7}, with p going 0, 3, 7. Groups are counted before they are built
    // so that the reserve is large enough and the pointers kept in the vertices stay valid.
    for (unsigned p = 0; p < gCount; p += 1 + g[p])
        ++groupTotal;
    m_groups.reserve(groupTotal);
    for (unsigned p = 0; p < gCount; p += 1 + g[p]) {
        unsigned count = g[p];
        // The bound is checked by subtraction because p is below gCount here, so gCount - p - 1
        // cannot wrap. A count that runs past the list ends the reading; groups already read are
        // kept.
        if (count > gCount - p - 1) {
            AssertFail("index < m_count", __FILE__, __LINE__);
            break;
        }
        m_groups.push_back(MrGroup());
        MrGroup* group = &m_groups.back();
        for (unsigned k = 0; k < count; ++k) {
            unsigned index = g[p + 1 + k];
            if (!(index < vertexCount)) {
                AssertFail("index < m_count", __FILE__, __LINE__);
                continue;
            }
            MrVertex* v0 = &m_vertices[index];
            // A vertex belongs to one group at most; a second mention is reported and ignored,
            // otherwise its quadric would enter two sums.
            if (v0->shared != nullptr) {
                AssertFail("v0->shared == NULL", __FILE__, __LINE__);
                continue;
            }
            v0->shared = group;
            group->members.push_back(v0);
        }
    }

    // Edges, faces, uses and the plane quadrics.
    const bool adjacencyFits =
        adjacency.indexAdjacency.Count() >= indexCount && adjacency.sharedAdjacency.Count() >= indexCount;
    if (!adjacencyFits)
        AssertFail("index < m_count", __FILE__, __LINE__);
    for (unsigned t = 0; t < triangles; ++t) {
        MrVertex* c[3];
        for (unsigned k = 0; k < 3; ++k) {
            unsigned index = indices[3 * t + k];
            if (!(index < vertexCount)) {
                AssertFail("index < m_count", __FILE__, __LINE__);
                return false;
            }
            c[k] = &m_vertices[index];
        }
        MrFaceUse* fu = &m_faceUses[t];
        fu->face = FindFace(c[0], c[1], c[2], true);
        RingLink(&fu->face->ring, fu);
        for (unsigned k = 0; k < 3; ++k) {
            MrVertex* from = c[k];
            MrVertex* to = c[(k + 1) % 3];
            MrEdge* e = FindEdge(from, to, true);
            // Without adjacency for every index both values are -1, so every edge is taken as a
            // boundary and none as a seam.
            int32_t shared = adjacencyFits ? adjacency.sharedAdjacency[3 * t + k] : -1;
            int32_t byIndex = adjacencyFits ? adjacency.indexAdjacency[3 * t + k] : -1;
            if (shared == -1)
                e->flags |= EDGE_BOUNDARY;
            // The two adjacencies differ where the surface continues by position but not by index.
            // With shared 12 and byIndex -1 the side is a seam only; with both -1 it is a boundary
            // only.
            if (byIndex != shared)
                e->flags |= EDGE_SEAM;
            MrEdgeUse* eu = &m_edgeUses[3 * t + k];
            eu->edge = e;
            eu->fu = fu;
            RingLink(&e->ring, eu);
            fu->eu[k] = eu;
            for (unsigned s = 0; s < 2; ++s) {
                // Each triangle owns six vertex uses, two for each side: side 1 of triangle 4 has
                // entries 26 and 27. Since s = 0 is the starting corner, Corners can read the
                // triangle back from the first use of each side.
                MrVertexUse* vu = &m_vertexUses[6 * t + 2 * k + s];
                vu->vPtr = s ? to : from;
                vu->eu = eu;
                eu->vuPtr[s] = vu;
                RingLink(&vu->vPtr->ring, vu);
            }
        }
        MathVec3 n = Cross(Sub(c[1]->pos, c[0]->pos), Sub(c[2]->pos, c[0]->pos));
        float area = 0.5f * sqrtf(Dot(n, n));
        // A triangle without area has no plane and adds no error, but it keeps its records and so
        // remains in the index list unless a collapse removes it.
        if (area > 0.0f) {
            MathPlane plane;
            GrMathPlaneFromPoints(&plane, &c[0]->pos, &c[1]->pos, &c[2]->pos);
            for (unsigned k = 0; k < 3; ++k)
                QuadricAddPlane(&c[k]->q, plane, area, 1.0f);
        }
    }

    if (m_hasUv) {
        // This must run between the two quadric passes: the weight is now just the area of the
        // triangles around the vertex. After the constraint planes below it would also count their
        // areas, and the texture error of border vertices would weigh too much.
        for (MrVertex& v : m_vertices) {
            float w = v.q.weight;
            v.uv = {w, w * v.u, w * v.v, w * (v.u * v.u + v.v * v.v)};
        }
    }

    // Constraint planes standing on boundary and seam edges.
    for (MrEdge& e : m_edges) {
        if (!(e.flags & (EDGE_BOUNDARY | EDGE_SEAM)) || !e.ring)
            continue;
        // An edge that is both boundary and seam gets the sum of the two weights.
        float scale = ((e.flags & EDGE_BOUNDARY) ? boundaryWeight : 0.0f) + ((e.flags & EDGE_SEAM) ? seamWeight : 0.0f);
        for (MrEdgeUse* eu = e.ring; eu; eu = eu->next) {
            MrVertex* c[3];
            Corners(eu->fu, c);
            MathVec3 n = Cross(Sub(c[1]->pos, c[0]->pos), Sub(c[2]->pos, c[0]->pos));
            float len2 = Dot(n, n);
            if (!(len2 > 0.0f))
                continue;
            float area = 0.5f * sqrtf(len2);
            float k = len2;
            MathRsqrtEstimate(&k);
            n = {n.x * k, n.y * k, n.z * k};
            const MathVec3& p0 = eu->vuPtr[0]->vPtr->pos;
            MathVec3 d = Sub(eu->vuPtr[1]->vPtr->pos, p0);
            // The cross product of face normal and edge direction lies in the face and across the
            // edge, so the plane through p0 with this normal contains the edge and stands upright
            // on the face. For a face in the xy plane and an edge along x at y = 2, the normal is
            // (0, 1, 0) and w is -2; a vertex moved to y = 5 is 3 away. Sliding along the edge
            // costs nothing.
            MathVec3 side = Cross(n, d);
            if (!(Dot(side, side) > 0.0f))
                continue;
            MathVec3 unit;
            MathNormalize3(&unit, side);
            MathPlane plane = {unit.x, unit.y, unit.z, -Dot(unit, p0)};
            QuadricAddPlane(&eu->vuPtr[0]->vPtr->q, plane, area, scale);
            QuadricAddPlane(&eu->vuPtr[1]->vPtr->q, plane, area, scale);
        }
    }

    // Welded copies share their sums.
    for (MrGroup& group : m_groups) {
        // The sums are collected completely before any member is overwritten; writing them back
        // during the first loop would feed partial sums into later members. This follows the
        // constraint planes so that those are shared by the copies too.
        Quadric q = {};
        UvAccum uv = {};
        for (MrVertex* m : group.members) {
            QuadricAdd(&q, m->q);
            UvAdd(&uv, m->uv);
        }
        for (MrVertex* m : group.members) {
            m->q = q;
            m->uv = uv;
        }
    }
    return true;
}

void CMeshReduce::LockVertices(unsigned count, const uint16_t* list) {
    for (unsigned i = 0; i < count; ++i) {
        if (!(list[i] < m_vertices.size())) {
            AssertFail("index < m_count", __FILE__, __LINE__);
            continue;
        }
        m_vertices[list[i]].locked = 1;
    }
}

MrEdge* CMeshReduce::FindEdge(MrVertex* a, MrVertex* b, bool create) {
    unsigned lo = a->index < b->index ? a->index : b->index;
    // The smaller index goes into the high half, so both directions give one key: vertices 5 and
    // 3, in either order, give 0x00030005.
    unsigned hi = a->index < b->index ? b->index : a->index;
    uint32_t key = (lo << 16) | hi;
    auto it = m_edgeTable.find(key);
    if (it != m_edgeTable.end())
        return it->second;
    if (!create)
        return nullptr;
    MrEdge* e;
    if (!m_freeEdges.empty()) {
        e = m_freeEdges.back();
        m_freeEdges.pop_back();
    } else {
        // Growing past the reserve would move the records and leave every stored edge pointer
        // dangling, so a full vector is reported and null returned. Freed records are used first,
        // which keeps the vector within its reserve.
        if (m_edges.size() == m_edges.capacity()) {
            AssertFail("oldPtr == newPtr", __FILE__, __LINE__);
            return nullptr;
        }
        m_edges.emplace_back();
        e = &m_edges.back();
    }
    *e = MrEdge{false, 0, 0.0f, 0, nullptr, 0, nullptr, key};
    m_edgeTable.emplace(key, e);
    return e;
}

MrFace* CMeshReduce::FindFace(const MrVertex* a, const MrVertex* b, const MrVertex* c, bool create) {
    unsigned x = a->index, y = b->index, z = c->index, s;
    if (x > y) s = x, x = y, y = s;
    if (y > z) s = y, y = z, z = s;
    if (x > y) s = x, x = y, y = s;
    // The three exchanges above leave x <= y <= z, so the winding does not matter. Each index
    // fills its own 16 bits: corners 7, 2, 5 become 2, 5, 7 and the key 0x0007000200000500.
    uint64_t key = ((uint64_t)((z << 16) | x) << 32) | (uint64_t)(y << 8);
    auto it = m_faceTable.find(key);
    if (it != m_faceTable.end())
        return it->second;
    if (!create)
        return nullptr;
    MrFace* f;
    if (!m_freeFaces.empty()) {
        f = m_freeFaces.back();
        m_freeFaces.pop_back();
    } else {
        if (m_faces.size() == m_faces.capacity()) {
            AssertFail("oldPtr == newPtr", __FILE__, __LINE__);
            return nullptr;
        }
        m_faces.emplace_back();
        f = &m_faces.back();
    }
    *f = MrFace{key, 0, nullptr};
    m_faceTable.emplace(key, f);
    return f;
}

// Call it only when the last use has been unlinked. The table entry and the queue place must go
// before the record reaches the free list, because FindEdge may hand it out for another pair at
// once; the null ring marks it as dead for CostAll.
void CMeshReduce::KillEdge(MrEdge* e) {
    m_edgeTable.erase(e->key);
    if (e->queued)
        QueueRemove(e);
    e->ring = nullptr;
    m_freeEdges.push_back(e);
}

void CMeshReduce::KillFace(MrFace* f) {
    m_faceTable.erase(f->key);
    f->ring = nullptr;
    m_freeFaces.push_back(f);
}

void CMeshReduce::Corners(const MrFaceUse* fu, MrVertex* c[3]) const {
    for (unsigned k = 0; k < 3; ++k)
        c[k] = fu->eu[k]->vuPtr[0]->vPtr;
}

// A vertex that must stay, alone or through a welded copy.
bool CMeshReduce::Pinned(const MrVertex* v) const {
    // A lock on any welded copy holds the whole group, because the copies move together and moving
    // the others would open a crack beside the locked one.
    if (v->locked)
        return true;
    if (v->shared)
        for (const MrVertex* m : v->shared->members)
            if (m->locked)
                return true;
    return false;
}

float CMeshReduce::TriangleUvArea(const MrVertex* a, const MrVertex* b, const MrVertex* c) const {
    if (!m_hasUv)
        return 0.0f;
    // Half of base times height, with a to c as the base. k is the inverse of its length, so len2
    // * k is the length and dist the distance of b from the line. For a (0, 0), c (2, 0) and b (0,
    // 1): len2 is 4, k 0.5, dist 1 and the area 1. A base of no length gives 0.
    float ex = c->u - a->u, ey = c->v - a->v;
    float len2 = ex * ex + ey * ey;
    if (!(len2 > 0.0f))
        return 0.0f;
    float k = len2;
    MathRsqrtEstimate(&k);
    float dist = ((b->u - a->u) * -ey + (b->v - a->v) * ex) * k;
    return fabsf(0.5f * len2 * k * dist);
}

// Tries v at the place of t on every face around v, without changing the connectivity. A face is
// met through two vertex uses and perhaps several face uses; the stamp lets it count once. A fold
// ends the walk at once, whereas stretching can be judged only after all faces are summed.
int CMeshReduce::CheckCollapse(MrVertex* v, MrVertex* t) {
    unsigned stamp = ++m_stamp;
    float oldArea = 0.0f, oldUvArea = 0.0f, newUvArea = 0.0f;
    for (MrVertexUse* vu = v->ring; vu; vu = vu->next) {
        MrFaceUse* fu = vu->eu->fu;
        MrFace* face = fu->face;
        if (!face || face->stamp == stamp)
            continue;
        face->stamp = stamp;
        MrVertex* c[3];
        Corners(fu, c);
        MathVec3 nOld = Cross(Sub(c[1]->pos, c[0]->pos), Sub(c[2]->pos, c[0]->pos));
        oldArea += SqrtEstimate(Dot(nOld, nOld));
        oldUvArea += TriangleUvArea(c[0], c[1], c[2]);
        for (unsigned k = 0; k < 3; ++k)
            if (c[k] == v)
                c[k] = t;
        // With two equal corners the face disappears in this collapse, so it cannot fold. Its old
        // texture area has been counted already and nothing is added to the new sum.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        MathVec3 nNew = Cross(Sub(c[1]->pos, c[0]->pos), Sub(c[2]->pos, c[0]->pos));
        if (SqrtEstimate(Dot(nNew, nNew)) < 0.001f && oldArea >= 0.001f)
            return COLLAPSE_FOLDS;
        // The dot product of the two unnormalized normals is not positive once the face has turned
        // by a right angle or more: (0, 0, 2) against (0, 0, -1) gives -2. The small positive
        // limit also rejects faces that are nearly edge-on or very small.
        if (Dot(nOld, nNew) < 0.001f)
            return COLLAPSE_FOLDS;
        newUvArea += TriangleUvArea(c[0], c[1], c[2]);
    }
    // At least 60 percent of the texture area must remain: 10 before and 5 after gives 6 > 5, a
    // stretch, while 7 after is accepted. Without texture coordinates both sums are 0 and the test
    // never fires.
    return oldUvArea * 0.6f > newUvArea ? COLLAPSE_STRETCHES : COLLAPSE_VALID;
}

// Whether the collapse of a popped edge would flip or flatten a face now.
// Its cost was reckoned when it was last re-costed, and the faces around
// its removed vertex may have changed since; where the surface is flat the
// four-fold cost of a fold is still nothing, so a fold is never made.
bool CMeshReduce::CollapseFolds(MrEdge* e) {
    MrVertex* v = e->collapseVertex;
    MrVertex* t = OtherEnd(e, v);
    bool folds = false;
    ForCollapseSet(e, [&](MrEdge* x) {
        if (!folds && CheckCollapse(x->collapseVertex, OtherEnd(x, x->collapseVertex)) == COLLAPSE_FOLDS)
            folds = true;
    });
    // Copies of v that have no edge to a copy of t are not in the collapse set, yet Collapse moves
    // them too. They are tested against the same target that Collapse will choose for them.
    if (!folds && v->shared && v->shared != t->shared)
        for (MrVertex* m : v->shared->members)
            if (m->ring && CheckCollapse(m, NearestInGroup(m, t)) == COLLAPSE_FOLDS)
                return true;
    return folds;
}

void CMeshReduce::SetCost(MrEdge* e, float cost) {
    float old = e->cost;
    e->cost = cost;
    if (e->queued) {
        // The new cost is stored first, then the edge moves in the one direction the change can
        // require. An edge outside the queue only gets its value; QueueInsert places it later.
        if (cost < old)
            SiftUp(e->heapPos);
        else
            SiftDown(e->heapPos);
    }
}

void CMeshReduce::ComputeCost(MrEdge* e) {
    MrEdgeUse* eu = e->ring;
    if (!eu)
        return;
    MrVertex* q = eu->vuPtr[0]->vPtr;
    MrVertex* r = eu->vuPtr[1]->vPtr;
    if (q == r) {
        // A side of a degenerate input triangle: nothing to collapse.
        e->collapseVertex = r;
        SetCost(e, kInfinity);
        return;
    }
    // Both candidates are judged against the joint sums of the two ends, since the surviving
    // vertex has to stand for both neighbourhoods.
    Quadric Q = q->q;
    QuadricAdd(&Q, r->q);
    UvAccum S = q->uv;
    UvAdd(&S, r->uv);
    // errR is the error of keeping r and removing q, which is why a pinned q makes it infinite,
    // and errQ is the reverse. With both ends pinned both costs are infinite and the edge is never
    // collapsed.
    float errR = Pinned(q) ? kInfinity : QuadricError(Q, r->pos) * Q.weight;
    float errQ = Pinned(r) ? kInfinity : QuadricError(Q, q->pos) * Q.weight;
    float uvR = 0.0f, uvQ = 0.0f;
    if (m_hasUv) {
        uvR = UvAccumError(r->u, r->v, S) * S.w;
        uvQ = UvAccumError(q->u, q->v, S) * S.w;
    } else {
        S.w = 0.0f;
    }
    float denom = S.w + Q.weight;
    float costR = uvR + errR, costQ = uvQ + errQ;
    // The errors were multiplied by their weights, so this gives a weighted mean: texture error 6
    // at weight 1 and plane error 2 at weight 3 make (6 + 6) / 4 = 3. With no weight at all the
    // division is left out to avoid 0 / 0.
    if (denom > 0.0f) {
        costR /= denom;
        costQ /= denom;
    }
    float cost;
    MrVertex* target;
    // The cheaper result stays: costQ 5 against costR 2 removes q and keeps r. Equal costs remove
    // r.
    if (costQ > costR) {
        cost = costR;
        e->collapseVertex = q;
        target = r;
    } else {
        cost = costQ;
        e->collapseVertex = r;
        target = q;
    }
    if (cost < kInfinity) {
        MrVertex* v = e->collapseVertex;
        bool valid = IsCollapseValid(v, target);
        // The other copies of v will move as well, so one of them that cannot is enough to raise
        // the cost. A pair inside one group moves no further copies and skips this.
        if (valid && v->shared && v->shared != target->shared)
            for (MrVertex* m : v->shared->members)
                if (!IsCollapseValid(m, target)) {
                    valid = false;
                    break;
                }
        if (!valid)
            cost *= 4.0f;
    }
    SetCost(e, cost);
}

MrVertex* CMeshReduce::OtherEnd(const MrEdge* e, const MrVertex* v) const {
    MrVertex* a = e->ring->vuPtr[0]->vPtr;
    MrVertex* b = e->ring->vuPtr[1]->vPtr;
    return a == v ? b : a;
}

// Every live edge between a copy of the collapsing end and a copy of the
// other, looked up as it is reached; each gets its collapsing end on the
// popped edge's side.  Copies of one position collapsing onto each other
// have no set beyond the edge itself.
template <class F>
void CMeshReduce::ForCollapseSet(MrEdge* e, F&& f) {
    // Both ends are read before the first call, because f may destroy e, as CollapseEdge does. The
    // loops then rely only on the vertices and their member lists, which collapses do not alter.
    MrVertex* a = e->collapseVertex;
    MrVertex* b = OtherEnd(e, a);
    if (!a->shared && !b->shared) {
        f(e);
        return;
    }
    if (a->shared == b->shared) {
        f(e);
        return;
    }
    MrVertex* const* aList = a->shared ? a->shared->members.data() : &a;
    size_t aCount = a->shared ? a->shared->members.size() : 1;
    MrVertex* const* bList = b->shared ? b->shared->members.data() : &b;
    size_t bCount = b->shared ? b->shared->members.size() : 1;
    for (size_t i = 0; i < aCount; ++i) {
        for (size_t j = 0; j < bCount; ++j) {
            // Looked up afresh for each pair and without creating: an earlier f may have removed
            // or merged this edge, and most copies need not be joined at all.
            MrEdge* x = FindEdge(aList[i], bList[j], false);
            if (!x || !x->ring)
                continue;
            x->collapseVertex = aList[i];
            if (!((x->collapseVertex == x->ring->vuPtr[0]->vPtr) || (x->collapseVertex == x->ring->vuPtr[1]->vPtr)))
                AssertFail("(edge->collapseVertex == edge->euPtr->vuPtr[0]->vPtr) || "
                           "(edge->collapseVertex == edge->euPtr->vuPtr[1]->vPtr)",
                           __FILE__, __LINE__);
            f(x);
        }
    }
}

bool CMeshReduce::IsCostCurrent(MrEdge* e) {
    // The set collapses as a whole, so its dearest edge decides. If that is not e, e takes the
    // higher cost and the caller must queue it again, because a cheaper edge may now come first.
    // On its next turn it passes unless the set has grown dearer meanwhile.
    float highest = e->cost;
    ForCollapseSet(e, [&](MrEdge* x) {
        if (x->cost > highest)
            highest = x->cost;
    });
    if (highest > e->cost) {
        SetCost(e, highest);
        return false;
    }
    return true;
}

// Picks the copy of t whose texture coordinates are closest to those of m, so that each side of a
// seam stays with its own part of the texture. A tie keeps the earlier choice, beginning with t;
// without texture coordinates all distances are 0 and t is returned.
MrVertex* CMeshReduce::NearestInGroup(MrVertex* m, MrVertex* t) {
    if (!t->shared)
        return t;
    MrVertex* best = t;
    float bestD = (m->u - t->u) * (m->u - t->u) + (m->v - t->v) * (m->v - t->v);
    for (MrVertex* c : t->shared->members) {
        float d = (m->u - c->u) * (m->u - c->u) + (m->v - c->v) * (m->v - c->v);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best;
}

// First every edge of the set is collapsed, then the copies of v that still have triangles are
// moved over. v and t are taken beforehand because e may already be on the free list after the
// first step.
void CMeshReduce::Collapse(MrEdge* e) {
    MrVertex* v = e->collapseVertex;
    MrVertex* t = OtherEnd(e, v);
    ForCollapseSet(e, [&](MrEdge* x) { CollapseEdge(x); });
    if (v->shared && v->shared != t->shared) {
        // Copies left without uses were merged by their own collapse.
        for (MrVertex* m : v->shared->members) {
            if (!m->ring)
                continue;
            MrVertex* to = NearestInGroup(m, t);
            if (to != m)
                MergeVertex(m, to);
        }
    }
}

void CMeshReduce::CollapseEdge(MrEdge* e) {
    MrVertex* v0 = e->collapseVertex;
    if (v0->locked) {
        AssertFail("!v0->locked", __FILE__, __LINE__);
        return;
    }
    // Taken while the edge still has a use; once the loop below has emptied the ring, the ends can
    // no longer be read from it.
    MrVertex* other = OtherEnd(e, v0);
    // Detach every triangle around the edge; the edge goes with its last.
    while (e->ring) {
        MrFaceUse* fu = e->ring->fu;
        for (unsigned k = 0; k < 3; ++k) {
            MrEdgeUse* eu = fu->eu[k];
            MrEdge* edge = eu->edge;
            if (!edge)
                continue;
            for (unsigned s = 0; s < 2; ++s)
                RingUnlink(&eu->vuPtr[s]->vPtr->ring, eu->vuPtr[s]);
            RingUnlink(&edge->ring, eu);
            // Null marks the side as gone, as the null face below does for the triangle. The use
            // records are not reused, and Output tells living triangles from removed ones by that
            // face pointer.
            eu->edge = nullptr;
            if (!edge->ring)
                KillEdge(edge);
        }
        MrFace* face = fu->face;
        RingUnlink(&face->ring, fu);
        fu->face = nullptr;
        if (!face->ring)
            KillFace(face);
    }
    MergeVertex(v0, other);
}

// Moves all uses of v to t and gives each touched side and triangle the record that belongs to its
// new corners. Triangles that contain both ends should be detached first, as CollapseEdge does, or
// they would be left with two equal corners. Each pass takes one use off v's ring, which ends the
// loop.
void CMeshReduce::MergeVertex(MrVertex* v, MrVertex* t) {
    if (v == t)
        return;
    while (MrVertexUse* vu = v->ring) {
        MrEdgeUse* eu = vu->eu;
        if (!(v == eu->vuPtr[0]->vPtr || v == eu->vuPtr[1]->vPtr))
            AssertFail("v == eu->vuPtr[0]->vPtr || v == eu->vuPtr[1]->vPtr", __FILE__, __LINE__);
        // The far end is found by comparing uses, not vertices, so it is right even for a side
        // with v at both ends; such a side becomes one from t to t.
        MrVertex* farEnd = eu->vuPtr[0] == vu ? eu->vuPtr[1]->vPtr : eu->vuPtr[0]->vPtr;
        if (farEnd == v)
            farEnd = t;
        RingUnlink(&v->ring, vu);
        vu->vPtr = t;
        RingLink(&t->ring, vu);

        MrEdge* old = eu->edge;
        MrEdge* moved = FindEdge(t, farEnd, true);
        // The new pair may already have an edge, as when both v and t were joined to the same
        // neighbour. The side then joins that edge's ring, and the old record is freed when its
        // last side has left.
        if (moved && moved != old) {
            moved->flags |= old->flags;
            RingUnlink(&old->ring, eu);
            RingLink(&moved->ring, eu);
            eu->edge = moved;
            if (!old->ring)
                KillEdge(old);
        }

        MrFaceUse* fu = eu->fu;
        MrFace* oldFace = fu->face;
        if (oldFace) {
            MrVertex* c[3];
            Corners(fu, c);
            // A triangle is met twice, once for each side touching v, and on the first visit its
            // starting corner may still be v. Replacing v in the local copy gives the final key at
            // once, so the second visit finds the face already right.
            for (unsigned k = 0; k < 3; ++k)
                if (c[k] == v)
                    c[k] = t;
            MrFace* face = FindFace(c[0], c[1], c[2], true);
            if (face && face != oldFace) {
                RingUnlink(&oldFace->ring, fu);
                RingLink(&face->ring, fu);
                fu->face = face;
                if (!oldFace->ring)
                    KillFace(oldFace);
            }
        }
    }
    QuadricAdd(&t->q, v->q);
    UvAdd(&t->uv, v->uv);

    // t's quadric has changed, so each edge at t needs a new cost. The ring reaches an edge once
    // for every triangle side on it; the stamp collects it once.
    unsigned stamp = ++m_stamp;
    s_recost.clear();
    for (MrVertexUse* vu = t->ring; vu; vu = vu->next) {
        MrEdge* e = vu->eu->edge;
        if (e->stamp != stamp) {
            e->stamp = stamp;
            s_recost.push_back(e);
        }
    }
    for (MrEdge* e : s_recost) {
        ComputeCost(e);
        // This brings back edges that were popped earlier and left out because they folded, and it
        // enters records just created by the merge.
        if (!e->queued)
            QueueInsert(e);
    }
}

void CMeshReduce::CostAll() {
    for (MrEdge& e : m_edges) {
        if (!e.ring)
            continue;
        ComputeCost(&e);
        if (!e.queued)
            QueueInsert(&e);
    }
}

unsigned CMeshReduce::ReduceToError(float maxError) {
    CostAll();
    unsigned made = 0;
    while (!m_heap.empty()) {
        // The comparison is strict, so a limit of 0 makes no collapse, not even one that costs
        // nothing. The head is the cheapest edge, so once it reaches the limit the rest do too.
        if (!(maxError > m_heap[0]->cost))
            break;
        MrEdge* e = QueuePop();
        if (!(e->cost < kInfinity))
            break;
        if (!IsCostCurrent(e)) {
            QueueInsert(e);
            continue;
        }
        // Left out of the queue until a collapse beside it re-costs it.
        if (CollapseFolds(e))
            continue;
        Collapse(e);
        ++made;
    }
    return made;
}

unsigned CMeshReduce::ReduceByCount(unsigned count) {
    CostAll();
    unsigned made = 0;
    // Only collapses that were carried out count toward the limit; edges put back or left out do
    // not. A whole collapse set counts as one, however many welded copies it moves.
    while (!m_heap.empty() && made < count) {
        MrEdge* e = QueuePop();
        if (!(e->cost < kInfinity))
            break;
        if (!IsCostCurrent(e)) {
            QueueInsert(e);
            continue;
        }
        // Left out of the queue until a collapse beside it re-costs it.
        if (CollapseFolds(e))
            continue;
        Collapse(e);
        ++made;
    }
    return made;
}

void CMeshReduce::Output(TArray<uint16_t>* out) const {
    for (const MrFaceUse& fu : m_faceUses) {
        // Surviving triangles keep their input order and winding, and are appended to what out
        // already holds.
        if (!fu.face)
            continue;
        for (unsigned k = 0; k < 3; ++k)
            out->Add((uint16_t)fu.eu[k]->vuPtr[0]->vPtr->index);
    }
}

// ---- priority queue ----------------------------------------------------------

void CMeshReduce::QueueInsert(MrEdge* e) {
    if (e->queued) {
        AssertFail("!priority->IsLinked()", __FILE__, __LINE__);
        return;
    }
    e->queued = true;
    m_heap.push_back(e);
    e->heapPos = (unsigned)m_heap.size() - 1;
    SiftUp(e->heapPos);
}

void CMeshReduce::QueueRemove(MrEdge* e) {
    unsigned i = e->heapPos;
    MrEdge* last = m_heap.back();
    m_heap.pop_back();
    e->queued = false;
    if (last == e)
        return;
    // The last entry fills the hole. It comes from another branch and may be cheaper than its new
    // parent or dearer than its new children, so both directions are tried; the second starts from
    // heapPos because SiftUp may have moved it.
    Place(i, last);
    SiftUp(i);
    SiftDown(last->heapPos);
}

MrEdge* CMeshReduce::QueuePop() {
    MrEdge* top = m_heap[0];
    QueueRemove(top);
    return top;
}

// Up only while strictly cheaper than the parent: equal costs keep their
// order of insertion toward the root.
void CMeshReduce::SiftUp(unsigned i) {
    // The entry is held aside while parents move down into the gap, and is written once at the
    // end. Place keeps heapPos in step, which SetCost and QueueRemove depend on.
    MrEdge* e = m_heap[i];
    while (i > 0) {
        unsigned parent = (i - 1) / 2;
        if (!(e->cost < m_heap[parent]->cost))
            break;
        Place(i, m_heap[parent]);
        i = parent;
    }
    Place(i, e);
}

void CMeshReduce::SiftDown(unsigned i) {
    MrEdge* e = m_heap[i];
    unsigned n = (unsigned)m_heap.size();
    for (;;) {
        unsigned child = 2 * i + 1;
        if (child >= n)
            break;
        // The cheaper child must rise, or the other child would end up below a dearer parent. The
        // right child is read only if it exists.
        if (child + 1 < n && m_heap[child + 1]->cost < m_heap[child]->cost)
            ++child;
        if (!(m_heap[child]->cost < e->cost))
            break;
        Place(i, m_heap[child]);
        i = child;
    }
    Place(i, e);
}

// Checks what arrives from file data before anything is built.
bool ReductionInputValid(unsigned fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, unsigned lockCount, const uint16_t* lockList, TArray<uint16_t>* out) {
    if (!out || !vertices || !indices || (lockCount && !lockList)) {
        AssertFail("out && vertices && indices && (!lockCount || lockList)", __FILE__, __LINE__);
        return false;
    }
    // An empty index list passes, as 0 divides by 3, and gives an empty result.
    if (indexCount % 3 || !vertexCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Mesh reduction: %u indices over %u vertices are no triangle list", indexCount,
               vertexCount);
        return false;
    }
    if (GrFvfGetVertexSize(fvf) < sizeof(MathVec3)) {
        LogMsg(LOG_SEVERITY_WARNING, "Mesh reduction: vertex format 0x%x has no position", fvf);
        return false;
    }
    if (!MeshReduceIndicesValid(vertexCount, indexCount, indices))
        return false;
    for (unsigned i = 0; i < lockCount; ++i) {
        if (lockList[i] >= vertexCount) {
            LogMsg(LOG_SEVERITY_WARNING, "Mesh reduction: locked vertex %u is past the vertex count %u",
                   (unsigned)lockList[i], vertexCount);
            return false;
        }
    }
    return true;
}

}  // namespace

// Collapses while the cheapest edge costs less than maxError and returns the number of collapses,
// not of triangles removed. 0 stands for refused input as well as for a mesh where nothing could
// be collapsed; in the second case out still receives the full index list.
unsigned MeshReduceToError(unsigned fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                           const uint16_t* indices, unsigned lockCount, const uint16_t* lockList,
                           const MeshAdjacency& adjacency, float maxError, float boundaryWeight, float seamWeight,
                           TArray<uint16_t>* out) {
    if (!ReductionInputValid(fvf, vertexCount, vertices, indexCount, indices, lockCount, lockList, out))
        return 0;
    CMeshReduce reduce;
    if (!reduce.Build(indexCount, indices, vertexCount, vertices, fvf, GrFvfGetVertexSize(fvf), adjacency,
                      boundaryWeight, seamWeight))
        return 0;
    if (lockCount)
        reduce.LockVertices(lockCount, lockList);
    unsigned made = reduce.ReduceToError(maxError);
    reduce.Output(out);
    return made;
}

unsigned MeshReduceToCount(unsigned fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                           const uint16_t* indices, unsigned lockCount, const uint16_t* lockList,
                           const MeshAdjacency& adjacency, unsigned targetTriangles, float boundaryWeight,
                           float seamWeight, TArray<uint16_t>* out) {
    if (!ReductionInputValid(fvf, vertexCount, vertices, indexCount, indices, lockCount, lockList, out))
        return 0;
    CMeshReduce reduce;
    if (!reduce.Build(indexCount, indices, vertexCount, vertices, fvf, GrFvfGetVertexSize(fvf), adjacency,
                      boundaryWeight, seamWeight))
        return 0;
    if (lockCount)
        reduce.LockVertices(lockCount, lockList);
    // Asking for as many triangles as there are (or more) makes no collapse.
    unsigned triangles = indexCount / 3;
    // A collapse inside a surface removes two triangles, so going from 100 to 60 asks for 20
    // collapses; an odd difference rounds down, 100 to 61 asking for 19. On a boundary edge only
    // one triangle goes, so the result can stay above the target. The comparison keeps the
    // unsigned difference from wrapping.
    unsigned collapses = triangles > targetTriangles ? (triangles - targetTriangles) / 2 : 0;
    unsigned made = reduce.ReduceByCount(collapses);
    reduce.Output(out);
    return made;
}

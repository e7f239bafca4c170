// Cloth expansion: each stored record is read block by block within the
// bytes of its section, checked (counts, vertex numbers, soft-lock
// entries), then either copied as it stands (every vertex locked, or
// nothing to reduce: flag 0x2) or reduced to half its triangles,
// renumbered so that the reduced mesh uses the lowest vertex numbers, and
// given barycentric records for the vertices the reduced mesh leaves out.
// The constraints of both meshes follow, and the reduced mesh is kept only
// when every one of its edges hangs from a locked vertex.
#include "engine/model/mdldecompcloth.h"
#include <math.h>
#include <string.h>
#include <unordered_map>
#include <vector>
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdlclothvalidate.h"
#include "engine/services/meshreduce/meshreduce.h"

namespace {

// Both meshes' adjacency is taken with the weld tolerance model expansion
// uses too.
const float CLOTH_WELD_TOLERANCE = 0.1f;
const float CLOTH_BOUNDARY_WEIGHT = 100.0f;
const float CLOTH_SEAM_WEIGHT = 100.0f;

// ---- reading and writing ----

void Put(TArray<uint8_t>* out, uint32_t value, unsigned bytes) {
    // The word is stored low byte first whatever the machine's own order: Put(out, 0x1234, 2)
    // appends 34 12. The scratch array limits bytes to 4, and bits above the width asked for are
    // dropped.
    uint8_t b[4];
    for (unsigned i = 0; i < bytes; ++i)
        b[i] = (uint8_t)(value >> (8 * i));
    out->Append(b, bytes);
}
void PutFloat(TArray<uint8_t>* out, float value) {
    // The bit pattern goes out unchanged, so MdlClothReader::F gets back exactly this float.
    uint32_t v;
    memcpy(&v, &value, 4);
    Put(out, v, 4);
}
template <class T>
void PutWords(TArray<uint8_t>* out, const T* values, unsigned count) {
    // The element type sets the stored width: uint16_t lists take 2 bytes an entry, uint32_t lists
    // 4. Put cannot take a wider type.
    for (unsigned i = 0; i < count; ++i)
        Put(out, (uint32_t)values[i], sizeof(T));
}
void PutFloats(TArray<uint8_t>* out, const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        PutFloat(out, values[i]);
}

// Little-endian words of a block into an array.
void ReadWords(const uint8_t* at, unsigned count, unsigned size, TArray<uint32_t>* out) {
    // Words are put together byte by byte, so the block may start at any address. Entries are
    // widened to 32 bits whatever their stored size.
    out->SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        uint32_t v = 0;
        for (unsigned b = 0; b < size; ++b)
            v |= (uint32_t)at[i * size + b] << (8 * b);
        (*out)[i] = v;
    }
}

// Expects the position to be the first 12 bytes of a vertex. The caller must have checked v, as
// nothing here knows the vertex count.
const float* Position(const uint8_t* vertices, unsigned vertexSize, unsigned v, float out[3]) {
    memcpy(out, vertices + (size_t)v * vertexSize, 12);
    return out;
}

// Half the length of the cross product of two sides. (0,0,0), (1,0,0), (0,1,0) gives the vector
// (0,0,1) and so 0.5. The result has no sign, which matters to the weights in MdlClothPlace.
float Area(const float a[3], const float b[3], const float c[3]) {
    float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float x = u[1] * w[2] - u[2] * w[1], y = u[2] * w[0] - u[0] * w[2], z = u[0] * w[1] - u[1] * w[0];
    return 0.5f * sqrtf(x * x + y * y + z * z);
}

}  // namespace

// ---- constraints ----

bool MdlClothBuildEdges(unsigned vertexCount, unsigned vertexSize, const void* vertices, unsigned indexCount,
                        const uint16_t* indices, unsigned lockCount, const int32_t* indexAdjacency, bool bend,
                        TArray<uint16_t>* edgesOut, TArray<float>* restLengthsOut) {
    // The map only filters out repeats. The vector keeps the order of first entry, which walking
    // the unordered map would lose.
    std::vector<uint32_t> order;
    std::unordered_map<uint32_t, bool> set;
    auto enter = [&](unsigned a, unsigned b) {
        // The smaller number goes into the upper half, so a side met from both of its triangles
        // gives one key: (7,3) and (3,7) both become 0x00030007. Both numbers must fit 16 bits,
        // which the index type ensures.
        uint32_t key = a < b ? (a << 16) | b : (b << 16) | a;
        if (set.emplace(key, true).second)
            order.push_back(key);
    };
    unsigned triangles = indexCount / 3;
    // All numbers are checked before the first edge is entered, because positions are later read
    // from the keys without another test.
    for (unsigned i = 0; i < 3 * triangles; ++i)
        if (indices[i] >= vertexCount) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth vertex %u of %u out of range", indices[i], vertexCount);
            return false;
        }
    for (unsigned t = 0; t < triangles; ++t) {
        const uint16_t* tri = indices + 3 * t;
        for (unsigned k = 0; k < 3; ++k)
            enter(tri[k], tri[(k + 1) % 3]);
        // With bend set but no adjacency the result is the plain triangle sides, not a failure.
        if (!bend || !indexAdjacency)
            continue;
        for (unsigned k = 0; k < 3; ++k) {
            int32_t across = indexAdjacency[3 * t + k];
            if (across < 0)
                continue;
            // Side k runs from corner k to the next one, and the third corner lies opposite. For
            // triangles (0,1,2) and (2,1,3), side 1 of the first is 1-2, its opposite corner is 0,
            // the neighbour's other corner is 3, and the bend edge is (0,3).
            unsigned v0 = tri[k], v1 = tri[(k + 1) % 3], opposite = tri[(k + 2) % 3];
            // An entry past the last triangle gives a null face, which skips the corner loop and
            // fails the test after it.
            const uint16_t* face = (unsigned)across < triangles ? indices + 3 * (unsigned)across : nullptr;
            unsigned shared = 0, other = 0xFFFFFFFFu;
            for (unsigned j = 0; face && j < 3; ++j) {
                if (face[j] == v0 || face[j] == v1)
                    ++shared;
                else
                    other = face[j];
            }
            // Corners are compared by number, not by position. Exactly two must match, which also
            // makes sure that other was set; a face that repeats a side's vertex can reach three
            // and is refused.
            if (!face || shared != 2 || other >= vertexCount) {
                LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth triangle %u has no neighbour %d across side %u", t,
                       across, k);
                return false;
            }
            // Two triangles over the same three vertices have the same opposite corner. An edge
            // from that vertex to itself would have length 0 and fail the whole mesh below.
            if (other != opposite)
                enter(opposite, other);
        }
    }

    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    for (uint32_t key : order) {
        unsigned v0 = key >> 16, v1 = key & 0xFFFF;
        // Skipped before the length is measured, so two locked vertices at the same place do no
        // harm.
        if (v0 < lockCount && v1 < lockCount)
            continue;
        float p0[3], p1[3];
        Position(bytes, vertexSize, v0, p0);
        Position(bytes, vertexSize, v1, p1);
        float dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
        float dist = sqrtf(dx * dx + dy * dy + dz * dz);
        // Written as a negated range so that a NaN length fails too, since every comparison with
        // NaN is false. Infinite lengths and those of 0.001 or less are refused as well.
        if (!(dist > 1e-3f && dist < (float)HUGE_VAL)) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth edge (%u, %u) has no usable length", v0, v1);
            return false;
        }
        // Each edge adds two numbers and one length, so edgesOut grows twice as fast as
        // restLengthsOut. ExpandRecord stores only the number of lengths and relies on this.
        uint16_t pair[2] = {(uint16_t)v0, (uint16_t)v1};
        if (!edgesOut->Append(pair, 2) || restLengthsOut->Add(dist) == 0xFFFFFFFFu)
            return false;
    }
    return true;
}

// ---- reduced mesh ----

bool MdlClothPlace(unsigned vertexCount, unsigned vertexSize, const void* vertices, unsigned indexCount,
                   const uint16_t* indices, unsigned lockCount, unsigned reducedIndexCount,
                   const uint16_t* reducedIndices, MdlClothReduced* out) {
    // Marks a vertex that has no new number yet. No real number can equal it while vertexCount is
    // at most 65535, as it is when it comes from the 2-byte field of a stored record.
    const unsigned NONE = 0xFFFF;
    if (lockCount > vertexCount || !reducedIndexCount || reducedIndexCount % 3) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth reduction of %u indices unusable", reducedIndexCount);
        return false;
    }
    out->remap.SetCount(vertexCount);
    for (unsigned v = 0; v < vertexCount; ++v)
        out->remap[v] = v < lockCount ? (uint16_t)v : (uint16_t)NONE;
    // Locked vertices already hold 0 to lockCount - 1, so free ones are numbered from lockCount
    // up.
    unsigned next = lockCount;
    // Gives each free vertex the next number when it is first seen. With 2 locked vertices the
    // list 0,5,3, 1,3,5 turns 5 into 2 and leaves 3 as 3, giving 0,2,3, 1,3,2. The remap is shared
    // by both calls, so a vertex has the same number in both lists.
    auto renumber = [&](unsigned count, const uint16_t* list, TArray<uint16_t>* renumbered) {
        renumbered->SetCount(0);
        for (unsigned i = 0; i < count; ++i) {
            unsigned v = list[i];
            if (v >= vertexCount)
                return false;
            if (out->remap[v] == NONE)
                out->remap[v] = (uint16_t)next++;
            renumbered->Add(out->remap[v]);
        }
        return true;
    };
    // The reduced list must go first: its free vertices then take the numbers right after the
    // locked ones, and those used only by the full list follow.
    if (!renumber(reducedIndexCount, reducedIndices, &out->indexBuffer1) ||
        !renumber(indexCount, indices, &out->indexBuffer0)) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth vertex number out of range (%u vertices)", vertexCount);
        return false;
    }
    // A free vertex in no triangle would still be marked NONE, and the copy below would write it
    // far past the end of the buffer. Once this test passes, the remap is one to one.
    if (next != vertexCount) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth has %u free vertices in no triangle", vertexCount - next);
        return false;
    }
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    if (!out->vertexBuffer.SetCount(vertexCount * vertexSize))
        return false;
    for (unsigned v = 0; v < vertexCount; ++v)
        memcpy(out->vertexBuffer.Ptr() + (size_t)out->remap[v] * vertexSize, source + (size_t)v * vertexSize,
               vertexSize);

    // The list is not empty, so this is the highest number really used. When the reduced list uses
    // locked vertices only, R can be below lockCount, and the locked vertices from R up then get
    // barycentric records as well.
    unsigned maxReduced = 0;
    for (uint16_t v : out->indexBuffer1)
        maxReduced = v > maxReduced ? v : maxReduced;
    out->reducedVertexCount = maxReduced + 1;

    // Each left-out vertex goes on the reduced triangle whose area-weighted
    // point lies nearest to it (the first of equals).
    const uint8_t* vb = out->vertexBuffer.Ptr();
    out->barycentric.SetCount(0);
    out->barycentricVertIndex.SetCount(0);
    for (unsigned p = out->reducedVertexCount; p < vertexCount; ++p) {
        float pp[3];
        Position(vb, vertexSize, p, pp);
        float best = 0, weights[3] = {0, 0, 0};
        const uint16_t* bestTri = nullptr;
        for (unsigned t = 0; t < out->indexBuffer1.Count(); t += 3) {
            const uint16_t* tri = out->indexBuffer1.Ptr() + t;
            float P[3][3];
            for (unsigned k = 0; k < 3; ++k)
                Position(vb, vertexSize, tri[k], P[k]);
            // The weight of a corner is the area of the triangle that the point forms with the
            // other two corners. A point inside gives itself back. Outside, the areas add up to
            // more than the triangle: for (0,0), (1,0), (0,1) and the point (1,1) each area is
            // 0.5, the weights are 1/3, and the weighted point is (1/3,1/3), at a squared distance
            // of 8/9.
            float a[3] = {Area(pp, P[1], P[2]), Area(pp, P[2], P[0]), Area(pp, P[0], P[1])};
            float s = a[0] + a[1] + a[2];
            // The sum is 0 when the point and the triangle lie on one line. Such a triangle is
            // passed over, which avoids dividing by zero, and a NaN sum is dropped in the same
            // way.
            if (!(s > 0))
                continue;
            float d = 0;
            for (unsigned c = 0; c < 3; ++c) {
                float x = (a[0] * P[0][c] + a[1] * P[1][c] + a[2] * P[2][c]) / s - pp[c];
                d += x * x;
            }
            if (!bestTri || d < best) {
                best = d;
                // Points into indexBuffer1, which stays unchanged for the rest of the function.
                bestTri = tri;
                for (unsigned k = 0; k < 3; ++k)
                    weights[k] = a[k] / s;
            }
        }
        if (!bestTri) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth vertex %u has no reduced triangle to lie on", p);
            return false;
        }
        // Vertex p has its three weights and three vertex numbers from entry 3 * (p - R) of each
        // list, so the vertex number itself need not be stored.
        out->barycentric.Append(weights, 3);
        out->barycentricVertIndex.Append(bestTri, 3);
    }
    return true;
}

bool MdlClothReduce(unsigned vertexCount, unsigned vertexSize, unsigned fvf, const void* vertices,
                    unsigned indexCount, const uint16_t* indices, unsigned lockCount,
                    const MeshAdjacency* adjacency, MdlClothReduced* out) {
    if (!adjacency || !MeshReduceIndicesValid(vertexCount, indexCount, indices))
        return false;
    // The locked vertices are always the first lockCount ones, so the list given to the service is
    // simply 0, 1, 2 and so on.
    TArray<uint16_t> locks;
    for (unsigned v = 0; v < lockCount; ++v)
        locks.Add((uint16_t)v);
    TArray<uint16_t> reduced;
    // The target is a number of triangles: 600 indices are 200 triangles, and 600 / 6 asks for
    // 100. An empty result is caught by MdlClothPlace, which refuses a list without triangles.
    MeshReduceToCount(fvf, vertexCount, vertices, indexCount, indices, lockCount, locks.Ptr(), *adjacency,
                      indexCount / 6, CLOTH_BOUNDARY_WEIGHT, CLOTH_SEAM_WEIGHT, &reduced);
    return MdlClothPlace(vertexCount, vertexSize, vertices, indexCount, indices, lockCount, reduced.Count(),
                         reduced.Ptr(), out);
}

// ---- expansion ----

namespace {

// The head in memory, with its narrow stored fields widened. It must be filled field by field,
// since its layout does not match the packed bytes of the record.
struct StoredHead {
    uint32_t groupCount, matrixNumberCount, material;
    uint8_t flags;
    uint32_t weight;
    uint8_t rigidness, bend, texSets;
    uint32_t vertexCount, indexCount, lockCount, shapeCount, softLockEntries;
};

// Expands the record at in; false, with a log line, when it is damaged.
bool ExpandRecord(unsigned number, MdlClothReader& in, TArray<uint8_t>* out) {
    StoredHead h;
    // Each read moves the reader on, so order and widths are the file format:
    // 4+4+4+1+4+1+1+1+2+4+2+1+2 makes the 31 bytes of the stored head.
    h.groupCount = in.U(4);
    h.matrixNumberCount = in.U(4);
    h.material = in.U(4);
    h.flags = (uint8_t)in.U(1);
    h.weight = in.U(4);
    h.rigidness = (uint8_t)in.U(1);
    h.bend = (uint8_t)in.U(1);
    h.texSets = (uint8_t)in.U(1);
    h.vertexCount = in.U(2);
    h.indexCount = in.U(4);
    h.lockCount = in.U(2);
    h.shapeCount = in.U(1);
    h.softLockEntries = in.U(2);
    // The reader's ok stays false once a read has failed, and later reads give 0, so one test
    // covers the whole head.
    if (!in.ok) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u head past the end of its section", number);
        return false;
    }
    // The code below relies on these limits: a vertex is at most 12 + 8 * 8 = 76 bytes,
    // vertexCount - lockCount cannot wrap, and the index list holds whole triangles.
    if (h.texSets > MDL_CLOTH_MAX_TEXCOORDS || h.lockCount > h.vertexCount || h.indexCount % 3) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u head unusable (%u sets, %u of %u locked, %u indices)",
               number, h.texSets, h.lockCount, h.vertexCount, h.indexCount);
        return false;
    }
    unsigned vertexSize = 12 + 8 * h.texSets;
    unsigned fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(h.texSets);
    unsigned groups = (h.flags & MDL_CLOTH_FLAG_ALL_GROUPED) ? h.vertexCount : h.lockCount;
    // The blocks are taken in stored order, with sizes worked out in 64 bits. In 32 bits a count
    // of 0x40000000 times 4 would wrap to 0 and pass the bounds test.
    const uint8_t* groupCounts = in.Take(4ull * h.groupCount);
    const uint8_t* matrixNumbers = in.Take(4ull * h.matrixNumberCount);
    const uint8_t* vertexGroups = in.Take(4ull * groups);
    const uint8_t* vertexBytes = in.Take((uint64_t)h.vertexCount * vertexSize);
    const uint8_t* indexBytes = in.Take(2ull * h.indexCount);
    const uint8_t* shapes = in.Take((uint64_t)MDL_CLOTH_SHAPE_BYTES * h.shapeCount);
    const uint8_t* softLocks = in.Take((uint64_t)MDL_CLOTH_SOFT_LOCK_BYTES * h.softLockEntries);
    // Any of the pointers above may be null until this test has passed.
    if (!in.ok) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u blocks past the end of their section", number);
        return false;
    }

    // The vertices are read as floats: copied out of the unaligned record.
    TArray<uint8_t> vertexCopy;
    vertexCopy.Set(vertexBytes, h.vertexCount * vertexSize);
    const uint8_t* vertices = vertexCopy.Ptr();
    TArray<uint32_t> words;
    TArray<uint16_t> indices;
    ReadWords(indexBytes, h.indexCount, 2, &words);
    for (unsigned i = 0; i < h.indexCount; ++i) {
        if (words[i] >= h.vertexCount) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u index %u names vertex %u of %u", number, i, words[i],
                   h.vertexCount);
            return false;
        }
        indices.Add((uint16_t)words[i]);
    }
    // An entry is a vertex number of two bytes, low one first, and a weight byte. The vertex must
    // be free, because weights are later stored at its new number minus lockCount.
    for (unsigned i = 0; i < h.softLockEntries; ++i) {
        unsigned v = softLocks[3 * i] | (unsigned)softLocks[3 * i + 1] << 8;
        if (v < h.lockCount || v >= h.vertexCount) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u soft lock %u names vertex %u (%u of %u locked)",
                   number, i, v, h.lockCount, h.vertexCount);
            return false;
        }
    }

    // Without locked vertices or triangles there is nothing to reduce: the
    // full mesh is kept as it stands.
    uint8_t flags = h.flags & ~MDL_CLOTH_FLAG_NOT_REDUCED;
    // Also false for a cloth without vertices, where both counts are 0.
    bool reduce = h.vertexCount != h.lockCount;
    if (reduce && (!h.lockCount || !h.indexCount)) {
        LogMsg(LOG_SEVERITY_NOTE, "MdlBloat: cloth %u has %u locked vertices and %u indices: not reduced", number,
               h.lockCount, h.indexCount);
        reduce = false;
    }
    if (!reduce)
        flags |= MDL_CLOTH_FLAG_NOT_REDUCED;

    // Adjacency for the bend constraints; a cloth whose vertices are all
    // locked has no constraint at all, so it needs none.
    MeshAdjacency adjacency;
    // This does not test reduce: a cloth with triangles but no locked vertices is not reduced, yet
    // it still has bend constraints that need the adjacency.
    if (h.vertexCount != h.lockCount && h.indexCount)
        MeshReduceAdjacency(vertexSize, h.vertexCount, vertices, h.indexCount, indices.Ptr(), CLOTH_WELD_TOLERANCE,
                            &adjacency);

    // The expanded record has either no weights or one for every free vertex. With 10 vertices, 4
    // of them locked, and 2 entries there are 6 weights, and those not named by an entry stay 0.
    unsigned softLockCount = h.softLockEntries ? h.vertexCount - h.lockCount : 0;
    TArray<float> softLockWeights;
    softLockWeights.GrowZero(softLockCount);
    TArray<uint32_t> groupList;
    ReadWords(vertexGroups, groups, 4, &groupList);
    MdlClothReduced r;
    if (reduce) {
        if (!MdlClothReduce(h.vertexCount, vertexSize, fvf, vertices, h.indexCount, indices.Ptr(), h.lockCount,
                            &adjacency, &r)) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u could not be reduced", number);
            return false;
        }
        // Groups are listed by vertex, so they must follow the new order. When only locked
        // vertices have groups the remap leaves them in place, so the target stays below groups in
        // either case.
        TArray<uint32_t> renumbered;
        renumbered.SetCount(groups);
        for (unsigned n = 0; n < groups; ++n)
            renumbered[r.remap[n]] = groupList[n];
        groupList.Swap(renumbered);
    } else {
        // The mesh goes into the same structure with a remap that changes nothing, so the steps
        // below serve both cases. The reduced and barycentric lists stay empty.
        r.vertexBuffer.Set(vertices, h.vertexCount * vertexSize);
        r.indexBuffer0.Set(indices.Ptr(), indices.Count());
        r.remap.SetCount(h.vertexCount);
        for (unsigned v = 0; v < h.vertexCount; ++v)
            r.remap[v] = (uint16_t)v;
        if (h.vertexCount == h.lockCount)
            r.reducedVertexCount = 0;
    }
    // Entries name old vertex numbers, while the weights are kept in the new order. With 4 locked
    // vertices, an entry for vertex 9 that was renumbered to 5 sets weight 1, and a byte of 51
    // becomes 0.2. If a vertex is named twice, the last entry counts.
    for (unsigned i = 0; i < h.softLockEntries; ++i) {
        unsigned v = softLocks[3 * i] | (unsigned)softLocks[3 * i + 1] << 8;
        softLockWeights[r.remap[v] - h.lockCount] = softLocks[3 * i + 2] / 255.0f;
    }

    // Constraints of the full mesh, and of the reduced one while it lasts.
    if (reduce) {
        // The first adjacency was taken from the old order. The constraints are built from the
        // renumbered buffers, so the lists are emptied and filled again to match them.
        adjacency.indexAdjacency.Clear();
        adjacency.sharedAdjacency.Clear();
        adjacency.sharedGroups.Clear();
        MeshReduceAdjacency(vertexSize, h.vertexCount, r.vertexBuffer.Ptr(), h.indexCount, r.indexBuffer0.Ptr(),
                            CLOTH_WELD_TOLERANCE, &adjacency);
    }
    TArray<uint16_t> edges0, edges1;
    TArray<float> rest0, rest1;
    // An empty adjacency is passed as null, which gives sides only. That happens when all vertices
    // are locked, so that every edge is dropped anyway, or when there are no triangles.
    if (!MdlClothBuildEdges(h.vertexCount, vertexSize, r.vertexBuffer.Ptr(), h.indexCount, r.indexBuffer0.Ptr(),
                            h.lockCount, adjacency.indexAdjacency.Count() ? adjacency.indexAdjacency.Ptr() : nullptr,
                            h.bend != 0, &edges0,
                            &rest0))
        return false;
    // The number of vertices placed by barycentric records. It stays 0 unless the reduced mesh is
    // kept, and the consistency test below compares both barycentric lists with it.
    unsigned transitions = 0;
    if (reduce) {
        MeshAdjacency adjacency1;
        // The whole vertex buffer is passed although the reduced list uses only its first part;
        // the numbers in that list mean the same in both.
        MeshReduceAdjacency(vertexSize, h.vertexCount, r.vertexBuffer.Ptr(), r.indexBuffer1.Count(),
                            r.indexBuffer1.Ptr(), CLOTH_WELD_TOLERANCE, &adjacency1);
        if (!MdlClothBuildEdges(h.vertexCount, vertexSize, r.vertexBuffer.Ptr(), r.indexBuffer1.Count(),
                                r.indexBuffer1.Ptr(), h.lockCount, adjacency1.indexAdjacency.Ptr(), h.bend != 0,
                                &edges1, &rest1))
            return false;
        // A reduced mesh that fails here is no error. The record still goes out, with the full
        // mesh and its constraints only.
        if (MdlClothValidate(r.reducedVertexCount, r.indexBuffer1.Count(), r.indexBuffer1.Ptr(), h.lockCount)) {
            transitions = h.vertexCount - r.reducedVertexCount;
        } else {
            // The counts in the head are taken from these lists, so all five must be emptied
            // together for the record to agree with itself.
            edges1.SetCount(0);
            rest1.SetCount(0);
            r.indexBuffer1.SetCount(0);
            r.barycentric.SetCount(0);
            r.barycentricVertIndex.SetCount(0);
            flags |= MDL_CLOTH_FLAG_NOT_REDUCED;
        }
    }
    // Both counts are written in 2 bytes: 70000 would be stored as 4464, and a reader would lose
    // its place in every block after it.
    if (rest0.Count() > 0xFFFF || rest1.Count() > 0xFFFF) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u has %u constraints, more than a record holds", number,
               rest0.Count() > rest1.Count() ? rest0.Count() : rest1.Count());
        return false;
    }
    // Last test before output. Nothing has been appended for this record so far, so a failure up
    // to here leaves out holding whole records only.
    if (r.barycentric.Count() != 3 * transitions || r.barycentricVertIndex.Count() != 3 * transitions ||
        r.indexBuffer0.Count() != h.indexCount || r.vertexBuffer.Count() != h.vertexCount * vertexSize) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlBloat: cloth %u expanded inconsistently", number);
        return false;
    }

    // The head, again in fixed order. lockCount grows from 2 to 4 bytes and shapeCount from 1 to
    // 4, and the five counts worked out above come last, which makes 46 bytes in all.
    Put(out, h.groupCount, 4);
    Put(out, h.matrixNumberCount, 4);
    Put(out, h.material, 4);
    Put(out, flags, 1);
    Put(out, h.weight, 4);
    Put(out, h.rigidness, 1);
    Put(out, h.bend, 1);
    Put(out, h.texSets, 1);
    Put(out, h.vertexCount, 2);
    Put(out, h.indexCount, 4);
    Put(out, h.lockCount, 4);
    Put(out, h.shapeCount, 4);
    Put(out, softLockCount, 2);
    Put(out, rest0.Count(), 2);
    Put(out, rest1.Count(), 2);
    Put(out, r.reducedVertexCount, 2);
    Put(out, r.indexBuffer1.Count(), 4);
    // The blocks follow in a fixed order with no sizes of their own, so a reader must derive each
    // length from the head. Group counts, matrix numbers and shapes pass through unchanged.
    out->Append(groupCounts, 4 * h.groupCount);
    out->Append(matrixNumbers, 4 * h.matrixNumberCount);
    PutWords(out, groupList.Ptr(), groups);
    out->Append(r.vertexBuffer.Ptr(), r.vertexBuffer.Count());
    PutWords(out, r.indexBuffer0.Ptr(), r.indexBuffer0.Count());
    out->Append(shapes, MDL_CLOTH_SHAPE_BYTES * h.shapeCount);
    PutFloats(out, softLockWeights.Ptr(), softLockCount);
    // The head gives the number of constraints; this block holds two vertex numbers for each, and
    // the lengths follow in the same order.
    PutWords(out, edges0.Ptr(), edges0.Count());
    PutFloats(out, rest0.Ptr(), rest0.Count());
    PutWords(out, edges1.Ptr(), edges1.Count());
    PutFloats(out, rest1.Ptr(), rest1.Count());
    PutWords(out, r.indexBuffer1.Ptr(), r.indexBuffer1.Count());
    // Three weights and then three vertex numbers for each left-out vertex. Their count is not in
    // the head; for a kept reduced mesh it is vertexCount less reducedVertexCount.
    PutFloats(out, r.barycentric.Ptr(), r.barycentric.Count());
    PutWords(out, r.barycentricVertIndex.Ptr(), r.barycentricVertIndex.Count());
    return true;
}

}  // namespace

bool MdlClothExpand(const MdlClothSection& section, const void* storedRecords, TArray<uint8_t>* out) {
    // One reader serves all records, so each starts where the last one ended and together they
    // cannot pass section.bytes. A null pointer counts as 0 bytes: the first record then fails,
    // while a section with a count of 0 succeeds and adds nothing.
    MdlClothReader in = {static_cast<const uint8_t*>(storedRecords), storedRecords ? section.bytes : 0, true};
    for (unsigned n = 0; n < section.count; ++n)
        if (!ExpandRecord(n, in, out))
            return false;
    return true;
}

// Mesh adjacency: which triangle lies across each side, by vertex index and
// over the welded mesh, and the groups of welded vertices.
//
// Welding puts every vertex into one cluster: a vertex joins the first
// cluster whose first position lies within the tolerance, found among the
// clusters keyed by its position sum bucket and the two buckets beside it
// (two points within the tolerance have sums less than a bucket apart).
// Sides are recorded directed; the triangle across a side is the one that
// recorded the reversed side.
#include "engine/services/meshreduce/meshreduce.h"
#include <unordered_map>
#include <vector>
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"

namespace {

// Weld parameters of the running adjacency build.
float s_toleranceSq;
float s_bucketSize;

struct WeldCluster {
    int key;
    MathVec3 position;
    std::vector<uint16_t> members;   // in welding order
};

inline MathVec3 VertexPosition(const void* vertices, unsigned stride, unsigned index) {
    MathVec3 p;
    memcpy(&p, static_cast<const uint8_t*>(vertices) + (size_t)index * stride, sizeof(p));
    return p;
}

inline uint64_t SideKey(unsigned from, unsigned to) { return ((uint64_t)from << 32) | to; }

// Cluster number of every vertex.
void MeshReduceWeld(unsigned vertexSize, unsigned vertexCount, const void* vertices,
                    std::vector<WeldCluster>* clusters, std::vector<unsigned>* clusterOf) {
    std::unordered_map<int, std::vector<unsigned>> byKey;
    // 16-bit indices reach no vertex past 65535.
    if (vertexCount > 0x10000)
        vertexCount = 0x10000;
    clusterOf->resize(vertexCount);
    for (unsigned v = 0; v < vertexCount; ++v) {
        MathVec3 p = VertexPosition(vertices, vertexSize, v);
        float sum = (p.x + p.y + p.z) / s_bucketSize;
        // Far outside the int range the bucket no longer means anything;
        // such a vertex still welds with exact copies through its own key.
        int k = (sum > -2.0e9f && sum < 2.0e9f) ? (int)sum : (sum < 0 ? -2000000000 : 2000000000);
        unsigned found = ~0u;
        for (int dk = -1; dk <= 1 && found == ~0u; ++dk) {
            auto it = byKey.find(k + dk);
            if (it == byKey.end())
                continue;
            for (unsigned c : it->second) {
                const MathVec3& q = (*clusters)[c].position;
                float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                if (dx * dx + dy * dy + dz * dz <= s_toleranceSq) {
                    found = c;
                    break;
                }
            }
        }
        if (found == ~0u) {
            found = (unsigned)clusters->size();
            clusters->push_back(WeldCluster{k, p, {}});
            byKey[k].push_back(found);
        }
        (*clusters)[found].members.push_back((uint16_t)v);
        (*clusterOf)[v] = found;
    }
}

}  // namespace

bool MeshReduceIndicesValid(unsigned vertexCount, unsigned indexCount, const uint16_t* indices) {
    for (unsigned i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            LogMsg(LOG_SEVERITY_WARNING, "Mesh reduction: index %u (%u) is past the vertex count %u", i,
                   (unsigned)indices[i], vertexCount);
            return false;
        }
    }
    return true;
}

bool MeshReduceAdjacency(unsigned vertexSize, unsigned vertexCount, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, float tolerance, MeshAdjacency* result) {
    if (!(vertexSize >= sizeof(MathVec3))) {
        AssertFail("vertexSize >= sizeof(Coord3f)", __FILE__, __LINE__);
        return false;
    }
    if (!(vertices && indices && result)) {
        AssertFail("vertices && indices && result", __FILE__, __LINE__);
        return false;
    }
    // The counts come from file data: a bad one is logged, not fatal.
    if (indexCount % 3 || !indexCount || !vertexCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Mesh reduction: %u indices over %u vertices are no triangle list", indexCount,
               vertexCount);
        result->indexAdjacency.Truncate(0);
        result->sharedAdjacency.Truncate(0);
        return false;
    }
    if (!result->indexAdjacency.SetCount(indexCount) || !result->sharedAdjacency.SetCount(indexCount))
        return false;
    for (unsigned i = 0; i < indexCount; ++i)
        result->indexAdjacency[i] = result->sharedAdjacency[i] = -1;
    if (!MeshReduceIndicesValid(vertexCount, indexCount, indices))
        return false;

    s_toleranceSq = tolerance * tolerance;
    s_bucketSize = 10.0f * tolerance;
    std::vector<WeldCluster> clusters;
    std::vector<unsigned> clusterOf;
    MeshReduceWeld(vertexSize, vertexCount, vertices, &clusters, &clusterOf);

    bool repeated = false;
    std::unordered_map<uint64_t, int32_t> sharedSides, indexSides;
    sharedSides.reserve(indexCount);
    indexSides.reserve(indexCount);
    for (unsigned t = 0; t < indexCount / 3; ++t) {
        for (unsigned k = 0; k < 3; ++k) {
            unsigned a = indices[3 * t + k], b = indices[3 * t + (k + 1) % 3];
            if (!sharedSides.emplace(SideKey(clusterOf[a], clusterOf[b]), (int32_t)t).second)
                repeated = true;
            indexSides.emplace(SideKey(a, b), (int32_t)t);
        }
    }
    for (unsigned t = 0; t < indexCount / 3; ++t) {
        for (unsigned k = 0; k < 3; ++k) {
            unsigned a = indices[3 * t + k], b = indices[3 * t + (k + 1) % 3];
            auto s = sharedSides.find(SideKey(clusterOf[b], clusterOf[a]));
            if (s != sharedSides.end())
                result->sharedAdjacency[3 * t + k] = s->second;
            auto i = indexSides.find(SideKey(b, a));
            if (i != indexSides.end())
                result->indexAdjacency[3 * t + k] = i->second;
        }
    }

    for (const WeldCluster& c : clusters) {
        if (c.members.size() < 2)
            continue;
        result->sharedGroups.Add((uint16_t)c.members.size());
        for (size_t m = c.members.size(); m-- > 0;)
            result->sharedGroups.Add(c.members[m]);
    }
    return repeated;
}

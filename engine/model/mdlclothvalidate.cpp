// Cloth mesh check: builds the edge table of the triangle list (one entry
// per distinct side, in order of first entry, each joined to the edge lists
// of its two vertices), marks every edge reachable from a locked vertex
// and reports the first one left unmarked.
#include "engine/model/mdlclothvalidate.h"
#include <unordered_map>
#include <vector>
#include "base/rtl/log.h"

namespace {

struct ClothEdge {
    unsigned v0, v1;
    bool marked;
};

}  // namespace

bool MdlClothValidate(unsigned vertexCount, unsigned indexCount, const uint16_t* indices, unsigned lockCount) {
    if (!indexCount || !indices || indexCount % 3 || !lockCount || lockCount > vertexCount)
        return false;
    std::vector<bool> used(vertexCount, false);
    for (unsigned i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount)
            return false;
        used[indices[i]] = true;
    }
    for (unsigned v = 0; v < lockCount; ++v)
        if (!used[v])
            return false;

    std::vector<ClothEdge> edges;
    std::unordered_map<uint32_t, unsigned> table;
    std::vector<std::vector<unsigned>> vertexEdges(vertexCount);
    for (unsigned t = 0; t < indexCount; t += 3)
        for (unsigned k = 0; k < 3; ++k) {
            unsigned a = indices[t + k], b = indices[t + (k + 1) % 3];
            unsigned v0 = a < b ? a : b, v1 = a < b ? b : a;
            auto found = table.emplace((v0 << 16) | v1, (unsigned)edges.size());
            if (!found.second)
                continue;
            edges.push_back({v0, v1, false});
            vertexEdges[v0].push_back(found.first->second);
            if (v1 != v0)
                vertexEdges[v1].push_back(found.first->second);
        }

    // Depth first from each locked vertex; a vertex is visited once.
    std::vector<bool> visited(vertexCount, false);
    std::vector<unsigned> stack;
    for (unsigned lock = 0; lock < lockCount; ++lock) {
        if (visited[lock])
            continue;
        visited[lock] = true;
        stack.push_back(lock);
        while (!stack.empty()) {
            unsigned vertex = stack.back();
            stack.pop_back();
            for (unsigned e : vertexEdges[vertex]) {
                ClothEdge& edge = edges[e];
                if (edge.marked)
                    continue;
                edge.marked = true;
                unsigned other = edge.v0 == vertex ? edge.v1 : edge.v0;
                if (!visited[other]) {
                    visited[other] = true;
                    stack.push_back(other);
                }
            }
        }
    }
    for (const ClothEdge& edge : edges)
        if (!edge.marked) {
            LogMsg(LOG_SEVERITY_WARNING, "Cloth edge (%u, %u) is not connected to a locked vertex.", edge.v0,
                   edge.v1);
            return false;
        }
    return true;
}

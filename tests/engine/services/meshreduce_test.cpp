// Mesh reduction: adjacency over indices and over the welded mesh, weld
// buckets, and reductions checked by their properties (the exact lists
// follow the estimate tables): an error bound of 0 keeps the input, locked
// vertices and held outlines survive, no output triangle is degenerate or
// folded, welded copies along a seam collapse together without a crack, and
// a triangle count makes its number of collapses.  Bad indices from file
// data are refused with a log line.
#include "engine/services/meshreduce/meshreduce.h"

#include <math.h>
#include <set>
#include <string>
#include <vector>

#include "engine/gr/grfvf.h"
#include "base/rtl/log.h"
#include "support/testsupport.h"

namespace {

// Lines logged while it lives.
class LogLines {
public:
    LogLines() : m_queue(LogQueueOpen(0)) {}
    ~LogLines() { LogQueueClose(m_queue); }
    bool saw(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_queue, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};

struct Vtx {
    float x, y, z;
    float u, v;
};

const unsigned kFvfUv = GR_FVF_POSITION | GR_FVF_TEXCOORD0;
const unsigned kFvfPos = GR_FVF_POSITION;

std::vector<int32_t> ToVector(const TArray<int32_t>& a) { return std::vector<int32_t>(a.begin(), a.end()); }
std::vector<uint16_t> ToVector(const TArray<uint16_t>& a) { return std::vector<uint16_t>(a.begin(), a.end()); }

// A flat grid of w x h quads in z = 0 starting at x0, two triangles each
// wound counter-clockwise seen from +z; vertices row by row.
struct Grid {
    std::vector<Vtx> vertices;
    std::vector<uint16_t> indices;
    unsigned Add(unsigned w, unsigned h, float x0, float u0) {
        unsigned base = (unsigned)vertices.size();
        for (unsigned y = 0; y <= h; ++y)
            for (unsigned x = 0; x <= w; ++x)
                vertices.push_back({x0 + x, (float)y, 0.0f, u0 + x * 0.05f, y * 0.05f});
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                uint16_t a = (uint16_t)(base + y * (w + 1) + x), b = (uint16_t)(a + 1);
                uint16_t c = (uint16_t)(a + w + 1), d = (uint16_t)(c + 1);
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
        return base;
    }
};

// Signed area (seen from +z) of every output triangle, all must be positive.
float CheckedArea(const std::vector<Vtx>& v, const std::vector<uint16_t>& out) {
    float total = 0.0f;
    for (size_t i = 0; i + 2 < out.size(); i += 3) {
        const Vtx &a = v[out[i]], &b = v[out[i + 1]], &c = v[out[i + 2]];
        EXPECT_TRUE(out[i] != out[i + 1] && out[i + 1] != out[i + 2] && out[i + 2] != out[i]) << "triangle " << i / 3;
        float area = 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        EXPECT_GT(area, 0.0f) << "triangle " << i / 3 << " folded";
        total += area;
    }
    return total;
}

TEST(MdlMeshReduceAdjacency, ClosedTetrahedronHasNoBoundary) {
    const Vtx v[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}};
    const uint16_t idx[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    MeshAdjacency adj;
    EXPECT_FALSE(MeshReduceAdjacency(sizeof(Vtx), 4, v, 12, idx, 0.1f, &adj));
    std::vector<int32_t> expected = {2, 3, 1, 0, 3, 2, 1, 3, 0, 0, 2, 1};
    EXPECT_EQ(ToVector(adj.indexAdjacency), expected);
    EXPECT_EQ(ToVector(adj.sharedAdjacency), expected);
    EXPECT_EQ(adj.sharedGroups.Count(), 0u);
}

TEST(MdlMeshReduceAdjacency, SeamByPositionOnly) {
    // Two triangles meeting along (1,0,0)-(0,1,0) through copies 3 and 4.
    const Vtx v[6] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1},
                      {1, 0, 0, 5, 0}, {0, 1, 0, 4, 1}, {1, 1, 0, 5, 1}};
    const uint16_t idx[6] = {0, 1, 2, 3, 5, 4};
    MeshAdjacency adj;
    EXPECT_FALSE(MeshReduceAdjacency(sizeof(Vtx), 6, v, 6, idx, 0.1f, &adj));
    EXPECT_EQ(ToVector(adj.indexAdjacency), (std::vector<int32_t>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(ToVector(adj.sharedAdjacency), (std::vector<int32_t>{-1, 1, -1, -1, -1, 0}));
    // Clusters in creation order, the latest member first.
    EXPECT_EQ(ToVector(adj.sharedGroups), (std::vector<uint16_t>{2, 3, 1, 2, 4, 2}));
}

TEST(MdlMeshReduceAdjacency, WeldDistanceAndBuckets) {
    struct Case {
        const char* name;
        Vtx a, b;
        bool welds;
    } cases[] = {
        {"0.05 apart", {2, 2, 2, 0, 0}, {2.05f, 2, 2, 0, 0}, true},
        {"0.2 apart", {2, 2, 2, 0, 0}, {2.2f, 2, 2, 0, 0}, false},
        // Sums 0.99 and 1.01 fall into buckets 0 and 1, in either order.
        {"low bucket first", {0.33f, 0.33f, 0.33f, 0, 0}, {0.3367f, 0.3367f, 0.3367f, 0, 0}, true},
        {"high bucket first", {0.3367f, 0.3367f, 0.3367f, 0, 0}, {0.33f, 0.33f, 0.33f, 0, 0}, true},
        {"negative sums", {-0.33f, -0.33f, -0.33f, 0, 0}, {-0.3367f, -0.3367f, -0.3367f, 0, 0}, true},
    };
    for (const Case& k : cases) {
        const Vtx v[3] = {k.a, k.b, {9, 9, 9, 0, 0}};
        const uint16_t idx[3] = {0, 1, 2};
        MeshAdjacency adj;
        MeshReduceAdjacency(sizeof(Vtx), 3, v, 3, idx, 0.1f, &adj);
        std::vector<uint16_t> expected;
        if (k.welds)
            expected = {2, 1, 0};
        EXPECT_EQ(ToVector(adj.sharedGroups), expected) << k.name;
    }
}

TEST(MdlMeshReduce, ErrorBoundZeroKeepsTheInput) {
    Grid g;
    g.Add(4, 4, 0.0f, 0.0f);
    MeshAdjacency adj;
    MeshReduceAdjacency(sizeof(Vtx), (unsigned)g.vertices.size(), g.vertices.data(), (unsigned)g.indices.size(),
                        g.indices.data(), 0.1f, &adj);
    TArray<uint16_t> out;
    EXPECT_EQ(MeshReduceToError(kFvfUv, (unsigned)g.vertices.size(), g.vertices.data(), (unsigned)g.indices.size(),
                                g.indices.data(), 0, nullptr, adj, 0.0f, 100.0f, 100.0f, &out),
              0u);
    EXPECT_EQ(ToVector(out), g.indices);
}

TEST(MdlMeshReduce, FlatGridReducesAndKeepsLockedVerticesAndOutline) {
    for (unsigned fvf : {kFvfPos, kFvfUv}) {
        Grid g;
        g.Add(6, 6, 0.0f, 0.0f);
        const unsigned vc = (unsigned)g.vertices.size();
        MeshAdjacency adj;
        MeshReduceAdjacency(sizeof(Vtx), vc, g.vertices.data(), (unsigned)g.indices.size(), g.indices.data(), 0.1f,
                            &adj);
        const uint16_t locks[] = {8, 24, 33};    // interior vertices
        TArray<uint16_t> out;
        // Position-only vertices are 12 bytes: repack for that format.
        std::vector<float> packed;
        const void* data = g.vertices.data();
        if (fvf == kFvfPos) {
            for (const Vtx& v : g.vertices)
                packed.insert(packed.end(), {v.x, v.y, v.z});
            data = packed.data();
        }
        unsigned made = MeshReduceToError(fvf, vc, data, (unsigned)g.indices.size(), g.indices.data(), 3, locks, adj,
                                          fvf == kFvfPos ? 0.01f : 0.5f, 100.0f, 100.0f, &out);
        std::vector<uint16_t> result = ToVector(out);
        ASSERT_EQ(result.size() % 3, 0u);
        EXPECT_GT(made, 10u) << fvf;
        EXPECT_LT(result.size(), g.indices.size() / 2) << fvf;
        std::set<uint16_t> used(result.begin(), result.end());
        for (uint16_t lock : locks)
            EXPECT_TRUE(used.count(lock)) << "locked vertex " << lock << " removed, fvf " << fvf;
        for (uint16_t corner : {0, 6, 42, 48})
            EXPECT_TRUE(used.count(corner)) << "corner " << corner << " removed, fvf " << fvf;
        for (uint16_t i : result)
            EXPECT_LT(i, vc);
        // Held outline, no folds: the area stays that of the grid.
        EXPECT_NEAR(CheckedArea(g.vertices, result), 36.0f, 1e-3f) << fvf;
    }
}

TEST(MdlMeshReduce, WeldedSeamCollapsesTogetherWithoutCrack) {
    // Two grids side by side; the right one's first column copies the left
    // one's last by position, with other texture coordinates.
    Grid g;
    g.Add(4, 4, 0.0f, 0.0f);
    unsigned right = g.Add(4, 4, 4.0f, 0.5f);
    const unsigned vc = (unsigned)g.vertices.size();
    MeshAdjacency adj;
    MeshReduceAdjacency(sizeof(Vtx), vc, g.vertices.data(), (unsigned)g.indices.size(), g.indices.data(), 0.1f, &adj);
    EXPECT_EQ(adj.sharedGroups.Count(), 5u * 3u);
    TArray<uint16_t> out;
    MeshReduceToError(kFvfUv, vc, g.vertices.data(), (unsigned)g.indices.size(), g.indices.data(), 0, nullptr, adj,
                      0.05f, 100.0f, 100.0f, &out);
    std::vector<uint16_t> result = ToVector(out);
    EXPECT_LT(result.size(), g.indices.size());
    EXPECT_NEAR(CheckedArea(g.vertices, result), 32.0f, 1e-3f);
    // The seam points each half still uses are the same points.
    std::set<float> leftSeam, rightSeam;
    for (size_t i = 0; i < result.size(); i += 3) {
        bool isRight = result[i] >= right;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(result[i + k] >= right, isRight) << "triangle mixes the halves";
            const Vtx& v = g.vertices[result[i + k]];
            if (v.x == 4.0f)
                (isRight ? rightSeam : leftSeam).insert(v.y);
        }
    }
    EXPECT_EQ(leftSeam, rightSeam);
    EXPECT_TRUE(leftSeam.count(0.0f) && leftSeam.count(4.0f));
}

TEST(MdlMeshReduce, CountMakesItsCollapses) {
    Grid g;
    g.Add(10, 5, 0.0f, 0.0f);    // 100 triangles
    const unsigned vc = (unsigned)g.vertices.size();
    const unsigned ic = (unsigned)g.indices.size();
    MeshAdjacency adj;
    MeshReduceAdjacency(sizeof(Vtx), vc, g.vertices.data(), ic, g.indices.data(), 0.1f, &adj);

    std::vector<uint16_t> all(vc);
    for (unsigned i = 0; i < vc; ++i)
        all[i] = (uint16_t)i;
    struct Case {
        const char* name;
        unsigned target;
        unsigned locks;
        unsigned collapses;
    } cases[] = {
        {"half", 50, 0, 25},
        {"as many as there are", 100, 0, 0},
        {"more than there are", 150, 0, 0},
        {"everything locked", 50, vc, 0},
    };
    for (const Case& k : cases) {
        TArray<uint16_t> out;
        unsigned made = MeshReduceToCount(kFvfUv, vc, g.vertices.data(), ic, g.indices.data(), k.locks,
                                          k.locks ? all.data() : nullptr, adj, k.target, 100.0f, 100.0f, &out);
        EXPECT_EQ(made, k.collapses) << k.name;
        std::vector<uint16_t> result = ToVector(out);
        if (!k.collapses) {
            EXPECT_EQ(result, g.indices) << k.name;
            continue;
        }
        // Each collapse takes one or two triangles.
        EXPECT_LE(result.size() / 3, 100u - k.collapses) << k.name;
        EXPECT_GE(result.size() / 3, 100u - 2 * k.collapses) << k.name;
        EXPECT_NEAR(CheckedArea(g.vertices, result), 50.0f, 1e-3f) << k.name;
    }
}

TEST(MdlMeshReduce, RepeatedCornerInInputIsNeverCollapsed) {
    // A triangle naming one vertex twice has a side from a vertex to itself.
    Grid g;
    g.Add(4, 4, 0.0f, 0.0f);
    g.indices.insert(g.indices.end(), {6, 6, 7});
    const unsigned vc = (unsigned)g.vertices.size();
    const unsigned ic = (unsigned)g.indices.size();
    AssertCapture asserts;
    MeshAdjacency adj;
    MeshReduceAdjacency(sizeof(Vtx), vc, g.vertices.data(), ic, g.indices.data(), 0.1f, &adj);
    TArray<uint16_t> out;
    // 33 triangles to 17: 8 collapses.
    EXPECT_EQ(MeshReduceToCount(kFvfUv, vc, g.vertices.data(), ic, g.indices.data(), 0, nullptr, adj, 17, 100.0f,
                                100.0f, &out),
              8u);
    EXPECT_EQ(asserts.count(), 0u);
    std::vector<uint16_t> result = ToVector(out);
    ASSERT_GE(result.size(), 3u);
    // The repeated-corner triangle comes out last and still repeats a corner;
    // every other triangle keeps its area.
    const uint16_t* last = &result[result.size() - 3];
    EXPECT_EQ(last[0], last[1]);
    result.resize(result.size() - 3);
    EXPECT_NEAR(CheckedArea(g.vertices, result), 16.0f, 1e-3f);
}

TEST(MdlMeshReduce, IndicesFromFileDataAreChecked) {
    const Vtx v[3] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
    const uint16_t bad[3] = {0, 1, 3};
    const uint16_t good[3] = {0, 1, 2};
    LogLines log;
    AssertCapture asserts;
    MeshAdjacency adj;
    EXPECT_FALSE(MeshReduceAdjacency(sizeof(Vtx), 3, v, 3, bad, 0.1f, &adj));
    EXPECT_EQ(ToVector(adj.sharedAdjacency), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_TRUE(log.saw(L"Mesh reduction: index 2 (3) is past the vertex count 3"));

    MeshAdjacency goodAdj;
    MeshReduceAdjacency(sizeof(Vtx), 3, v, 3, good, 0.1f, &goodAdj);
    TArray<uint16_t> out;
    EXPECT_EQ(MeshReduceToError(kFvfUv, 3, v, 3, bad, 0, nullptr, goodAdj, 1.0f, 100.0f, 100.0f, &out), 0u);
    const uint16_t lock[1] = {7};
    EXPECT_EQ(MeshReduceToCount(kFvfUv, 3, v, 3, good, 1, lock, goodAdj, 0, 100.0f, 100.0f, &out), 0u);
    EXPECT_TRUE(log.saw(L"Mesh reduction: locked vertex 7 is past the vertex count 3"));
    // A count that is no triangle list.
    EXPECT_FALSE(MeshReduceAdjacency(sizeof(Vtx), 3, v, 2, good, 0.1f, &adj));
    EXPECT_EQ(MeshReduceToError(kFvfUv, 3, v, 2, good, 0, nullptr, goodAdj, 1.0f, 100.0f, 100.0f, &out), 0u);
    EXPECT_TRUE(log.saw(L"Mesh reduction: 2 indices over 3 vertices are no triangle list"));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(asserts.count(), 0u);
}

}  // namespace

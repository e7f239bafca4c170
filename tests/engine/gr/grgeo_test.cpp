// Geosets: refused data (log line, no geoset, no assertion), take-over of
// heap blocks, group counts, index replacement with its id release, merged
// output within the 16-bit range, texture fills, and picking scenes whose
// answers are known by construction.
#include "engine/gr/grgeo.h"

#include <math.h>
#include <string.h>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// Vertex data for the position-only format. The tests hand arrays of this struct over as raw
// vertex memory, so it must stay three packed floats.
struct GeoP {
    float x, y, z;
};
// Position followed by a 32-bit group index, the layout that goes with format 0x3 in these tests.
// The index says which group, and so which matrix, the vertex belongs to.
struct GroupedVertex {
    float x, y, z;
    uint32_t group;
};

// A square over x, y in -1..1 at depth z, two triangles facing the origin
// (or away from it).
const GeoP s_square[4] = {{-1, -1, 10}, {-1, 1, 10}, {1, 1, 10}, {1, -1, 10}};
// The winding decides the facing. For 0, 1, 2 the edges from corner 0 are (0, 2) and (2, 2), whose
// cross product has z = 0 * 2 - 2 * 2 = -4, so the normal points back at the origin. Swapping the
// last two indices, as in s_away, gives +4.
uint16_t s_facing[6] = {0, 1, 2, 0, 2, 3};
uint16_t s_away[6] = {0, 2, 1, 0, 3, 2};

// Holds the geoset handles a test creates until TearDown, so tests need no cleanup of their own
// even when an ASSERT leaves them early. The world matrix starts as identity because picking
// applies it.
class GrGeo : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    }
    void TearDown() override {
        // The handles go before the base fixture is torn down, while what it set up is still
        // there.
        for (HGrGeoset h : m_handles)
            HandleClose(h);
        GrTest::TearDown();
    }
    // Returns its argument, null included, so that a creation can be wrapped in place. Null is not
    // recorded, which leaves only real handles for TearDown to close.
    HGrGeoset Keep(HGrGeoset h) {
        if (h)
            m_handles.push_back(h);
        return h;
    }
    // Builds the square at another depth from a local copy of the corners. That copy dies on
    // return, so the flags must stay 0: the geoset has to copy the vertices, not take them over.
    HGrGeoset Square(float z, const uint16_t* indices) {
        GeoP v[4];
        memcpy(v, s_square, sizeof(v));
        for (GeoP& p : v)
            p.z = z;
        return Keep(GrGeosetCreate(4, GR_FVF_POSITION, v, 6, const_cast<uint16_t*>(indices), 0));
    }
    std::vector<HGrGeoset> m_handles;
};

// The direction has length 1 along z, so for a ray from the origin an expected distance is simply
// the z of the surface it hits.
const MathVec3 s_origin = {0, 0, 0}, s_along = {0, 0, 1};

} // namespace

TEST_F(GrGeo, DataFromFilesIsCheckedWithoutAssertions) {
    // The groups run 0, 0, 1, 1, 1, which gives the vertex counts 2 and 3 expected below.
    GroupedVertex grouped[5] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, 1}, {2, 2, 0, 1}};
    uint16_t tri[3] = {0, 1, 2};
    const unsigned counts[2] = {1, 1};
    const unsigned zeroCounts[2] = {1, 0};
    AssertCapture capture;
    HGrGeoset h = Keep(GrGeosetCreateGroups(5, 0x3, grouped, 3, tri, 2, counts, 0, nullptr, 0));
    ASSERT_NE(h, nullptr);
    GrGeoset* g = IGrGeosetResolve(h);
    EXPECT_EQ(g->m_data->m_groupVertexCount[0], 2u);
    EXPECT_EQ(g->m_data->m_groupVertexCount[1], 3u);
    EXPECT_EQ(IGrGeosetGetGroupCount(g), 2u);
    EXPECT_EQ(g->m_type, (unsigned)DDI_TYPE_GEOSET);

    grouped[4].group = 2;                                                   // past the group count
    // Five vertices allow the indices 0 to 4, so 5 is the first one refused.
    uint16_t pastVertices[3] = {0, 1, 5};
    GeoP flat[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(GrGeosetCreateGroups(5, 0x3, grouped, 3, tri, 2, counts, 0, nullptr, 0), nullptr);
    EXPECT_EQ(GrGeosetCreate(5, 0x3, grouped, 3, pastVertices, 0), nullptr);
    EXPECT_EQ(GrGeosetCreateGroups(3, 0x1, flat, 3, tri, 2, nullptr, 0, nullptr, 0), nullptr);   // no group indices
    EXPECT_EQ(GrGeosetCreate(3, GR_FVF_NORMAL, flat, 3, tri, 0), nullptr);                       // no positions
    // Back to a valid group, so the next refusal can only come from the zero in zeroCounts.
    grouped[4].group = 1;
    EXPECT_EQ(GrGeosetCreateGroups(5, 0x3, grouped, 3, tri, 2, zeroCounts, 0, nullptr, 0), nullptr);
    GeoP notFinite[3] = {{0, 0, 0}, {NAN, 0, 0}, {0, INFINITY, 0}};
    EXPECT_EQ(GrGeosetCreate(3, 0x1, notFinite, 3, tri, 0), nullptr);       // bounds would assert
    EXPECT_EQ(capture.count(), 0u);

    // Group count 0 is one group; transform lists give the transform count.
    HGrGeoset one = Keep(GrGeosetCreateGroups(3, 0x1, flat, 3, tri, 0, nullptr, 0, nullptr, 0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(IGrGeosetGetGroupCount(IGrGeosetResolve(one)), 1u);
    EXPECT_EQ(IGrGeosetGetTransformCount(IGrGeosetResolve(one)), 1u);
    // Each of the two groups takes one entry of the list. The transform count is the highest index
    // plus one, 5 + 1 = 6, not the length of the list.
    const unsigned list[2] = {5, 2};
    HGrGeoset listed = Keep(GrGeosetCreateGroups(5, 0x3, grouped, 3, tri, 2, counts, 2, list, 0));
    EXPECT_EQ(IGrGeosetGetTransformCount(IGrGeosetResolve(listed)), 6u);

    // Group 0 holds (0, 0) and (1, 0): centre x 0.5 and no extent in y. Group 1 holds (0, 1), (1,
    // 1) and (2, 2): x from 0 to 2 gives centre 1, y from 1 to 2 gives 1.5.
    GrBound bounds[2];
    IGrGeosetGetGroupBounds(g, bounds);
    EXPECT_EQ(bounds[0].m_center.x, 0.5f);
    EXPECT_EQ(bounds[0].m_boxExtent.y, 0.0f);
    EXPECT_EQ(bounds[1].m_center.x, 1.0f);
    EXPECT_EQ(bounds[1].m_center.y, 1.5f);
}

TEST_F(GrGeo, TakeOverKeepsTheCallersBlocks) {
    // The blocks must come from ALLOC, since the geoset becomes their owner through the two take
    // flags. The test therefore frees neither of them.
    GeoP* vertices = static_cast<GeoP*>(ALLOC(sizeof(s_square), 0));
    uint16_t* indices = static_cast<uint16_t*>(ALLOC(sizeof(s_facing), 0));
    memcpy(vertices, s_square, sizeof(s_square));
    memcpy(indices, s_facing, sizeof(s_facing));
    HGrGeoset h = Keep(GrGeosetCreate(4, GR_FVF_POSITION, vertices, 6, indices,
                                      GR_GEOSET_TAKE_INDICES | GR_GEOSET_TAKE_VERTICES));
    ASSERT_NE(h, nullptr);
    GrGeoset* g = IGrGeosetResolve(h);
    // Equal addresses show that the blocks themselves were adopted; comparing contents would also
    // pass for a copy.
    EXPECT_EQ(g->m_data->m_vertex.Ptr(), reinterpret_cast<uint8_t*>(vertices));
    EXPECT_EQ(g->m_data->m_index.Ptr(), indices);

    HGrGeoset copied = Keep(GrGeosetCreate(4, GR_FVF_POSITION, const_cast<GeoP*>(s_square), 6, s_facing, 0));
    EXPECT_NE(IGrGeosetResolve(copied)->m_data->m_index.Ptr(), s_facing);

    AssertCapture capture;
    // Two bytes hold one 16-bit index while 100 are claimed. A block to be taken over is measured
    // against the count, and a short one asserts as well as being refused, unlike bad values in
    // file data.
    void* tooSmall = ALLOC(2, 0);
    EXPECT_EQ(GrGeosetCreate(4, GR_FVF_POSITION, const_cast<GeoP*>(s_square), 100, tooSmall, GR_GEOSET_TAKE_INDICES),
              nullptr);
    EXPECT_TRUE(capture.saw("m_alloc >= m_count"));
}

TEST_F(GrGeo, SetIndicesBuildsNewContentsAndReleasesTheId) {
    GrDevice* device = BareDevice();
    std::vector<GroupedVertex> v(30);
    // Vertices 0 to 9 are in group 0, 10 to 19 in group 1 and 20 to 29 in group 2.
    for (unsigned i = 0; i < 30; ++i)
        v[i] = {(float)i, 0, 10, i / 10};
    uint16_t tri[3] = {0, 1, 2};
    HGrGeoset h = Keep(GrGeosetCreateGroups(30, 0x3, v.data(), 3, tri, 3, nullptr, 0, nullptr, 0));
    GrGeoset* g = IGrGeosetResolve(h);
    HGrGeoset copy = Keep(GrGeosetCreateCopy(h, 3, tri, 0));
    GrGeosetData* shared = g->m_data;
    shared->AddRef();                                  // kept alive to compare
    // Replacing indices queues a release only on devices that have created the id, so the bare
    // device is marked as one of them.
    GrDdiIdMarkCreated(device->m_id, DDI_TYPE_GEOSET, g->m_id);

    // The values sit around a group's edge: 9 used vertices give one active group, 10 give two and
    // all 30 give three. The order matters, as the last case leaves one used vertex and the checks
    // further down rely on that.
    struct {
        unsigned used, active;
    } cases[] = {{10, 2}, {9, 1}, {30, 3}, {1, 1}};
    for (auto& k : cases) {
        // All three indices are 0, so they are valid even when a single vertex is used.
        uint16_t lowTri[3] = {0, 0, 0};
        ASSERT_TRUE(GrGeosetSetIndices(h, 3, lowTri, k.used, 0));
        EXPECT_EQ(IGrGeosetGetGroupCount(g), k.active) << k.used;
        EXPECT_EQ(IGrGeosetGetVertexCount(g), k.used);
    }
    EXPECT_NE(g->m_data, shared);                      // new contents; the old ones unchanged
    EXPECT_EQ(shared->m_usedVertexCount, 30u);
    EXPECT_EQ(shared->m_activeGroupCount, 3u);
    shared->Release();
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetResolve(copy)), 3u);
    EXPECT_NE(IGrGeosetResolve(copy)->m_id, g->m_id);
    const GrDdiCmdReleaseId* release = GrFindRecord<GrDdiCmdReleaseId>(device, GR_QUEUE_RELEASE, DDI_CMD_RELEASE_ID);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->type, (uint32_t)DDI_TYPE_GEOSET);
    // The geoset still has the same id after the replacement. Only the device's copy is given up,
    // so that it can be created again from the new contents.
    EXPECT_EQ(release->id, g->m_id);

    // Indices past the used vertices, or more used vertices than there are:
    // refused, the geoset as it was.
    GrGeosetData* before = g->m_data;
    // Index 10 is the first one past ten used vertices. It exists among the 30 stored vertices, so
    // the check must go by the used count.
    uint16_t far10[3] = {0, 1, 10};
    AssertCapture capture;
    EXPECT_FALSE(GrGeosetSetIndices(h, 3, far10, 10, 0));
    EXPECT_FALSE(GrGeosetSetIndices(h, 3, tri, 31, 0));
    EXPECT_EQ(GrGeosetCreateCopy(h, 3, far10, 0), nullptr);    // one used vertex
    // The same pointer means that a refused call did not swap the contents at all.
    EXPECT_EQ(g->m_data, before);
    EXPECT_EQ(capture.count(), 0u);

    unsigned count, used, fvf;
    const uint16_t* indices;
    const void* vertices;
    // These two functions find the geoset by id, not by handle. The index query reports the used
    // count, 1 here, while the vertex query reports all 30 stored vertices.
    IGrGeosetGetIndexData(g->m_id, &count, &indices, &used);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(used, 1u);
    IGrGeosetGetVertexData(g->m_id, &count, &vertices, &fvf);
    EXPECT_EQ(count, 30u);
    EXPECT_EQ(fvf, 0x3u);
    EXPECT_EQ(g_grDdiCallbacks.proc[GR_DDI_GEOSET_GET_INDEX_DATA], reinterpret_cast<GrDdiProc>(&IGrGeosetGetIndexData));
    EXPECT_EQ(g_grDdiCallbacks.proc[GR_DDI_GEOSET_GET_VERTEX_DATA], reinterpret_cast<GrDdiProc>(&IGrGeosetGetVertexData));
}

TEST_F(GrGeo, MergedOutputStaysWithinSixteenBitIndices) {
    // Position plus one texture coordinate set, which is what format 0x101 describes here.
    struct V { float p[3]; float uv[2]; } a[3] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {0, 1}}};
    uint16_t tri[3] = {0, 2, 1};
    GrGeoset* g = IGrGeosetCreate(3, 0x101, a, 3, tri, 0);
    ASSERT_NE(g, nullptr);
    GrMatrix shift;
    GrMatrixIdentity(&shift);
    // Column 3 holds the translation, so this adds 0.5 to u: vertex 1 goes from 1.0 to 1.5 in the
    // first copy.
    shift.m[0][3] = 0.5f;

    std::vector<V> out(6);
    std::vector<uint16_t> indices(6);
    unsigned vertexBase = 0, indexBase = 0;
    EXPECT_TRUE(IGrGeosetOutputVertices(g, out.data(), 0x101, indices.data(), &vertexBase, &indexBase, nullptr, &shift));
    // Both bases were advanced by 3 in the first call, so this copy lands behind it and its
    // indices 0, 2, 1 become 3, 5, 4. Without a matrix u stays 1.0 in out[4].
    EXPECT_TRUE(IGrGeosetOutputVertices(g, out.data(), 0x101, indices.data(), &vertexBase, &indexBase, nullptr, nullptr));
    EXPECT_EQ(vertexBase, 6u);
    EXPECT_EQ(indexBase, 6u);
    const uint16_t expected[6] = {0, 2, 1, 3, 5, 4};
    EXPECT_EQ(memcmp(indices.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(out[1].uv[0], 1.5f);
    EXPECT_EQ(out[4].uv[0], 1.0f);

    // The last vertex 16-bit indices reach is 65535.
    std::vector<V> big(65536);
    // Three vertices from 65534 would end at 65536, one too far. The refusal must leave both bases
    // alone so that the caller can begin a new batch with them.
    vertexBase = 65534;
    indexBase = 0;
    EXPECT_FALSE(IGrGeosetOutputVertices(g, big.data(), 0x101, indices.data(), &vertexBase, &indexBase, nullptr, nullptr));
    EXPECT_EQ(vertexBase, 65534u);
    EXPECT_EQ(indexBase, 0u);
    // From 65533 the last vertex is exactly 65535. The geoset's second index is 2, so indices[1]
    // becomes 65533 + 2.
    vertexBase = 65533;
    EXPECT_TRUE(IGrGeosetOutputVertices(g, big.data(), 0x101, indices.data(), &vertexBase, &indexBase, nullptr, nullptr));
    EXPECT_EQ(indices[1], 65535u);

    // Texture fills only for sets the geoset lacks.
    struct W { float p[3]; float uv0[2]; float uv1[2]; } w[3] = {};
    const float uv[2] = {0.25f, 0.75f};
    // The geoset carries set 0 only. Set 1 is therefore filled in the output, while the same call
    // for set 0 leaves the zeros standing.
    IGrGeosetFillTexCoords(g, w, 0x301, sizeof(W), uv, 1);
    EXPECT_EQ(w[2].uv1[1], 0.75f);
    IGrGeosetFillTexCoords(g, w, 0x301, sizeof(W), uv, 0);
    EXPECT_EQ(w[0].uv0[0], 0.0f);
    // A value other than zero, so that the zeroing can be seen.
    w[1].uv1[0] = 9;
    IGrGeosetZeroTexCoords(g, w, 0x301, sizeof(W), 1);
    EXPECT_EQ(w[1].uv1[0], 0.0f);
    {
        // Format 0x301 has the two sets 0 and 1, so 2 is the first number out of range.
        AssertCapture capture;
        IGrGeosetFillTexCoords(g, w, 0x301, sizeof(W), uv, 2);
        EXPECT_TRUE(capture.saw("texCoord < texCount"));
    }
    // This geoset is a plain counted pointer, not a handle, so Keep cannot hold it and the
    // reference is dropped by hand.
    g->Release();
}

TEST_F(GrGeo, PickingScenesKnownByConstruction) {
    HGrGeoset facing = Square(10, s_facing), away = Square(10, s_away), behind = Square(-10, s_facing);
    struct {
        HGrGeoset geoset;
        MathVec3 origin;
        int kind;               // 0 ray, 1 cone, 2 cylinder
        // Opening of the cone or radius of the cylinder; 0 for a plain ray. From x = 5 the
        // square's edge at x = 1 is 4 away, so a radius of 4.5 reaches it and 3.5 does not.
        float param;
        // The limit passed in. A hit counts only if it is nearer, so a start of 5 hides the square
        // at 10.
        float start;
        float nearest;          // expected; start when no hit
    } cases[] = {
        {facing, {0, 0, 0}, 0, 0, 100, 10},
        {facing, {0.5f, 0.25f, -5}, 0, 0, 100, 15},
        {facing, {0, 0, 0}, 0, 0, 5, 5},             // only hit farther than nearest
        {away, {0, 0, 0}, 0, 0, 100, 100},           // faces away
        {behind, {0, 0, 0}, 0, 0, 100, 100},         // wholly behind the origin
        {facing, {5, 0, 0}, 0, 0, 100, 100},         // passes beside
        {facing, {5, 0, 0}, 2, 4.5f, 100, 10},       // the cylinder reaches the edge
        {facing, {5, 0, 0}, 2, 3.5f, 100, 100},
        {facing, {5, 0, 0}, 1, 0.6f, 100, 10},       // so does the cone
    };
    for (auto& k : cases) {
        float nearest = k.start;
        // Ray and cone share one function and differ only in the parameter.
        int lowered = k.kind == 2 ? GrGeosetIntersectCylinderNearest(k.geoset, &k.origin, &s_along, k.param, &nearest)
                                  : GrGeosetIntersectRayNearest(k.geoset, &k.origin, &s_along, k.param, &nearest);
        EXPECT_NEAR(nearest, k.nearest, 1e-4f) << k.origin.x << " kind " << k.kind;
        // The return value tells whether nearest was lowered, not whether the geoset was touched.
        EXPECT_EQ(lowered, k.nearest < k.start ? 1 : 0);
    }

    // A small triangle wholly inside the cone: its nearest corner.
    GeoP small[3] = {{0.1f, 0, 10}, {-0.1f, 0.1f, 12}, {-0.1f, -0.1f, 11}};
    // This order turns the triangle towards the origin; 0, 1, 2 would face away and never be hit.
    uint16_t tri[3] = {0, 2, 1};
    HGrGeoset inCone = Keep(GrGeosetCreate(3, GR_FVF_POSITION, small, 3, tri, 0));
    float nearest = 100;
    EXPECT_EQ(GrGeosetIntersectRayNearest(inCone, &s_origin, &s_along, 0.5f, &nearest), 1);
    // The distance is measured along the axis. In a straight line the corner (0.1, 0, 10) is about
    // 10.0005 away.
    EXPECT_EQ(nearest, 10.0f);

    // An edge along the axis but outside the cylinder touches nothing: the
    // first contact is where the slanted edge enters, not the edge's start.
    GeoP edgeOn[3] = {{3, 0, 5}, {3, 0, 8}, {-3, 0.5f, 6.5f}};
    HGrGeoset slanted = Keep(GrGeosetCreate(3, GR_FVF_POSITION, edgeOn, 3, tri, 0));
    nearest = 100;
    EXPECT_EQ(GrGeosetIntersectCylinderNearest(slanted, &s_origin, &s_along, 1.0f, &nearest), 1);
    // Going from (-3, 0.5, 6.5) to (3, 0, 5) by a fraction s, x * x + y * y = 1 has the roots s =
    // (36.5 +- sqrt(136)) / 72.5. The larger one is nearer the start of the axis, and z = 6.5 -
    // 1.5 * s gives about 5.504.
    EXPECT_NEAR(nearest, 6.5 - 1.5 * (36.5 + sqrt(136.0)) / 72.5, 1e-3);

    // Collected hits: the triangle's own positions; none for back faces.
    TArray<MathVec3> hits;
    // At x = 0.5, y = -0.5 the ray passes through the second triangle, corners 0, 2 and 3, so
    // hits[1] is (1, 1) and hits[2] has y = -1.
    MathVec3 lowerRight = {0.5f, -0.5f, 0};
    GrGeosetIntersectRay(facing, &lowerRight, &s_along, 0, &hits);
    ASSERT_EQ(hits.Count(), 3u);
    EXPECT_EQ(hits[1].x, 1.0f);
    EXPECT_EQ(hits[1].y, 1.0f);
    EXPECT_EQ(hits[2].y, -1.0f);
    // The array still holds the three earlier positions: a miss neither adds to it nor empties it.
    GrGeosetIntersectRay(away, &lowerRight, &s_along, 0, &hits);
    EXPECT_EQ(hits.Count(), 3u);

    // The world matrix places the geoset.
    MathVec3 back = {0, 0, 20};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &back);
    // The square lies at z = 10 and the matrix moves it by 20, hence 30.
    nearest = 100;
    GrGeosetIntersectRayNearest(facing, &s_origin, &s_along, 0, &nearest);
    EXPECT_EQ(nearest, 30.0f);
    // Later picks go through the same world matrix, so it must be identity again.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);

    // A ray along another axis.
    MathVec3 side = {-20, 0.5f, 0.5f}, alongX = {1, 0, 0};
    GeoP wall[4] = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
    // Both windings of each triangle, so the result does not depend on which way the wall faces.
    // The ray meets it at y = z = 0.5, on the diagonal the triangles share, which must still count
    // as a hit.
    uint16_t both[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    HGrGeoset twoSided = Keep(GrGeosetCreate(4, GR_FVF_POSITION, wall, 12, both, 0));
    nearest = 100;
    EXPECT_EQ(GrGeosetIntersectRayNearest(twoSided, &side, &alongX, 0, &nearest), 1);
    EXPECT_NEAR(nearest, 20.0f, 1e-4f);
}

TEST_F(GrGeo, GroupsArePlacedByTheirMatricesAndOnlyUsedVerticesArePicked) {
    // Two identical squares at z = 10, the first in group 0 and the second in group 1.
    GroupedVertex v[8];
    for (unsigned i = 0; i < 8; ++i)
        v[i] = {s_square[i % 4].x, s_square[i % 4].y, 10, i / 4};
    uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    HGrGeoset h = Keep(GrGeosetCreateGroups(8, 0x3, v, 12, indices, 2, nullptr, 0, nullptr, 0));
    GrGeoset* g = IGrGeosetResolve(h);
    GrMatrix groups[2];
    GrMatrixIdentity(&groups[0]);
    GrMatrixIdentity(&groups[1]);
    // Moves group 1 to z = 5, in front of group 0, so it decides the nearest hit.
    groups[1].m[2][3] = -5;
    float nearest = 100;
    EXPECT_EQ(IGrGeosetIntersect(g, groups, &s_origin, &s_along, 0, &nearest), 1);
    EXPECT_EQ(nearest, 5.0f);

    // Only group 0's four vertices are used now.
    EXPECT_TRUE(GrGeosetSetIndices(h, 6, indices, 4, 0));
    nearest = 100;
    // Group 1's matrix is still passed and would still give 5. The result 10 shows that its
    // vertices are out of play.
    EXPECT_EQ(IGrGeosetIntersect(g, groups, &s_origin, &s_along, 0, &nearest), 1);
    EXPECT_EQ(nearest, 10.0f);

    MathVec3 a = {1, 2, 3}, b = {4, 5, 6}, c;
    // The function returns its output pointer. The parts are 2 * 6 - 3 * 5 = -3, 3 * 4 - 1 * 6 = 6
    // and 1 * 5 - 2 * 4 = -3.
    EXPECT_EQ(MathCross(&c, &a, &b), &c);
    EXPECT_EQ(c.x, -3.0f);
    EXPECT_EQ(c.y, 6.0f);
    EXPECT_EQ(c.z, -3.0f);
}

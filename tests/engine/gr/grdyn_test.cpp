// Dynamic geometry: the two base constructors, the dynaset's locks and
// bounds, and drawing through the back end's callbacks by id (a copy, a
// conversion that places grouped vertices, a non-indexed list), with the
// assertions of lock misuse and counts that disagree.
#include "engine/gr/grdyn.h"

#include <math.h>
#include <string.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// Geometry of groups only, for the base constructor.
class GroupGeometry : public GrGeometry {
public:
    GroupGeometry(unsigned n, const unsigned* counts, unsigned m, const unsigned* indexes)
        : GrGeometry(n, counts, m, indexes) {}
    unsigned GetVertexFvf() override { return GR_FVF_POSITION; }
    void OutputVertices(unsigned, void*, unsigned, unsigned, uint16_t*, const GrMatrix*, const GrMatrix*, unsigned*,
                        unsigned) override {}
    unsigned GetVertexCount() override { return 0; }
};

struct PG {
    float x, y, z;
    uint32_t group;
};

class GrDyn : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        BareDevice();
        m_frustum = GrTransformGetSnapshot();
        ASSERT_TRUE(m_frustum);
    }
    GrFrustum* m_frustum = nullptr;            // the transforms' current record
};

TEST_F(GrDyn, GroupConstructorDefaultsAndRaisesTheIndexList) {
    static const unsigned counts3[3] = {1, 2, 1}, indexes2[2] = {2, 5}, indexes3[3] = {4, 1, 7};
    struct {
        unsigned n;
        const unsigned* counts;
        unsigned m;
        const unsigned* indexes;
        std::vector<uint32_t> wantCounts, wantIndexes;
        unsigned wantTransforms;
    } cases[] = {
        {3, nullptr, 0, nullptr, {1, 1, 1}, {0, 0, 0}, 1},
        {0, nullptr, 0, nullptr, {1}, {0}, 1},
        {3, counts3, 2, indexes2, {1, 2, 1}, {2, 5, 0}, 6},
        {1, nullptr, 3, indexes3, {1}, {4, 1, 7}, 8},
    };
    for (auto& k : cases) {
        GroupGeometry* g = new GroupGeometry(k.n, k.counts, k.m, k.indexes);
        g->AddRef();
        const uint32_t *counts, *list;
        IGrGeometryGetGroupTransforms(g, &counts, &list);
        EXPECT_EQ(std::vector<uint32_t>(counts, counts + g->m_groupCount), k.wantCounts);
        EXPECT_EQ(std::vector<uint32_t>(list, list + g->m_transformIndex.Count()), k.wantIndexes);
        EXPECT_EQ(g->m_transformCount, k.wantTransforms);
        EXPECT_EQ(g->m_type, DDI_TYPE_GEOMETRY);
        g->Release();
    }

    AssertCapture capture;
    const unsigned zero[2] = {1, 0};
    GroupGeometry* g = new GroupGeometry(2, zero, 0, nullptr);
    g->AddRef();
    EXPECT_TRUE(capture.saw("m_groupTransformCount[group]"));
    EXPECT_EQ(g->m_groupTransformCount[1], 1u);
    g->Release();
}

TEST_F(GrDyn, LocksKeepCapacityAndSetTheBound) {
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_TEXCOORD0;   // 20 bytes
    HGrDynaset handle = GrDynasetCreate(fvf, 3);
    GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(handle));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_transformCount, 4u);
    EXPECT_EQ(d->m_vertexSize, 20u);

    ASSERT_TRUE(GrDynasetLockVertices(handle, 10));
    MathVec3 lo = {-1, -2, -3}, hi = {1, 2, 3};
    GrDynasetUnlockVertices(handle, &lo, &hi);
    EXPECT_EQ(d->m_bound.m_boxExtent.y, 2.0f);
    void* again = GrDynasetLockVertices(handle, 4);
    EXPECT_EQ(again, d->m_vertex.Ptr());
    EXPECT_GE(d->m_vertex.Alloc(), 200u);
    EXPECT_EQ(GrDdiGeometryGetVertexCount(d->m_id), 4u);

    // Reaching past a million units clears the bound; every group reads it.
    hi.x = 1000001.0f;
    GrDynasetUnlockVertices(handle, &lo, &hi);
    GrBound bounds[1];
    IGrGeometryGetGroupBounds(d, bounds);
    EXPECT_EQ(bounds[0].m_sphereRadius, 0.0f);
    EXPECT_EQ(bounds[0].m_boxExtent.x, 0.0f);
    // So does a NaN corner, which no comparison with the limit catches.
    for (float* corner : {&lo.y, &hi.z}) {
        lo = {-1, -2, -3}, hi = {1, 2, 3};
        GrDynasetLockVertices(handle, 4);
        GrDynasetUnlockVertices(handle, &lo, &hi);
        ASSERT_EQ(d->m_bound.m_boxExtent.y, 2.0f);
        *corner = NAN;
        GrDynasetLockVertices(handle, 4);
        GrDynasetUnlockVertices(handle, &lo, &hi);
        EXPECT_EQ(d->m_bound.m_sphereRadius, 0.0f);
        EXPECT_EQ(d->m_bound.m_boxExtent.y, 0.0f);
    }
    lo = {-1, -2, -3}, hi = {1, 2, 3};

    AssertCapture capture;
    GrDynasetLockIndices(handle, 3);
    GrDynasetLockIndices(handle, 3);
    EXPECT_TRUE(capture.saw("!m_indicesLocked"));
    GrDynasetUnlockIndices(handle);
    GrDynasetUnlockIndices(handle);
    EXPECT_TRUE(capture.saw("m_indicesLocked"));
    GrDynasetUnlockVertices(handle, &lo, &hi);
    EXPECT_TRUE(capture.saw("m_verticesLocked"));
    HandleClose(handle);
}

TEST_F(GrDyn, DrawingCopiesOrConvertsThroughTheCallbacks) {
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_GROUP;
    HGrDynaset handle = GrDynasetCreate(fvf, 0);
    GrDynaset* d = static_cast<GrDynaset*>(IGrGeometryResolve(handle));
    unsigned id = d->m_id, frustumId = GrIdObjectGetId(m_frustum);
    PG* v = static_cast<PG*>(GrDynasetLockVertices(handle, 3));
    v[0] = {1, 0, 0, 0};
    v[1] = {0, 1, 0, 1};
    v[2] = {0, 0, 1, 1};
    MathVec3 lo = {0, 0, 0}, hi = {1, 1, 1};
    GrDynasetUnlockVertices(handle, &lo, &hi);
    const uint16_t tri[3] = {0, 1, 2};
    GrDynasetSetIndices(handle, 3, tri);

    EXPECT_EQ(GrDdiGeometryGetVertexFvf(id), fvf);
    ASSERT_EQ(GrDdiGeometryGetIndexCount(id), 3u);
    PG out[3];
    uint16_t indices[3] = {};
    unsigned pre = 7;
    GrMatrix matrices[2];
    GrMatrixIdentity(&matrices[0]);
    GrMatrixIdentity(&matrices[1]);
    matrices[1].m[0][3] = 10.0f;                             // group 1 moves 10 along x
    GrDdiGeometryOutputVertices(3, out, fvf, 3, indices, id, frustumId, matrices, &pre, 0);
    EXPECT_EQ(memcmp(out, v, sizeof(out)), 0);
    EXPECT_EQ(pre, 0u);
    EXPECT_EQ(indices[2], 2);

    // Asked for another format (which the back end never does), the
    // vertices are converted: without the group they are placed by their
    // matrices.
    float placed[3][3];
    {
        AssertCapture capture;
        GrDdiGeometryOutputVertices(3, placed, GR_FVF_POSITION, 3, indices, id, frustumId, matrices, &pre, 0);
        EXPECT_TRUE(capture.saw("vertexFvf == m_vertexFvf"));
    }
    EXPECT_EQ(pre, 1u);
    EXPECT_EQ(placed[0][0], 1.0f);
    EXPECT_EQ(placed[1][0], 10.0f);
    EXPECT_EQ(placed[2][2], 1.0f);

    // No indices: a non-indexed list, and nothing is written to the index
    // buffer.
    GrDynasetSetIndices(handle, 0, nullptr);
    EXPECT_EQ(GrDdiGeometryGetIndexCount(id), 0u);
    EXPECT_EQ(d->m_index.Alloc(), 0u);
    uint16_t untouched = 0xBEEF;
    GrDdiGeometryOutputVertices(3, out, fvf, 0, &untouched, id, frustumId, matrices, &pre, 0);
    EXPECT_EQ(untouched, 0xBEEF);

    // Counts that disagree write nothing.
    AssertCapture capture;
    memset(out, 0, sizeof(out));
    GrDdiGeometryOutputVertices(4, out, fvf, 0, nullptr, id, frustumId, matrices, &pre, 0);
    EXPECT_TRUE(capture.saw("vertexCount == m_vertexCount"));
    EXPECT_EQ(out[0].x, 0.0f);
    HandleClose(handle);
}

TEST_F(GrDyn, HandlesOfOtherTypesAndUnknownIdsAreRefused) {
    const float square[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    HGrGeoset geoset = GrGeosetCreate(3, GR_FVF_POSITION, (void*)square, 0, nullptr, 0);
    ASSERT_TRUE(geoset);
    TestLogLines log;
    AssertCapture capture;
    EXPECT_EQ(GrDynasetLockVertices(reinterpret_cast<HGrDynaset>(geoset), 3), nullptr);
    EXPECT_TRUE(capture.saw("ptr->m_type == type"));
    EXPECT_TRUE(log.Saw(L"Unexpected type on id object.  Expected 2, got 4."));
    capture.clear();
    EXPECT_EQ(GrDdiGeometryGetVertexCount(60000), 0u);
    EXPECT_TRUE(capture.saw("ptr"));
    HandleClose(geoset);
}

}  // namespace

// ---- batches past 16-bit indices ------------------------------------------
// Lightning, streaks and particle clouds whose vertices would pass 65,535
// draw the whole bolts, segments and particles that fit, with their indices
// inside the batch, and log the cut once.

namespace {

// Output of a geometry at its announced counts: every index below the vertex
// count, the whole batch within 16 bits.
template <class Vertex>
void OutputChecked(GrGeometry* g, unsigned expectVertices) {
    unsigned vertices = g->GetVertexCount(), indices = g->GetIndexCount();
    EXPECT_EQ(vertices, expectVertices);
    EXPECT_LE(vertices, 65535u);
    std::vector<Vertex> v(vertices);
    std::vector<uint16_t> i(indices, 0xFFFF);
    GrMatrix world, view;
    GrMatrixIdentity(&world);
    GrMatrixIdentity(&view);
    view.m[2][3] = 10.0f;
    unsigned pre = 0;
    g->OutputVertices(vertices, v.data(), g->GetVertexFvf(), indices, i.data(), &world, &view, &pre, 0);
    for (uint16_t index : i)
        ASSERT_LT(index, vertices);
}

}  // namespace

TEST_F(GrDyn, EffectBatchesAreCutAtTheLastWholePrimitive) {
    AssertCapture asserts;
    TestLogLines log;

    // Lightning: 100 bolts of 2,002 vertices; 32 fit.
    const float life[2] = {10.0f, 10.0f}, range[2] = {0.0f, 0.0f};
    HGrLightning lh = GrLightningCreate(0, life, 0.0f, 1000, 0.0f, 2.0f, 0.5f, 0.0f, 0);
    GrLightning* l = IGrLightningResolve(lh);
    MathVec3 s = {0, 0, 0}, t = {0, 10, 0};
    GrLightningAddSource(lh, GR_LIGHTNING_END_HEMISPHERE, 0.01f, range, &s, 1);
    GrLightningAddTarget(lh, GR_LIGHTNING_END_SPHERE, range, &t);
    l->m_sources[0].timer = 0.0f;
    GrLightningAdvance(lh, 1.0f, 1, 1);
    ASSERT_GT(l->m_bolts.Count(), 33u);
    OutputChecked<GrLightning::Vertex>(l, 32 * 2002);
    EXPECT_EQ(l->GetIndexCount(), 32u * 6 * 1000);
    EXPECT_TRUE(log.Saw(L"Lightning: "));

    // Streaks: 30,000 segments then 5,000; the second emitter is cut to the
    // 2,767 segments that fit.
    HGrStreak sh = GrStreakCreate(0);
    GrStreak* st = IGrStreakResolve(sh);
    for (unsigned count : {30000u, 5000u}) {
        unsigned e = GrStreakAddEmitter(sh, 32.0f, 0.001f, 1.0f, 0);
        ASSERT_NE(e, 0xFFFFFFFFu);
        st->m_emitters[e]->count = count;
        st->m_totalSegments += count;
    }
    OutputChecked<GrStreak::Vertex>(st, 2 * (30000 + 2767));
    EXPECT_EQ(st->GetIndexCount(), 6u * (29999 + 2766));
    EXPECT_TRUE(log.Saw(L"Streaks: 70000 vertices do not fit one batch of 65535"));

    // Particles: 20,000 quads; 16,383 fit.
    const float zero[3] = {0, 0, 0}, plife[2] = {1, 1};
    HGrCloud ch = GrCloudCreate(0, 1.0f, zero, zero, 0.0f, plife, 0.0f, nullptr, GR_CLOUD_QUAD_GEOMETRY);
    GrCloud* c = dynamic_cast<GrCloud*>(IGrGeometryResolve(ch));
    ASSERT_TRUE(c);
    CloudParticle p = {};
    p.lifetime = 1.0f;
    for (unsigned k = 0; k < 20000; ++k)
        c->m_particleArray.Add(p);
    OutputChecked<CloudVertex>(c, 4 * 16383);
    EXPECT_EQ(c->GetIndexCount(), 6u * 16383);

    // Each object logs its cut once.
    EXPECT_TRUE(log.Saw(L"Particles: 80000 vertices"));
    unsigned before = (unsigned)log.lines.size();
    c->GetVertexCount();
    log.Saw(L"");
    unsigned cuts = 0;
    for (unsigned k = before; k < log.lines.size(); ++k)
        cuts += log.lines[k].find(L"do not fit") != std::wstring::npos;
    EXPECT_EQ(cuts, 0u);
    EXPECT_EQ(asserts.count(), 0u);
    HandleClose(lh);
    HandleClose(sh);
    HandleClose(ch);
}
